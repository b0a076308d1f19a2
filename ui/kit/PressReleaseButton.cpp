/*
 * Turns left-button presses and releases into mouseDown and mouseUp; a release bypasses
 * QPushButton's own handler, which would emit the click.
 */
#include "ui/kit/PressReleaseButton.h"

#include <QMouseEvent>

void PressReleaseButton::mousePressEvent(QMouseEvent* e) {
  QPushButton::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) emit mouseDown();
}

void PressReleaseButton::mouseReleaseEvent(QMouseEvent* e) {
  const bool left = e->button() == Qt::LeftButton;
  setDown(false);
  e->accept();
  if (left) emit mouseUp();
}
