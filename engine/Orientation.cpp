/*
 * Finds out how a camera picture lies from its TIFF orientation entry and turns it upright. The
 * way goes through text: angleOfFile reads the entry's text and makes it an angle, uprightTurn
 * gives the opposite turn, and rotate applies that to the picture and its mask. Mirrored and
 * unknown texts count as angle 0 and cause no turn.
 */
#include "engine/Orientation.h"

#include <QTransform>

#include "engine/ImageAssembly.h"
#include "metadata/ImageMetaData.h"
#include "metadata/TIFFDataObject.h"
#include "platform/PictureServices.h"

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
      // The number is written in hexadecimal: 10 gives "Unknown A".
      return QStringLiteral("Unknown ") + QString::number(value, 16).toUpper();
  }
}

// The whole text must match apart from case, so "90 deg CW Mirrored" gives 0, not 90. The wording
// must stay in step with tagText.
int angleForText(const QString& text) {
  if (text.compare(QLatin1String("90 deg CW"), Qt::CaseInsensitive) == 0) return 90;
  if (text.compare(QLatin1String("Upsidedown"), Qt::CaseInsensitive) == 0) return 180;
  if (text.compare(QLatin1String("90 deg CCW"), Qt::CaseInsensitive) == 0) return 270;
  return 0;
}

// Completes the angle to a full circle: "90 deg CCW" is angle 270 and needs a clockwise turn of
// 90.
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
  // The mask must turn with its picture, or it would cover the wrong pixels.
  if (picture->hasMask()) out->setMask(std::make_shared<Picture>(rotate(picture->mask()->image(), angle)));
  out->setTransparentWhite(picture->transparentWhite());
  return out;
}

int angleOfFile(const QByteArray& bytes, const QString& fileName) {
  if (bytes.isEmpty()) return 0;
  ImageMetaData imd;
  imd.ReadFile(bytes, fileName, false);
  if (!imd.TIFFData) return 0;
  return ImageAssembly::GetOrientation(ImageAssembly::InsertTIFFDataBlock(imd.TIFFData.get(), QString()));
}

Upright uprightFromFile(const QByteArray& bytes, const PicturePtr& decoded, const QString& fileName,
                        bool standWideUp) {
  Upright out;
  out.angle = angleOfFile(bytes, fileName);
  // The bytes are decoded only when no picture was handed in. If that fails too, the result has
  // the angle but a null picture.
  const PicturePtr picture = decoded ? decoded : platform::decodePicture(bytes);
  if (!picture) return out;
  int turn = uprightTurn(out.angle);
  if (turn == 0 && standWideUp && picture->height() < picture->width()) turn = 90;
  out.picture = rotate(picture, turn);
  return out;
}

}  // namespace Orientation
