#pragma once
// The basic facts of one picture file as the metadata reader finds them,
// with the megapixel count and an aspect-ratio text derived from them.
#include <QString>
#include <cstdint>

class ImageSummaryObject {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  // Bits per sample.
  int32_t Depth = 0;
  QString ColorSpace;
  int32_t DPI = 0;
  QString FileFormat;

  // Width x Height / 1,000,000, the product taken in 64 bits.
  double Megapixel() const;
  // "3:2", "16:9": both sides divided by their difference (by a seventh of
  // it for narrow pictures), rounded; "1:1" for a square.
  QString AspectRatio() const;
  // Whether ColorSpace is the grey-scale text (any letter case); setting
  // true makes it so, false changes nothing.
  bool isGreyScale() const;
  void setisGreyScale(bool v);

  // The colour-space texts, localisable under "ImageSummaryObject"; an empty
  // language code means the current language.
  static QString ColorSpaceGrayScale(const QString& language = QString());
  static QString ColorSpaceBlackWhite(const QString& language = QString());
  static QString ColorSpaceIndexed(const QString& language = QString());
  static QString ColorSpaceRGB(const QString& language = QString());
  static QString ColorSpaceCMYK(const QString& language = QString());
  static QString ColorSpaceMultichannel(const QString& language = QString());
  static QString ColorSpaceDuotone(const QString& language = QString());
  static QString ColorSpaceLab(const QString& language = QString());
  static QString ColorSpaceUnknown(const QString& language = QString());
};
