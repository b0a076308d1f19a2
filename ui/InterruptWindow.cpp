/*
 * Puts a composite before the operator and passes the verdict and the number of prints to the
 * ApprovalGate. The gate's signals drive the window: a show request leads to present(), a close
 * request to closeAnswered(). Accept answers 1 and Reject answers 2, each with the stored count
 * text; a close without an answer also counts as 2 while the gate is waiting. Each close gives up
 * the window, and the next request builds a new one.
 */
#include "ui/InterruptWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <stdexcept>

#include "engine/ApprovalGate.h"
#include "platform/NumberText.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

// Null when no window is open; closeEvent clears it before Qt deletes the window.
QPointer<InterruptWindow> InterruptWindow::instance_;
// A QPointer, so the handlers find null once the gate is gone and then send no answer.
QPointer<ApprovalGate> InterruptWindow::gate_;

namespace {

using kit::Kind;

// The window's controls in creation order. The buttons answer on the
// release of a press, wherever it ends; Accept is the default button and
// the keyboard goes Accept, Reject, the number of prints.
const kit::ControlRow kControls[] = {
    {Kind::Label, "StaticText1", nullptr, 0, {9, 7, 133, 20}, kit::LT, -1, 0, "Process this image?"},
    {Kind::Canvas, "InterruptCanvas", nullptr, 0, {9, 31, 465, 465}},
    {Kind::Label, "PrintDuplicateStatic", nullptr, 0, {9, 512, 37, 20}, kit::LT, -1, 0, "Prints:"},
    {Kind::CopiesField, "PrintDuplicateField", nullptr, 0, {49, 511, 35, 22}, kit::LT, 2, 0, "1"},
    {Kind::UpDownArrows, "PrintDuplicateArrows", nullptr, 0, {89, 511, 13, 23}},
    {Kind::PressReleaseButton, "RejectBtn", nullptr, 0, {259, 512, 80, 20}, kit::LT, 1, 0, "Reject"},
    {Kind::PressReleaseButton,
     "AllowBtn",
     nullptr,
     0,
     {383, 512, 80, 20},
     kit::LT,
     0,
     0,
     "Accept",
     kit::DefaultButton},
};

}  // namespace

InterruptWindow::InterruptWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("InterruptWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window quits even while a picture waits here; the
  // waiting pass is then released and the picture stays for the next run.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Print Interrupt"));
  setFixedSize(483, 552);

  kit::WindowBuilder built(this, anchors_);
  // The tests run left to right and stop at the first failure, so nothing is bound unless the
  // build succeeded.
  if (!built.build(kControls) || !KIT_BIND(built, StaticText1) || !KIT_BIND(built, InterruptCanvas) ||
      !KIT_BIND(built, PrintDuplicateStatic) || !KIT_BIND(built, PrintDuplicateField) ||
      !KIT_BIND(built, PrintDuplicateArrows) || !KIT_BIND(built, RejectBtn) || !KIT_BIND(built, AllowBtn))
    throw std::runtime_error("the interrupt window's controls could not be built");

  using kit::handler;
  kit::EventBinder events(built);
  events.wire({
      {"PrintDuplicateField", kit::LostFocus, handler(this, &InterruptWindow::PrintDuplicateField_LostFocus)},
      {"PrintDuplicateArrows", kit::Down, handler(this, &InterruptWindow::PrintDuplicateArrows_Down)},
      {"PrintDuplicateArrows", kit::Up, handler(this, &InterruptWindow::PrintDuplicateArrows_Up)},
      {"RejectBtn", kit::MouseUp, handler(this, &InterruptWindow::RejectBtn_MouseUp)},
      {"AllowBtn", kit::MouseDown, handler(this, &InterruptWindow::AllowBtn_MouseDown)},
      {"AllowBtn", kit::MouseUp, handler(this, &InterruptWindow::AllowBtn_MouseUp)},
  });
}

InterruptWindow* InterruptWindow::InterruptWindowInstance() {
  if (!instance_) {
    instance_ = new InterruptWindow();
    instance_->show();
  }
  return instance_;
}

