#include "ui/InterruptWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "engine/ApprovalGate.h"
#include "engine/OutputNaming.h"

QPointer<InterruptWindow> InterruptWindow::instance_;

namespace {

QString numberText(double v) { return QString::number(v, 'g', 15); }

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

  StaticText1 = new QLabel(QStringLiteral("Process this image?"), this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setTextFormat(Qt::PlainText);
  StaticText1->setGeometry(9, 7, 133, 20);

  InterruptCanvas = new PictureCanvas(this);
  InterruptCanvas->setObjectName(QStringLiteral("InterruptCanvas"));
  InterruptCanvas->setGeometry(9, 31, 465, 465);
  InterruptCanvas->setFocusPolicy(Qt::NoFocus);

  PrintDuplicateStatic = new QLabel(QStringLiteral("Prints:"), this);
  PrintDuplicateStatic->setObjectName(QStringLiteral("PrintDuplicateStatic"));
  PrintDuplicateStatic->setGeometry(9, 512, 37, 20);

  PrintDuplicateField = new CopiesField(QStringLiteral("1"), this);
  PrintDuplicateField->setObjectName(QStringLiteral("PrintDuplicateField"));
  PrintDuplicateField->setGeometry(49, 511, 35, 22);

  PrintDuplicateArrows = new UpDownArrows(this);
  PrintDuplicateArrows->setObjectName(QStringLiteral("PrintDuplicateArrows"));
  PrintDuplicateArrows->setGeometry(89, 511, 13, 23);
  PrintDuplicateArrows->upButton()->setGeometry(0, 0, 13, 11);
  PrintDuplicateArrows->downButton()->setGeometry(0, 11, 13, 12);

  RejectBtn = new PressReleaseButton(QStringLiteral("Reject"), this);
  RejectBtn->setObjectName(QStringLiteral("RejectBtn"));
  RejectBtn->setGeometry(259, 512, 80, 20);
  RejectBtn->setAutoDefault(false);

  AllowBtn = new PressReleaseButton(QStringLiteral("Accept"), this);
  AllowBtn->setObjectName(QStringLiteral("AllowBtn"));
  AllowBtn->setGeometry(383, 512, 80, 20);
  AllowBtn->setAutoDefault(false);
  AllowBtn->setDefault(true);

  setTabOrder(AllowBtn, RejectBtn);
  setTabOrder(RejectBtn, PrintDuplicateField);

  connect(AllowBtn, &PressReleaseButton::mouseDown, this, &InterruptWindow::AllowBtn_MouseDown);
  connect(AllowBtn, &PressReleaseButton::mouseUp, this, &InterruptWindow::AllowBtn_MouseUp);
  connect(RejectBtn, &PressReleaseButton::mouseUp, this, &InterruptWindow::RejectBtn_MouseUp);
  connect(PrintDuplicateArrows, &UpDownArrows::Down, this, &InterruptWindow::PrintDuplicateArrows_Down);
  connect(PrintDuplicateArrows, &UpDownArrows::Up, this, &InterruptWindow::PrintDuplicateArrows_Up);
  connect(PrintDuplicateField, &CopiesField::lostFocus, this,
          &InterruptWindow::PrintDuplicateField_LostFocus);
}

InterruptWindow* InterruptWindow::InterruptWindowInstance() {
  if (!instance_) {
    instance_ = new InterruptWindow();
    instance_->show();
  }
  return instance_;
}

InterruptWindow* InterruptWindow::current() { return instance_; }

void InterruptWindow::attachToGate() {
  ApprovalGate& gate = ApprovalGate::instance();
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
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &gate, [] { ApprovalGate::instance().shutDown(); });
}

void InterruptWindow::present(const QImage& preview, const QString& copiesText) {
  InterruptCanvas->setBackdrop(preview);
  PrintDuplicateField->setText(copiesText);
  printDuplicateCount_ = copiesText;
  show();
  raise();
  activateWindow();
}

void InterruptWindow::closeAnswered() {
  answeredClose_ = true;
  close();
}

void InterruptWindow::AllowBtn_MouseDown() { printDuplicateCount_ = PrintDuplicateField->text(); }

void InterruptWindow::AllowBtn_MouseUp() { ApprovalGate::instance().answer(1, printDuplicateCount_); }

void InterruptWindow::RejectBtn_MouseUp() { ApprovalGate::instance().answer(2, printDuplicateCount_); }

void InterruptWindow::PrintDuplicateArrows_Down() {
  const double v = OutputNaming::leadingNumber(PrintDuplicateField->text());
  PrintDuplicateField->setText(v > 1 ? numberText(v - 1) : QStringLiteral("1"));
}

void InterruptWindow::PrintDuplicateArrows_Up() {
  const double v = OutputNaming::leadingNumber(PrintDuplicateField->text());
  PrintDuplicateField->setText(v < 1000 ? numberText(v + 1) : QStringLiteral("1000"));
  printDuplicateCount_ = PrintDuplicateField->text();
}

void InterruptWindow::PrintDuplicateField_LostFocus() {
  const double v = OutputNaming::leadingNumber(PrintDuplicateField->text());
  if (v >= 1001)
    PrintDuplicateField->setText(QStringLiteral("1000"));
  else if (v <= 1)
    PrintDuplicateField->setText(QStringLiteral("1"));
  printDuplicateCount_ = PrintDuplicateField->text();
}

void InterruptWindow::closeEvent(QCloseEvent* e) {
  // Any close but the one after an answer is a rejection, so a waiting pass
  // is never left without a verdict.
  if (!answeredClose_ && ApprovalGate::instance().isWaiting()) ApprovalGate::instance().answer(2, {});
  e->accept();
  // The next approval builds a new window from the designed state.
  if (instance_ == this) instance_ = nullptr;
}

void InterruptWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}
