// The road of camera pictures through real passes: N camera JPEGs (6000 x
// 4000 with EXIF) are dropped into a watch folder and passes run until all
// are archived, printing off, for three processes: plain 6 x 4,
// colour-adjusted with border and caption, and chroma-keyed. Each reports the
// median time per picture; the floor, measured in the same run, is decoding
// the camera JPEG at the reduced scale plus encoding the 1800 x 1200
// composite; "times_floor" is the ratio (targets: plain 1.2, chroma-keyed
// 2.5). Peak memory should stay under 8 full-size pictures (768 MB).
// BM_OutputJournal is what the output journal adds to every picture of a
// plain process (its names, the composite, and the removal at the archive:
// three transactions on the log database), included in the processes' times.
// BRISOLA_BENCH_SMOKE=1 makes it short.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/App.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "engine/OutputJournal.h"
#include "engine/WatchFolderScan.h"
#include "platform/EffectBindings.h"
#include "platform/PictureServices.h"
#include "tests/engine/PassFixture.h"

namespace {

bool smoke() { return qEnvironmentVariableIsSet("BRISOLA_BENCH_SMOKE"); }
int pictures() { return smoke() ? 2 : 8; }
QSize cameraSize() { return smoke() ? QSize(1500, 1000) : QSize(6000, 4000); }

QByteArray g_camera;
double g_floorMs = 0;  // measured first, in the same run

// A camera-like picture: a green screen with a subject, noise for realistic
// JPEG sizes, and the camera fixture's metadata copied in by exiftool.
QByteArray makeCamera(const QString& dir) {
  const QSize s = cameraSize();
  QImage img(s, QImage::Format_RGB32);
  auto* rng = QRandomGenerator::global();
  for (int y = 0; y < s.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < s.width(); ++x) {
      const int n = int(rng->bounded(24));
      const bool subject =
          (x - s.width() / 2) * (x - s.width() / 2) + (y - s.height() / 2) * (y - s.height() / 2) <
          (s.height() / 3) * (s.height() / 3);
      line[x] = subject ? qRgb(180 + n / 2, 120 + n, 90 + n) : qRgb(30 + n, 190 + n, 40 + n);
    }
  }
  const QString path = QDir(dir).filePath(QStringLiteral("camera.jpg"));
  img.save(path, "JPG", 92);
  // The metadata of the camera fixture (EXIF, GPS, ICC profile, thumbnail).
  QProcess::execute(QStringLiteral("exiftool"), {"-q", "-overwrite_original", "-TagsFromFile",
                                                 QStringLiteral(BRISOLA_BENCH_FIXTURE_DIR "/camera_ii.jpg"),
                                                 "-all:all", "-Orientation#=1", path});
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

QByteArray png(const QImage& img) { return passfixture::encoded(img, "PNG"); }
QByteArray jpeg(const QImage& img) { return passfixture::encoded(img, "JPG", 90); }

long peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

// Waited for without serving events, which would add up to 5 ms a pass.
void runPass() { passfixture::runPass(false); }

void runProcess(benchmark::State& state, int kind) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    passfixture::memory().reset();
    App::BsSettingsDB->execute(QStringLiteral("DELETE FROM Setup"));
    SetupRecord r = passfixture::plainProcess(QStringLiteral("Bench"), folder.path());
    if (kind == 1) {
      r.ColorAdjustCheck = true;
      r.contrastsliderval = 20;
      r.brightnesssliderval = 10;
      r.RedSliderval = 5;
      r.BorderCheck = true;
      QImage border(1800, 1200, QImage::Format_ARGB32);
      border.fill(Qt::transparent);
      QPainter(&border).fillRect(0, 0, 1800, 60, Qt::white);
      r.BordersLandscape = png(border);
      r.PrintFileName = true;
      r.FontSize = QStringLiteral("20");
      r.TextAlign = QStringLiteral("Center");
    } else if (kind == 2) {
      r.ChromaCheck = true;
      r.ChromaColorMin = 80;
      r.ChromaColorMax = 160;
      r.ChromaSaturationMin = 0.3;
      r.ChromaSaturationMax = 1;
      r.ChromaBrightnessMin = 0.2;
      r.ChromaBrightnessMax = 1;
      r.ChromaLuminanceMin = 80;
      r.ChromaLuminanceMax = 160;
      r.ChromaDropOff = 0.1;
      r.ChromaBlur = 2;
      QImage bg(1800, 1200, QImage::Format_RGB32);
      bg.fill(qRgb(40, 60, 160));
      r.ChromaLandscape = jpeg(bg);
    }
    App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow());
    for (int i = 0; i < pictures(); ++i) {
      QFile f(QDir(folder.path()).filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'))));
      f.open(QIODevice::WriteOnly);
      f.write(g_camera);
    }
    runPass();  // the scan sees the files; nothing is taken yet
    std::vector<double> times;
    const QDir archive(QDir(folder.path()).filePath(QStringLiteral("Archive")));
    state.ResumeTiming();
    for (int guard = 0; guard < pictures() * 3; ++guard) {
      QElapsedTimer t;
      t.start();
      runPass();
      times.push_back(t.nsecsElapsed() / 1e6);
      if (archive.entryList(QDir::Files).size() >= pictures()) break;
    }
    state.PauseTiming();
    std::sort(times.begin(), times.end());
    state.counters["median_ms_per_picture"] = times[times.size() / 2];
    if (g_floorMs > 0) state.counters["times_floor"] = times[times.size() / 2] / g_floorMs;
    state.counters["peak_rss_mb"] = double(peakRssMb());
    // Every picture must have gone the whole road, or the times mean nothing.
    state.counters["archived"] = double(archive.entryList(QDir::Files).size());
    if (archive.entryList(QDir::Files).size() < pictures())
      state.SkipWithError("not every picture was archived");
    state.ResumeTiming();
  }
}

