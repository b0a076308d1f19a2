#pragma once
// "Print Interrupt": the operator's side of the approval of one composite.
// It shows the composite under "Process this image?", lets the operator set
// the number of prints and is answered with Accept or Reject; the answer goes
// to the waiting pass through the ApprovalGate. Closing it any other way
// (the window manager, Escape) counts as Reject.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/kit/Control.h"
#include "ui/kit/CopiesField.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/PressReleaseButton.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/kit/WindowAnchors.h"

class ApprovalGate;
class QLabel;

class InterruptWindow : public QWidget {
  Q_OBJECT
 public:
  // The window of the approval under way, created (and shown) on first use.
  static InterruptWindow* InterruptWindowInstance();
  static InterruptWindow* current();

  // Connects the approval gate to this window (GUI thread, once at start-up).
  static void attachToGate(ApprovalGate& gate);

  kit::Control<QLabel> StaticText1;
  kit::Control<PictureCanvas> InterruptCanvas;
  kit::Control<QLabel> PrintDuplicateStatic;
  kit::Control<CopiesField> PrintDuplicateField;
  kit::Control<UpDownArrows> PrintDuplicateArrows;
  kit::Control<PressReleaseButton> RejectBtn;
  kit::Control<PressReleaseButton> AllowBtn;

  // The copies count as the operator left it (what Accept hands back).
  QString printDuplicateCount() const { return printDuplicateCount_; }

  // Shows a composite and the copies text (the waiting side's steps 1 and 2).
  void present(const QImage& composite, const QString& copiesText);
  // Closes after the answer has been taken.
  void closeAnswered();

  bool AllowBtn_MouseDown();
  void AllowBtn_MouseUp();
  void RejectBtn_MouseUp();
  void PrintDuplicateArrows_Down();
  void PrintDuplicateArrows_Up();
  void PrintDuplicateField_LostFocus();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  InterruptWindow();
  WindowAnchors anchors_{QSize(483, 552)};
  QString printDuplicateCount_ = QStringLiteral("1");
  bool answeredClose_ = false;
  static QPointer<InterruptWindow> instance_;
  static QPointer<ApprovalGate> gate_;  // the gate the window answers
};
