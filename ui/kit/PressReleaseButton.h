#pragma once
// A push button whose answer is bound to the release of the mouse button,
// wherever the pointer is then; keys give no answer. Every press is taken,
// so no click (and no Action) ever comes from the mouse.
#include <QPushButton>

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
