// The writing side of ImageMetaData: TIFF directories serialised from the tag
// stores, the composite JPEG (SOI, Exif with the program's tags and a new
// thumbnail, comment, ICC profile, the camera's other application segments,
// then the encoded picture), and the image data of an encoded picture.
//
// Files are written through a temporary name and renamed into place, so an
// existing file is never lost to a write that does not complete. Every
// segment is measured before it is written: no length field is ever wrapped.
#include <QDateTime>
#include <QSaveFile>
#include <QtDebug>
#include <cstring>

#include "metadata/ByteReader.h"
#include "metadata/ColorProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/GPSDataObject.h"
#include "metadata/ImageMetaData.h"
#include "metadata/InteroperabilityDataObject.h"
#include "metadata/MetaWriteSupport.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "metadata/TiffDirectoryBytes.h"
#include "platform/Log.h"

namespace {

// Turns the values of one tag into the big-endian bytes a directory stores and sets count to
// match. A key with no values gives no bytes and a count of 0.
QByteArray encodeValues(TiffDataCoreClass& store, const QString& key, int type, quint32* count) {
  const ValueListRef list = store.valueList(key);
  QByteArray out;
  const int n = list ? static_cast<int>(list->size()) : 0;
  *count = static_cast<quint32>(n);
  for (int i = 0; i < n; ++i) {
    const TagValue& v = (*list)[i];
    switch (type) {
      case 1:
      case 6:
      case 7:
        // A text value contributes its whole byte string here, a numeric value exactly one byte,
        // so the tag's length is known only once the bytes exist.
        if (v.isText())
          out += v.toBytes();
        else
          bytewrite::u8(out, static_cast<quint32>(v.toInt32()));
        break;
      case 2: {
        const TagString t = v.toTagString();
        // Text already marked ASCII, or carrying no mark, passes byte for
        // byte; other encodings are converted.
        if (t.encoding() == TextEncoding::ASCII || t.encoding() == TextEncoding::None)
          out += t.bytes();
        else
          out += t.convertedTo(TextEncoding::ASCII).bytes();
        // Each text is closed by its own NUL, so several values under one key become consecutive
        // terminated strings.
        out += '\0';
        break;
      }
      case 3:
        bytewrite::u16(
            out, static_cast<quint32>(v.kind() == TagValue::Kind::UInt ? static_cast<quint32>(v.toDouble())
                                                                       : static_cast<quint32>(v.toInt32())));
        break;
      case 8:
        bytewrite::u16(out, static_cast<quint32>(v.toInt32()));
        break;
      case 4:
      case 11:
        // FLOAT values are held as their raw 32-bit pattern.
        bytewrite::u32(out, tiffbytes::toU32(v.toDouble()));
        break;
      case 9:
        bytewrite::u32(out, static_cast<quint32>(v.toInt32()));
        break;
      case 5:
      case 10: {
        const RationalRef r = v.toRational();
        // A value that is no rational still takes its eight bytes, which keeps the data at 8 bytes
        // times count.
        if (r)
          out += tiffbytes::rational(r->numerator, r->denominator, r->isSigned);
        else
          out += QByteArray(8, '\0');
        break;
      }
      case 12: {
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        // The high word goes first, so the bytes come out big-endian whatever the byte order of
        // the machine.
        bytewrite::u32(out, static_cast<quint32>(bits >> 32));
        bytewrite::u32(out, static_cast<quint32>(bits));
        break;
      }
      default:
        break;
    }
  }
  // For byte and text types TIFF counts bytes, not stored values: the one text "Hi" is 3 bytes
  // with its NUL, so count changes from 1 to 3. A single RATIONAL keeps count 1 for its 8 bytes.
  if (type == 1 || type == 2 || type == 6 || type == 7) *count = static_cast<quint32>(out.size());
  return out;
}

// Encodes a whole store into directory entries. Measuring and writing both go through here, so the
// size found for a directory is based on the same bytes that are later written.
std::vector<tiffbytes::Entry> entriesOf(TiffDataCoreClass& store) {
  std::vector<tiffbytes::Entry> entries;
  const int n = store.Count();
  entries.reserve(n);
  for (int i = 0; i < n; ++i) {
    const QString key = store.Key(i);
    bool ok = false;
    const uint tag = key.toUInt(&ok, 16);
    // Keys are hexadecimal tag numbers, "8769" being 0x8769. A key that does not parse, or exceeds
    // the 16 bits of a tag field, gets no entry.
    if (!ok || tag > 0xFFFF) continue;
    int type = store.TagType(key);
    // A tag without a known type is written as UNDEFINED (7), which takes raw bytes. The search in
    // fittedExifSegment makes the same substitution when it measures.
    if (type == 0) type = 7;
    tiffbytes::Entry e;
    e.tag = static_cast<quint16>(tag);
    e.type = static_cast<quint16>(type);
    e.encoded = encodeValues(store, key, type, &e.count);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

// Both offsets count from the TIFF header, not from the start of the segment. A
// nextDirectoryOffset of 0 ends the chain of directories.
QByteArray ImageMetaData::BlockAsString(TiffDataCoreClass& store, int32_t directoryOffset,
                                        int32_t nextDirectoryOffset) {
  return tiffbytes::directory(entriesOf(store), static_cast<quint32>(directoryOffset),
                              static_cast<quint32>(nextDirectoryOffset));
}

// Measures by encoding every value, so a call costs about as much as writing. Call it again after
// adding or removing a tag; changing the number in a LONG pointer leaves the size alone. The
// result is capped at the int32 maximum, not wrapped.
int32_t ImageMetaData::BlockSize(TiffDataCoreClass& store) {
  return static_cast<int32_t>(
      std::min<qint64>(tiffbytes::directorySize(entriesOf(store)), std::numeric_limits<int32_t>::max()));
}

// Takes two digits for each byte: "0A1F" gives 0x0A, 0x1F. An odd last digit makes a byte of its
// own, and a pair that is not hexadecimal gives 0.
void ImageMetaData::writeAsHex(QByteArray& stream, const QString& hexText) {
  for (qsizetype i = 0; i < hexText.size(); i += 2)
    bytewrite::u8(stream, hexText.mid(i, 2).toUInt(nullptr, 16));
}

// Returns everything from the start of the image data to the end of the stream, or an empty array
// if no start is found. Only a null stream reports an error; the second argument is not used.
QByteArray ImageMetaData::GetRawImageData(const QByteArray* stream, int32_t) {
  if (!stream) {
    ErrorOccured(7, QStringLiteral("Unable to open file stream"));
    return QByteArray();
  }
  const qint64 at = metawrite::imageDataStart(*stream, 0, RAWMetaDataType);
  return at < 0 ? QByteArray() : stream->mid(at);
}

namespace metawrite {

// Picks the format by the first two bytes at start and returns a position in bytes, or -1 if none
// is found. For a JPEG that is the position of the marker itself, so data copied from there begin
// with a complete segment. rawType matters only in the last branch.
qint64 imageDataStart(const QByteArray& bytes, qint64 start, int rawType) {
  ByteReader s(bytes);
  s.seek(start);
  const quint16 m = s.u16();
  if (m == 0xFFD8) {
    // Segment by segment up to the first DQT (or EOI); only forward.
    for (int step = 0; step < 100000; ++step) {
      const qint64 at = s.pos();
      const quint16 marker = s.u16();
      const quint16 len = s.u16();
      if (marker == 0xFFDB || marker == 0xFFD9 || (marker & 0xFF00) != 0xFF00) return at < s.size() ? at : -1;
      // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
      // followed by the next one at 2 + 2 + 16 = 20.
      s.seek(at + 2 + len);
      if (len < 2 || s.atEnd()) return s.atEnd() ? -1 : s.pos();
    }
    return -1;
  }
  if (m == 0x4949 || m == 0x4D4D) {
    // Both byte-order marks consist of two equal bytes, so they could be read in either order.
    // Every later number depends on this setting, which therefore has to come before the check for
    // 42.
    s.setLittleEndian(m == 0x4949);
    if (s.u16() != 0x002A) return -1;
    s.seek(ByteReader::addClamped(start, s.u32()));
    const int n = s.u16();
    for (int i = 0; i < n && !s.atEnd(); ++i) {
      const quint16 tag = s.u16();
      const quint16 type = s.u16();
      s.u32();
      quint32 value = s.u32();
      if (tag == 0x0111) {
        // A SHORT sits at the front of the four-byte value field. In an "MM" file the bytes 00 08
        // 00 00 read as 0x00080000, and the shift gives 8; in an "II" file the value is already in
        // the low half.
        if (type == 3) value = s.littleEndian() ? (value & 0xFFFF) : (value >> 16);
        return value < bytes.size() ? static_cast<qint64>(value) : -1;
      }
    }
    return -1;
  }
  if (m == 0x3842 && rawType == 3) {
    if (s.view(4) != QByteArrayView("PS\x00\x01", 4)) {
      qDebug("This file has a partial PS header.");
      return -1;
    }
    // Passes the rest of the fixed header, then the colour mode data and the image resources, each
    // of which begins with its own four-byte length.
    s.skip(20);
    s.skip(s.u32());
    s.skip(s.u32());
    return s.atEnd() ? -1 : s.pos();
  }
  return -1;
}

// Frames a body as a JPEG segment. The length field includes its own two bytes, so a body of 5 is
// written with length 7 and takes 9 bytes in all. The size is not checked here: callers must keep
// the body within kMaxSegmentBody.
QByteArray segment(quint8 marker, QByteArrayView body) {
  QByteArray out;
  bytewrite::u8(out, 0xFF);
  bytewrite::u8(out, marker);
  bytewrite::u16(out, static_cast<quint32>(body.size() + 2));
  out.append(body);
  return out;
}

QByteArray iccSegments(const QByteArray& profile) {
  // Each part gives up 14 bytes: the 12 of the identifier with its NUL, the part number and the
  // number of parts.
  constexpr qsizetype kChunk = kMaxSegmentBody - 14;
  // Rounds up, so a profile one byte longer than kChunk needs two parts. An empty profile gives 0
  // parts and leaves below without a log entry.
  const qsizetype parts = (profile.size() + kChunk - 1) / kChunk;
  if (profile.isEmpty() || parts > 255) {
    if (parts > 255)
      platform::log(QStringLiteral("The colour profile is too large for a JPEG file and was left out."));
    return QByteArray();
  }
  QByteArray out;
  for (qsizetype i = 0; i < parts; ++i) {
    QByteArray body("ICC_PROFILE", 12);
    // Part numbers start at 1 and, like the total, fill one byte, hence the limit of 255 parts.
    bytewrite::u8(body, static_cast<quint32>(i + 1));
    bytewrite::u8(body, static_cast<quint32>(parts));
    body += profile.mid(i * kChunk, kChunk);
    out += segment(0xE2, body);
  }
  return out;
}

// Writes the kept segments again in their order. In a held block byte 1 is the marker code and the
// data begin at byte 3; the length field is computed anew. A block too short or too large for one
// segment is skipped, not cut.
QByteArray heldSegments(const std::vector<QByteArray>& held) {
  QByteArray out;
  for (const QByteArray& block : held) {
    if (block.size() < 3) continue;
    const QByteArrayView data = QByteArrayView(block).sliced(3);
    // The camera's multi-picture index points into the camera file's own
    // image data, which the composite does not have.
    if (static_cast<quint8>(block[1]) == 0xE2 && data.startsWith(QByteArrayView("MPF\0", 4))) continue;
    if (data.size() > kMaxSegmentBody) continue;
    out += segment(static_cast<quint8>(block[1]), data);
  }
  return out;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A short write, as on a full disk, must not reach commit, since that is the step that replaces
  // the existing file.
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace metawrite

namespace {

// Used as Make for the thumbnail directory, and for IFD0 only when the picture has no TIFF
// directory of its own, so a camera's maker name stays.
const QString kMake = QStringLiteral("Tamberlo Software");
const QString kNotice = QStringLiteral("\u00A9 Tamberlo Software");

// Overwrites the first value of a tag, or adds the tag as a LONG (type 4) if it has none. Values
// are numbered from 1.
void setLong(TiffDataCoreClass& store, const QString& key, double value) {
  const TagValue v(static_cast<unsigned>(tiffbytes::toU32(value)));
  if (store.ValueCount(key) > 0)
    store.Value(key, 1, v);
  else
    store.AddData(key, 4, v);
}

// Removes every value of a key.
void removeKey(TiffDataCoreClass& store, const QString& key) {
  while (store.ValueCount(key) > 0) store.Remove(key, 1);
}

}  // namespace

// The Exif APP1 body: identifier, "MM" header and the directories IFD0,
// Exif, Interoperability, GPS and (with a thumbnail) IFD1 and its bytes.
// Fills the pointer tags; returns the body, or empty when nothing fits.
QByteArray metawrite::exifBody(ImageMetaData& imd, const QByteArray& thumb,
                               const WriterThumbTags* thumbTags) {
  // TIFFData and ExifData must exist, and Thumbnail too if thumb has bytes. The work runs in two
  // passes: measure all directories to find their offsets, then write them in the same order.
  TIFFDataObject& ifd0 = *imd.TIFFData;
  EXIFDataObject& exif = *imd.ExifData;

  const bool withThumb = !thumb.isEmpty() && thumbTags != nullptr;
  if (withThumb) {
    if (!imd.Thumbnail->TIFFData) imd.Thumbnail->TIFFData = std::make_shared<TIFFDataObject>();
    TIFFDataObject& t = *imd.Thumbnail->TIFFData;
    t.setSoftware(thumbTags->software);
    t.setMake(TagString(kMake));
    t.setModel(thumbTags->model);
    t.setResolutionUnit(2);
    t.setXResolution(Rational::make(300, 1, false));
    t.setYResolution(Rational::make(300, 1, false));
    t.setOrientation(1);
    // 0202 holds the length of the thumbnail and is final here. 0201, its offset, gets a
    // placeholder of the same four-byte size until the position is known.
    setLong(t, QStringLiteral("0202"), thumb.size());
    setLong(t, QStringLiteral("0201"), 101);
  }

  // Placeholders first, so that the sizes measured count the pointers.
  setLong(ifd0, QStringLiteral("8769"), 101);
  if (imd.Interoperability)
    setLong(exif, QStringLiteral("A005"), 101);
  else
    removeKey(exif, QStringLiteral("A005"));
  if (imd.GPSData)
    setLong(ifd0, QStringLiteral("8825"), 101);
  else
    removeKey(ifd0, QStringLiteral("8825"));

  // Offsets start after the 8-byte TIFF header. With an IFD0 of 200 bytes the Exif directory lies
  // at 208; if that takes 300 bytes, the next directory lies at 508.
  qint64 size = ImageMetaData::BlockSize(ifd0);
  setLong(ifd0, QStringLiteral("8769"), static_cast<double>(size + 8));
  size += ImageMetaData::BlockSize(exif);
  if (imd.Interoperability) {
    setLong(exif, QStringLiteral("A005"), static_cast<double>(size + 8));
    size += ImageMetaData::BlockSize(*imd.Interoperability);
  }
  if (imd.GPSData) {
    setLong(ifd0, QStringLiteral("8825"), static_cast<double>(size + 8));
    size += ImageMetaData::BlockSize(*imd.GPSData);
  }
  qint64 l1 = 0;
  qint64 b1 = 0;
  if (withThumb) {
    l1 = size + 8;
    b1 = ImageMetaData::BlockSize(*imd.Thumbnail->TIFFData);
    size += b1 + thumb.size();
  }
  // Identifier and header (14) plus the directories must fit one segment.
  if (size + 14 > kMaxSegmentBody) return QByteArray();

  QByteArray body("Exif\0\0MM", 8);
  bytewrite::u16(body, 42);
  bytewrite::u32(body, 8);
  // Offsets count from "MM", which follows the 6-byte identifier, so offset() is the body's length
  // less 6.
  const qint64 h = 6;
  auto offset = [&] { return static_cast<int32_t>(body.size() - h); };
  body += ImageMetaData::BlockAsString(ifd0, offset(), static_cast<int32_t>(l1));
  body += ImageMetaData::BlockAsString(exif, offset(), 0);
  if (imd.Interoperability) body += ImageMetaData::BlockAsString(*imd.Interoperability, offset(), 0);
  if (imd.GPSData) body += ImageMetaData::BlockAsString(*imd.GPSData, offset(), 0);
  if (withThumb) {
    TIFFDataObject& t = *imd.Thumbnail->TIFFData;
    // The thumbnail follows its directory directly: with IFD1 at 1000 and 150 bytes long, 0201
    // becomes 1150. This has to be set before the directory is serialised.
    setLong(t, QStringLiteral("0201"), static_cast<double>(offset() + b1));
    body += ImageMetaData::BlockAsString(t, offset(), 0);
    body += thumb;
  }
  return body;
}

// Builds the Exif segment, leaving out first the thumbnail, then the maker
// note, then the largest other byte blobs until it fits one segment.
QByteArray metawrite::fittedExifSegment(ImageMetaData& imd, const QByteArray& thumb,
                                        const WriterThumbTags* thumbTags) {
  QByteArray body = exifBody(imd, thumb, thumbTags);
  if (!body.isEmpty()) return segment(0xE1, body);

  QStringList dropped;
  // Every attempt recomputes all pointers, so the values left by a failed one do no harm. Tags
  // removed from here on are gone from imd itself, not just from the written file.
  body = exifBody(imd, QByteArray(), nullptr);
  if (!thumb.isEmpty()) dropped << QStringLiteral("the thumbnail");
  if (body.isEmpty() && imd.ExifData->ValueCount(QStringLiteral("927C")) > 0) {
    removeKey(*imd.ExifData, QStringLiteral("927C"));
    dropped << QStringLiteral("the maker note");
    body = exifBody(imd, QByteArray(), nullptr);
  }
  int blobs = 0;
  while (body.isEmpty()) {
    // The largest byte-string value left in any directory.
    TiffDataCoreClass* best = nullptr;
    QString bestKey;
    // Values of up to 4 bytes fit inside their directory entry, so removing them would gain
    // little; only larger ones are candidates. Of equal sizes the first found is taken.
    qsizetype bestSize = 4;
    TiffDataCoreClass* stores[] = {imd.TIFFData.get(), imd.ExifData.get(), imd.Interoperability.get(),
                                   imd.GPSData.get()};
    for (TiffDataCoreClass* st : stores) {
      if (!st) continue;
      for (int i = 0; i < st->Count(); ++i) {
        const QString key = st->Key(i);
        const int type = st->TagType(key);
        // Byte blobs only (UNDEFINED, BYTE, SBYTE): texts and numbers stay.
        if (type != 0 && type != 1 && type != 6 && type != 7) continue;
        quint32 count = 0;
        const qsizetype sz = encodeValues(*st, key, type == 0 ? 7 : type, &count).size();
        if (sz > bestSize) {
          best = st;
          bestKey = key;
          bestSize = sz;
        }
      }
    }
    // Each round removes one key, so the loop ends either with a body that fits or here, with no
    // large blob left.
    if (!best) break;
    removeKey(*best, bestKey);
    ++blobs;
    body = exifBody(imd, QByteArray(), nullptr);
  }
  if (blobs > 0) dropped << QStringLiteral("%1 other large value(s)").arg(blobs);
  if (body.isEmpty()) dropped = QStringList{QStringLiteral("the whole Exif segment")};
  platform::log(QStringLiteral("The camera's Exif data is too large for one JPEG segment; left out: %1.")
                    .arg(dropped.join(QStringLiteral(", "))));
  return body.isEmpty() ? QByteArray() : segment(0xE1, body);
}

// Builds the file in memory, then writes it in one step. Only fileType 1 gets the composite
// headers; otherwise imageData is written as it stands and the result is false even if the write
// succeeded. source is only tested for null.
bool ImageMetaData::WriteToForThumbs(const QByteArray& imageData, const QByteArray* source,
                                     const QString& file, const QString& comment, int32_t width,
                                     int32_t height, int32_t fileType, const WriterTags& tags) {
  const QDateTime now = QDateTime::currentDateTime();
  if (!source) {
    ErrorOccured(7, QStringLiteral("Unable to open file stream"));
    return false;
  }

  if (!ExifData) ExifData = std::make_shared<EXIFDataObject>();
  // An empty comment leaves one already in the Exif data untouched.
  if (!comment.isEmpty()) ExifData->setUserComment(TagString(metawrite::userComment(comment)));
  ExifData->setPixelXDimension(width);
  ExifData->setPixelYDimension(height);

  QByteArray out;
  if (fileType == 0) {
    ErrorOccured(9, QStringLiteral("Unknown File format."));
    platform::log(QStringLiteral("Unknown File format."));
  } else if (fileType == 1) {
    // SOI is written here, so imageData must begin after its own, as GetRawImageData returns it.
    out += QByteArray("\xFF\xD8", 2);

    const bool created = !TIFFData;
    if (created) TIFFData = std::make_shared<TIFFDataObject>();
    TIFFDataObject& ifd0 = *TIFFData;
    if (created) {
      ifd0.setMake(TagString(kMake));
      ifd0.setModel(TagString(QStringLiteral("Brisola ") + tags.shortVersion));
    }
    ifd0.setResolutionUnit(2);
    ifd0.setXResolution(Rational::make(300, 1, false));
    ifd0.setYResolution(Rational::make(300, 1, false));
    if (!tags.artist.isEmpty()) ifd0.setArtist(TagString(tags.artist));
    if (!tags.copyright.isEmpty()) ifd0.setCopyright(TagString(tags.copyright));
    const TagString software(QStringLiteral("Brisola ") + tags.shortVersion + QStringLiteral(", ") + kNotice);
    ifd0.setSoftware(software);
    ifd0.setDateTime(TagDate::fromQDateTime(now));
    ifd0.setOrientation(1);

    QByteArray thumb;
    if (Thumbnail) thumb = Thumbnail->PictureData();
    const metawrite::WriterThumbTags thumbTags{software, TagString(QStringLiteral("Brisola"))};
    // Serialises the tags as they are now, so all of them must be set above. Exif goes directly
    // after SOI, where readers expect it.
    out += metawrite::fittedExifSegment(*this, thumb, &thumbTags);

    if (!JPEGComment.isEmpty())
      out += metawrite::segment(
          0xFE, QByteArrayView(JPEGComment)
                    .first(std::min<qsizetype>(JPEGComment.size(), metawrite::kMaxSegmentBody)));
    if (ColorProfile) out += metawrite::iccSegments(ColorProfile->RawData);
    out += metawrite::heldSegments(OtherMarker);
  }
  out += imageData;

  if (!metawrite::writeFileAtomically(file, out)) {
    ErrorOccured(8, QStringLiteral("Unable to create file stream"));
    platform::log(QStringLiteral("Unable to create file stream for composite image."));
    return false;
  }
  return fileType == 1;
}

// Builds an Exif UserComment value: an 8-byte character code, the text, then 62 zero bytes. "Hi"
// gives 8 + 2 + 62 = 72 bytes.
QByteArray metawrite::userComment(const QString& comment) {
  QByteArray c("ASCII\0\0\0", 8);
  c += comment.toUtf8();
  c += QByteArray(62, '\0');
  return c;
}
