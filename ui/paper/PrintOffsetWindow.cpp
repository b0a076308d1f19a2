/*
 * Builds a fixed-size modal window from a table of controls and lets the user edit three numbers
 * of a SetupRecord that it holds by reference. The constructor binds the controls, wires the
 * handlers and then fills the fields through Event_Open. The arrow handlers change just the text
 * of a field; the record is written when Ok reads the fields back. Ok, Cancel, reject() and an
 * outside close all start the same one-shot timer, whose handler sets closing_ and calls close(),
 * the call that closeEvent lets through.
 */
#include "ui/paper/PrintOffsetWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/Setup.h"
#include "platform/NumberText.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

// A QPointer turns null by itself when the window is destroyed, for instance along with its
// parent, so instance() cannot return a dangling pointer.
QPointer<PrintOffsetWindow> PrintOffsetWindow::instance_;

namespace {

using kit::Kind;

#define PIXELS "\nValue is represented as pixels."
// Adjacent literals join at compile time, so PIXELS adds its sentence to the three help texts.
// Each text serves the arrows, the field and the label of one offset, so an edit here changes all
// three.
const char kTopHelp[] =
    "Move your layout up or down on your print. Positive values will move your image downward while "
    "negative values will move your image upward." PIXELS;
const char kLeftHelp[] =
    "Move your layout left or right on your print. Positive values will move your image right while "
    "negative values will move your image left." PIXELS;
const char kBleedHelp[] =
    "Increase or decrease the bleed of your print output to compensate for paper slip or alignment "
    "discrepancies." PIXELS;
#undef PIXELS

const char kExplanation[] =
    "All offset values are measured from the top and left corner of your print.\n\n"
    "A Positive value will move your image to the right and downward while a negative value will move "
    "your image to the left and upward.\n\n"
    "Increasing the Bleed value will enlarge your image to compensate for paper slip or alignment "
    "discrepancies.\n\n"
    "All values are represented as pixels.";

// The table's Custom row names this as its maker. The parent owns the frame, so nothing else has
// to delete it.
QObject* makeSeparator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

constexpr std::uint32_t kField = kit::AlignRight;

// Positions are window coordinates, inside the group box too.
const kit::ControlRow kControls[] = {
    {Kind::PushButton,
     "PushButton1",
     nullptr,
     0,
     {378, 231, 80, 20},
     kit::LT,
     2,
     0,
     "Ok",
     kit::DefaultButton},
    {Kind::PushButton,
     "PushButton2",
     nullptr,
     0,
     {269, 231, 80, 20},
     kit::LT,
     3,
     0,
     "Cancel",
     kit::CancelButton},
    {.kind = Kind::Timer, .name = "CloseMeTimer", .extra = {.period = 100, .mode = kit::TimerOff}},
    {Kind::GroupBox, "GroupBox1", nullptr, 0, {11, 169, 450, 43}, kit::LT, 29},
    {Kind::UpDownArrows,
     "SlideSpeedArrows1",
     "GroupBox1",
     0,
     {143, 178, 13, 23},
     kit::LT,
     0,
     0,
     nullptr,
     0,
     kTopHelp},
    {Kind::UpDownArrows,
     "SlideSpeedArrows",
     "GroupBox1",
     0,
     {300, 178, 13, 23},
     kit::LT,
     1,
     0,
     nullptr,
     0,
     kLeftHelp},
    {Kind::TextField,
     "MainLeftOffsetTxt",
     "GroupBox1",
     0,
     {269, 178, 26, 22},
     kit::LT,
     2,
     11,
     "0",
     kField,
     kLeftHelp},
    {Kind::TextField,
     "MainTopOffsetTxt",
     "GroupBox1",
     0,
     {112, 178, 26, 22},
     kit::LT,
     3,
     11,
     "0",
     kField,
     kTopHelp},
    {Kind::Label,
     "ReadyMsgStatic",
     "GroupBox1",
     0,
     {21, 179, 88, 20},
     kit::LT,
     4,
     11,
     "Offset From Top",
     kit::Transparent,
     kTopHelp},
    {Kind::Label,
     "CountdownTimerStatic",
     "GroupBox1",
     0,
     {178, 179, 88, 20},
     kit::LT,
     5,
     11,
     "Offset From Left",
     0,
     kLeftHelp},
    {Kind::UpDownArrows,
     "SlideSpeedArrows13",
     "GroupBox1",
     0,
     {438, 179, 13, 23},
     kit::LT,
     6,
     0,
     nullptr,
     0,
     kBleedHelp},
    {Kind::TextField,
     "MainBleedTxt",
     "GroupBox1",
     0,
     {407, 179, 26, 22},
     kit::LT,
     7,
     11,
     "0",
     kField,
     kBleedHelp},
    {Kind::Label,
     "CountdownTimerStatic2",
     "GroupBox1",
     0,
     {330, 180, 75, 20},
     kit::LT,
     8,
     11,
     "Bleed Control",
     0,
     kBleedHelp},
    {Kind::ClickLabel,
     "ClickLabel1",
     nullptr,
     0,
     {11, 37, 450, 121},
     kit::LT,
     30,
     11,
     kExplanation,
     kit::MultiLine | kit::Selectable | kit::Transparent},
    {Kind::ClickLabel,
     "ClickLabel4",
     nullptr,
     0,
     {11, 14, 135, 17},
     kit::LT,
     31,
     12,
     "Print Offset Controls",
     kit::Bold | kit::Selectable | kit::Transparent},
    {.kind = Kind::Custom,
     .name = "Separator1",
     .rect = {11, 29, 391, 4},
     .tabOrder = 32,
     .extra = {.make = makeSeparator}},
};

}  // namespace

