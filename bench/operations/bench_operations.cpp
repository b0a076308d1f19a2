// Picture operations on print-size pictures: decode of a 6000 x 4000 camera
// JPEG plus cover resize to 1800 x 1200 against the floor (the decode at the
// same DCT scale and a copy of its result), the colour chain, white frame,
// caption, QR code and chroma keying at 1800 x 1200; the chroma window's
// preview at 585 x 585; the test print's
// composition of a 6000 x 4000 picture against the decodes of its pictures.
//
// BRISOLA_BENCH_SMOKE=1 shrinks every picture by 5 so a run takes seconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "engine/PrintTest.h"
#include "platform/DialogService.h"
#include "platform/EffectBindings.h"
#include "platform/PictureServices.h"
#include "tests/support/Encoded.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"

namespace {

bool smoke() { return std::getenv("BRISOLA_BENCH_SMOKE") != nullptr; }
int scaleDown() { return smoke() ? 5 : 1; }
int camW() { return 6000 / scaleDown(); }
int camH() { return 4000 / scaleDown(); }
int printW() { return 1800 / scaleDown(); }
int printH() { return 1200 / scaleDown(); }

// A camera-like picture: smooth shapes and gradients with fine grain, so
// that the JPEG's size and decode cost resemble a real photograph's.
QImage cameraLike(int w, int h) {
  QImage im(w, h, QImage::Format_RGB32);
  std::mt19937 rng(42);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      const int grain = int(rng() % 17) - 8;
      const int r = int(128 + 90 * std::sin(fx * 13 + fy * 3)) + grain;
      const int g = int(120 + 80 * std::cos(fy * 11 - fx * 5)) + grain;
      const int b = int(110 + 70 * std::sin((fx + fy) * 17)) + grain;
      row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
  }
  return im;
}

const QByteArray& cameraJpeg() {
  static const QByteArray bytes = platform::encodeJpeg(Picture(cameraLike(camW(), camH())), 92);
  return bytes;
}

PicturePtr printPhoto() {
  static const PicturePtr pic = std::make_shared<Picture>(cameraLike(printW(), printH()));
  return pic;
}

// A subject in front of a green screen.
QImage greenScreenOf(int w, int h) {
  QImage im = cameraLike(w, h);
  std::mt19937 rng(3);
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 4.0), dy = (y - h / 2.0) / (h / 2.5);
      if (dx * dx + dy * dy > 1) {
        const int j = int(rng() % 21) - 10;
        row[x] = qRgb(30 + j, 180 + j, 40 + j);
      }
    }
  }
  return im;
}

// The same at print size.
PicturePtr greenScreen() {
  static const PicturePtr pic = std::make_shared<Picture>(greenScreenOf(printW(), printH()));
  return pic;
}

ImageAssembly::ChromaSettings chromaSettings() {
  ImageAssembly::ChromaSettings s;
  s.ChromaColorMin = 0.25;
  s.ChromaColorMax = 0.42;
  s.ChromaSaturationMin = 0.4;
  s.ChromaSaturationMax = 1;
  s.ChromaBrightnessMin = 0.3;
  s.ChromaBrightnessMax = 1;
  s.ChromaLuminanceMin = 0.25;
  s.ChromaLuminanceMax = 0.42;
  s.ChromaDropOff = -1;
  s.ChromaBlur = 2;
  return s;
}

ImageAssembly::ColorSettings colourSettings() {
  ImageAssembly::ColorSettings c;
  c.sepiachecker = true;
  c.AutoLevelsCheck = true;
  c.RedSliderval = 10;
  c.GreenSliderVal = -5;
  c.BlueSliderVal = 5;
  c.contrastsliderval = 20;
  c.brightnesssliderval = 10;
  return c;
}

