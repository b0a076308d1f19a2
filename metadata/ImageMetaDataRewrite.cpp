// Rewriting a JPEG with every metadata block the object holds (WriteTo and
// WriteToFromBis), and keeping a file's own metadata bytes to put them back
// later (PreserveData, RestoreData). Files are only ever replaced whole,
// through a temporary name: a rewrite that cannot complete leaves the file
// as it was.
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <optional>

#include "metadata/ByteReader.h"
#include "metadata/ColorProfileObject.h"
#include "metadata/DCTProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/IPTCDataObject.h"
#include "metadata/ImageMetaData.h"
#include "metadata/JFIFDataObject.h"
#include "metadata/MetaWriteSupport.h"
#include "metadata/PhotoshopDataObject.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "platform/Log.h"

namespace {

const QString kMake = QStringLiteral("Tamberlo Software");
const QString kNotice = QStringLiteral("\u00A9 Tamberlo Software");

QByteArray readWhole(const QString& path, bool* ok) {
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly);
  return *ok ? f.readAll() : QByteArray();
}

// A body that fits one segment, or nothing (with a log line naming it).
QByteArray fittingSegment(quint8 marker, const QByteArray& body, const char* what) {
  if (body.size() > metawrite::kMaxSegmentBody) {
    platform::log(QStringLiteral("The %1 is too large for one JPEG segment and was left out.")
                      .arg(QLatin1String(what)));
    return QByteArray();
  }
  return metawrite::segment(marker, body);
}

// Finds the picture in `bytes` from `start`: its kind and image data.
void probe(const QByteArray& bytes, qint64 start, int rawType, int32_t* fileType, QByteArray* imageData,
           bool* jpegWithoutData) {
  *jpegWithoutData = false;
  ByteReader s(bytes);
  s.seek(start);
  const quint16 m = s.u16();
  int kind = 0;
  if (m == 0xFFD8)
    kind = 1;
  else if ((m == 0x4949 || m == 0x4D4D)) {
    s.setLittleEndian(m == 0x4949);
    if (s.u16() == 0x002A) kind = 2;
  } else if (m == 0x3842 && rawType == 3) {
    if (s.view(4) == QByteArrayView("PS\x00\x01", 4))
      kind = 3;
    else
      qDebug("This file has a partial PS header.");
  }
  if (kind == 0) return;
  const qint64 at = metawrite::imageDataStart(bytes, start, rawType);
  if (at < 0) {
    // No image data where they should be: nothing would be left of the
    // picture, so the caller leaves the file alone.
    *jpegWithoutData = kind == 1;
    if (kind != 1) return;
  }
  *fileType = kind;
  if (at >= 0) *imageData = bytes.mid(at);
}

}  // namespace

// The JPEG of WriteTo and WriteToFromBis around imageData.
static QByteArray rewriteJpeg(ImageMetaData& imd, const QDateTime& now, const QByteArray& imageData,
                              const ImageMetaData::WriterTags& tags) {
  QByteArray out("\xFF\xD8", 2);
  if (imd.JFIFData) {
    QByteArray b("JFIF\0\x01\x01\x01", 8);
    bytewrite::u16(b, static_cast<quint32>(imd.JFIFData->Xdensity));
    bytewrite::u16(b, static_cast<quint32>(imd.JFIFData->Ydensity));
    bytewrite::u8(b, static_cast<quint32>(imd.JFIFData->Xthumbnail));
    bytewrite::u8(b, static_cast<quint32>(imd.JFIFData->Ythumbnail));
    out += metawrite::segment(0xE0, b);
  }

  const bool created = !imd.TIFFData;
  if (created) imd.TIFFData = std::make_shared<TIFFDataObject>();
  TIFFDataObject& ifd0 = *imd.TIFFData;
  const TagString software(QStringLiteral("Brisola 1.5 ") + tags.shortVersion + QStringLiteral(", ") +
                           kNotice);
  ifd0.setSoftware(software);
  if (created) {
    ifd0.setMake(TagString(kMake));
    ifd0.setModel(TagString(QStringLiteral("Brisola 1.5")));
    ifd0.setResolutionUnit(2);
    ifd0.setXResolution(Rational::make(300, 1, false));
    ifd0.setYResolution(Rational::make(300, 1, false));
  }
  ifd0.setDateTime(TagDate::fromQDateTime(now));
  ifd0.setOrientation(1);
  const QByteArray thumb = imd.Thumbnail ? imd.Thumbnail->PictureData() : QByteArray();
  const metawrite::WriterThumbTags thumbTags{software, TagString(QStringLiteral("Brisola 1.5"))};
  out += metawrite::fittedExifSegment(imd, thumb, &thumbTags);

  if (imd.IPTCData) {
    if (!imd.Photoshop) imd.Photoshop = std::make_shared<PhotoshopDataObject>();
    imd.Photoshop->parent = &imd;
    const TagValue record(TagString(imd.IPTCData->asRawData()));
    if (imd.Photoshop->ValueCount(QStringLiteral("0404")) > 0)
      imd.Photoshop->Value(QStringLiteral("0404"), 1, record);
    else
      imd.Photoshop->AddData(QStringLiteral("0404"), 0, record);
  }
  if (imd.Photoshop)
    out += fittingSegment(0xED, QByteArray("Photoshop 3.0\0", 14) + imd.Photoshop->asRawData(),
                          "Photoshop data");
  if (!imd.JPEGComment.isEmpty()) out += fittingSegment(0xFE, imd.JPEGComment, "comment");
  if (imd.XMP)
    out += fittingSegment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + imd.XMP->toByteArray(-1),
                          "XMP packet");
  if (imd.ColorProfile) out += metawrite::iccSegments(imd.ColorProfile->RawData);
  if (imd.DCT) out += fittingSegment(0xEE, imd.DCT->asRawData(), "Adobe segment");
  out += metawrite::heldSegments(imd.OtherMarker);
  out += imageData;
  return out;
}

