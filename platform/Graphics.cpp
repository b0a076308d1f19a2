/*
 * Draws pictures, shapes and text into a target picture through one QPainter, which the first
 * drawing call opens and later ones reuse. Colour and font settings are plain fields read at each
 * draw, so a setter affects only later calls. The target is held by pointer and must outlive this
 * object.
 */
#include "platform/Graphics.h"

#include <QFontMetricsF>

#include "platform/Picture.h"

Graphics::Graphics(Picture& target) : target_(&target) {}
Graphics::~Graphics() = default;
Graphics::Graphics(Graphics&&) noexcept = default;

QPainter& Graphics::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&target_->image());
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
  }
  return *painter_;
}

QFont Graphics::font() const {
  QFont f(fontFamily_);
  // Sizes are pixels at the picture's own resolution.
  f.setPixelSize(std::max(1, static_cast<int>(textSize_)));
  f.setBold(bold_);
  f.setItalic(italic_);
  f.setUnderline(underline_);
  return f;
}

void Graphics::drawPicture(const Picture& pic, int x, int y) {
  drawPicture(pic, x, y, pic.width(), pic.height());
}

void Graphics::drawPicture(const Picture& pic, int x, int y, int w, int h) {
  drawPicture(pic, x, y, w, h, 0, 0, pic.width(), pic.height());
}

void Graphics::drawPicture(const Picture& pic, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  QPainter& p = painter();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (pic.hasMask() || pic.transparentWhite())
    p.drawImage(QRect(x, y, w, h), pic.toArgb(), QRect(sx, sy, sw, sh));
  else
    p.drawImage(QRect(x, y, w, h), pic.image(), QRect(sx, sy, sw, sh));
}

void Graphics::fillRect(int x, int y, int w, int h) { painter().fillRect(QRect(x, y, w, h), foreColor_); }

void Graphics::drawRect(int x, int y, int w, int h) {
  QPainter& p = painter();
  p.setPen(QPen(foreColor_, 1));
  p.setBrush(Qt::NoBrush);
  // Qt's one-pixel outline reaches one pixel beyond the rectangle's size, hence the minus one: w =
  // 10 covers x to x + 9.
  p.drawRect(QRect(x, y, w - 1, h - 1));
}

void Graphics::drawString(const QString& text, int x, int y) {
  QPainter& p = painter();
  p.setFont(font());
  p.setPen(foreColor_);
  p.drawText(QPointF(x, y), text);
}

double Graphics::stringWidth(const QString& text) { return QFontMetricsF(font()).horizontalAdvance(text); }
double Graphics::textAscent() { return QFontMetricsF(font()).ascent(); }
double Graphics::textHeight() { return QFontMetricsF(font()).height(); }