bool effectsLoaded() {
  static const bool loaded = [] {
    QString dir = qEnvironmentVariable("BRISOLA_PLUGIN_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(BRISOLA_BENCH_PLUGIN_DIR);
    return EffectBindings::Load(dir);
  }();
  return loaded;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Peak signal-to-noise ratio of a against b, in dB.
double psnr(const QImage& a, const QImage& b) {
  double se = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int dr = qRed(p[x]) - qRed(q[x]), dg = qGreen(p[x]) - qGreen(q[x]),
                db = qBlue(p[x]) - qBlue(q[x]);
      se += dr * dr + dg * dg + db * db;
    }
  }
  const double mse = se / (3.0 * a.width() * a.height());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// ---- decode and cover resize against the floor ------------------------------

void BM_DecodeFloor(benchmark::State& state) {
  for (auto _ : state) {
    PicturePtr pic = platform::decodeJpegCovering(cameraJpeg(), printW(), printH());
    QImage copy = pic->image().copy();
    benchmark::DoNotOptimize(copy.constBits());
  }
}
BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndCoverResize(benchmark::State& state) {
  for (auto _ : state) {
    PicturePtr pic = platform::decodeJpegCovering(cameraJpeg(), printW(), printH());
    PicturePtr out = ImageAssembly::MasterResize(pic, printW(), printH());
    benchmark::DoNotOptimize(out->constBits());
  }
}
BENCHMARK(BM_DecodeAndCoverResize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullDecodeAndCoverResize(benchmark::State& state) {
  for (auto _ : state) {
    PicturePtr pic = platform::decodePicture(cameraJpeg());
    PicturePtr out = ImageAssembly::MasterResize(pic, printW(), printH());
    benchmark::DoNotOptimize(out->constBits());
  }
}
BENCHMARK(BM_FullDecodeAndCoverResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both paths alternately in one run: the ratio to the floor (target <= 1.3)
// and the quality lost to the reduced DCT scale against a full-size decode.
void BM_CoverResizeTarget(benchmark::State& state) {
  double floorTime = 0, resizeTime = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    PicturePtr a = platform::decodeJpegCovering(cameraJpeg(), printW(), printH());
    QImage copy = a->image().copy();
    benchmark::DoNotOptimize(copy.constBits());
    auto t1 = std::chrono::steady_clock::now();
    PicturePtr b = platform::decodeJpegCovering(cameraJpeg(), printW(), printH());
    PicturePtr out = ImageAssembly::MasterResize(b, printW(), printH());
    benchmark::DoNotOptimize(out->constBits());
    auto t2 = std::chrono::steady_clock::now();
    floorTime += seconds(t1 - t0);
    resizeTime += seconds(t2 - t1);
  }
  state.counters["ratio_to_floor"] = resizeTime / floorTime;
  const QImage reduced =
      ImageAssembly::MasterResize(platform::decodeJpegCovering(cameraJpeg(), printW(), printH()), printW(),
                                  printH())
          ->image();
  const QImage full =
      ImageAssembly::MasterResize(platform::decodePicture(cameraJpeg()), printW(), printH())->image();
  state.counters["psnr_vs_full_decode_db"] = psnr(reduced, full);
}
BENCHMARK(BM_CoverResizeTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(smoke() ? 2 : 20);

// ---- the other steps at print size -----------------------------------------

void BM_ColourChain(benchmark::State& state) {
  if (!effectsLoaded()) {
    state.SkipWithError("effect plug-ins not loadable");
    return;
  }
  const auto c = colourSettings();
  for (auto _ : state) {
    PicturePtr out = ImageAssembly::ColorAdjustment(printPhoto(), c);
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_ColourChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WhiteFrame(benchmark::State& state) {
  for (auto _ : state) {
    PicturePtr out = ImageAssembly::WhiteFrame(printPhoto(), 90, true);
    benchmark::DoNotOptimize(out->constBits());
  }
}
BENCHMARK(BM_WhiteFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Caption(benchmark::State& state) {
  ImageAssembly::CaptionSettings s;
  s.FontSize = "24";
  s.TextBackingVal = true;
  for (auto _ : state) {
    auto strip = ImageAssembly::RenderCaption("IMG_0042.jpg", printW(), 300, s);
    benchmark::DoNotOptimize(strip.TextTag.get());
  }
}
BENCHMARK(BM_Caption)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QRCode(benchmark::State& state) {
  ImageAssembly::QRSettings s;
  s.QRStringVal = "https://photos.example.org/event/2026";
  s.QRAppendName = true;
  s.QRCorrectionValue = "M";
  for (auto _ : state) {
    auto qr = ImageAssembly::RenderQR(ImageAssembly::QRContent(s, "IMG_0042.jpg"), s);
    benchmark::DoNotOptimize(qr.QRPic.get());
  }
}
BENCHMARK(BM_QRCode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChromaKeying(benchmark::State& state) {
  const auto s = chromaSettings();
  const PicturePtr background = printPhoto();
  for (auto _ : state) {
    QByteArray png = ImageAssembly::ChromaKeying(greenScreen(), background, s);
    benchmark::DoNotOptimize(png.constData());
  }
}
BENCHMARK(BM_ChromaKeying)->Unit(benchmark::kMillisecond)->UseRealTime();

// Chroma keying against the colour chain (target: under 4x).
void BM_ChromaTarget(benchmark::State& state) {
  if (!effectsLoaded()) {
    state.SkipWithError("effect plug-ins not loadable");
    return;
  }
  const auto s = chromaSettings();
  const auto c = colourSettings();
  const PicturePtr background = printPhoto();
  double chain = 0, chroma = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    PicturePtr out = ImageAssembly::ColorAdjustment(printPhoto(), c);
    benchmark::DoNotOptimize(out.get());
    auto t1 = std::chrono::steady_clock::now();
    QByteArray png = ImageAssembly::ChromaKeying(greenScreen(), background, s);
    benchmark::DoNotOptimize(png.constData());
    auto t2 = std::chrono::steady_clock::now();
    chain += seconds(t1 - t0);
    chroma += seconds(t2 - t1);
  }
  state.counters["ratio_to_colour_chain"] = chroma / chain;
}
BENCHMARK(BM_ChromaTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(smoke() ? 2 : 20);

// ---- the chroma window's preview ----------------------------------------------

// One run of the chroma window's preview on its largest canvas, 585 x 585,
// with every colour step on (target: median under 25 ms). The window fits
// the sample and the background to the canvas once, so a run starts from
// the fitted pictures, as here.
void BM_ChromaPreview(benchmark::State& state) {
  if (!effectsLoaded()) {
    state.SkipWithError("effect plug-ins not loadable");
    return;
  }
  const PicturePtr sample = ChromaKeyModule::ChromaThumbResize(greenScreen(), 585, 585);
  const PicturePtr background = ChromaKeyModule::ChromaThumbResize(printPhoto(), 585, 585);
  const ImageAssembly::ChromaKeyValues key = chromaSettings();
  const ImageAssembly::ColorSettings colour = colourSettings();  // tone, levels, filter, contrast, brightness
  for (auto _ : state) {
    PicturePtr out = ChromaKeyModule::ChromaPreview(sample, background, key, colour);
    if (!out) state.SkipWithError("the preview gave no picture");
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_ChromaPreview)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the CPU column counts the row workers too
    ->UseRealTime()
    ->Iterations(smoke() ? 2 : 40)
    ->Repetitions(smoke() ? 1 : 5)
    ->ReportAggregatesOnly(true);

// ---- the test print ----------------------------------------------------------

// A 6000 x 4000 green-screen camera JPEG on 6 x 4 paper, keyed over a stored
// background, colour-adjusted, framed, with border and watermark; the
// stored pictures at print size, as the editor keeps them.
struct TestPrintInputs {
  QTemporaryDir dir;
  SetupRecord record;
  QByteArray photo;
};

QImage overlay(int w, int h, int band) {
  QImage im(w, h, QImage::Format_ARGB32);
  im.fill(Qt::transparent);
  QPainter p(&im);
  p.fillRect(0, 0, w, band, QColor(20, 40, 160));
  p.fillRect(0, h - band, w, band, QColor(20, 40, 160, 180));
  return im;
}

const TestPrintInputs& testPrintInputs() {
  static TestPrintInputs* in = [] {
    auto* t = new TestPrintInputs;
    t->photo = platform::encodeJpeg(Picture(greenScreenOf(camW(), camH())), 92);
    const QString path = QDir(t->dir.path()).filePath(QStringLiteral("IMG_0042.jpg"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(t->photo);
    f.close();
    SetupRecord& r = t->record;
    r.ClearSet();
    r.TestPrintItem = path;
    r.PaperWidth = 6;
    r.Paperheight = 4;
    r.ChromaCheck = true;
    r.ChromaLandscape = platform::encodeJpeg(*printPhoto(), 90);
    r.ColorAdjustCheck = true;
    const auto c = colourSettings();
    r.sepiachecker = c.sepiachecker;
    r.AutoLevelsCheck = c.AutoLevelsCheck;
    r.RedSliderval = c.RedSliderval;
    r.GreenSliderVal = c.GreenSliderVal;
    r.BlueSliderVal = c.BlueSliderVal;
    r.contrastsliderval = c.contrastsliderval;
    r.brightnesssliderval = c.brightnesssliderval;
    r.ShrinkLandscape = 90;
    r.EvenBorder = true;
    r.BorderCheck = true;
    r.BordersLandscape = testsupport::encoded(overlay(printW(), printH(), printH() / 20), "PNG");
    r.WatermarkCheck = true;
    r.WatermarkLandscape = testsupport::encoded(overlay(printW(), printH(), printH() / 8), "PNG");
    return t;
  }();
  return *in;
}

// The decodes the composition cannot do without: photo, background and
// the two overlays.
void decodeTestPrintPictures() {
  const TestPrintInputs& in = testPrintInputs();
  for (const QByteArray* bytes :
       {&in.photo, &in.record.ChromaLandscape, &in.record.BordersLandscape, &in.record.WatermarkLandscape}) {
    PicturePtr pic = platform::decodePicture(*bytes);
    benchmark::DoNotOptimize(pic.get());
  }
}

qint64 residentBytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The composition's peak resident memory above what was resident before
// it, in full-size pictures (camera width x height x 4 bytes), sampled
// every millisecond.
double peakPicturesAlive() {
  const qint64 before = residentBytes();
  std::atomic<bool> done{false};
  std::atomic<qint64> peak{before};
  std::thread sampler([&] {
    while (!done) {
      const qint64 now = residentBytes();
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  {
    PrintTest t(testPrintInputs().record);
    PrintTest::Composite c = t.Compose();
    benchmark::DoNotOptimize(c.picture.get());
  }
  done = true;
  sampler.join();
  return double(peak - before) / (double(camW()) * camH() * 4);
}

// Composition against the decodes in the same run (target: under 3x), and
// the full-size pictures alive at its peak (target: at most 8).
void BM_TestPrintComposeTarget(benchmark::State& state) {
  if (!effectsLoaded()) {
    state.SkipWithError("effect plug-ins not loadable");
    return;
  }
  testPrintInputs();
  const double alive = peakPicturesAlive();
  double decodes = 0, compose = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    decodeTestPrintPictures();
    auto t1 = std::chrono::steady_clock::now();
    {
      PrintTest t(testPrintInputs().record);
      PrintTest::Composite c = t.Compose();
      if (!c.picture) state.SkipWithError(t.Failure.toUtf8().constData());
      benchmark::DoNotOptimize(c.picture.get());
    }
    auto t2 = std::chrono::steady_clock::now();
    decodes += seconds(t1 - t0);
    compose += seconds(t2 - t1);
  }
  state.counters["ratio_to_decodes"] = compose / decodes;
  state.counters["peak_full_size_pictures"] = alive;
}
BENCHMARK(BM_TestPrintComposeTarget)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(smoke() ? 2 : 10);

}  // namespace

// ---- the placement windows -----------------------------------------------------

// One drag step of the crop and the QR window, painted, on a 6 x 4 page whose border
// and watermark are 3000 x 2000 pictures, the editor's colour adjustment
// on: the target is a median under 8 ms. The framed, colour-adjusted photo,
// the silhouette page and the page-scaled overlays are kept between steps,
// so a step composes the preview from them.
PlacementInputs placementInputs() {
  PlacementInputs in;
  in.BorderCheckbox = true;
  in.WatermarkPrintsCheck = true;
  if (effectsLoaded()) {
    const auto c = colourSettings();
    in.colourAdjust = [c](const PicturePtr& p) { return ImageAssembly::ColorAdjustment(p, c); };
  }
  in.qrPicture = ImageAssembly::RenderQR(QStringLiteral("https://example.org/booth/0001"), {}).QRPic;
  return in;
}

void placementSetup() {
  static const QByteArray overlay = [] {
    QImage im(3000 / scaleDown(), 2000 / scaleDown(), QImage::Format_ARGB32);
    im.fill(Qt::transparent);
    QPainter p(&im);
    p.fillRect(QRect(0, 0, im.width(), im.height() / 10), QColor(20, 40, 160));
    p.end();
    return platform::encodePng(*Picture::fromImage(im));
  }();
  Setup.ClearSet();
  Setup.PaperWidth = 6;
  Setup.Paperheight = 4;
  Setup.BordersLandscape = overlay;
  Setup.WatermarkLandscape = overlay;
}

template <class W>
void dragSteps(benchmark::State& state, W* w, QPoint grab) {
  if (!w || !w->CropCanvas_MouseDown(grab.x(), grab.y())) {
    state.SkipWithError("the window did not open");
    return;
  }
  w->show();
  int i = 0;
  for (auto _ : state) {
    const int dx = (i++ % 40) - 20;
    w->CropCanvas_MouseDrag(grab.x() + dx, grab.y() + dx / 2);
    w->CropCanvas->repaint();  // the step as it reaches the screen
    benchmark::DoNotOptimize(w->CropRefreshPic.constBits());
  }
  w->PushButton2_Action();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_PlacementCropDragStep(benchmark::State& state) {
  placementSetup();
  QTemporaryDir dir;
  const QString sample = dir.filePath(QStringLiteral("sample.jpg"));
  QFile f(sample);
  if (!f.open(QIODevice::WriteOnly) ||
      f.write(platform::encodeJpeg(Picture(cameraLike(3000 / scaleDown(), 2000 / scaleDown())), 90)) < 0) {
    state.SkipWithError("no sample");
    return;
  }
  f.close();
  platform::DialogRecorder dialogs;
  dialogs.queuePath(sample);
  LandscapeCropWindow* w = LandscapeCropWindow::instance(placementInputs());
  if (w) w->WhiteSpaceSlider->setValue(80);
  dragSteps(state, w, QPoint(200, 200));
}
BENCHMARK(BM_PlacementCropDragStep)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_PlacementQRDragStep(benchmark::State& state) {
  placementSetup();
  QRLandscapeWindow* w = QRLandscapeWindow::instance(placementInputs());
  dragSteps(state, w, w ? w->corner() + QPoint(5, 5) : QPoint());
}
BENCHMARK(BM_PlacementQRDragStep)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// One change of the caption size in the settings editor: the size arrow's
// step redraws the swatch and the caption preview (target: under 16 ms).
void BM_EditorCaptionSizeStep(benchmark::State& state) {
  Setup.ClearSet();
  Setup.IsNewSetup = true;
  PreferencesWindow* e = PreferencesWindow::instance();
  if (!e) {
    state.SkipWithError("no editor");
    return;
  }
  e->PrintFileNameBox()->setChecked(true);
  int i = 0;
  for (auto _ : state) {
    e->FontSizeField()->setText(QString::number(20 + (i++ % 40)));
    e->FontSizeArrows_Up();
    benchmark::DoNotOptimize(e->TextPreview.get());
  }
  e->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_EditorCaptionSizeStep)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);  // fonts for the caption
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::fprintf(stderr, "camera JPEG %d x %d: %lld bytes\n", camW(), camH(),
               static_cast<long long>(cameraJpeg().size()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
