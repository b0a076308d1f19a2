/*
 * Builds the output JPEG in a fixed order: thumbnail, encoded picture, metadata of the source,
 * then the write. Each step that yields nothing ends the save with false before the target file is
 * written.
 */
#include "metadata/IMDModule.h"

#include <QIODevice>

#include "metadata/ThumbnailHolder.h"
#include "platform/PictureServices.h"

namespace IMDModule {

QByteArray BinaryToString(QIODevice& stream) { return stream.readAll(); }

QSize ThumbnailSize(int w, int h) {
  if (w <= 0 || h <= 0) return QSize();
  // For 4000 x 3000 the factor is 0.04, giving 160 x 120. For 3000 x 4000 the first factor would
  // give a height of 213, so it becomes 160 / 4000, giving 120 x 160.
  double t = 160.0 / w;
  if (t * h > 160.0) t = 160.0 / h;
  return QSize(static_cast<int>(w * t), static_cast<int>(h * t));
}

bool SaveThumbsIMD(const QImage& pic, const QString& file, const QString& comment, const QByteArray& source,
                   const ImageMetaData::WriterTags& tags) {
  if (pic.isNull() || file.isEmpty()) return false;

  ImageMetaData imd;
  const int w = pic.width();
  const int h = pic.height();

  QImage thumb = pic.convertToFormat(QImage::Format_RGB888)
                     .scaled(ThumbnailSize(w, h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  const QByteArray encoded = platform::encodeJpeg(pic, 100);
  if (encoded.isEmpty()) return false;

  // Reading comes before the thumbnail is set, because the reader replaces the holder when the
  // source has its own.
  if (!source.isEmpty()) imd.ReadBis(&source, false, false);

  if (!imd.Thumbnail) imd.Thumbnail = std::make_shared<ThumbnailHolder>();
  imd.Thumbnail->setPIcture(thumb);

  const QByteArray raw = imd.GetRawImageData(&encoded, 0);
  if (raw.isEmpty()) return false;
  return imd.WriteToForThumbs(raw, &source, file, comment, w, h, 1, tags);
}

}  // namespace IMDModule
