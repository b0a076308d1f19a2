#pragma once
// "Print Offset Control": the process's print offsets from the top and the
// left and its bleed, three whole numbers of pixels. The fields start from
// the record being edited; Ok stores what they read as numbers (truncated
// toward zero, held within 32 bits), Cancel stores nothing, and either way
// the window closes about 100 ms later. Escape and the window manager's
// close act as Cancel.
#include <QDialog>
#include <QPointer>

#include "ui/kit/ClickLabel.h"
#include "ui/kit/Control.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/kit/WindowAnchors.h"

struct SetupRecord;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class PrintOffsetWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, or a new one for `working`, window-modal to `editor`.
  // `working` must outlive the window.
  static PrintOffsetWindow* instance(SetupRecord& working, QWidget* editor = nullptr);
  static PrintOffsetWindow* current();

  kit::Control<QPushButton> PushButton1;
  kit::Control<QPushButton> PushButton2;
  kit::Control<QTimer> CloseMeTimer;
  kit::Control<QGroupBox> GroupBox1;
  kit::Control<UpDownArrows> SlideSpeedArrows1;
  kit::Control<UpDownArrows> SlideSpeedArrows;
  kit::Control<QLineEdit> MainLeftOffsetTxt;
  kit::Control<QLineEdit> MainTopOffsetTxt;
  kit::Control<QLabel> ReadyMsgStatic;
  kit::Control<QLabel> CountdownTimerStatic;
  kit::Control<UpDownArrows> SlideSpeedArrows13;
  kit::Control<QLineEdit> MainBleedTxt;
  kit::Control<QLabel> CountdownTimerStatic2;
  kit::Control<ClickLabel> ClickLabel1;
  kit::Control<ClickLabel> ClickLabel4;
  kit::Control<QFrame> Separator1;

  void PushButton1_Action();
  void PushButton2_Action();
  void CloseMeTimer_Action();
  void SlideSpeedArrows1_Down();
  void SlideSpeedArrows1_Up();
  void SlideSpeedArrows_Down();
  void SlideSpeedArrows_Up();
  void SlideSpeedArrows13_Down();
  void SlideSpeedArrows13_Up();
  void Event_Open();

  // A field's text as a stored offset: its leading number truncated toward
  // zero, held within the 32-bit range.
  static qint32 offsetValue(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  PrintOffsetWindow(SetupRecord& working, QWidget* editor);
  static void step(QLineEdit* field, double by);

  SetupRecord& working_;
  WindowAnchors anchors_{QSize(473, 271)};
  bool closing_ = false;
  static QPointer<PrintOffsetWindow> instance_;
};
