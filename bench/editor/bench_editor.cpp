// The settings editor's speed, on one set-up (a fresh home, the offscreen
// platform, the memory credential store):
// - opening the editor on a process whose chroma backdrops are 24-megapixel
//   JPEGs and whose borders and watermarks are 1800 x 1200 PNGs, from the
//   load of the process to the shown editor (target: under 1 s);
// - one step of a colour slider on the Color Adjust tab: the value into the
//   record, the preview of the 242 x 252 sample through the colour chain,
//   the field (target: under 16 ms, one frame);
// - one change of the caption size on the Text tab: the field, the swatch
//   and the caption preview (target: under 16 ms, one frame).
//
// BRISOLA_BENCH_SMOKE=1 shrinks every picture of the opening by 5 so a run
// takes seconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "platform/WindowStyle.h"
#include "tests/support/Encoded.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

// The boxes asked for, each answered at once.
platform::DialogRecorder* boxes = nullptr;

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

qint32 storeProcess() {
  const int s = scaleDown();
  SetupRecord r;
  r.ClearSet();
  r.SettingsName = "Bench";
  r.PrintSize = "4x6 (4R)";
  // An archiving process: opening it shows no deletion caution.
  r.ArchiveFolder = true;
  r.ChromaCheck = true;
  r.ChromaLandscape = testsupport::encoded(gradient(6000 / s, 4000 / s, false), "JPEG", 92);
  r.ChromaPortrait = testsupport::encoded(gradient(4000 / s, 6000 / s, false), "JPEG", 92);
  const QByteArray overlay = testsupport::encoded(gradient(1800 / s, 1200 / s, true), "PNG", 92);
  r.BordersLandscape = overlay;
  r.BordersPortrait = overlay;
  r.WatermarkLandscape = overlay;
  r.WatermarkPortrait = overlay;
  qint32 id = 0;
  ProcessStore::insertProcess(r, &id);
  return id;
}

void cancel(PreferencesWindow* e) {
  e->CancelPrefsBtn_MouseUp(0, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editor on a new process, with the colour sample the main window
// hands out as it opens. The opening benchmark runs first and without the
// main window, which would show and arm its timer on every Cancel.
PreferencesWindow* openNewProcess() {
  MainWindow::instance();
  Setup.IsNewSetup = true;
  return PreferencesWindow::instance();
}

void BM_OpenEditorOnAProcessWithLargePictures(benchmark::State& state) {
  static const qint32 id = storeProcess();
  const int boxesBefore = boxes->count();
  for (auto _ : state) {
    Setup.ClearSet();
    ProcessStore::load(id, Setup, FBProperties);
    Setup.IsNewSetup = false;
    PreferencesWindow* e = PreferencesWindow::instance();
    QApplication::processEvents();
    state.PauseTiming();
    cancel(e);
    state.ResumeTiming();
  }
  // A box while opening would be measured too.
  if (boxes->count() > boxesBefore)
    state.SkipWithError(boxes->texts().mid(boxesBefore).join(" | ").toUtf8().constData());
}
BENCHMARK(BM_OpenEditorOnAProcessWithLargePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColourSliderStep(benchmark::State& state) {
  PreferencesWindow* e = openNewProcess();
  e->ColorAdjustCheck()->setChecked(true);
  e->sepiacheck()->setChecked(true);
  if (!Setup.ColorAdjustCanvasImage) state.SkipWithError("no colour sample");
  int v = 0;
  for (auto _ : state) {
    v = v >= 100 ? -100 : v + 1;
    e->brightnessslider()->setValue(v);
    benchmark::DoNotOptimize(e->ColorAdjBG);
  }
  cancel(e);
}
BENCHMARK(BM_ColourSliderStep)->Unit(benchmark::kMillisecond);

void BM_CaptionSizeStep(benchmark::State& state) {
  PreferencesWindow* e = openNewProcess();
  // One arrow step a time, up from 22 points to 72 and back down.
  e->FontSizeField()->setText(QStringLiteral("22"));
  bool up = true;
  for (auto _ : state) {
    const qint32 size = platform::wholeNumberValue(e->FontSizeField()->text());
    if (size >= 72) up = false;
    if (size <= 22) up = true;
    if (up)
      e->FontSizeArrows_Up();
    else
      e->FontSizeArrows_Down();
    benchmark::DoNotOptimize(e->TextPreview);
  }
  if (!e->TextPreview) state.SkipWithError("no caption preview");
  cancel(e);
}
BENCHMARK(BM_CaptionSizeStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  setenv("HOME", home.path().toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("BRISOLA_CREDENTIAL_STORE", "memory", 1);
  // The editor is timed in the look the program draws it in.
  platform::prepareWindowStyle();
  QApplication app(argc, argv);
  platform::applyWindowStyle();
  // A benchmark has nobody to answer a window: any box is answered at once.
  platform::DialogRecorder dialogs;
  boxes = &dialogs;
  platform::raiseAllocationLimit();
  if (!App::Event_Open()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
