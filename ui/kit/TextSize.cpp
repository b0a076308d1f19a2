#include "ui/kit/TextSize.h"

#include <QFontInfo>
#include <algorithm>
#include <cmath>

namespace kit {

int layoutPixels(double layoutPoints) { return std::max(1, static_cast<int>(std::lround(layoutPoints))); }

void applyTextSize(QFont& font, double layoutPoints) { font.setPixelSize(layoutPixels(layoutPoints)); }

int textSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  // A font still in typographic points (the system font): the pixels it is drawn at.
  return QFontInfo(font).pixelSize();
}

}  // namespace kit
