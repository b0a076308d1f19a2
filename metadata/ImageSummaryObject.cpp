/*
 * Derives display values from the stored picture facts: megapixels, an aspect ratio text and the
 * colour space names. The ratio is computed in floating point, so a square picture divides by zero
 * on purpose and is recognised by its infinite quotients. The colour space names are looked up at
 * each call, and the grey-scale test compares against that current text.
 */
#include "metadata/ImageSummaryObject.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// A quotient as the mask "0;0;\1" writes it: rounded to a whole number, no
// sign, a quotient of exactly zero as 1; infinite as INF.
QString wholeQuotient(double q) {
  if (std::isinf(q)) return QStringLiteral("INF");
  if (std::isnan(q)) return QStringLiteral("0");
  if (q == 0) return QStringLiteral("1");
  return QString::number(static_cast<qint64>(std::round(std::fabs(q))));
}

QString localised(const char* text) { return QCoreApplication::translate("ImageSummaryObject", text); }

}  // namespace

double ImageSummaryObject::Megapixel() const {
  return static_cast<double>(static_cast<int64_t>(Width) * static_cast<int64_t>(Height)) / 1000000.0;
}

QString ImageSummaryObject::AspectRatio() const {
  const double w = Width, h = Height;
  double d, r;
  if (h < w) {
    d = w - h;
    r = h / w;
  } else {
    d = h - w;
    r = w / h;
  }
  // 6000 x 4000 has r = 0.67 and d = 2000, giving 3:2. 1920 x 1080 has r = 0.5625, so d = 840 / 7
  // = 120, giving 16:9.
  if (r < 0.6) d = std::trunc(d / 7);
  const QString text = wholeQuotient(w / d) + QLatin1Char(':') + wholeQuotient(h / d);
  // Equal sides leave d at 0 and both quotients infinite. For 0 x 0 they are NaN, and the text is
  // "0:0".
  return text == QLatin1String("INF:INF") ? QStringLiteral("1:1") : text;
}

bool ImageSummaryObject::isGreyScale() const {
  // The comparison uses the translated name, so a ColorSpace set under another language may not
  // match.
  return ColorSpace.compare(ColorSpaceGrayScale(), Qt::CaseInsensitive) == 0;
}

void ImageSummaryObject::setisGreyScale(bool v) {
  if (v) ColorSpace = ColorSpaceGrayScale();
}

// Only the default texts exist; a language code asks for nothing more.
QString ImageSummaryObject::ColorSpaceGrayScale(const QString&) { return localised("Grayscale"); }
QString ImageSummaryObject::ColorSpaceBlackWhite(const QString&) { return localised("Black & White"); }
QString ImageSummaryObject::ColorSpaceIndexed(const QString&) { return localised("Indexed Color"); }
QString ImageSummaryObject::ColorSpaceRGB(const QString&) { return localised("RGB"); }
QString ImageSummaryObject::ColorSpaceCMYK(const QString&) { return localised("CMYK"); }
QString ImageSummaryObject::ColorSpaceMultichannel(const QString&) { return localised("Multichannel"); }
QString ImageSummaryObject::ColorSpaceDuotone(const QString&) { return localised("Duotone"); }
QString ImageSummaryObject::ColorSpaceLab(const QString&) { return localised("Lab"); }
QString ImageSummaryObject::ColorSpaceUnknown(const QString&) { return localised("Unknown"); }
