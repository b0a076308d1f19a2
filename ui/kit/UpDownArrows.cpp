/*
 * Splits its area between two tool buttons and forwards their clicks as its own Up and Down
 * signals.
 */
#include "ui/kit/UpDownArrows.h"

#include <QToolButton>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) b->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    up_->setObjectName(name + QStringLiteral("Up"));
    down_->setObjectName(name + QStringLiteral("Down"));
  });
  connect(up_, &QToolButton::clicked, this, &UpDownArrows::Up);
  connect(down_, &QToolButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent*) {
  // An odd height gives its spare pixel to the lower button: 25 splits into 12 and 13.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}
