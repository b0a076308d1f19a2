// Opening the settings editor on a process whose chroma backdrops are
// 24-megapixel JPEGs and whose borders and watermarks are 1800 x 1200 PNGs:
// from the load of the process to the shown editor (target: under 1 s).
//
// BRISOLA_BENCH_SMOKE=1 shrinks every picture by 5 so a run takes seconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/PictureServices.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

int scaleDown() { return std::getenv("BRISOLA_BENCH_SMOKE") ? 5 : 1; }

QImage gradient(int w, int h, bool alpha) {
  QImage im(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = qRgba((x * 7) & 255, (y * 5) & 255, (x + y) & 255, alpha ? (x & 255) : 255);
  }
  return im;
}

QByteArray encoded(const QImage& im, const char* format) {
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  im.save(&b, format, 92);
  return out;
}

qint32 storeProcess() {
  const int s = scaleDown();
  SetupRecord r;
  r.ClearSet();
  r.SettingsName = "Bench";
  r.PrintSize = "4x6 (4R)";
  // An archiving process: opening it shows no deletion caution.
  r.ArchiveFolder = true;
  r.ChromaCheck = true;
  r.ChromaLandscape = encoded(gradient(6000 / s, 4000 / s, false), "JPEG");
  r.ChromaPortrait = encoded(gradient(4000 / s, 6000 / s, false), "JPEG");
  const QByteArray overlay = encoded(gradient(1800 / s, 1200 / s, true), "PNG");
  r.BordersLandscape = overlay;
  r.BordersPortrait = overlay;
  r.WatermarkLandscape = overlay;
  r.WatermarkPortrait = overlay;
  qint32 id = 0;
  ProcessStore::insertProcess(r, &id);
  return id;
}

void BM_OpenEditorOnAProcessWithLargePictures(benchmark::State& state) {
  static const qint32 id = storeProcess();
  for (auto _ : state) {
    Setup.ClearSet();
    ProcessStore::load(id, Setup, FBProperties);
    Setup.IsNewSetup = false;
    PreferencesWindow* e = PreferencesWindow::instance();
    QApplication::processEvents();
    state.PauseTiming();
    e->CancelPrefsBtn_MouseUp(0, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenEditorOnAProcessWithLargePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  setenv("HOME", home.path().toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("BRISOLA_CREDENTIAL_STORE", "memory", 1);
  QApplication app(argc, argv);
  // A benchmark has nobody to answer a window: any box is answered at once.
  platform::DialogRecorder dialogs;
  platform::raiseAllocationLimit();
  if (!App::Event_Open()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
