// The metadata reader on the committed fixtures, on hand-built byte blocks
// and on malformed input; exiftool is the independent reader we compare with.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "metadata/ByteReader.h"
#include "metadata/ColorProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/GPSDataObject.h"
#include "metadata/IPTCDataObject.h"
#include "metadata/ImageMetaData.h"
#include "metadata/ImageSummaryObject.h"
#include "metadata/InteroperabilityDataObject.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "support/TestSupport.h"

namespace {

// Records a failure for a missing or empty file but still returns, because ASSERT cannot be used
// in a function that returns a value. The caller goes on with empty bytes.
QByteArray fixture(const QString& name) {
  const QByteArray bytes = testsupport::readFile(testsupport::fixturePath(name));
  EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
  return bytes;
}

// Gets a tag's raw bytes from the exiftool program, which must be installed where the tests run.
// The exit code starts at -1 so that a run which does not set it fails the check.
QByteArray exiftoolBinary(const QString& tag, const QString& path) {
  int rc = -1;
  const QByteArray out = testsupport::runProgram(
      QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-") + tag, path}, &rc);
  EXPECT_EQ(rc, 0);
  return out;
}

QByteArray be16(int v) { return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF)); }

// The length counts its own two bytes and the body but not the marker, so a body of 8 gives 10. A
// body longer than 65533 would not fit the two bytes.
QByteArray seg(int marker, const QByteArray& body) {
  return QByteArray("\xFF", 1) + QByteArray(1, char(marker)) + be16(body.size() + 2) + body;
}

const QByteArray SOI("\xFF\xD8", 2);
const QByteArray EOI("\xFF\xD9", 2);

QString text(const TagValue& v) { return v.toQString(); }

}  // namespace

class CameraJpeg : public ::testing::TestWithParam<const char*> {};

