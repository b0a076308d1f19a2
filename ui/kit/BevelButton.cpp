/*
 * Builds a button that repaints on hover and is no dialog's auto-default.
 */
#include "ui/kit/BevelButton.h"

BevelButton::BevelButton(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoDefault(false);
  setAttribute(Qt::WA_Hover, true);
}