// Exif preparation shared by both rewrites.
static void prepareExif(ImageMetaData& imd, const QString& comment, int32_t width, int32_t height) {
  const bool created = !imd.ExifData;
  if (created) imd.ExifData = std::make_shared<EXIFDataObject>();
  imd.ExifData->setUserComment(TagString(metawrite::userComment(comment)));
  if (created) {
    imd.ExifData->setPixelXDimension(width);
    imd.ExifData->setPixelYDimension(height);
  }
}

// After the probe: the EXIF block made ready, then the picture's new JPEG in
// *jpeg. False when there is none to write: an unknown format (reported), or
// a kind or content without a JPEG layout.
static bool composeJpeg(ImageMetaData& imd, const QDateTime& now, int32_t fileType, bool noData,
                        const QByteArray& data, const ImageMetaData::WriterTags& tags, const QString& comment,
                        int32_t width, int32_t height, QByteArray* jpeg) {
  prepareExif(imd, comment, width, height);
  if (fileType == 0) {
    imd.ErrorOccured(9, QStringLiteral("Unknown File format."));
    platform::log(QStringLiteral("Unknown File format."));
    return false;
  }
  if (fileType != 1 || noData) return false;
  *jpeg = rewriteJpeg(imd, now, data, tags);
  return true;
}

static void reportNotWritten(ImageMetaData& imd) {
  imd.ErrorOccured(8, QStringLiteral("Unable to create file stream"));
  platform::log(QStringLiteral("Unable to create file stream for composite image."));
}

void ImageMetaData::WriteTo(const QString& file, const QString& comment, int32_t width, int32_t height,
                            int32_t fileType, const QByteArray& imageData, const WriterTags& tags) {
  const QDateTime now = QDateTime::currentDateTime();
  if (file.isEmpty()) return;
  QByteArray data = imageData;
  bool noData = false;
  if (QFileInfo::exists(file)) {
    bool ok = false;
    const QByteArray existing = readWhole(file, &ok);
    if (!ok) {
      ErrorOccured(7, QStringLiteral("Unable to open file stream"));
      return;
    }
    probe(existing, 0, RAWMetaDataType, &fileType, &data, &noData);
  }
  // Without a JPEG layout an existing file keeps its content.
  QByteArray jpeg;
  if (!composeJpeg(*this, now, fileType, noData, data, tags, comment, width, height, &jpeg)) return;
  if (!metawrite::writeFileAtomically(file, jpeg)) reportNotWritten(*this);
}

void ImageMetaData::WriteToFromBis(QByteArray* source, const QString& file, const QString& comment,
                                   int32_t width, int32_t height, int32_t fileType,
                                   const QByteArray& imageData, const WriterTags& tags, qint64 start) {
  const QDateTime now = QDateTime::currentDateTime();
  if (!source) {
    ErrorOccured(7, QStringLiteral("Unable to open file stream"));
    return;
  }
  QByteArray data = imageData;
  bool noData = false;
  probe(*source, start, RAWMetaDataType, &fileType, &data, &noData);
  QByteArray jpeg;
  if (!composeJpeg(*this, now, fileType, noData, data, tags, comment, width, height, &jpeg)) return;
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    *source = jpeg;  // the stream itself receives the new JPEG
    return;
  }
  if (file.isEmpty() || !metawrite::writeFileAtomically(file, jpeg)) reportNotWritten(*this);
}

