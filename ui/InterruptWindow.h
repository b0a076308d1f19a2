#pragma once
// "Print Interrupt": the operator's side of the approval of one composite.
// It shows the composite under "Process this image?", lets the operator set
// the number of prints and is answered with Accept or Reject; the answer goes
// to the waiting pass through the ApprovalGate. Closing it any other way
// (the window manager, Escape) counts as Reject.
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QToolButton;

// A canvas that shows only its backdrop picture.
class InterruptCanvasWidget : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void setBackdrop(const QImage& image);
  QImage backdrop() const { return backdrop_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage backdrop_;
};

// A push button whose answer is bound to the release of the mouse button,
// wherever the pointer is then; keys give no answer.
class PressReleaseButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
 signals:
  void mouseDown();
  void mouseUp();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Up and down arrows that react to clicks only.
class UpDownArrows : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownArrows(QWidget* parent = nullptr);
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
 signals:
  void Up();
  void Down();

 private:
  QToolButton* up_;
  QToolButton* down_;
};

class CopiesField : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
 signals:
  void lostFocus();

 protected:
  void focusOutEvent(QFocusEvent* e) override;
};

class InterruptWindow : public QWidget {
  Q_OBJECT
 public:
  // The window of the approval under way, created (and shown) on first use.
  static InterruptWindow* InterruptWindowInstance();
  static InterruptWindow* current();

  // Connects the approval gate to this window (GUI thread, once at start-up).
  static void attachToGate();

  InterruptCanvasWidget* InterruptCanvas;
  PressReleaseButton* AllowBtn;
  PressReleaseButton* RejectBtn;
  QLabel* StaticText1;
  UpDownArrows* PrintDuplicateArrows;
  CopiesField* PrintDuplicateField;
  QLabel* PrintDuplicateStatic;

  // The copies count as the operator left it (what Accept hands back).
  QString printDuplicateCount() const { return printDuplicateCount_; }

  // Shows a composite and the copies text (the waiting side's steps 1 and 2).
  void present(const QImage& composite, const QString& copiesText);
  // Closes after the answer has been taken.
  void closeAnswered();

  void AllowBtn_MouseDown();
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
  QString printDuplicateCount_ = QStringLiteral("1");
  bool answeredClose_ = false;
  static QPointer<InterruptWindow> instance_;
};
