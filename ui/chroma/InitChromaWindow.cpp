/*
 * Shows a small modal window first and leaves the chroma window to a timer, so that this one can
 * be on screen before that work begins. open() stores the two backdrops in the single instance,
 * which instance() creates on demand. The constructor builds the controls from a table, wires the
 * timer and arms it through Event_Open. When it fires, ChromaOpenTimer_Action hands the stored
 * backdrops on.
 */
#include "ui/chroma/InitChromaWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "ui/chroma/ChromaWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

QPointer<InitChromaWindow> InitChromaWindow::instance_;

namespace {

using namespace kit;

// A minimum and maximum that are both 0 make the progress bar show a busy indicator instead of a
// percentage.
const ControlRow kControls[] = {
    {Kind::Label,
     "Label1",
     nullptr,
     0,
     {58, 49, 175, 20},
     LT,
     0,
     0,
     "Initializing Chroma Key...",
     AlignCentre},
    {.kind = Kind::Timer, .name = "ChromaOpenTimer", .extra = {.period = 50, .mode = TimerOff}},
    {Kind::ProgressBar,
     "ProgressBar1",
     nullptr,
     0,
     {39, 24, 213, 20},
     LT,
     2,
     0,
     nullptr,
     0,
     nullptr,
     {.minimum = 0, .maximum = 0, .value = 0}},
};

}  // namespace

InitChromaWindow* InitChromaWindow::open(PicturePtr landscapeSample, PicturePtr portraitSample) {
  InitChromaWindow* w = instance();
  // A new window's timer is already armed here, but it fires only from the event loop, so the
  // pictures are in place by then. A second call before that replaces them without restarting the
  // timer.
  w->landscapeSample_ = std::move(landscapeSample);
  w->portraitSample_ = std::move(portraitSample);
  w->show();
  return w;
}

bool InitChromaWindow::exists() { return !instance_.isNull(); }

InitChromaWindow* InitChromaWindow::instance() {
  // The result is not assigned because the constructor itself sets instance_.
  if (!instance_) new InitChromaWindow();
  return instance_;
}

InitChromaWindow::InitChromaWindow()
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      anchors_(QSize(290, 89)) {
  instance_ = this;
  setObjectName(QStringLiteral("InitChromaWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QString());
  setFixedSize(290, 89);

  WindowBuilder built(this, anchors_);
  if (!built.build(kControls)) throw std::logic_error("the progress window's control table is wrong");
  KIT_BIND(built, Label1);
  KIT_BIND(built, ChromaOpenTimer);
  KIT_BIND(built, ProgressBar1);
  EventBinder events(built);
  events.wire({{"ChromaOpenTimer", Action, handler(this, &InitChromaWindow::ChromaOpenTimer_Action)}});
  events.open();
  Event_Open();
}

void InitChromaWindow::Event_Open() {
  // Centred on the first screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QRect s = (screens.isEmpty() ? screen : screens.first())->geometry();
    // On a 1920 by 1080 screen x is 960 - 145 = 815 and y is 540 - 44.5, cut to 495.
    move(static_cast<int>(s.width() / 2.0 - width() / 2.0),
         static_cast<int>(s.height() / 2.0 - height() / 2.0));
  }
  ChromaOpenTimer->setSingleShot(true);
  ChromaOpenTimer->start();
}

void InitChromaWindow::ChromaOpenTimer_Action() {
  ChromaWindow::instance(landscapeSample_, portraitSample_)->show();
}

// WA_DeleteOnClose deletes the window only later, from the event loop; until then instance() would
// still find the closing one if the pointer were not cleared here.
void InitChromaWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  // Closed means gone: the next opening makes a new progress window.
  if (instance_ == this) instance_ = nullptr;
}