void BM_Floor(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    // The reduced decode the watch-folder scan uses, at half size.
    const PicturePtr camera = platform::decodeJpegAtScale(g_camera, [](QSize) { return 4; });
    QImage composite = camera->image().scaled(1800, 1200);
    QByteArray out = passfixture::encoded(composite, "JPG", 100);
    benchmark::DoNotOptimize(out.data());
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  g_floorMs = times[times.size() / 2];
  state.counters["median_ms"] = g_floorMs;
}

void BM_OutputJournal(benchmark::State& state) {
  std::vector<double> times;
  int n = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    OutputJournal journal(App::BsLogDB.get());
    const OutputJournal::Key key = OutputJournal::keyOf(QStringLiteral("/bench/IMG_%1.JPG").arg(++n), 7835816,
                                                        QDateTime::currentDateTimeUtc());
    journal.load(key);
    journal.recordNames(key, QStringLiteral("IMG.JPG"), QStringLiteral("IMG.jpg"));
    journal.recordComposite(key);
    journal.remove(key);
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms_per_picture"] = times[times.size() / 2];
}

void BM_PlainProcess(benchmark::State& s) { runProcess(s, 0); }
void BM_ColourBorderCaption(benchmark::State& s) { runProcess(s, 1); }
void BM_ChromaKeyed(benchmark::State& s) { runProcess(s, 2); }

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ColourBorderCaption)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChromaKeyed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!App::Event_Open()) return 1;
  QString plugins = qEnvironmentVariable("BRISOLA_PLUGIN_DIR");
  if (plugins.isEmpty()) plugins = QStringLiteral(BRISOLA_DEFAULT_PLUGIN_DIR);
  if (!EffectBindings::Load(plugins))
    std::printf("the effect plug-ins did not load from %s\n", qPrintable(plugins));
  PrintCounter::instance().setDatabase(App::BsLogDB.get());
  g_camera = makeCamera(home.path());
  std::printf(
      "camera picture %dx%d, %lld bytes; the median per picture of each process compares with the floor\n",
      cameraSize().width(), cameraSize().height(), static_cast<long long>(g_camera.size()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  App::Reset();
  return 0;
}
