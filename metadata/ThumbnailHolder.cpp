/*
 * Supplies an embedded JPEG preview either as bytes or as a decoded picture. Bytes already held
 * come first; otherwise bytesAtLocation cuts them out of the parent's file data, for which both
 * TIFFData and Parent must be set. setPIcture goes the other way and turns a picture into JPEG
 * bytes.
 */
#include "metadata/ThumbnailHolder.h"

#include <cmath>

#include "metadata/ImageMetaData.h"
#include "metadata/JFIFDataObject.h"
#include "metadata/TIFFDataObject.h"
#include "platform/PictureServices.h"

ThumbnailHolder::ThumbnailHolder() = default;
ThumbnailHolder::~ThumbnailHolder() = default;

QByteArray ThumbnailHolder::bytesAtLocation() const {
  if (!TIFFData || !Parent) return QByteArray();
  const double offset = TIFFData->JPEGInterchangeFormat();
  const double length = TIFFData->JPEGInterchangeFormatLength();
  // The test is negated so that NaN is refused along with zero and negative numbers.
  if (!(offset > 0 && length > 0)) return QByteArray();
  // The offset counts from the TIFF header: a header at 12, offset 100 and length 50 need a file
  // of at least 162 bytes.
  const double start = Parent->TIFFHeaderOffSet + offset;
  const QByteArray& file = Parent->MyFileData;
  // Only a location wholly inside the camera file's bytes is read.
  if (!std::isfinite(start) || !std::isfinite(length) || start < 0 ||
      start + length > static_cast<double>(file.size()))
    return QByteArray();
  return file.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(length));
}

QByteArray ThumbnailHolder::PictureData() {
  if (!RawPictureData.isEmpty()) return RawPictureData;
  RawPictureData = bytesAtLocation();
  return RawPictureData;
}

void ThumbnailHolder::setPictureData(const QByteArray& bytes) { RawPictureData = bytes; }

QImage ThumbnailHolder::PIcture() {
  if (!CachedPicture.isNull()) return CachedPicture;
  if (!RawPictureData.isEmpty()) {
    CachedPicture = QImage::fromData(RawPictureData);
    if (PhotoShop4Thumbnail && !CachedPicture.isNull()) CachedPicture = FixPhotoShop4Preview(CachedPicture);
  } else {
    const QByteArray located = bytesAtLocation();
    if (!located.isEmpty()) CachedPicture = QImage::fromData(located);
  }
  return CachedPicture;
}

void ThumbnailHolder::setPIcture(const QImage& picture) {
  RawPictureData.clear();
  // Without the directory, PictureData cannot fall back to the old preview when no new bytes are
  // made.
  TIFFData.reset();
  if (picture.isNull()) return;
  RawPictureData = platform::encodeJpeg(picture, 75);
}

QImage ThumbnailHolder::FixPhotoShop4Preview(const QImage& source) {
  return source.convertToFormat(QImage::Format_RGB32).rgbSwapped();
}