TEST_P(CameraJpeg, ReadsEveryBlockLikeExiftool) {
  const QString name = QString::fromLatin1(GetParam());
  const QString path = testsupport::fixturePath(name);
  const QByteArray bytes = fixture(name);
  ImageMetaData imd;
  imd.ReadFile(bytes, path, false);

  EXPECT_EQ(imd.ErrorID, 0);
  ASSERT_TRUE(imd.ImageSummary);
  EXPECT_EQ(imd.ImageSummary->FileFormat, QStringLiteral("JPEG"));
  EXPECT_EQ(imd.ImageSummary->Width, 96);
  EXPECT_EQ(imd.ImageSummary->Height, 64);
  EXPECT_EQ(imd.ImageSummary->ColorSpace, QStringLiteral("RGB"));
  EXPECT_DOUBLE_EQ(imd.TIFFHeaderOffSet, 12);  // SOI, APP1 marker and length, "Exif\0\0"

  ASSERT_TRUE(imd.TIFFData);
  EXPECT_EQ(imd.TIFFData->Make().toQString(), QStringLiteral("Canon"));
  EXPECT_EQ(imd.TIFFData->Model().toQString(), QStringLiteral("Canon EOS 5D Mark IV"));
  EXPECT_EQ(imd.TIFFData->StringValue(QStringLiteral("0112")), QStringLiteral("90 deg CCW"));
  // Pointer and block tags are acted on, never stored.
  for (const char* k : {"8769", "8825", "014A", "83BB", "8649", "8773"})
    EXPECT_FALSE(imd.TIFFData->hasKey(QString::fromLatin1(k))) << k;

  ASSERT_TRUE(imd.ExifData);
  const RationalRef exposure = imd.ExifData->Value(QStringLiteral("829A"), 1).toRational();
  ASSERT_TRUE(exposure);
  EXPECT_DOUBLE_EQ(exposure->Value(), 1.0 / 125);
  EXPECT_EQ(imd.ExifData->Value(QStringLiteral("8827"), 1).toInt32(), 400);
  // The bias is a signed rational. Read as unsigned, its negative numerator would become a huge
  // positive number, so both the flag and the value are checked.
  const RationalRef bias = imd.ExifData->Value(QStringLiteral("9204"), 1).toRational();
  ASSERT_TRUE(bias);
  EXPECT_TRUE(bias->isSigned);
  EXPECT_NEAR(bias->Value(), -1.0 / 3, 1e-6);
  EXPECT_EQ(text(imd.ExifData->Value(QStringLiteral("9003"), 1)), QStringLiteral("2024:05:06 07:08:09"));
  // A005 points to the interoperability directory, so it is followed, as the R98 below shows, and
  // not stored.
  EXPECT_FALSE(imd.ExifData->hasKey(QStringLiteral("A005")));

  ASSERT_TRUE(imd.GPSData);
  EXPECT_EQ(text(imd.GPSData->Value(QStringLiteral("0001"), 1)), QStringLiteral("N"));
  EXPECT_EQ(imd.GPSData->ValueCount(QStringLiteral("0002")), 3);
  ASSERT_TRUE(imd.Interoperability);
  EXPECT_EQ(text(imd.Interoperability->Value(QStringLiteral("0001"), 1)), QStringLiteral("R98"));

  // The ICC profile comes in two APP2 parts and is joined whole.
  ASSERT_TRUE(imd.ColorProfile);
  // exiftool joins the parts independently, so a part lost, doubled or put in the wrong order here
  // would show as a difference in bytes.
  EXPECT_EQ(imd.ColorProfile->RawData, exiftoolBinary(QStringLiteral("ICC_Profile"), path));
  EXPECT_EQ(imd.ColorProfile->MaxParts, 2);
  EXPECT_TRUE(imd.OtherMarker.empty());  // ICC parts are never held

  ASSERT_TRUE(imd.Thumbnail);
  EXPECT_EQ(imd.Thumbnail->PictureData(), exiftoolBinary(QStringLiteral("ThumbnailImage"), path));

  EXPECT_EQ(imd.JPEGComment, QByteArray("camera JPEG comment"));
  ASSERT_TRUE(imd.IPTCData);
  const ValueListRef keywords = imd.IPTCData->Keywords();
  ASSERT_TRUE(keywords);
  ASSERT_EQ(keywords->size(), 2u);
  EXPECT_EQ((*keywords)[1].toQString(), QStringLiteral("booth"));
  // The XMP segment is held, parsed and not mapped.
  ASSERT_TRUE(imd.XMP);
  EXPECT_FALSE(imd.XMP->documentElement().isNull());
  // 010D is the document name. It stays unset for a JPEG, while a packet in a TIFF does fill it,
  // as XmpPacketOfATiffIsMapped checks.
  EXPECT_FALSE(imd.TIFFData->hasKey(QStringLiteral("010D")));
}

