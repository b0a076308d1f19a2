// One step of a colour slider on the settings editor's Color Adjust tab:
// the value into the record, the preview of the 242 x 252 sample through
// the colour chain, the field (target: under 16 ms, one frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PictureServices.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

void BM_ColourSliderStep(benchmark::State& state) {
  Setup.IsNewSetup = true;
  PreferencesWindow* e = PreferencesWindow::instance();
  e->ColorAdjustCheck()->setChecked(true);
  e->sepiacheck()->setChecked(true);
  if (!Setup.ColorAdjustCanvasImage) state.SkipWithError("no colour sample");
  int v = 0;
  for (auto _ : state) {
    v = v >= 100 ? -100 : v + 1;
    e->brightnessslider()->setValue(v);
    benchmark::DoNotOptimize(e->ColorAdjBG);
  }
  e->CancelPrefsBtn_MouseUp(0, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_ColourSliderStep)->Unit(benchmark::kMillisecond);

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
  MainWindow::instance();  // the colour sample is fitted as the main window opens
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
