#pragma once
// Up and down arrows that react to clicks only: the upper half gives Up,
// the lower half Down. The halves are named after the control ("<name>Up",
// "<name>Down") so that tests find them.
#include <QWidget>

class QToolButton;

class UpDownArrows : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownArrows(QWidget* parent = nullptr);
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
 signals:
  void Up();
  void Down();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};
