#pragma once
// Pieces shared by the composite writer and the rewrite operations.
#include <QByteArray>
#include <QString>
#include <vector>

#include "metadata/TagValue.h"

class ImageMetaData;

namespace metawrite {

// The most a segment body can hold: its 16-bit length counts itself too.
constexpr qsizetype kMaxSegmentBody = 65533;

struct WriterThumbTags {
  TagString software;
  TagString model;
};

// Where the compressed image data of an encoded picture begin (JPEG: the
// first DQT or EOI marker; TIFF: the first strip; Photoshop, when rawType is
// 3: the layer section), counting from position 0 of bytes; -1 when none.
qint64 imageDataStart(const QByteArray& bytes, qint64 start, int rawType);

// FF, marker, length, body.
QByteArray segment(quint8 marker, QByteArrayView body);
// The profile in numbered APP2 parts.
QByteArray iccSegments(const QByteArray& profile);
// The held application segments as read, less a multi-picture index.
QByteArray heldSegments(const std::vector<QByteArray>& held);
// The Exif APP1 segment, measured and fitted into one segment.
QByteArray fittedExifSegment(ImageMetaData& imd, const QByteArray& thumb, const WriterThumbTags* thumbTags);
QByteArray exifBody(ImageMetaData& imd, const QByteArray& thumb, const WriterThumbTags* thumbTags);
// "ASCII", three zero bytes, the comment, 62 zero bytes.
QByteArray userComment(const QString& comment);

// Writes through a temporary file renamed into place.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace metawrite
