#include "ui/kit/TextSize.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kit {

int layoutPixels(double layoutPoints) { return std::max(1, static_cast<int>(std::lround(layoutPoints))); }

void applyTextSize(QFont& font, double layoutPoints) { font.setPixelSize(layoutPixels(layoutPoints)); }

void applySystemTextSize(QFont& font, const QWidget* widget) {
  const QFont system = QApplication::font(widget);
  if (system.pointSizeF() > 0)
    font.setPointSizeF(system.pointSizeF());
  else if (system.pixelSize() > 0)
    font.setPixelSize(system.pixelSize());
}

int textSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  // A font still in typographic points (the system font): the pixels it is drawn at.
  return QFontInfo(font).pixelSize();
}

}  // namespace kit
