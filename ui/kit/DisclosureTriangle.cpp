/*
 * Turns the arrow on toggled rather than clicked, so a setChecked from code turns it too.
 */
#include "ui/kit/DisclosureTriangle.h"

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setArrowType(Qt::RightArrow);
  connect(this, &QToolButton::toggled, this,
          [this](bool open) { setArrowType(open ? Qt::DownArrow : Qt::RightArrow); });
}
