/*
 * Repaints its stored picture, then emits paint with a painter that lives only for that call, so
 * handlers must use it at once.
 */
#include "ui/kit/PictureCanvas.h"

#include <QPaintEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PictureCanvas::setBackdrop(const QImage& image) {
  backdrop_ = image;
  update();
}

void PictureCanvas::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!backdrop_.isNull()) p.drawImage(0, 0, backdrop_);
  emit paint(&p, e->region());
}