// With an editor the sheet blocks that window; with none it blocks the whole application. A failed
// build throws before instance() has stored the pointer, so no half-built window stays behind.
PrintOffsetWindow::PrintOffsetWindow(SetupRecord& working, QWidget* editor)
    : QDialog(editor, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint), working_(working) {
  setObjectName(QStringLiteral("PrintOffsetWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Print Offset Control"));
  setFixedSize(473, 271);
  setWindowModality(editor ? Qt::WindowModal : Qt::ApplicationModal);

  kit::WindowBuilder built(this, anchors_);
  // The chain stops at the first failure. The names bound here must match rows of kControls, and
  // the members must be bound before Event_Open uses them.
  if (!built.build(kControls) || !KIT_BIND(built, PushButton1) || !KIT_BIND(built, PushButton2) ||
      !KIT_BIND(built, CloseMeTimer) || !KIT_BIND(built, GroupBox1) || !KIT_BIND(built, SlideSpeedArrows1) ||
      !KIT_BIND(built, SlideSpeedArrows) || !KIT_BIND(built, MainLeftOffsetTxt) ||
      !KIT_BIND(built, MainTopOffsetTxt) || !KIT_BIND(built, ReadyMsgStatic) ||
      !KIT_BIND(built, CountdownTimerStatic) || !KIT_BIND(built, SlideSpeedArrows13) ||
      !KIT_BIND(built, MainBleedTxt) || !KIT_BIND(built, CountdownTimerStatic2) ||
      !KIT_BIND(built, ClickLabel1) || !KIT_BIND(built, ClickLabel4) || !KIT_BIND(built, Separator1))
    throw std::runtime_error("the print offset window's controls could not be built");

  using kit::handler;
  kit::EventBinder events(built);
  events.wire({
      {"PushButton1", kit::Action, handler(this, &PrintOffsetWindow::PushButton1_Action)},
      {"PushButton2", kit::Action, handler(this, &PrintOffsetWindow::PushButton2_Action)},
      {"CloseMeTimer", kit::Action, handler(this, &PrintOffsetWindow::CloseMeTimer_Action)},
      {"SlideSpeedArrows1", kit::Down, handler(this, &PrintOffsetWindow::SlideSpeedArrows1_Down)},
      {"SlideSpeedArrows1", kit::Up, handler(this, &PrintOffsetWindow::SlideSpeedArrows1_Up)},
      {"SlideSpeedArrows", kit::Down, handler(this, &PrintOffsetWindow::SlideSpeedArrows_Down)},
      {"SlideSpeedArrows", kit::Up, handler(this, &PrintOffsetWindow::SlideSpeedArrows_Up)},
      {"SlideSpeedArrows13", kit::Down, handler(this, &PrintOffsetWindow::SlideSpeedArrows13_Down)},
      {"SlideSpeedArrows13", kit::Up, handler(this, &PrintOffsetWindow::SlideSpeedArrows13_Up)},
  });
  // Comes last because it writes to the three text fields, which are unset until the binding above
  // has succeeded.
  Event_Open();
}