// Unlike InterruptWindowInstance() this never creates a window and may return null.
InterruptWindow* InterruptWindow::current() { return instance_; }

void InterruptWindow::attachToGate(ApprovalGate& gate) {
  gate_ = &gate;
  // Queued with qApp as context, so the window is created and touched on the GUI thread, whichever
  // thread emits the signal.
  QObject::connect(
      &gate, &ApprovalGate::showRequested, qApp,
      [](const QImage& preview, const QString& copies) {
        InterruptWindowInstance()->present(preview, copies);
      },
      Qt::QueuedConnection);
  QObject::connect(
      &gate, &ApprovalGate::closeRequested, qApp,
      [] {
        if (instance_) instance_->closeAnswered();
      },
      Qt::QueuedConnection);
  // The gate is the context object, so the connection, and with it the captured reference, ends
  // when the gate is destroyed.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &gate, [&gate] { gate.shutDown(); });
}

void InterruptWindow::present(const QImage& preview, const QString& copiesText) {
  InterruptCanvas->setBackdrop(preview);
  PrintDuplicateField->setText(copiesText);
  // Stored along with the field's text, so the count is right even if the operator changes
  // nothing.
  printDuplicateCount_ = copiesText;
  show();
  raise();
  activateWindow();
}

void InterruptWindow::closeAnswered() {
  // Must be set before close(), or closeEvent could send a rejection on top of the answer.
  answeredClose_ = true;
  close();
}

// Reads the field at the press, so a number just typed counts even if the field never lost the
// focus. The release then sends it.
bool InterruptWindow::AllowBtn_MouseDown() {
  printDuplicateCount_ = PrintDuplicateField->text();
  return true;
}

void InterruptWindow::AllowBtn_MouseUp() {
  if (gate_) gate_->answer(1, printDuplicateCount_);
}

void InterruptWindow::RejectBtn_MouseUp() {
  // The gate takes 2 as a rejection, the same value closeEvent sends.
  if (gate_) gate_->answer(2, printDuplicateCount_);
}

// Steps down to 1 and no further: 3 becomes 2, and 1 stays 1. Accept picks up the new number when
// its press reads the field.
void InterruptWindow::PrintDuplicateArrows_Down() {
  const double v = platform::numberValue(PrintDuplicateField->text());
  PrintDuplicateField->setText(v > 1 ? platform::displayNumber(v - 1) : QStringLiteral("1"));
}

// Steps up to 1000 and no further: 999 becomes 1000, and 1000 stays. The stored count follows the
// field here.
void InterruptWindow::PrintDuplicateArrows_Up() {
  const double v = platform::numberValue(PrintDuplicateField->text());
  PrintDuplicateField->setText(v < 1000 ? platform::displayNumber(v + 1) : QStringLiteral("1000"));
  printDuplicateCount_ = PrintDuplicateField->text();
}

// Brings a typed number into range before storing it: 2500 becomes 1000, 0 becomes 1, and 12 stays
// as typed.
void InterruptWindow::PrintDuplicateField_LostFocus() {
  const double v = platform::numberValue(PrintDuplicateField->text());
  if (v >= 1001)
    PrintDuplicateField->setText(QStringLiteral("1000"));
  else if (v <= 1)
    PrintDuplicateField->setText(QStringLiteral("1"));
  printDuplicateCount_ = PrintDuplicateField->text();
}

// The pointer is cleared by hand at the end because WA_DeleteOnClose deletes the window only
// later; until then it would still be found and reused. isWaiting() keeps a close with no approval
// pending from sending an answer.
void InterruptWindow::closeEvent(QCloseEvent* e) {
  // Any close but the one after an answer is a rejection, so a waiting pass
  // is never left without a verdict.
  if (!answeredClose_ && gate_ && gate_->isWaiting()) gate_->answer(2, {});
  e->accept();
  // The next approval builds a new window from the designed state.
  if (instance_ == this) instance_ = nullptr;
}

void InterruptWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Goes through closeEvent, which turns it into a rejection if a pass is waiting.
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}
