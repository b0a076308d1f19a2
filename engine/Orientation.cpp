#include "engine/Orientation.h"

#include <QTransform>

namespace Orientation {

QString tagText(int value) {
  switch (value) {
    case 1:
      return QStringLiteral("Normal (0 deg)");
    case 2:
      return QStringLiteral("Mirrored");
    case 3:
      return QStringLiteral("Upsidedown");
    case 4:
      return QStringLiteral("Upsidedown Mirrored");
    case 5:
      return QStringLiteral("90 deg CW Mirrored");
    case 6:
      return QStringLiteral("90 deg CCW");
    case 7:
      return QStringLiteral("90 deg CCW Mirrored");
    case 8:
      return QStringLiteral("90 deg CW");
    default:
      return QStringLiteral("Unknown ") + QString::number(value, 16).toUpper();
  }
}

int angleForText(const QString& text) {
  if (text.compare(QLatin1String("90 deg CW"), Qt::CaseInsensitive) == 0) return 90;
  if (text.compare(QLatin1String("Upsidedown"), Qt::CaseInsensitive) == 0) return 180;
  if (text.compare(QLatin1String("90 deg CCW"), Qt::CaseInsensitive) == 0) return 270;
  return 0;
}

int uprightTurn(int angle) {
  switch (angle) {
    case 270:
      return 90;
    case 180:
      return 180;
    case 90:
      return 270;
    default:
      return 0;
  }
}

QImage rotate(const QImage& image, int angle) {
  if (angle != 90 && angle != 180 && angle != 270) return image;
  // Quarter turns move whole pixels; no resampling happens.
  return image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
}

PicturePtr rotate(const PicturePtr& picture, int angle) {
  if (!picture || (angle != 90 && angle != 180 && angle != 270)) return picture;
  auto out = std::make_shared<Picture>(rotate(picture->image(), angle));
  if (picture->hasMask()) out->setMask(std::make_shared<Picture>(rotate(picture->mask()->image(), angle)));
  out->setTransparentWhite(picture->transparentWhite());
  return out;
}

}  // namespace Orientation
