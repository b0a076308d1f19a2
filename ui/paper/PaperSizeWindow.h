#pragma once
// "Create Custom Output Size": a new paper preset, a name with a height and
// a width in inches, stored as typed in a new row of table Paper. Save is
// enabled only while both sizes read as numbers other than 0 (judged when a
// size field loses the focus, and again at the save); it saves on the
// release of a press, wherever the pointer is then, never by a key.
// Whichever way the window is left it has the manager reload its list.
// Escape and the window manager's close act as Cancel.
#include <QDialog>
#include <QPointer>

#include "ui/kit/Control.h"
#include "ui/kit/PressReleaseButton.h"
#include "ui/kit/WindowAnchors.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PaperSizeWIndow : public QDialog {
  Q_OBJECT
 public:
  // The open window, or a new one, window-modal to `opener` (the manager).
  static PaperSizeWIndow* instance(QWidget* opener = nullptr);
  static PaperSizeWIndow* current();

  kit::Control<QLineEdit> NameText;
  kit::Control<QLabel> StaticText1;
  kit::Control<QLabel> StaticText2;
  kit::Control<QLabel> StaticText3;
  kit::Control<QLineEdit> HeightText;
  kit::Control<QLineEdit> WidthText;
  kit::Control<QLabel> StaticText4;
  kit::Control<QLabel> StaticText5;
  kit::Control<PressReleaseButton> paperSaveBtn;
  kit::Control<QPushButton> PaperCancelBtn;

  void HeightText_LostFocus();
  void WidthText_LostFocus();
  void paperSaveBtn_MouseUp();
  bool paperSaveBtn_MouseDown();
  void PaperCancelBtn_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  explicit PaperSizeWIndow(QWidget* opener);
  // Save enabled when the field that lost the focus and then the other one
  // read as numbers other than 0.
  void enableRule(QLineEdit* left, QLineEdit* other);
  // Reloads the manager's list and closes.
  void finish();

  WindowAnchors anchors_{QSize(265, 174)};
  bool closing_ = false;
  static QPointer<PaperSizeWIndow> instance_;
};