TEST_P(CameraJpeg, StreamReaderMatchesFileReaderAndShiftsOffsets) {
  const QByteArray bytes = fixture(QString::fromLatin1(GetParam()));
  // Seven bytes of filler lie before the JPEG and ReadBis starts behind them. Offsets count from
  // the start of the buffer, so the TIFF header is found 7 further on, and the thumbnail must
  // still be cut from the right place.
  QByteArray shifted = QByteArray(7, 'x') + bytes;
  ImageMetaData a, b;
  a.ReadFile(bytes, QStringLiteral("IMG_0001.JPG"), false);
  b.ReadBis(&shifted, false, true, 7);  // a JPEG keeps "JPEG" even when isCR2
  ASSERT_TRUE(a.TIFFData && b.TIFFData && b.ImageSummary);
  EXPECT_DOUBLE_EQ(b.TIFFHeaderOffSet, a.TIFFHeaderOffSet + 7);
  EXPECT_EQ(b.ImageSummary->FileFormat, QStringLiteral("JPEG"));
  EXPECT_EQ(b.TIFFData->Count(), a.TIFFData->Count());
  EXPECT_EQ(b.ExifData->Count(), a.ExifData->Count());
  EXPECT_EQ(b.ColorProfile->RawData, a.ColorProfile->RawData);
  EXPECT_EQ(b.Thumbnail->PictureData(), a.Thumbnail->PictureData());
  EXPECT_TRUE(b.MyFile.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, CameraJpeg, ::testing::Values("camera_ii.jpg", "camera_mm.jpg"));

TEST(Reader, OrientationTextsInBothByteOrders) {
  const struct {
    int value;
    const char* text;
    int degrees;
  } rows[] = {{1, "Normal (0 deg)", 0}, {3, "Upsidedown", 180}, {6, "90 deg CCW", 270}, {8, "90 deg CW", 90}};
  for (const char* order : {"ii", "mm"}) {
    for (const auto& row : rows) {
      const QString name = QStringLiteral("orient_%1_%2.jpg").arg(row.value).arg(QLatin1String(order));
      ImageMetaData imd;
      imd.ReadFile(fixture(name), name, false);
      ASSERT_TRUE(imd.TIFFData) << name.toStdString();
      const QString shown = imd.TIFFData->StringValue(QStringLiteral("0112"));
      EXPECT_EQ(shown, QString::fromLatin1(row.text)) << name.toStdString();
      // GetOrientation works on the shown text and not on the tag's number: value 6 shows as 90
      // deg CCW, and that gives 270. A text reworded in the TIFF store must be changed there too,
      // or the rotation is lost.
      EXPECT_EQ(ImageMetaData::GetOrientation(shown), row.degrees);
    }
  }
  // Case does not matter, but the text must match as a whole: a mirrored form that begins with
  // Upsidedown gives 0 and not 180.
  EXPECT_EQ(ImageMetaData::GetOrientation(QStringLiteral("90 DEG CCW")), 270);
  EXPECT_EQ(ImageMetaData::GetOrientation(QStringLiteral("Upsidedown Mirrored")), 0);
}

TEST(Reader, FileFormatsAndSummaries) {
  const struct {
    const char* name;
    const char* format;
    int width;
    int height;
  } rows[] = {{"plain.jpg", "JPEG", 40, 30},
              {"sample.tif", "TIFF", 24, 16},
              {"sample.cr2", "Canon CR2", 24, 16},
              {"sample.dng", "Adobe DNG", 16, 12},
              {"sample.psd", "Photoshop", 32, 24}};
  for (const auto& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    ImageMetaData imd;
    imd.ReadFile(fixture(name), testsupport::fixturePath(name), false);
    ASSERT_TRUE(imd.ImageSummary) << row.name;
    EXPECT_EQ(imd.ImageSummary->FileFormat, QString::fromLatin1(row.format)) << row.name;
    EXPECT_EQ(imd.ImageSummary->Width, row.width) << row.name;
    EXPECT_EQ(imd.ImageSummary->Height, row.height) << row.name;
    EXPECT_EQ(imd.ErrorID, 0) << row.name;
  }
  ImageMetaData tif;
  tif.ReadFile(fixture(QStringLiteral("sample.tif")), QStringLiteral("x.tif"), false);
  ASSERT_TRUE(tif.TIFFData);
  EXPECT_EQ(tif.TIFFData->StringValue(QStringLiteral("0112")), QStringLiteral("90 deg CW"));
  EXPECT_EQ(tif.ImageSummary->DPI, 300);

  // The Photoshop thumbnail resource becomes the thumbnail's JPEG bytes.
  ImageMetaData psd;
  const QString psdPath = testsupport::fixturePath(QStringLiteral("sample.psd"));
  psd.ReadFile(fixture(QStringLiteral("sample.psd")), psdPath, false);
  ASSERT_TRUE(psd.Thumbnail);
  EXPECT_EQ(psd.Thumbnail->PictureData(), exiftoolBinary(QStringLiteral("PhotoshopThumbnail"), psdPath));
  EXPECT_EQ(psd.ImageSummary->ColorSpace, QStringLiteral("Grayscale"));
}

TEST(Reader, SegmentsHeldJoinedAndSummarised) {
  // APP3 of length 10 is held as 11 bytes; APP4 of length 2 as 3 bytes;
  // ICC parts arrive out of order and are joined by their numbers; the
  // second comment wins; a frame of width 40000 with 2 components.
  QByteArray jpeg = SOI;
  jpeg += seg(0xE0, QByteArray("JFIF\0\x01\x02\x02", 8) + be16(118) + be16(118) + QByteArray("\0\0", 2));
  jpeg += seg(0xE3, QByteArray("12345678"));
  jpeg += QByteArray("\xFF\xE4\x00\x02", 4);
  // An ICC part starts with 12 bytes of identifier, closing zero included, then its number and the
  // number of parts. The file order is 3, 1, 2, so joining by arrival would give CCCAAAABB instead
  // of AAAABBCCC.
  jpeg += seg(0xE2, QByteArray("ICC_PROFILE\0\x03\x03", 14) + "CCC");
  jpeg += seg(0xE2, QByteArray("ICC_PROFILE\0\x01\x03", 14) + "AAAA");
  // APP2 has other uses too: a segment without the ICC identifier is held like APP3. It lies
  // between two ICC parts and must not break the joining.
  jpeg += seg(0xE2, QByteArray("OTHER\0", 6) + "zz");
  jpeg += seg(0xE2, QByteArray("ICC_PROFILE\0\x02\x03", 14) + "BB");
  jpeg += seg(0xFE, "first") + seg(0xFE, "second");
  // The frame gives the precision, then height before width. 40000 is above 32767 and would come
  // out as -25536 if read as a signed 16-bit number.
  jpeg += seg(0xC0, QByteArray("\x08", 1) + be16(300) + be16(40000) + QByteArray("\x02", 1));
  // The bytes after the scan header look like an APP5 segment of length 4. Reading on past the
  // scan would hold it as a fourth segment.
  jpeg += seg(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + QByteArray("\xFF\xE5\x00\x04zz", 6) + EOI;

  ImageMetaData imd;
  imd.ReadFile(jpeg, QStringLiteral("a.jpg"), false);
  ASSERT_EQ(imd.OtherMarker.size(), 3u);  // the scan's data are never read as markers
  // A held segment is the marker, one zero byte and the body, without the two length bytes. The
  // body of 8 thus makes 2 + 1 + 8 = 11.
  EXPECT_EQ(imd.OtherMarker[0], QByteArray("\xFF\xE3\0", 3) + "12345678");
  EXPECT_EQ(imd.OtherMarker[1], QByteArray("\xFF\xE4\0", 3));
  EXPECT_EQ(imd.OtherMarker[2], QByteArray("\xFF\xE2\0OTHER\0zz", 11));
  ASSERT_TRUE(imd.ColorProfile);
  EXPECT_EQ(imd.ColorProfile->RawData, QByteArray("AAAABBCCC"));
  EXPECT_EQ(imd.ColorProfile->Stored, QStringLiteral("In FFE2 marker"));
  EXPECT_EQ(imd.JPEGComment, QByteArray("second"));
  EXPECT_EQ(imd.ImageSummary->DPI, 118);
  EXPECT_EQ(imd.ImageSummary->Width, 40000);
  EXPECT_EQ(imd.ImageSummary->Height, 300);
  EXPECT_EQ(imd.ImageSummary->ColorSpace, QStringLiteral("Unknown value in FFC0: 2"));

  // A second read on the same object appends its held segments.
  imd.ReadFile(SOI + seg(0xE5, "x") + EOI, QStringLiteral("b.jpg"), false);
  EXPECT_EQ(imd.OtherMarker.size(), 4u);
}

TEST(Reader, ErrorsAreReportedNotThrown) {
  std::vector<std::pair<int, QString>> events;
  ImageMetaData imd;
  imd.Error = [&](int code, const QString& message) { events.emplace_back(code, message); };
  imd.ReadFile(QByteArray(), QStringLiteral("e.jpg"), false);
  EXPECT_EQ(imd.ErrorID, 1);
  EXPECT_EQ(imd.ErrorMessage, QStringLiteral("File is empty."));
  EXPECT_FALSE(imd.ImageSummary);
  imd.ReadBis(nullptr, false, false);
  // A null stream gives a message but ErrorID 0, the value a good read also leaves, so the code
  // alone does not tell success from failure. The callback still fires, as the count of 3 at the
  // end shows.
  EXPECT_EQ(imd.ErrorID, 0);
  EXPECT_EQ(imd.ErrorMessage, QStringLiteral("Unable to read file."));
  // The byte order mark is valid, but 4F52 stands where a TIFF has 002A, which gives code 2.
  imd.ReadFile(QByteArray("MM\x4F\x52\0\0\0\x08", 8), QStringLiteral("t.tif"), false);
  EXPECT_EQ(imd.ErrorID, 2);
  EXPECT_EQ(imd.ErrorMessage, QStringLiteral("A non standard TIFF header"));
  EXPECT_EQ(events.size(), 3u);
}

TEST(Reader, DirectoryEntriesInBothByteOrders) {
  // One directory at offset 8 with the entries of the table below; values
  // that do not fit lie after the directory.
  const struct {
    // An entry is 12 bytes: tag, type, count and a four-byte field with the value if it fits, else
    // its offset. The three shorts of 0102 take 6 bytes, so the field holds 3E hex, 62: 8 for the
    // header, 2 for the entry count, 48 for four entries and 4 for the link to the next directory.
    bool little;
    // A short that fits sits in the first bytes of the field in both orders, 06 00 00 00 or 00 06
    // 00 00. Some literals are split because a hex escape would run on into a following digit or
    // letter from A to F.
    QByteArray file;
  } files[] = {
      {true, QByteArray("II\x2A\0\x08\0\0\0", 8) + QByteArray("\x04\0", 2) +
                 QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) +
                 QByteArray("\x0F\x01\x02\0\x04\0\0\0ABC\0", 12) +
                 QByteArray("\x02\x01\x03\0\x03\0\0\0\x3E\0\0\0", 12) +
                 QByteArray("\x00\x90\x07\0\x04\0\0\x00"
                            "0230",
                            12) +
                 QByteArray(4, '\0') + QByteArray("\x08\0\x08\0\x08\0", 6)},
      {false, QByteArray("MM\0\x2A\0\0\0\x08", 8) + QByteArray("\0\x04", 2) +
                  QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
                  QByteArray("\x01\x0F\0\x02\0\0\0\x04"
                             "ABC\0",
                             12) +
                  QByteArray("\x01\x02\0\x03\0\0\0\x03\0\0\0\x3E", 12) +
                  QByteArray("\x90\x00\0\x07\0\0\0\x04"
                             "0230",
                             12) +
                  QByteArray(4, '\0') + QByteArray("\0\x08\0\x08\0\x08", 6)},
  };
  for (const auto& f : files) {
    ImageMetaData imd;
    imd.ReadFile(f.file, QStringLiteral("d.tif"), true);
    ASSERT_TRUE(imd.TIFFData);
    TIFFDataObject& t = *imd.TIFFData;
    EXPECT_EQ(t.TagType(QStringLiteral("0112")), 3);
    EXPECT_EQ(t.Value(QStringLiteral("0112"), 1).toInt32(), 6);
    EXPECT_EQ(t.Value(QStringLiteral("010F"), 1).toQString(), QStringLiteral("ABC"));
    EXPECT_EQ(t.ValueCount(QStringLiteral("0102")), 3);
    EXPECT_EQ(t.Value(QStringLiteral("0102"), 3).toInt32(), 8);
    // Type 7 with a count of 4 is one value of four bytes, whereas the type 3 entry above with a
    // count of 3 makes three values. Tag 9000 lands in the TIFF store because it stands in the
    // first directory itself.
    EXPECT_EQ(t.ValueCount(QStringLiteral("9000")), 1);
    EXPECT_EQ(t.Value(QStringLiteral("9000"), 1).toBytes(), QByteArray("0230"));
  }
}

TEST(Reader, DirectoryFaultsEndTheWalkSafely) {
  // An IFD0 whose next link points at itself, an Exif directory whose
  // interoperability pointer leads back to it, a sub-directory chain 200
  // deep: each is read once and the walk reports failure.
  for (const char* name :
       {"ifd_self_loop.tif", "exif_interop_loop.tif", "subifd_loop.tif", "subifd_deep.tif"}) {
    ImageMetaData imd;
    imd.ReadFile(fixture(QStringLiteral("malformed/") + QLatin1String(name)), QString::fromLatin1(name),
                 false);
    // Reaching this line shows that the walk ended, and the TIFF store must still be there after
    // the fault.
    EXPECT_TRUE(imd.TIFFData) << name;
  }
  ImageMetaData loop;
  loop.ReadFile(fixture(QStringLiteral("malformed/exif_interop_loop.tif")), QStringLiteral("l.tif"), false);
  // The pointer back to the Exif directory does not discard the interoperability entries.
  ASSERT_TRUE(loop.ExifData && loop.Interoperability);
  EXPECT_EQ(loop.Interoperability->Value(QStringLiteral("0001"), 1).toBytes(), QByteArray("R98"));

  // A negative offset in the second of three entries: the third is not read.
  ImageMetaData neg;
  neg.ReadFile(fixture(QStringLiteral("malformed/neg_offset.tif")), QStringLiteral("n.tif"), false);
  ASSERT_TRUE(neg.TIFFData);
  EXPECT_TRUE(neg.TIFFData->hasKey(QStringLiteral("0100")));
  EXPECT_FALSE(neg.TIFFData->hasKey(QStringLiteral("0101")));

  // Counts far beyond the data are clamped to the bytes that are there.
  ImageMetaData huge;
  huge.ReadFile(fixture(QStringLiteral("malformed/huge_count.tif")), QStringLiteral("h.tif"), false);
  ASSERT_TRUE(huge.TIFFData);
  EXPECT_LT(huge.TIFFData->ValueCount(QStringLiteral("0111")), 20);
}

// Lists the directory at run time, so a new file there becomes a test case without a change here.
// directory_iterator gives no fixed order; the sort keeps the cases in the same order from run to
// run.
std::vector<std::string> malformedFixtures() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(BRISOLA_FIXTURE_DIR "/malformed"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every malformed input, through both entry points and with the thumbnail
// fetched: it returns (the test's time-out catches a hang) without a crash,
// and under the sanitizers without a leak or an out-of-bounds read.
class Malformed : public ::testing::TestWithParam<std::string> {};

TEST_P(Malformed, ReadsSafely) {
  const QString name = QString::fromStdString(GetParam());
  const QByteArray bytes =
      testsupport::readFile(testsupport::fixturePath(QStringLiteral("malformed/") + name));
  for (bool tiffOnly : {false, true}) {
    ImageMetaData a;
    a.ReadFile(bytes, name, tiffOnly);
    // The read finds the thumbnail and PictureData fetches it, so a bad offset or length may not
    // come to light before this call.
    if (a.Thumbnail) a.Thumbnail->PictureData();
    ImageMetaData b;
    b.ReadBis(&bytes, tiffOnly, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Malformed, ::testing::ValuesIn(malformedFixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // googletest wants unique names of letters, digits and underscores.
                           // icc_order.jpg becomes icc_order_jpg, so a file named icc-order.jpg
                           // beside it would clash.
                           std::string n = info.param;
                           // isalnum is undefined for negative values other than EOF, which a
                           // plain char can hold, hence the cast.
                           std::replace_if(
                               n.begin(), n.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return n;
                         });

TEST(Reader, IccPartsJoinedBySequenceNumber) {
  ImageMetaData icc;
  icc.ReadFile(fixture(QStringLiteral("malformed/icc_order.jpg")), QStringLiteral("i.jpg"), false);
  ASSERT_TRUE(icc.ColorProfile);
  EXPECT_EQ(icc.ColorProfile->RawData, QByteArray(200, 'A') + QByteArray(20, 'B'));
  EXPECT_TRUE(icc.OtherMarker.empty());
  ImageMetaData shortPart;
  shortPart.ReadFile(fixture(QStringLiteral("malformed/icc_short.jpg")), QStringLiteral("s.jpg"), false);
  // The short part yields no profile object at all, so callers must test ColorProfile before using
  // it.
  EXPECT_FALSE(shortPart.ColorProfile);
}

TEST(Reader, PhotoshopResourcesInAnApp13Segment) {
  // Names of 0, 1 and 2 letters, an odd data size, an unhandled ID twice,
  // and an IPTC record.
  auto res = [](int id, const QByteArray& name, const QByteArray& data) {
    // One resource is the 8BIM mark, the ID, the name with its length byte, a four-byte size and
    // the data. Name and data are each padded to an even number of bytes.
    QByteArray r("8BIM");
    r += be16(id);
    if (name.isEmpty())
      r += QByteArray("\0\0", 2);
    else {
      r += char(name.size());
      r += name;
      // The length byte counts as well: N takes 1 + 1 = 2 bytes and needs no padding, NM takes 3
      // and gets a zero.
      if ((1 + name.size()) % 2) r += '\0';
    }
    r += QByteArray("\0\0", 2) + be16(data.size());
    r += data;
    // The size leaves out this byte: abcde is written as 5 but takes 6, and a reader that did not
    // skip the extra one would miss the next 8BIM.
    if (data.size() % 2) r += '\0';
    return r;
  };
  // The tag mark 1C hex, record 2, dataset 19 hex (25, the keywords), then the length and the
  // text.
  const QByteArray iptc = QByteArray("\x1C\x02\x19", 3) + be16(5) + "party";
  QByteArray body = QByteArray("Photoshop 3.0\0", 14) + res(0x0406, "", "abcde") + res(0x0406, "N", "xy") +
                    res(0x0404, "NM", iptc);
  ImageMetaData imd;
  imd.ReadFile(SOI + seg(0xED, body) + EOI, QStringLiteral("p.jpg"), false);
  ASSERT_TRUE(imd.Photoshop);
  // A repeated ID adds a second value and does not replace the first; the values keep the order of
  // the file.
  EXPECT_EQ(imd.Photoshop->ValueCount(QStringLiteral("0406")), 2);
  EXPECT_EQ(imd.Photoshop->Value(QStringLiteral("0406"), 1).toBytes(), QByteArray("abcde"));
  EXPECT_EQ(imd.Photoshop->Value(QStringLiteral("0406"), 2).toBytes(), QByteArray("xy"));
  ASSERT_TRUE(imd.IPTCData);
  ASSERT_TRUE(imd.IPTCData->Keywords());
  EXPECT_EQ(imd.IPTCData->Keywords()->front().toQString(), QStringLiteral("party"));
}

TEST(Reader, XmpPacketOfATiffIsMapped) {
  const QByteArray packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">\n"
      "   <dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>\n"
      "   <DC:Title><rdf:Alt><rdf:li xml:lang=\"x-default\">Party</rdf:li></rdf:Alt></DC:Title>\n"
      "   <dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>\n"
      "   <photoshop:City>Paris</photoshop:City>\n"
      "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  // One entry for tag 02BC, with the packet as its bytes. The offset 1A hex is 26: 8 for the
  // header, 2 for the entry count, 12 for the entry and 4 for the next link. be16 fills just the
  // lower half of the count, so the packet must stay below 65536 bytes.
  QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) + QByteArray("\0\x01", 2) +
                    QByteArray("\x02\xBC\0\x01", 4) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                    be16(packet.size()) + QByteArray("\0\0\0\x1A", 4) + QByteArray(4, '\0') + packet;
  ImageMetaData imd;
  imd.ReadFile(tiff, QStringLiteral("x.tif"), false);
  ASSERT_TRUE(imd.TIFFData && imd.XMP && imd.IPTCData);
  // Of the two creators the first becomes the artist, while both subjects become keywords.
  EXPECT_EQ(imd.TIFFData->Artist().toQString(), QStringLiteral("Ann"));
  // The packet writes DC:Title in capitals and the title is still found.
  EXPECT_EQ(imd.TIFFData->DocumentName().toQString(), QStringLiteral("Party"));
  EXPECT_EQ(imd.IPTCData->City().toQString(), QStringLiteral("Paris"));
  ASSERT_TRUE(imd.IPTCData->Keywords());
  EXPECT_EQ(imd.IPTCData->Keywords()->size(), 2u);
}

TEST(Reader, RawBlocksEndInAZeroByteAndDatesReadFromFixedPlaces) {
  // The block is one byte longer than its input, 3 for 2, so code that needs the length of the
  // data must leave out the closing zero.
  const QByteArray block = ImageMetaData::ReadDirectIntoMemory(QByteArrayView("\x1c\x02", 2));
  ASSERT_EQ(block.size(), 3);
  EXPECT_EQ(block.at(2), '\0');
  const TagDate d = ImageMetaData::StringToDate(QStringLiteral("2026:12:17 19:05:09"));
  EXPECT_EQ(d, (TagDate{2026, 12, 17, 19, 5, 9}));
}

// Text tags without their closing zero keep their last character; zero bytes
// after an XMP packet are padding, in a TIFF's XMLPacket tag and in a JPEG's
// XMP segment alike.
TEST(Reader, UnterminatedTextAndZeroPaddedXmpReadWhole) {
  ImageMetaData jpeg;
  jpeg.ReadFile(fixture(QStringLiteral("ascii_open.jpg")), QStringLiteral("ascii_open.jpg"), false);
  ASSERT_TRUE(jpeg.TIFFData && jpeg.ExifData);
  // The text has no zero behind it, so cutting the last byte unseen would give COMPAN.
  EXPECT_EQ(text(jpeg.TIFFData->Value(QStringLiteral("010F"), 1)), QStringLiteral("EXAMPLE CAMERA COMPANY"));
  EXPECT_EQ(text(jpeg.ExifData->Value(QStringLiteral("9003"), 1)), QStringLiteral("2024:05:01 09:47:21"));
  // Terminated values and values padded with several zeros lose only the zeros.
  ImageMetaData camera;
  camera.ReadFile(fixture(QStringLiteral("camera_ii.jpg")), QStringLiteral("camera_ii.jpg"), false);
  ASSERT_TRUE(camera.TIFFData);
  EXPECT_EQ(text(camera.TIFFData->Value(QStringLiteral("010F"), 1)), QStringLiteral("Canon"));
  // A count of 8 at offset 1A hex, 26, covers ABC and five zeros, of which the three letters must
  // be left.
  const QByteArray padded = QByteArray("II\x2A\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2) +
                            QByteArray("\x0F\x01\x02\0\x08\0\0\0\x1A\0\0\0", 12) + QByteArray(4, '\0') +
                            QByteArray("ABC\0\0\0\0\0", 8);
  ImageMetaData tiff;
  tiff.ReadFile(padded, QStringLiteral("x.tif"), false);
  ASSERT_TRUE(tiff.TIFFData);
  EXPECT_EQ(tiff.TIFFData->Value(QStringLiteral("010F"), 1).toBytes(), QByteArray("ABC"));

  ImageMetaData xmpTiff;
  xmpTiff.ReadFile(fixture(QStringLiteral("xmp_padded.tif")), QStringLiteral("xmp_padded.tif"), false);
  ASSERT_TRUE(xmpTiff.TIFFData && xmpTiff.XMP && xmpTiff.IPTCData);
  // Zero bytes are not valid XML and would make the parse fail, so a root element shows that the
  // padding was cut off first.
  EXPECT_FALSE(xmpTiff.XMP->documentElement().isNull());
  EXPECT_EQ(xmpTiff.TIFFData->DocumentName().toQString(), QStringLiteral("Padded title"));
  EXPECT_EQ(xmpTiff.IPTCData->City().toQString(), QStringLiteral("Lisbon"));

  ImageMetaData xmpJpeg;
  xmpJpeg.ReadFile(fixture(QStringLiteral("xmp_padded.jpg")), QStringLiteral("xmp_padded.jpg"), false);
  ASSERT_TRUE(xmpJpeg.XMP);
  EXPECT_FALSE(xmpJpeg.XMP->documentElement().isNull());
  // A JPEG's packet is held and not mapped, so the title is looked for in the document and not in
  // the TIFF store.
  EXPECT_TRUE(xmpJpeg.XMP->toString().contains(QStringLiteral("Padded title")));
}
