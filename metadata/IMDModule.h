#pragma once
// The entry to the metadata writer: saves a finished composite as a JPEG that
// carries the camera picture's metadata, a new thumbnail of at most 160
// pixels a side and the program's own tags.
//
// The camera file's bytes are passed in by the caller (they travel with the
// picture being processed); nothing here is shared between threads.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "metadata/ImageMetaData.h"

class QIODevice;

namespace IMDModule {

// The whole content of a stream from its position (no text encoding).
QByteArray BinaryToString(QIODevice& stream);

// The thumbnail size for a composite of w x h: the longer side 160, the
// other in proportion (smaller pictures are scaled up).
QSize ThumbnailSize(int w, int h);

// Writes `pic` to `file` as a JPEG carrying the metadata of `source` (the
// camera file's bytes; may be empty). `comment` becomes the Exif user comment
// (empty: untouched). Returns whether the file was written; an existing file
// is replaced only by a complete new one.
bool SaveThumbsIMD(const QImage& pic, const QString& file, const QString& comment, const QByteArray& source,
                   const ImageMetaData::WriterTags& tags);

}  // namespace IMDModule