// A TIFF whose byte-order mark `m` the reader has just read: the reader set
// to that order and moved to the first directory; false when the next word
// is not the TIFF magic number.
static bool openFirstDirectory(ByteReader& s, quint16 m) {
  s.setLittleEndian(m == 0x4949);
  if (s.u16() != 0x002A) return false;
  s.seek(s.u32());
  return true;
}

// The offset of the first strip (tag 0x0111) listed in the directory the
// reader stands at; none when the directory lists no strip.
static std::optional<quint32> firstStripOffset(ByteReader& s) {
  const int n = s.u16();
  for (int i = 0; i < n && !s.atEnd(); ++i) {
    const quint16 tag = s.u16();
    s.skip(6);
    const quint32 v = s.u32();
    if (tag == 0x0111) return v;
  }
  return std::nullopt;
}

// A Photoshop file whose first word the reader has just read: the reader
// moved past the header and the colour mode data, to the length of the
// image resources; false for a partial header.
static bool skipToImageResources(ByteReader& s) {
  if (s.view(4) != QByteArrayView("PS\x00\x01", 4)) {
    qDebug("This file has a partial PS header.");
    return false;
  }
  s.skip(20);
  s.skip(s.u32());
  return true;
}

void ImageMetaData::PreserveData(const QString& file) {
  RAWMetaData.clear();
  const QFileInfo info(file);
  const QString path = info.isSymLink() ? info.symLinkTarget() : file;
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  bool ok = false;
  const QByteArray bytes = readWhole(path, &ok);
  if (!ok) return;
  ByteReader s(bytes);
  const quint16 m = s.u16();
  if (m == 0xFFD8) {
    RAWMetaDataType = 1;
    for (int step = 0; step < 100000 && !s.atEnd(); ++step) {
      const qint64 at = s.pos();
      const quint16 marker = s.u16();
      const quint16 len = s.u16();
      if (marker == 0xFFD9 || marker == 0xFFDA || (marker & 0xFF00) != 0xFF00 || len < 2) break;
      if ((marker & 0xFFF0) == 0xFFE0 || marker == 0xFFFE) RAWMetaData += s.peek(at, 2 + len).toByteArray();
      s.seek(at + 2 + len);
    }
  } else if (m == 0x4949 || m == 0x4D4D) {
    if (!openFirstDirectory(s, m)) return;
    RAWMetaDataType = 2;
    if (const std::optional<quint32> v = firstStripOffset(s)) RAWMetaData = bytes.left(*v);
  } else if (m == 0x3842) {
    if (!skipToImageResources(s)) return;
    RAWMetaDataType = 3;
    const quint32 r = s.u32();
    RAWMetaData = s.bytes(r);
  }
}

void ImageMetaData::RestoreData(const QString& file) {
  if (RAWMetaData.isEmpty()) return;
  bool ok = false;
  const QByteArray bytes = readWhole(file, &ok);
  if (!ok) return;
  ByteReader s(bytes);
  const quint16 m = s.u16();
  QByteArray result;
  if (m == 0xFFD8 && RAWMetaDataType == 1) {
    qint64 tail = -1;
    for (int step = 0; step < 100000 && !s.atEnd(); ++step) {
      const qint64 at = s.pos();
      const quint16 marker = s.u16();
      if (marker == 0xFFDB || marker == 0xFFD9) {
        tail = at;
        break;
      }
      const quint16 len = s.u16();
      if ((marker & 0xFF00) != 0xFF00 || len < 2) break;
      s.seek(at + 2 + len);
    }
    if (tail < 0) return;  // no image data found: the file is left as it is
    result = bytes.left(2) + RAWMetaData + bytes.mid(tail);
  } else if ((m == 0x4949 || m == 0x4D4D) && RAWMetaDataType == 2) {
    if (!openFirstDirectory(s, m)) return;
    const std::optional<quint32> v = firstStripOffset(s);
    if (v && *v <= bytes.size()) result = RAWMetaData + bytes.mid(*v);
    if (result.isEmpty()) return;
  } else if (m == 0x3842 && RAWMetaDataType == 3) {
    if (!skipToImageResources(s)) return;
    const qint64 p = s.pos();
    const quint32 r = s.u32();
    if (p + 4 + static_cast<qint64>(r) > bytes.size()) return;
    QByteArray len;
    bytewrite::u32(len, static_cast<quint32>(RAWMetaData.size()));
    result = bytes.left(p) + len + RAWMetaData + bytes.mid(p + 4 + r);
  } else {
    return;
  }
  metawrite::writeFileAtomically(file, result);
}
