// The reading side of ImageMetaData: one forward walk over the JPEG marker
// segments (or a bare TIFF or Photoshop file), the TIFF directory walk, the
// Photoshop resource walk and the XMP mapping.
//
// Every read goes through ByteReader, so sizes and offsets from the file are
// 64-bit numbers clamped to the data. The segment walk only moves forward and
// ends at the start of the scan: the compressed image data are never read as
// markers. The directory walk remembers the directories it has read and is
// bounded in depth, so a file whose directories point at each other ends in a
// reported failure instead of endless recursion.
#include <QDomDocument>
#include <QStringDecoder>
#include <QtDebug>
#include <cctype>
#include <chrono>
#include <exception>
#include <set>

#include "metadata/ByteReader.h"
#include "metadata/ColorProfileObject.h"
#include "metadata/DCTProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/GPSDataObject.h"
#include "metadata/IPTCDataObject.h"
#include "metadata/ImageMetaData.h"
#include "metadata/ImageSummaryObject.h"
#include "metadata/InteroperabilityDataObject.h"
#include "metadata/JFIFDataObject.h"
#include "metadata/PhotoshopDataObject.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "metadata/TiffDirectoryBytes.h"

namespace {

// Limits that no real camera file comes near.
constexpr int kMaxSegments = 100000;    // marker segments before the scan
// The starting directory has depth 0 and the test is "greater than", so nine levels can be read.
constexpr int kMaxDepth = 8;            // nesting of linked directories
// Counts over the whole parse, not per branch: 64 directories are read and the next one ends the
// walk.
constexpr int kMaxDirectories = 64;     // directories read in one parse
constexpr int kMaxResourceNesting = 4;  // Photoshop resources inside TIFF inside ...
constexpr int kMaxResources = 100000;

// Taken from a steady clock, so the difference of two readings is meaningful even if the system
// time changes; a single reading is not a date.
double nowMicros() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b) {
  return a.size() == b.size() && QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Store keys are compared as text, so the form must be exact: four digits, padded and in upper
// case. 0x14A becomes "014A".
QString hexKey(quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// The JPEG marker as the walk compares it.
QString markerText(quint16 m) { return hexKey(m); }

// An XMP packet as the XML parser takes it: writers pad a packet after its
// closing marker, with white space or with zero bytes, and both are dropped.
QByteArray xmpPacketText(QByteArrayView bytes) {
  qsizetype end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\0' || std::isspace(static_cast<unsigned char>(bytes[end - 1]))))
    --end;
  // trimmed() also removes leading white space, since an XML declaration is valid only at the very
  // start of the text.
  return bytes.first(end).toByteArray().trimmed();
}

}  // namespace

// State shared by all directory and resource reads of one parse. Visited holds the absolute
// positions of directories, so a loop is noticed even when it passes through a Photoshop block.
struct ImageMetaData::WalkGuard {
  std::set<qint64> visited;
  int directories = 0;
  int resourceNesting = 0;
};

// Records and announces a failure but stops nothing; the caller must leave its own loop. The
// fields are set before the callback, so a listener can read them. A later failure overwrites an
// earlier one.
void ImageMetaData::ErrorOccured(int32_t code, const QString& message) {
  ErrorID = code;
  ErrorMessage = message;
  if (Error) Error(code, message);
}

QString ImageMetaData::ReadAsHex(ByteReader& stream, int32_t count) {
  if (count < 1) return QString();
  return stream.hex(count);
}

// The whole text must match, apart from case. Any other text, including an empty one, counts as no
// rotation.
int32_t ImageMetaData::GetOrientation(const QString& text) {
  if (text.compare(QLatin1String("90 deg CW"), Qt::CaseInsensitive) == 0) return 90;
  if (text.compare(QLatin1String("Upsidedown"), Qt::CaseInsensitive) == 0) return 180;
  if (text.compare(QLatin1String("90 deg CCW"), Qt::CaseInsensitive) == 0) return 270;
  return 0;
}

void ImageMetaData::ReadFile(const QByteArray& data, const QString& file, bool tiffOnly) {
  const double start = nowMicros();
  timeTaken = start;
  if (data.isEmpty()) {
    ErrorOccured(1, QStringLiteral("File is empty."));
    timeTaken = nowMicros() - start;
    return;
  }
  MyFile = file;
  MyFileData = data;  // our own copy (shared bytes, never written)
  ByteReader s(data);
  // The CR2 label comes from the file name alone. ReadBis has no name to test and takes the answer
  // as a parameter.
  const bool isCR2 = file.endsWith(QLatin1String(".CR2"), Qt::CaseInsensitive);
  guardedRead(s, tiffOnly, isCR2, file);
  timeTaken = nowMicros() - start;
}

void ImageMetaData::ReadBis(const QByteArray* stream, bool tiffOnly, bool isCR2, qint64 start) {
  const double t0 = nowMicros();
  timeTaken = t0;
  if (!stream) {
    ErrorOccured(0, QStringLiteral("Unable to read file."));
    timeTaken = nowMicros() - t0;
    return;
  }
  ByteReader s(*stream);
  s.seek(start);
  if (s.atEnd()) {
    ErrorOccured(1, QStringLiteral("File is empty."));
    timeTaken = nowMicros() - t0;
    return;
  }
  // The whole stream is kept, not just the part after start. Positions such as TIFFHeaderOffSet
  // count from the beginning of the stream and would point to the wrong bytes in a shortened copy.
  MyFileData = *stream;
  guardedRead(s, tiffOnly, isCR2, QString());
  timeTaken = nowMicros() - t0;
}

// Nothing a file holds may throw out of a read: a store that objects to a
// value ends the read with what was filled so far.
void ImageMetaData::guardedRead(ByteReader& s, bool tiffOnly, bool isCR2, const QString& fileName) {
  // An exception is logged without going through ErrorOccured, so ErrorID does not show it. Tag
  // sets already filled stay in place.
  try {
    readAll(s, tiffOnly, isCR2, fileName);
  } catch (const std::exception& e) {
    walk_ = nullptr;
    qDebug("Metadata: reading stopped: %s", e.what());
  }
}

// The walk itself; runs the XMP step at its end unless the directory walk
// stopped the parse early.
void ImageMetaData::readAll(ByteReader& s, bool tiffOnly, bool isCR2, const QString&) {
  WalkGuard guard;
  walk_ = &guard;
  // The guard lives on this stack frame, so walk_ must be cleared on every way out, exceptions
  // included; otherwise the next ReadBlock would use a dead object.
  struct Reset {
    ImageMetaData* self;
    ~Reset() { self->walk_ = nullptr; }
  } reset{this};

  // JPEG markers and lengths are big-endian, while a TIFF structure chooses its own order. Code
  // that changes the order for a TIFF part has to set it back before the next marker is read.
  s.setLittleEndian(false);
  ImageSummary = std::make_shared<ImageSummaryObject>();
  ImageSummaryObject& sum = *ImageSummary;

  // End finishes the segment walk but still runs the XMP step. EarlyStop skips that step as well.
  enum class After { Continue, End, EarlyStop };

  // The TIFF header step; segEnd is the end of the APP1 segment holding
  // the header, or -1 for a file that starts with it.
  auto tiffStep = [&](qint64 headerPos, qint64 segEnd) -> After {
    // Must be set before any directory is read, because readBlock adds it to every value offset
    // and link.
    TIFFHeaderOffSet = static_cast<double>(headerPos);
    s.seek(headerPos);
    s.setLittleEndian(false);
    // "II" reads as 0x4949 in either byte order, so it can be tested before the order is known.
    // Anything else is taken as big-endian.
    const bool little = s.u16() == 0x4949;
    s.setLittleEndian(little);
    const quint16 magic = s.u16();
    if (magic != 0x002A && magic != 0x0055) {
      s.setLittleEndian(false);
      ErrorOccured(2, QStringLiteral("A non standard TIFF header"));
      return After::End;
    }
    // The offset counts from the header, not from the file start. In a JPEG whose APP1 segment
    // comes first, the header is at 12, so an offset of 8 puts the directory at 20.
    const qint64 ifd0 = ByteReader::addClamped(headerPos, s.u32());
    TIFFDataOffset = static_cast<double>(ifd0);
    s.seek(ifd0);
    // A true result means that the directories could not be followed to their end. The summary
    // fields below then stay unset, although the tags read so far remain.
    if (readBlock(s, 0, 0)) return After::EarlyStop;
    s.setLittleEndian(false);
    if (TIFFData) {
      // Inside a JPEG the format was named at the first marker, so these names are given to files
      // that begin with a TIFF header.
      if (sum.FileFormat.isEmpty()) {
        if (isCR2)
          sum.FileFormat = QStringLiteral("Canon CR2");
        else if (TIFFData->DNGVersion().isEmpty())
          sum.FileFormat = QStringLiteral("TIFF");
        else
          sum.FileFormat = QStringLiteral("Adobe DNG");
      }
      TIFFDataObject* main = TIFFData.get();
      // Some raw files keep a reduced preview in the main directory and the full picture in the
      // sub-directory. When the subfile types say so (1 and 0), size, depth and resolution come
      // from the sub-directory.
      if (SubIFD && TIFFData->NewSubFileType() == 1 && SubIFD->NewSubFileType() == 0) main = SubIFD.get();
      sum.Width = tiffbytes::toS32(main->ImageWidth());
      sum.Height = tiffbytes::toS32(main->ImageLength());
      const int unit = main->ResolutionUnit();
      const RationalRef xres = main->XResolution();
      const double x = xres ? xres->Value() : 0.0;
      // Unit 2 is the inch and unit 3 the centimetre: 100 pixels per centimetre become 254 DPI.
      // With any other unit the DPI found earlier is left alone.
      if (unit == 2)
        sum.DPI = tiffbytes::toS32(x);
      else if (unit == 3)
        sum.DPI = tiffbytes::toS32(x * 2.54);
      sum.Depth = main->BitsPerSample();
      // Values 0 and 1 both mean a single grey channel, so the depth decides between grey and
      // black and white. Higher values use the tag's own display text.
      if (main->PhotometricInterpretation() < 2)
        sum.ColorSpace = main->BitsPerSample() > 1 ? ImageSummaryObject::ColorSpaceGrayScale()
                                                   : ImageSummaryObject::ColorSpaceBlackWhite();
      else
        sum.ColorSpace = main->StringValue(QStringLiteral("0106"));
    }
    if (tiffOnly || segEnd < 0) return After::End;
    // The directory walk may have jumped far away, so the walk resumes at the segment's end, not
    // at the current position.
    s.seek(segEnd);
    return After::Continue;
  };

  After after = After::Continue;
  for (int step = 0; step < kMaxSegments && after == After::Continue; ++step) {
    const qint64 markerPos = s.pos();
    if (s.atEnd()) break;
    s.setLittleEndian(false);
    const quint16 m = s.u16();
    // The segment's data start right after its length field.
    qint64 L = 0;
    qint64 start = 0;
    auto readLength = [&] {
      // The length field counts its own two bytes: 0x0010 leaves 14 bytes of data. A field of 0 or
      // 1 makes L negative, so each use of L as a size needs a check first.
      L = static_cast<qint64>(s.u16()) - 2;
      start = s.pos();
    };
    // Where the next marker is looked for; always after this one.
    qint64 next = -1;
    // With a negative L the next marker is sought right after the length field, so the walk still
    // moves forward.
    auto segEnd = [&] { return L < 0 ? start : start + L; };

    // This marker has no length field, so the next one follows directly.
    if (m == 0xFFD8) {
      if (sum.FileFormat.isEmpty()) sum.FileFormat = QStringLiteral("JPEG");
      next = s.pos();
    } else if (m == 0x3842) {
      // A Photoshop document.
      const QByteArrayView sig = s.view(4);
      // The first two letters of the signature "8BPS" were consumed as the marker; what is left is
      // "PS" and the version number 1.
      if (sig != QByteArrayView("PS\x00\x01", 4)) {
        qDebug("This file has a partial PS header.");
        break;
      }
      if (sum.FileFormat.isEmpty()) sum.FileFormat = QStringLiteral("Photoshop");
      // Skips six reserved bytes and the channel count. Height is stored before width in this
      // header.
      s.skip(6 + 2);
      sum.Height = s.s32();
      sum.Width = s.s32();
      sum.Depth = s.s16();
      switch (s.s16()) {
        case 0:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceBlackWhite();
          break;
        case 1:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceGrayScale();
          break;
        case 2:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceIndexed();
          break;
        case 3:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceRGB();
          break;
        case 4:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceCMYK();
          break;
        case 7:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceMultichannel();
          break;
        case 8:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceDuotone();
          break;
        case 9:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceLab();
          break;
        default:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceUnknown();
          break;
      }
      // The colour mode data come between the header and the image resources. They are skipped by
      // their length, and a negative one means that the resources cannot be found.
      const qint32 modeData = s.s32();
      if (modeData < 0) break;
      s.skip(modeData);
      const qint32 resources = s.s32();
      // The end position is passed along because the resources have no end mark of their own. The
      // walk stops after them, since the rest of the document is not made of markers.
      if (resources >= 0) ReadPhotoshopBlock(s, static_cast<double>(s.pos() + resources));
      break;
    } else if (m == 0xFFFE) {
      readLength();
      // A file may hold several comments; each one replaces the one before.
      if (L >= 0) JPEGComment = s.bytes(L);
      next = segEnd();
    } else if (m == 0xFFE0) {
      readLength();
      // 14 bytes are the smallest complete block: 5 for the identifier, 2 for the version, 1 for
      // the units, 4 for the densities and 2 for the thumbnail size.
      if (L >= 14 && s.view(5) == QByteArrayView("JFIF\0", 5)) {
        JFIFData = std::make_shared<JFIFDataObject>();
        const int major = s.u8();
        s.u8();  // minor: only the whole part of major.minor is kept
        JFIFData->Version = major;
        JFIFData->units = s.u8();
        JFIFData->Xdensity = s.u16();
        JFIFData->Ydensity = s.u16();
        JFIFData->Xthumbnail = s.u8();
        JFIFData->Ythumbnail = s.u8();
        sum.DPI = JFIFData->Xdensity;
      }
      next = segEnd();
    } else if (m == 0xFFE1) {
      readLength();
      next = segEnd();
      static const QByteArrayView xmpId("http://ns.adobe.com/xap/1.0/");
      // peek() leaves the position alone, so both kinds of APP1 can be tested in turn. The
      // byte-order mark follows the six identifier bytes, and all TIFF offsets count from it.
      if (L >= 8 && equalsNoCase(s.peek(start, 6), QByteArrayView("EXIF\0\0", 6))) {
        const QByteArrayView mark = s.peek(start + 6, 2);
        if (mark == "MM" || mark == "II") after = tiffStep(start + 6, next);
      } else if (L >= 29 && equalsNoCase(s.peek(start, 28), xmpId) &&
                 s.peek(start + 28, 1) == QByteArrayView("\0", 1)) {
        // The document is set even when the packet does not parse. The XMP step at the end looks
        // at tag 02BC only while XMP is null, so this packet takes precedence.
        XMP = std::make_shared<QDomDocument>();
        const QByteArray packet = xmpPacketText(s.peek(start + 29, L - 29));
        if (!XMP->setContent(packet)) qDebug("XMLException reading XMP data within a JPEG block.");
      }
    } else if (m == 0x4D4D || m == 0x4949) {
      // A file that starts with a TIFF header (TIFF, CR2, DNG). The
      // directory walk leaves the position anywhere, so the walk ends
      // after it instead of reading on from there.
      after = tiffStep(markerPos, -1);
      if (after == After::Continue) after = After::End;
    } else if (m == 0xFFED) {
      readLength();
      if (L == -2) {
        next = start;  // a length field of 0: read on right after it
      } else {
        if (L >= 14 && s.peek(start, 14) == QByteArrayView("Photoshop 3.0\0", 14)) {
          // The resources start right after the 14-byte identifier and may not run past this
          // segment.
          s.seek(start + 14);
          ReadPhotoshopBlock(s, static_cast<double>(start + L));
        }
        next = segEnd();
      }
    } else if (m == 0xFFEE) {
      readLength();
      if (L >= 0) {
        DCT = std::make_shared<DCTProfileObject>();
        DCT->fromRawData(s.bytes(L));
      }
      next = segEnd();
    } else if ((m & 0xFFF0) == 0xFFE0) {
      readLength();
      next = segEnd();
      if (L >= 0) {
        // The kept form is FF, the marker's low byte, one zero byte and then the data from index
        // 3. The length field is not kept, and data cut off by the end of the file leave zeros.
        QByteArray block(L + 3, '\0');
        block[0] = '\xFF';
        block[1] = static_cast<char>(m & 0xFF);
        const QByteArrayView data = s.peek(start, L);
        std::copy(data.begin(), data.end(), block.begin() + 3);
        static const QByteArrayView iccId("ICC_PROFILE\0", 12);
        if (data.size() >= 12 && data.first(12) == iccId) {
          // One part of an ICC profile; a part too short for its
          // header, or with impossible numbers, is skipped.
          if (data.size() >= 14) {
            const int seq = static_cast<quint8>(data[12]);
            const int count = static_cast<quint8>(data[13]);
            // Part numbers start at 1 and cannot exceed the count; a part that breaks this would
            // upset the completeness test below.
            if (seq >= 1 && count >= 1 && seq <= count) {
              // With no parts collected, a profile already present came from elsewhere, such as
              // tag 8773. Its bytes are dropped so that the parts are not appended to them.
              if (!ColorProfile || iccChunks_.empty()) {
                if (!ColorProfile) ColorProfile = std::make_shared<ColorProfileObject>();
                iccChunks_.clear();
                ColorProfile->RawData.clear();
              }
              ColorProfile->parent = this;
              ColorProfile->Stored = QStringLiteral("In ") + markerText(m) + QStringLiteral(" marker");
              bool known = false;
              // A part number seen before is ignored, so a repeated segment neither doubles the
              // bytes nor starts a second parse of the profile.
              for (const auto& c : iccChunks_) known = known || c.first == seq;
              if (!known) {
                // Parts in rising order are simply appended. For the order 1, 3, 2 the last one is
                // late, so the parts are sorted and the bytes joined again as 1, 2, 3.
                const bool inOrder = iccChunks_.empty() || iccChunks_.back().first < seq;
                iccChunks_.emplace_back(seq, data.sliced(14).toByteArray());
                if (inOrder) {
                  ColorProfile->RawData += iccChunks_.back().second;
                } else {
                  std::stable_sort(iccChunks_.begin(), iccChunks_.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
                  QByteArray joined;
                  for (const auto& c : iccChunks_) joined += c.second;
                  ColorProfile->RawData = joined;
                }
              }
              ColorProfile->PartCount = seq;
              ColorProfile->MaxParts = count;
              // Parts are joined by their sequence numbers; the
              // profile is read once every part is there.
              bool complete = static_cast<int>(iccChunks_.size()) >= count;
              // The list is sorted and free of duplicates, so each index must hold the part one
              // higher. Parts 1 and 3 of 3 fail on the count and wait for part 2.
              for (int i = 0; complete && i < count; ++i) complete = iccChunks_[i].first == i + 1;
              if (complete && !known) ColorProfile->ProcessColorProfile();
            }
          }
        } else {
          OtherMarker.push_back(block);
        }
      }
    } else if (m == 0xFFC0 || m == 0xFFC2) {
      readLength();
      // The frame header holds depth, height, width and the number of components, in that order.
      // These values replace whatever an earlier Exif directory said about the picture.
      sum.Depth = s.u8();
      sum.Height = s.u16();
      sum.Width = s.u16();
      const int components = s.u8();
      switch (components) {
        case 4:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceCMYK();
          break;
        case 3:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceRGB();
          break;
        case 1:
          sum.ColorSpace = ImageSummaryObject::ColorSpaceGrayScale();
          break;
        default:
          sum.ColorSpace = QStringLiteral("Unknown value in FFC0: ") + QString::number(components);
      }
      next = segEnd();
    } else if (m == 0xFFD9 || m == 0xFFDA || m == 0xFFFF) {
      // End of image, or the start of the scan: what follows is
      // compressed image data, not markers.
      break;
    } else if ((m & 0xFF00) == 0xFF00) {
      // Markers that carry nothing of interest here are stepped over by their length.
      readLength();
      next = segEnd();
    } else {
      readLength();
      // The word was no marker, but the two bytes after it are still tried as a length. A value
      // below 4 ends the walk.
      if (L < 2) break;
      next = segEnd();
    }

    if (after != After::Continue) break;
    if (next <= markerPos) break;  // a jump that would go back or stay put
    s.seek(next);
  }

  if (after == After::EarlyStop) return;
  ProcessXMPData(QByteArray());
}

// The entry for callers outside readAll: without a running parse it provides a guard of its own.
// The stream must stand at the directory's entry count; true means that the read was cut short.
bool ImageMetaData::ReadBlock(ByteReader& stream, int32_t kind) {
  if (walk_) return readBlock(stream, kind, 0);
  WalkGuard guard;
  walk_ = &guard;
  const bool failed = readBlock(stream, kind, 0);
  walk_ = nullptr;
  return failed;
}

// Fills one store from the directory at the current position, then reads the directories it links
// to. A result of true is passed up through every level, so one broken directory ends the whole
// directory walk.
bool ImageMetaData::readBlock(ByteReader& s, int32_t kind, int depth) {
  WalkGuard& guard = *walk_;
  const qint64 dirPos = s.pos();
  if (depth > kMaxDepth || guard.directories >= kMaxDirectories) {
    qDebug("Metadata: directories nested too deeply; the rest is not read.");
    return true;
  }
  // insert() reports whether the position is new, so test and record are one step. A directory
  // that two pointers share is treated like a loop.
  if (!guard.visited.insert(dirPos).second) {
    qDebug("Metadata: a directory points back at one already read; the loop is not followed.");
    return true;
  }
  ++guard.directories;

  const quint32 n = s.u16();
  // The whole entry table must fit in the data before any store is created: 10 entries need 120
  // bytes. Multiplying as 64-bit keeps a large count from wrapping.
  if (s.pos() + 12 * static_cast<qint64>(n) > s.size()) return true;

  TiffDataCoreClass* target = nullptr;
  QString ownPointer;
  // A new store replaces any earlier one of the same kind, so the last directory read wins.
  switch (kind) {
    case 0:
      TIFFData = std::make_shared<TIFFDataObject>();
      target = TIFFData.get();
      break;
    case 1:
      Thumbnail = std::make_shared<ThumbnailHolder>();
      // The holder fetches its picture bytes through this pointer, so it must be set before the
      // thumbnail is used.
      Thumbnail->Parent = this;
      Thumbnail->TIFFData = std::make_shared<TIFFDataObject>();
      target = Thumbnail->TIFFData.get();
      break;
    case -1:
      ExifData = std::make_shared<EXIFDataObject>();
      target = ExifData.get();
      ownPointer = QStringLiteral("8769");
      break;
    case -2:
      GPSData = std::make_shared<GPSDataObject>();
      target = GPSData.get();
      ownPointer = QStringLiteral("8825");
      break;
    case -3:
      Interoperability = std::make_shared<InteroperabilityDataObject>();
      target = Interoperability.get();
      ownPointer = QStringLiteral("A005");
      break;
    default:
      SubIFD = std::make_shared<TIFFDataObject>();
      target = SubIFD.get();
      ownPointer = QStringLiteral("014A");
      break;
  }

  qint64 exifOffset = 0, gpsOffset = 0, interopOffset = 0, subOffset = 0;
  bool failed = false;
  const qint64 entriesStart = s.pos();
  for (quint32 i = 0; i < n; ++i) {
    // Each entry has 12 bytes: tag, type, count and a value field. The start is computed from the
    // index because reading the values moves the position.
    const qint64 entryStart = entriesStart + 12 * static_cast<qint64>(i);
    s.seek(entryStart);
    const QString key = hexKey(s.u16());
    const int type = s.u16();
    const quint64 count = s.u32();
    const qint64 following = entryStart + 12;
    const int size = tiffbytes::typeSize(type);
    // This leaves at once, so the linked directories are not read either; entries stored before it
    // stay.
    if (size == 0 || type == 12) return true;  // a value type the walk does not read
    // A 32-bit count times the type size would overflow 32 bits, hence the 64-bit product.
    const quint64 total = count * static_cast<quint64>(size);
    qint64 valuesAt = entryStart + 8;
    // Up to four bytes stand in the entry itself; anything larger is reached by an offset. Two
    // 16-bit numbers stay inline, three need six bytes and do not. Types 5 and 10 take eight bytes
    // per value and so use an offset.
    if (total > 4 || type == 5 || type == 10) {
      const quint32 raw = s.u32();
      if (type != 5 && type != 10 && raw >= 0x80000000u) {
        // Unlike an unreadable type, this ends just the entry loop: links found so far are still
        // followed, and true is returned at the end.
        failed = true;  // a negative offset
        break;
      }
      valuesAt = ByteReader::addClamped(static_cast<qint64>(TIFFHeaderOffSet), raw);
    }
    s.seek(valuesAt);
    // What the data really hold of the values: counts are clamped to
    // the bytes left.
    const qint64 left = s.remaining();
    // A damaged count can claim billions of values. The clamp limits the loops below to what is
    // present, and a value cut in half at the end is dropped.
    const qint64 bytesHeld = static_cast<qint64>(std::min<quint64>(total, static_cast<quint64>(left)));
    const qint64 valuesHeld = bytesHeld / size;

    auto list = std::make_shared<ValueList>();
    switch (type) {
      case 1:
      case 6:
      case 7:
        // Byte types are kept as one value with all bytes together, whereas numeric types give one
        // list element per number.
        list->push_back(TagValue(TagString(s.bytes(bytesHeld))));
        break;
      case 2: {
        // Some cameras leave out the closing zero byte: only zero bytes at
        // the end are dropped, never the last character.
        QByteArray text = s.bytes(bytesHeld);
        while (text.endsWith('\0')) text.chop(1);
        list->push_back(TagValue(TagString(text, TextEncoding::ASCII)));
        break;
      }
      case 3:
        for (qint64 k = 0; k < valuesHeld; ++k) list->push_back(TagValue(static_cast<unsigned>(s.u16())));
        break;
      case 4:
      case 11:
        for (qint64 k = 0; k < valuesHeld; ++k) list->push_back(TagValue(static_cast<unsigned>(s.u32())));
        break;
      case 8:
        for (qint64 k = 0; k < valuesHeld; ++k) list->push_back(TagValue(static_cast<int>(s.s16())));
        break;
      case 9:
        for (qint64 k = 0; k < valuesHeld; ++k) list->push_back(TagValue(static_cast<int>(s.s32())));
        break;
      case 5:
        for (qint64 k = 0; k < valuesHeld; ++k) {
          // The two reads are separate statements because C++ does not fix the order in which
          // function arguments are evaluated, and the numerator comes first in the file.
          const double num = s.u32();
          const double den = s.u32();
          list->push_back(TagValue(Rational::make(num, den, false)));
        }
        break;
      case 10:
        for (qint64 k = 0; k < valuesHeld; ++k) {
          const double num = s.s32();
          const double den = s.s32();
          list->push_back(TagValue(Rational::make(num, den, true)));
        }
        break;
    }
    // Back to the table: the values may have been read from anywhere in the file.
    s.seek(following);

    // An empty list counts as 0, which the links below treat as "no directory".
    const double first = list->empty() ? 0.0 : list->front().toDouble();
    if (key == QLatin1String("8769") || key == QLatin1String("8825") || key == QLatin1String("A005") ||
        key == QLatin1String("014A")) {
      // A directory that holds the pointer to its own kind would lead back to itself or to a twin.
      // The loop stops there, and the entries after it are not read.
      if (key == ownPointer) break;
      const qint64 off = list->empty() ? 0 : static_cast<qint64>(tiffbytes::toU32(first));
      // Links are noted here and followed after the loop, so this directory is complete before
      // another is opened. The pointer tags themselves are not put in the store.
      if (key == QLatin1String("8769"))
        exifOffset = off;
      else if (key == QLatin1String("8825"))
        gpsOffset = off;
      else if (key == QLatin1String("A005"))
        interopOffset = off;
      else
        subOffset = off;
    } else if (key == QLatin1String("83BB")) {
      IPTCData = std::make_shared<IPTCDataObject>();
      // The parent must be set before the block is read, because each dataset is also added to it
      // during the read.
      IPTCData->parent = this;
      IPTCData->ReadRawData(ReadDirectIntoMemory(s.peek(valuesAt, bytesHeld)));
    } else if (key == QLatin1String("8649")) {
      // Offsets of this directory stay relative to its own header even
      // when the resources hold an Exif block of their own.
      const double header = TIFFHeaderOffSet;
      // The resource walk may meet a TIFF header with the other byte order; without restoring it,
      // the remaining entries would be misread.
      const bool little = s.littleEndian();
      s.seek(valuesAt);
      ReadPhotoshopBlock(s, static_cast<double>(valuesAt + bytesHeld));
      TIFFHeaderOffSet = header;
      s.setLittleEndian(little);
      s.seek(following);
    } else if (key == QLatin1String("8773")) {
      if (!list->empty()) {
        ColorProfile = std::make_shared<ColorProfileObject>();
        ColorProfile->parent = this;
        ColorProfile->Stored = QStringLiteral("In TIFF Header");
        // The profile bytes came in as one value, so the first list element is the whole profile.
        ColorProfile->RawData = list->front().toBytes();
        ColorProfile->ProcessColorProfile();
      }
    } else {
      target->AddData(key, type, TagValue(list));
    }
    if (following >= s.size()) break;
  }

  const qint64 header = static_cast<qint64>(TIFFHeaderOffSet);
  if (kind == 0) {
    // The link lies after the last entry, wherever the loop stopped.
    s.seek(entriesStart + 12 * static_cast<qint64>(n));
    // Only the main directory's link is followed; it leads to the thumbnail directory. Zero means
    // that there is none.
    const quint32 link = s.u32();
    if (link != 0) {
      s.seek(ByteReader::addClamped(header, link));
      if (readBlock(s, 1, depth + 1)) return true;
    }
  }
  // Each directory follows the pointers found in its own entries, so an interoperability pointer
  // inside the Exif directory is handled by that nested call.
  const std::pair<qint64, int> linked[] = {{exifOffset, -1}, {gpsOffset, -2}, {interopOffset, -3}};
  for (const auto& [off, k] : linked) {
    if (off != 0) {
      s.seek(ByteReader::addClamped(header, off));
      if (readBlock(s, k, depth + 1)) return true;
    }
  }
  if (subOffset != 0) {
    s.seek(ByteReader::addClamped(header, subOffset));
    if (readBlock(s, -4, depth + 1)) return true;
  }
  return failed;
}

// Walks the resources from the current position up to endPos. Known ones fill the profile,
// thumbnail, IPTC or directory objects; the others are stored raw under their hexadecimal number.
void ImageMetaData::ReadPhotoshopBlock(ByteReader& s, double endPos) {
  if (!Photoshop) Photoshop = std::make_shared<PhotoshopDataObject>();
  WalkGuard localGuard;
  // Called outside a parse, the function supplies its own guard; inside one it must share the
  // running guard so that loops and nesting are counted together.
  const bool ownGuard = walk_ == nullptr;
  if (ownGuard) walk_ = &localGuard;
  // A resource can hold a TIFF block whose tag 8649 holds resources again, so the depth is limited
  // here too.
  if (walk_->resourceNesting >= kMaxResourceNesting) {
    if (ownGuard) walk_ = nullptr;
    return;
  }
  ++walk_->resourceNesting;
  const bool wasLittle = s.littleEndian();
  s.setLittleEndian(false);
  // Converting a double beyond the 64-bit range is undefined in C++, so the value is capped just
  // below that limit first.
  const qint64 end = static_cast<qint64>(std::min(endPos, 9.0e18));

  for (int count = 0; count < kMaxResources && s.pos() < end; ++count) {
    s.skip(4);  // signature
    const quint16 id = s.u16();
    const QString key = hexKey(id);
    // The name is a length byte and its characters, padded to an even size. Two zero bytes are an
    // empty name with its padding.
    const QByteArrayView nameStart = s.peek(s.pos(), 2);
    if (nameStart.size() == 2 && nameStart[0] == 0 && nameStart[1] == 0) {
      s.skip(2);
    } else {
      const int len = s.u8();
      s.skip(len);
      // A name of 4 characters takes 5 bytes with its length, so one padding byte follows; a name
      // of 3 takes 4 and needs none.
      if ((1 + len) % 2 == 1) s.skip(1);
    }
    const qint32 size = s.s32();
    const qint64 dataStart = s.pos();
    if (size < 0) break;  // a negative size ends the walk
    const QByteArrayView data = s.peek(dataStart, size);

    if (id == 0x040F) {
      ColorProfile = std::make_shared<ColorProfileObject>();
      ColorProfile->parent = this;
      ColorProfile->Stored = QStringLiteral("In PSD");
      ColorProfile->RawData = data.toByteArray();
      ColorProfile->ProcessColorProfile();
    } else if (id == 0x040C || id == 0x0409) {
      Thumbnail = std::make_shared<ThumbnailHolder>();
      Thumbnail->Parent = this;
      // A 28-byte header precedes the picture data. A resource no longer than that gives an empty
      // picture.
      Thumbnail->setPictureData(data.size() > 28 ? data.sliced(28).toByteArray() : QByteArray());
      Thumbnail->PhotoShop4Thumbnail = id == 0x0409;
    } else if (id == 0x0404) {
      // An existing object is filled further here, whereas tag 83BB starts a new one.
      if (!IPTCData) {
        IPTCData = std::make_shared<IPTCDataObject>();
        IPTCData->parent = this;
      }
      IPTCData->ReadRawData(ReadDirectIntoMemory(data));
    } else if (id == 0x0422) {
      // This resource begins directly with a TIFF header, without the Exif identifier, so offsets
      // count from the start of its data. The tag 8649 branch saves and restores the former header
      // position for this reason.
      TIFFHeaderOffSet = static_cast<double>(dataStart);
      s.seek(dataStart);
      s.setLittleEndian(s.u16() == 0x4949);
      if (s.u16() != 0x002A) {
        ErrorOccured(2, QStringLiteral("Unable to understand the data"));
        break;
      }
      const qint64 ifd0 = ByteReader::addClamped(dataStart, s.u32());
      TIFFDataOffset = static_cast<double>(ifd0);
      s.seek(ifd0);
      // The failure ends the resource walk but is not passed on, so the caller continues with what
      // follows the block.
      if (readBlock(s, 0, 0)) break;
      s.setLittleEndian(false);
    } else {
      Photoshop->AddData(key, 0, TagValue(TagString(data.toByteArray())));
    }
    // Data are padded to an even length: 5 bytes take 6. The target is computed from dataStart
    // because the branches above may have moved the position.
    s.seek(ByteReader::addClamped(dataStart, static_cast<qint64>(size) + (size % 2)));
    if (s.atEnd()) break;
  }

  // The exits inside the loop use break, not return, so that the byte order, the nesting count and
  // the guard are put back here.
  s.setLittleEndian(wasLittle);
  --walk_->resourceNesting;
  if (ownGuard) walk_ = nullptr;
}

namespace {

QString nodeName(const QDomNode& n) { return n.nodeName(); }

// "dc:title" gives "dc"; a name without a colon has an empty prefix, which matches none of the
// groups below.
QString prefixOf(const QDomNode& n) {
  const QString name = n.nodeName();
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : name.left(colon);
}

QString localOf(const QDomNode& n) {
  const QString name = n.nodeName();
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.mid(colon + 1);
}

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The first top-level node, leaving out the XML declaration.
QDomNode firstTopNode(const QDomDocument& doc) {
  QDomNode n = doc.firstChild();
  // Qt's DOM presents the XML declaration as a processing instruction named "xml"; the packet
  // wrapper has the same node type, so the name must be tested.
  if (n.isProcessingInstruction() && is(n.nodeName(), "xml")) n = n.nextSibling();
  return n;
}

}  // namespace

// Copies XMP properties into the TIFF and IPTC sets. An empty packet means that tag 02BC is used,
// provided no XMP document exists yet. Values already held are replaced by those found here.
void ImageMetaData::ProcessXMPData(const QByteArray& packet) {
  QByteArray text;
  if (!packet.isEmpty()) {
    text = packet;
  } else if (!XMP && TIFFData && TIFFData->ValueCount(QStringLiteral("02BC")) > 0) {
    text = xmpPacketText(TIFFData->Value(QStringLiteral("02BC"), 1).toBytes());
  } else {
    return;
  }
  XMP = std::make_shared<QDomDocument>();
  if (!XMP->setContent(text)) {
    // A failed parse may leave the document half filled, so an empty one takes its place and no
    // property is copied.
    XMP = std::make_shared<QDomDocument>();
    return;
  }

  const QDomNode wrapper = firstTopNode(*XMP);
  // Without the xpacket wrapper as the first node, the document stays available in XMP but nothing
  // is mapped from it.
  if (wrapper.isNull() || !wrapper.isProcessingInstruction() || !is(nodeName(wrapper), "xpacket")) return;

  // The packet's encoding, from the wrapper's begin value.
  TextEncoding encoding = TextEncoding::None;
  {
    const QString data = wrapper.toProcessingInstruction().data();
    // Takes the first value in double quotes. In begin="" followed by an id, the quotes touch, the
    // value is empty and the encoding stays None.
    const int q1 = data.indexOf(QLatin1Char('"'));
    const int q2 = q1 < 0 ? -1 : data.indexOf(QLatin1Char('"'), q1 + 1);
    // The parser has already decoded the byte-order mark to U+FEFF,
    // whichever of the Unicode forms the packet was written in.
    if (q2 > q1 && data.mid(q1 + 1, q2 - q1 - 1) == QString(QChar(0xFEFF))) encoding = TextEncoding::UTF8;
  }

  QDomNode meta = wrapper.nextSibling();
  // Steps over comments or other nodes between the wrapper and the metadata element, which goes by
  // either of two names.
  while (!meta.isNull() && !is(nodeName(meta), "x:xmpmeta") && !is(nodeName(meta), "x:xapmeta"))
    meta = meta.nextSibling();
  if (meta.isNull()) return;
  const QDomNode rdf = meta.firstChild();
  if (rdf.isNull() || !is(nodeName(rdf), "rdf:RDF")) return;

  // The bytes are UTF-8 in both cases; what differs is whether the text is labelled so.
  auto mark = [&](const QString& v) {
    return encoding == TextEncoding::None ? TagString(v.toUtf8(), TextEncoding::None)
                                          : TagString(v.toUtf8(), encoding);
  };
  // Created at the first property that needs it, so a packet without such properties leaves
  // IPTCData null.
  auto iptc = [&]() -> IPTCDataObject& {
    if (!IPTCData) IPTCData = std::make_shared<IPTCDataObject>();
    return *IPTCData;
  };

  for (QDomNode d = rdf.firstChild(); !d.isNull(); d = d.nextSibling()) {
    // The outer loop goes over the descriptions, this one over their child elements. Properties
    // written as attributes are not looked at.
    for (QDomNode p = d.firstChild(); !p.isNull(); p = p.nextSibling()) {
      const QString prefix = prefixOf(p);
      const QString local = localOf(p);
      const QDomNode c = p.firstChild();
      if (c.isNull()) continue;
      auto list = std::make_shared<ValueList>();
      // A plain property has text as its first child. Otherwise that child is a container such as
      // rdf:Bag, and each of its items gives one value.
      if (c.isText()) {
        list->push_back(TagValue(mark(c.nodeValue())));
      } else {
        for (QDomNode item = c.firstChild(); !item.isNull(); item = item.nextSibling()) {
          const QDomNode inner = item.firstChild();
          list->push_back(TagValue(mark(inner.isNull() ? item.nodeValue() : inner.nodeValue())));
        }
      }
      const bool hasFirst = !list->empty();
      const TagString first = hasFirst ? list->front().toTagString() : TagString();

      if (is(prefix, "dc")) {
        // Keywords take the whole list and are handled before the test for a first value, so an
        // empty container replaces earlier keywords too. The other dc properties use the first
        // value alone.
        if (is(local, "subject")) {
          iptc().setKeywords(list);
        } else if (!hasFirst) {
        } else if (is(local, "title")) {
          // TIFF properties are set only when the file had a main directory; the IPTC object is
          // created if needed.
          if (TIFFData) TIFFData->setDocumentName(first);
          iptc().setObjectName(first);
        } else if (is(local, "creator")) {
          if (TIFFData) TIFFData->setArtist(first);
          iptc().setByline(first);
        } else if (is(local, "description")) {
          if (TIFFData) TIFFData->setImageDescription(first);
          iptc().setCaption(first);
        } else if (is(local, "rights")) {
          if (TIFFData) TIFFData->setCopyright(first);
        }
      } else if (is(prefix, "xap")) {
        if (hasFirst && is(local, "CreatorTool") && TIFFData) TIFFData->setSoftware(first);
      } else if (is(prefix, "xapMM")) {
        if (hasFirst && is(local, "DocumentID")) iptc().setUniqueDocumentID(first);
      } else if (is(prefix, "photoshop")) {
        if (is(local, "SupplementalCategories")) {
          iptc().setSupplimentalCategories(list);
          continue;
        }
        // Leaving before iptc() is called keeps a property without a value from creating an IPTC
        // object.
        if (!hasFirst) continue;
        IPTCDataObject& i = iptc();
        if (is(local, "CaptionWriter"))
          i.setCaptionWriter(first);
        else if (is(local, "AuthorsPosition"))
          i.setBylineTitle(first);
        else if (is(local, "Category"))
          i.setCategory(first);
        else if (is(local, "City"))
          i.setCity(first);
        else if (is(local, "Country"))
          i.setCountryName(first);
        else if (is(local, "Credit"))
          i.setCredit(first);
        else if (is(local, "DateCreated"))
          i.setCreatedDate(first);
        else if (is(local, "Headline"))
          i.setHeadline(first);
        else if (is(local, "Instructions"))
          i.setSpecialInstructions(first);
        else if (is(local, "Source"))
          i.setSource(first);
        else if (is(local, "State"))
          i.setProvinceState(first);
        else if (is(local, "TransmissionReference"))
          i.setOriginalTransmissionReference(first);
        else if (is(local, "Urgency"))
          i.setPriority(first);
      }
    }
  }
}

QByteArray ImageMetaData::ReadDirectIntoMemory(QByteArrayView bytes) {
  QByteArray block;
  // Reserving one extra byte lets the data and the closing zero fit in a single allocation. The
  // result is one byte longer than the input, so its size is not that of the data.
  block.reserve(bytes.size() + 1);
  block.append(bytes);
  block.append('\0');
  return block;
}