// While a window is open both arguments go unused: it keeps editing the record it was created
// with.
PrintOffsetWindow* PrintOffsetWindow::instance(SetupRecord& working, QWidget* editor) {
  if (!instance_) instance_ = new PrintOffsetWindow(working, editor);
  return instance_;
}

PrintOffsetWindow* PrintOffsetWindow::current() { return instance_; }

// Replaces the "0" that each field has from the table with the record's current value.
void PrintOffsetWindow::Event_Open() {
  MainTopOffsetTxt->setText(platform::numberText(working_.PrintMainTopOffset));
  MainLeftOffsetTxt->setText(platform::numberText(working_.PrintMainLeftOffset));
  MainBleedTxt->setText(platform::numberText(working_.PrintMainBleed));
}

qint32 PrintOffsetWindow::offsetValue(const QString& text) { return platform::wholeNumberValue(text); }

// Adds to whatever number the field's text reads as: 4 becomes 5 on Up and 3 on Down. No limit
// applies and the record is untouched here; offsetValue truncates and bounds the figure when Ok is
// pressed.
void PrintOffsetWindow::step(QLineEdit* field, double by) {
  field->setText(platform::numberText(platform::numberValue(field->text()) + by));
}

// Down subtracts one, and a smaller top offset moves the print upward: the arrows follow the
// number, not the picture.
void PrintOffsetWindow::SlideSpeedArrows1_Down() { step(MainTopOffsetTxt, -1); }
void PrintOffsetWindow::SlideSpeedArrows1_Up() { step(MainTopOffsetTxt, 1); }
void PrintOffsetWindow::SlideSpeedArrows_Down() { step(MainLeftOffsetTxt, -1); }
void PrintOffsetWindow::SlideSpeedArrows_Up() { step(MainLeftOffsetTxt, 1); }
void PrintOffsetWindow::SlideSpeedArrows13_Down() { step(MainBleedTxt, -1); }
void PrintOffsetWindow::SlideSpeedArrows13_Up() { step(MainBleedTxt, 1); }

// Stores all three values at the press, then takes Cancel's route to close, which itself writes
// nothing to the record.
void PrintOffsetWindow::PushButton1_Action() {
  working_.PrintMainTopOffset = offsetValue(MainTopOffsetTxt->text());
  working_.PrintMainLeftOffset = offsetValue(MainLeftOffsetTxt->text());
  working_.PrintMainBleed = offsetValue(MainBleedTxt->text());
  PushButton2_Action();
}

// start() on a running timer begins the 100 ms again, so a second press delays the close and does
// not queue another.
void PrintOffsetWindow::PushButton2_Action() {
  CloseMeTimer->setInterval(100);
  CloseMeTimer->setSingleShot(true);
  CloseMeTimer->start();
}

// The flag must be set before close(): with it still false, closeEvent would ignore the event and
// start the timer again, and the window would never go away.
void PrintOffsetWindow::CloseMeTimer_Action() {
  closing_ = true;
  close();
}

// QDialog calls this for Escape. The base version would hide the dialog at once; here it waits for
// the timer as the button does.
void PrintOffsetWindow::reject() { PushButton2_Action(); }

void PrintOffsetWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close is Cancel: the timer closes the window.
  if (!closing_) PushButton2_Action();
  // Starting the timer leaves closing_ false, so this first close is refused. The close() from the
  // timer's handler arrives with the flag set and goes on below.
  if (!closing_) {
    event->ignore();
    return;
  }
  // Closing ends the instance (QDialog's own close would ask reject() again).
  if (instance_ == this) instance_ = nullptr;
  // Acceptance lets WA_DeleteOnClose delete the window, but not until control is back in the event
  // loop. Clearing instance_ above means that an instance() call in between makes a new window.
  event->accept();
}
