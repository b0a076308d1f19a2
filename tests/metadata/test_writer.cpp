// The composite writer, checked by reading its files back with exiftool and
// exiv2, and the directory serialiser against the bytes TIFF 6.0 lays down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "metadata/ByteReader.h"
#include "metadata/ColorProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/IMDModule.h"
#include "metadata/ImageMetaData.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

namespace {

// The first field is the version that shows up in the Software and Model texts checked below.
const ImageMetaData::WriterTags kTags{QStringLiteral("1.5.0"), QString(), QString()};

// The picture size is what the dimension tags and the thumbnail proportions are later compared
// with; the two flat colours just give the encoder some content.
QImage composite(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor(200, 60, 30));
  p.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), QColor(20, 90, 220));
  return img;
}

// The -n switch gives raw numbers instead of descriptions, so orientation reads as 1, and -G1 puts
// the exact directory in front of a name, as in "IFD0:Make" or "IFD1:Model". If the tool fails,
// the expectation reports it and the caller goes on with an empty object.
QJsonObject exiftoolJson(const QString& path) {
  int rc = -1;
  const QByteArray out =
      testsupport::runProgram(QStringLiteral("exiftool"),
                              {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G1"), path}, &rc);
  EXPECT_EQ(rc, 0);
  return QJsonDocument::fromJson(out).array().at(0).toObject();
}

// Starting rc at -1 makes a run that sets no status count as a failure. The check does not stop
// the caller, which still gets whatever was printed.
QByteArray tool(const QString& program, const QStringList& args, int expectRc = 0) {
  int rc = -1;
  const QByteArray out = testsupport::runProgram(program, args, &rc);
  EXPECT_EQ(rc, expectRc) << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString();
  return out;
}

// The length follows the JPEG convention: it counts its own two bytes but not the two marker
// bytes. A marker without a length gets 0.
struct Segment {
  qint64 address;
  QString marker;
  qint64 length;
};

// "exiv2 -pS": address, marker and length of each segment before the scan.
std::vector<Segment> segments(const QString& path) {
  std::vector<Segment> out;
  const QString text = QString::fromUtf8(tool(QStringLiteral("exiv2"), {QStringLiteral("-pS"), path}));
  // Heading lines do not match and are skipped. The length group is optional because a marker such
  // as SOI has none.
  static const QRegularExpression row(
      QStringLiteral(R"(^\s*(\d+)\s*\|\s*0x[0-9a-f]{4}\s+(\w+)\s*(?:\|\s*(\d*))?)"));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const auto m = row.match(line);
    if (m.hasMatch())
      out.push_back({m.captured(1).toLongLong(), m.captured(2),
                     m.captured(3).isEmpty() ? 0 : m.captured(3).toLongLong()});
  }
  return out;
}

// JPEG stores segment lengths high byte first, so 14 becomes 00 0E.
QByteArray be16(int v) { return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF)); }

// Shared by the tests that watch the log, so each of them clears it before installing its sink.
// Being global, it needs no capture in the sink lambdas.
std::vector<QString> logLines;

}  // namespace

// Camera tags such as make, exposure and position must come through, while values that describe
// the picture itself are replaced: the dimensions become 300 x 200 and the comment becomes the
// name passed in. Both tools then read the same file, so a layout that only one of them tolerates
// is noticed.
TEST(Writer, CompositeKeepsTheCameraMetadata) {
  const QString src = testsupport::fixturePath(QStringLiteral("camera_mm.jpg"));
  const QByteArray source = testsupport::readFile(src);
  const QString out = testsupport::homeDir() + QStringLiteral("/IMG_0001.jpg");
  ASSERT_TRUE(IMDModule::SaveThumbsIMD(composite(300, 200), out, QStringLiteral("IMG_0001"), source, kTags));

  const QJsonObject j = exiftoolJson(out);
  EXPECT_EQ(j.value("IFD0:Make").toString(), QStringLiteral("Canon"));
  EXPECT_EQ(j.value("IFD0:Model").toString(), QStringLiteral("Canon EOS 5D Mark IV"));
  EXPECT_EQ(j.value("IFD0:Orientation").toInt(), 1);
  EXPECT_EQ(j.value("IFD0:XResolution").toInt(), 300);
  EXPECT_EQ(j.value("IFD0:YResolution").toInt(), 300);
  EXPECT_EQ(j.value("IFD0:ResolutionUnit").toInt(), 2);
  EXPECT_EQ(j.value("IFD0:Artist").toString(), QStringLiteral("Jane Camera"));
  EXPECT_TRUE(j.value("IFD0:Software").toString().startsWith(QStringLiteral("Brisola 1.5.0, ")));
  EXPECT_DOUBLE_EQ(j.value("ExifIFD:ExposureTime").toDouble(), 0.008);
  EXPECT_DOUBLE_EQ(j.value("ExifIFD:FNumber").toDouble(), 5.6);
  EXPECT_EQ(j.value("ExifIFD:ISO").toInt(), 400);
  EXPECT_EQ(j.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2024:05:06 07:08:09"));
  EXPECT_EQ(j.value("ExifIFD:UserComment").toString(), QStringLiteral("IMG_0001"));
  EXPECT_EQ(j.value("ExifIFD:ExifImageWidth").toInt(), 300);
  EXPECT_EQ(j.value("ExifIFD:ExifImageHeight").toInt(), 200);
  // Exif stores a position as degrees, minutes and seconds in fractions, so the decimal value is
  // compared with a small tolerance.
  EXPECT_NEAR(j.value("GPS:GPSLatitude").toDouble(), 48.8584, 1e-6);
  EXPECT_NEAR(j.value("GPS:GPSLongitude").toDouble(), 2.2945, 1e-6);
  EXPECT_EQ(j.value("InteropIFD:InteropIndex").toString(), QStringLiteral("R98"));
  EXPECT_EQ(j.value("IFD1:ImageWidth").toInt(), 0);  // no camera IFD1 tags survive
  EXPECT_EQ(j.value("File:Comment").toString(), QStringLiteral("camera JPEG comment"));
  EXPECT_FALSE(j.contains("IPTC:Keywords"));  // no APP13 in a composite
  EXPECT_FALSE(j.contains("XMP-dc:Title"));

  // The ICC profile, byte for byte, as both tools extract it.
  const QByteArray icc =
      tool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), src});
  // A segment length is at most 65535. Taking off its own 2 bytes and the 14-byte ICC header
  // leaves 65519 bytes of profile per segment, so a larger profile exercises the splitting.
  ASSERT_GT(icc.size(), 65519);  // it needs more than one segment
  EXPECT_EQ(tool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), out}),
            icc);
  // The tool names what it extracts after the input file, hence IMG_0001.icc and
  // IMG_0001-thumb.jpg in this folder. The folder must exist before the calls.
  const QString dir = testsupport::homeDir() + QStringLiteral("/ex");
  QDir().mkpath(dir);
  tool(QStringLiteral("exiv2"),
       {QStringLiteral("-f"), QStringLiteral("-eC"), QStringLiteral("-l"), dir, out});
  EXPECT_EQ(testsupport::readFile(dir + QStringLiteral("/IMG_0001.icc")), icc);

  // A new thumbnail fitting 160 x 160, alike from both tools.
  const QByteArray thumb =
      tool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), out});
  // (exiv2 0.27 gives a non-zero status after extracting a thumbnail.)
  testsupport::runProgram(QStringLiteral("exiv2"),
                          {QStringLiteral("-f"), QStringLiteral("-et"), QStringLiteral("-l"), dir, out});
  EXPECT_EQ(testsupport::readFile(dir + QStringLiteral("/IMG_0001-thumb.jpg")), thumb);
  const QImage t = QImage::fromData(thumb, "JPEG");
  // The long side becomes 160 and the other is cut down, not rounded: 200 * 160 / 300 is 106.67,
  // giving 106.
  EXPECT_EQ(t.size(), QSize(160, 106));

  // Segments chain: each one's address plus its marker and length is the
  // next one's address; the Exif segment comes first.
  const std::vector<Segment> segs = segments(out);
  ASSERT_GE(segs.size(), 6u);
  EXPECT_EQ(segs[0].marker, QStringLiteral("SOI"));
  EXPECT_EQ(segs[1].marker, QStringLiteral("APP1"));
  // SOI takes two bytes, so the Exif segment begins at offset 2 with nothing in between.
  EXPECT_EQ(segs[1].address, 2);
  // The loop starts at 1 because SOI has no length to add, and it stops one early because the last
  // row has no successor.
  for (size_t i = 1; i + 1 < segs.size(); ++i)
    EXPECT_EQ(segs[i].address + 2 + segs[i].length, segs[i + 1].address) << i;
  int app2 = 0;
  for (const Segment& s : segs) {
    app2 += s.marker == QLatin1String("APP2");
    // An APP13 would mean that the camera's IPTC block was carried over, and an APP0 that the
    // encoder's own JFIF header was left in.
    EXPECT_NE(s.marker, QStringLiteral("APP13"));
    EXPECT_NE(s.marker, QStringLiteral("APP0"));
  }
  // Two segments are what this profile needs at 65519 bytes each.
  EXPECT_EQ(app2, 2);

  tool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), out});
  const QByteArray pv = tool(QStringLiteral("exiv2"), {QStringLiteral("-pv"), out});
  // The row shows the stored form as well as the value: one Short holding 1. The JSON number above
  // cannot tell the type or the count.
  EXPECT_TRUE(pv.contains("0x0112 Image        Orientation                 Short       1  1"));

  // Validation: only warnings known to come from our layout are allowed.
  int rc = -1;
  // The status is not checked here; the printed lines decide.
  const QString warnings =
      QString::fromUtf8(testsupport::runProgram(QStringLiteral("exiftool"),
                                                {QStringLiteral("-validate"), QStringLiteral("-warning"),
                                                 QStringLiteral("-a"), QStringLiteral("-s"), out},
                                                &rc));
  static const QStringList allowed = {
      QStringLiteral("Validate"),
      QStringLiteral("Odd offset"),        // values follow each other with one zero byte, no alignment
      QStringLiteral("Missing required"),  // a composite keeps only what the camera had
  };
  // A line passes if it contains one of the allowed phrases, so a new kind of warning fails with
  // its own text as the message.
  for (const QString& line : warnings.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    bool ok = false;
    for (const QString& a : allowed) ok = ok || line.contains(a);
    EXPECT_TRUE(ok) << line.toStdString();
  }
}

// A camera that leaves out the closing zero of its text tags: the composite
// carries them whole.
TEST(Writer, UnterminatedCameraTextIsCarriedWhole) {
  // Dropping the last byte as if it were the closing zero would turn COMPANY into COMPAN, so the
  // full text shows that the end is checked first.
  const QString src = testsupport::fixturePath(QStringLiteral("ascii_open.jpg"));
  const QString out = testsupport::homeDir() + QStringLiteral("/IMG_0002.jpg");
  ASSERT_TRUE(IMDModule::SaveThumbsIMD(composite(120, 80), out, QStringLiteral("IMG_0002"),
                                       testsupport::readFile(src), kTags));
  const QJsonObject j = exiftoolJson(out);
  EXPECT_EQ(j.value("IFD0:Make").toString(), QStringLiteral("EXAMPLE CAMERA COMPANY"));
  EXPECT_EQ(j.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2024:05:01 09:47:21"));
}

// With no camera bytes the program supplies make, model, orientation and date itself. The null
// name leaves the user comment out entirely instead of writing an empty one.
TEST(Writer, CompositeWithoutSourceHoldsTheProgramTags) {
  const QString out = testsupport::homeDir() + QStringLiteral("/plain.jpg");
  ASSERT_TRUE(IMDModule::SaveThumbsIMD(composite(100, 50), out, QString(), QByteArray(), kTags));
  const QJsonObject j = exiftoolJson(out);
  EXPECT_EQ(j.value("IFD0:Make").toString(), QStringLiteral("Tamberlo Software"));
  EXPECT_EQ(j.value("IFD0:Model").toString(), QStringLiteral("Brisola 1.5.0"));
  EXPECT_EQ(j.value("IFD0:Orientation").toInt(), 1);
  EXPECT_EQ(j.value("IFD0:ResolutionUnit").toInt(), 2);
  // The date differs between runs, so its presence is all that can be checked.
  EXPECT_FALSE(j.value("IFD0:ModifyDate").toString().isEmpty());
  EXPECT_EQ(j.value("ExifIFD:ExifImageWidth").toInt(), 100);
  EXPECT_EQ(j.value("ExifIFD:ExifImageHeight").toInt(), 50);
  EXPECT_FALSE(j.contains("ExifIFD:UserComment"));
  EXPECT_EQ(j.value("IFD1:Model").toString(), QStringLiteral("Brisola"));
  // The thumbnail is larger than the picture: 100 x 50 is scaled up until its long side is 160.
  EXPECT_EQ(QImage::fromData(tool(QStringLiteral("exiftool"),
                                  {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), out}))
                .size(),
            QSize(160, 80));
  tool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), out});
  EXPECT_EQ(QImage(out).size(), QSize(100, 50));
}

// The longer side becomes 160 whether that shrinks or enlarges the picture. The other side is
// truncated, so 2000 of 3000 gives 106.
TEST(Writer, ThumbnailSizes) {
  EXPECT_EQ(IMDModule::ThumbnailSize(3000, 2000), QSize(160, 106));
  EXPECT_EQ(IMDModule::ThumbnailSize(2000, 3000), QSize(106, 160));
  EXPECT_EQ(IMDModule::ThumbnailSize(500, 500), QSize(160, 160));
  EXPECT_EQ(IMDModule::ThumbnailSize(100, 50), QSize(160, 80));
}

// The three large parts are 50000, 20000 and about 30000 bytes against a limit of 65535. Without
// the thumbnail 70000 remain, still too many, so the maker note goes too and the 20000 stay.
// Dropping the maker note first would have been enough by itself, so losing both shows the order.
TEST(Writer, OversizedExifDropsThumbnailThenMakerNoteWithOneLogLine) {
  logLines.clear();
  platform::setLogSink([](const QString& t) { logLines.push_back(t); });
  ImageMetaData imd;
  imd.ExifData = std::make_shared<EXIFDataObject>();
  imd.ExifData->AddData(QStringLiteral("927C"), 7, TagValue(TagString(QByteArray(50000, 'M'))));
  imd.ExifData->AddData(QStringLiteral("A420"), 2,
                        TagValue(TagString(QByteArray("unique-id"), TextEncoding::ASCII)));
  imd.TIFFData = std::make_shared<TIFFDataObject>();
  imd.TIFFData->AddData(QStringLiteral("C4A5"), 7, TagValue(TagString(QByteArray(20000, 'P'))));
  imd.Thumbnail = std::make_shared<ThumbnailHolder>();
  imd.Thumbnail->setPIcture(composite(160, 160));
  // Big enough with the thumbnail to overflow one segment.
  imd.Thumbnail->setPictureData(QByteArray("\xFF\xD8", 2) + QByteArray(30000, 'T') +
                                QByteArray("\xFF\xD9", 2));
  QByteArray encoded;
  const QImage pic = composite(64, 48);
  // The picture passes through a file to get encoded bytes, from which the raw part is then taken.
  pic.save(testsupport::homeDir() + QStringLiteral("/p.jpg"), "JPEG");
  encoded = testsupport::readFile(testsupport::homeDir() + QStringLiteral("/p.jpg"));
  // The result begins at the quantisation table marker FF DB, so the encoder's own headers are
  // gone and the writer can put its segments in front.
  const QByteArray raw = imd.GetRawImageData(&encoded, 0);
  ASSERT_TRUE(raw.startsWith("\xFF\xDB"));
  const QByteArray none;
  const QString out = testsupport::homeDir() + QStringLiteral("/big.jpg");
  ASSERT_TRUE(imd.WriteToForThumbs(raw, &none, out, QString(), 64, 48, 1, kTags));
  // The sink is taken off before the assertions below, which may leave the test early, so that
  // later tests do not log into this list.
  platform::setLogSink({});

  // Both removals must share one log line, which has to name them both.
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_TRUE(logLines[0].contains(QStringLiteral("thumbnail")));
  EXPECT_TRUE(logLines[0].contains(QStringLiteral("maker note")));
  const QJsonObject j = exiftoolJson(out);
  EXPECT_EQ(j.value("ExifIFD:ImageUniqueID").toString(), QStringLiteral("unique-id"));
  // This is the name exiftool gives to a maker note it cannot identify, such as a run of one
  // letter.
  EXPECT_FALSE(j.contains("ExifIFD:MakerNoteUnknownText"));
  EXPECT_FALSE(j.contains("IFD1:ThumbnailLength"));
  const std::vector<Segment> segs = segments(out);
  ASSERT_GE(segs.size(), 2u);
  // The length field has two bytes, so a larger Exif segment could not be expressed at all.
  EXPECT_LE(segs[1].length, 65535);
  EXPECT_GT(segs[1].length, 20000);  // the other blob stayed
  tool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), out});
}

// The camera file is built by hand without a picture, since the writer needs just its segments.
// The multi-picture index locates further images by offsets within the camera file, which would
// not hold in the composite.
TEST(Writer, HeldSegmentsKeptButNotTheMultiPictureIndex) {
  QByteArray camera("\xFF\xD8", 2);
  // Each length is the payload plus the two length bytes: 12 bytes of payload give 14.
  camera += QByteArray("\xFF\xE2", 2) + be16(2 + 12) + QByteArray("MPF\0MM\0\x2A\0\0\0\x08", 12);
  camera += QByteArray("\xFF\xE5", 2) + be16(2 + 10) + QByteArray("0123456789");
  camera +=
      QByteArray("\xFF\xFE", 2) + be16(2 + 5) + QByteArray("\xE9t\xE9\0x", 5);  // bytes kept as they are
  camera += QByteArray("\xFF\xD9", 2);
  const QString out = testsupport::homeDir() + QStringLiteral("/held.jpg");
  ASSERT_TRUE(IMDModule::SaveThumbsIMD(composite(40, 30), out, QString(), camera, kTags));
  const QByteArray bytes = testsupport::readFile(out);
  // The literal is split after \x0C because a hex escape takes in every hex digit that follows and
  // would swallow the digits of the payload. The 14 bytes are marker, length and ten digits.
  EXPECT_TRUE(
      bytes.contains(QByteArray("\xFF\xE5\x00\x0C"
                                "0123456789",
                                14)));
  EXPECT_FALSE(bytes.contains("MPF"));
  // E9 followed by t is not valid UTF-8 and a zero sits in the middle, so a trip through a text
  // type would change or shorten these bytes.
  EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xFE\x00\x07\xE9t\xE9\0x", 9)));
  tool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), out});
}

TEST(Writer, DirectoryBytes) {
  TIFFDataObject empty;
  // An empty directory is a two-byte count of zero and a four-byte offset of zero for the next
  // directory.
  EXPECT_EQ(ImageMetaData::BlockAsString(empty, 8, 0), QByteArray(6, '\0'));

  TIFFDataObject one;
  one.AddData(QStringLiteral("0112"), 3, TagValue(1u));
  // The 18 bytes are the count (2), one entry (12) and the next offset (4). A SHORT sits at the
  // left of its four-byte value field, so 1 is written 00 01 00 00.
  EXPECT_EQ(ImageMetaData::BlockAsString(one, 8, 0),
            QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01\0\x01\0\0\0\0\0\0", 18));

  // Ascending tag order whatever the insertion order; a 4-letter text goes
  // to the data area with its zero byte and one more; a rational; a
  // signed rational; FLOAT and SBYTE as they were read.
  TIFFDataObject t;
  t.AddData(QStringLiteral("011A"), 5, TagValue(Rational::make(300, 1, false)));
  t.AddData(QStringLiteral("010F"), 2, TagValue(TagString(QByteArray("ABCD"), TextEncoding::ASCII)));
  t.AddData(QStringLiteral("0110"), 2, TagValue(TagString(QByteArray("ABC"), TextEncoding::ASCII)));
  t.AddData(QStringLiteral("9204"), 10, TagValue(Rational::make(-1, 3, true)));
  // The FLOAT is held as its bit pattern, here that of 1.5, not as the number.
  t.AddData(QStringLiteral("C000"), 11, TagValue(0x3FC00000u));
  t.AddData(QStringLiteral("C001"), 6, TagValue(TagString(QByteArray("\xFF\x02", 2))));
  const QByteArray b = ImageMetaData::BlockAsString(t, 8, 0);
  // The size function must agree with the bytes really produced, or offsets computed from it would
  // point to the wrong place.
  ASSERT_EQ(b.size(), ImageMetaData::BlockSize(t));
  const int n = 6;
  // The data area follows the count, the entries and the next offset: 8 + 2 + 72 + 4 = 86. The
  // leading 8 is the file position passed to BlockAsString.
  const int base = 8 + 2 + 12 * n + 4;
  ByteReader r(b);
  EXPECT_EQ(r.u16(), n);
  quint16 last = 0;
  for (int i = 0; i < n; ++i) {
    const quint16 tag = r.u16();
    // Strictly greater rejects a repeated tag as well as a wrong order.
    EXPECT_GT(tag, last);
    last = tag;
    // Two of an entry's twelve bytes were just read as the tag, so ten remain.
    r.skip(10);
  }
  // The count of 5 includes the closing zero, which is one byte too many for the value field, so
  // the field holds the offset 86 instead. That fits in one byte, hence the three zeros before it.
  EXPECT_EQ(b.mid(2 + 12 * 0, 12),
            QByteArray("\x01\x0F\0\x02\0\0\0\x05", 8) + QByteArray("\0\0\0", 3) + char(base));
  // Three letters and the closing zero make exactly four bytes and stay inside the entry. The
  // literal is split because A, B and C are hex digits and would extend the escape.
  EXPECT_EQ(b.mid(2 + 12 * 1, 12), QByteArray("\x01\x10\0\x02\0\0\0\x04"
                                              "ABC\0",
                                              12));
  EXPECT_EQ(b.mid(2 + 12 * n + 4, 6), QByteArray("ABCD\0\0", 6));
  // The rational starts right after the six text bytes; 300 is 0x012C, followed by the denominator
  // 1.
  EXPECT_EQ(b.mid(2 + 12 * n + 4 + 6, 8), QByteArray("\0\0\x01\x2C\0\0\0\x01", 8));
  // The 15 is 6 text bytes, 8 bytes of the first rational and one zero byte between values. The
  // numerator -1 is stored as FF FF FF FF.
  EXPECT_EQ(b.mid(2 + 12 * n + 4 + 15, 8), QByteArray("\xFF\xFF\xFF\xFF\0\0\0\x03", 8));
  EXPECT_EQ(b.mid(2 + 12 * 4, 12), QByteArray("\xC0\x00\0\x0B\0\0\0\x01\x3F\xC0\0\0", 12));
  // Two SBYTE values fit in the field, left-aligned and padded with zeros.
  EXPECT_EQ(b.mid(2 + 12 * 5, 12), QByteArray("\xC0\x01\0\x06\0\0\0\x02\xFF\x02\0\0", 12));

  // Written and read back, every value comes back as it was.
  const QByteArray tiff = QByteArray("MM\0\x2A\0\0\0\x08", 8) + b;
  ImageMetaData back;
  back.ReadFile(tiff, QStringLiteral("b.tif"), true);
  ASSERT_TRUE(back.TIFFData);
  // The FLOAT comes back as the integer value of its bits, not as 1.5, which lets it be written
  // again unchanged.
  EXPECT_EQ(back.TIFFData->Value(QStringLiteral("C000"), 1).toDouble(), double(0x3FC00000u));
  EXPECT_EQ(back.TIFFData->TagType(QStringLiteral("C001")), 6);
  EXPECT_EQ(back.TIFFData->Value(QStringLiteral("C001"), 1).toBytes(), QByteArray("\xFF\x02", 2));
  // The closing zero added when writing is removed when reading, so the text keeps its four bytes.
  EXPECT_EQ(back.TIFFData->Value(QStringLiteral("010F"), 1).toBytes(), QByteArray("ABCD"));
  EXPECT_EQ(back.TIFFData->Value(QStringLiteral("9204"), 1).toRational()->numerator, -1);
}

TEST(Writer, UnwritableFolderKeepsTheOldComposite) {
  // As root the write runs again in a child process under another user
  // (root ignores permissions); the child lands here.
  const QByteArray childTarget = qgetenv("BRISOLA_UNWRITABLE_TARGET");
  // The child reports on standard output, which the parent captures, and returns without
  // expectations. Its exit status therefore says just that it ran; the parent judges the RESULT
  // and LOG lines.
  if (!childTarget.isEmpty()) {
    platform::setLogSink([](const QString& t) {
      printf("LOG:%s\n", qPrintable(t));
      fflush(stdout);
    });
    const bool ok = IMDModule::SaveThumbsIMD(composite(40, 30), QString::fromUtf8(childTarget), QString(),
                                             QByteArray(), kTags);
    printf("RESULT:%d\n", ok ? 1 : 0);
    fflush(stdout);
    return;
  }
  QTemporaryDir base(QStringLiteral("/tmp/brisola-composites-XXXXXX"));
  ASSERT_TRUE(base.isValid());
  const QString folder = base.path() + QStringLiteral("/Composites");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = folder + QStringLiteral("/IMG_0001.jpg");
  const QByteArray old("an earlier composite");
  ASSERT_TRUE(testsupport::writeFile(target, old));
  // QTemporaryDir gives access to its owner alone. The other user needs read and enter permission
  // here, or the child would fail for a reason unrelated to the folder under test.
  QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
  // Nobody may write to the folder, so no file can be created in it. The old composite keeps its
  // own permissions, so for an ordinary user a writer that opened it directly would succeed and
  // fail the check below.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

  // Both branches collect log lines with the same LOG: prefix, so the checks after them serve
  // either case.
  QString output;
  if (geteuid() != 0) {
    logLines.clear();
    platform::setLogSink([](const QString& t) { logLines.push_back(t); });
    EXPECT_FALSE(IMDModule::SaveThumbsIMD(composite(40, 30), target, QString(), QByteArray(), kTags));
    platform::setLogSink({});
    for (const QString& l : logLines) output += QStringLiteral("LOG:") + l + QLatin1Char('\n');
  } else {
    // The child inherits this variable and takes the early branch because of it. It must be unset
    // afterwards, or a later run of this test in the same process would act as the child.
    qputenv("BRISOLA_UNWRITABLE_TARGET", target.toUtf8());
    int rc = -1;
    output = QString::fromUtf8(testsupport::runProgram(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
         QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_filter=Writer.UnwritableFolderKeepsTheOldComposite")},
        &rc));
    qunsetenv("BRISOLA_UNWRITABLE_TARGET");
    ASSERT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("RESULT:0"))) << output.toStdString();
  }
  EXPECT_TRUE(output.contains(QStringLiteral("LOG:Unable to create file stream for composite image.")))
      << output.toStdString();
  // Unchanged bytes show that the target was not truncated before the failure was noticed.
  EXPECT_EQ(testsupport::readFile(target), old);
  // Write permission comes back so that the temporary directory can delete its contents when it
  // goes out of scope.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Calls append to the same array, and an empty text adds nothing. A lone last digit becomes a byte
// of its own, so FFE gives FF 0E.
TEST(Writer, HexWriting) {
  QByteArray out;
  ImageMetaData::writeAsHex(out, QStringLiteral("FFD8"));
  ImageMetaData::writeAsHex(out, QStringLiteral("4D4D"));
  ImageMetaData::writeAsHex(out, QStringLiteral("FFE"));
  ImageMetaData::writeAsHex(out, QString());
  EXPECT_EQ(out, QByteArray("\xFF\xD8MM\xFF\x0E", 6));
}

// PreserveData takes the metadata bytes out of one file and RestoreData puts them into another.
// RAWMetaDataType records the kind of source: 1 for the JPEG, 2 for the TIFF and 3 for the PSD
// fixture.
TEST(Rewrite, PreservedSegmentsGoBackIntoAnotherJpeg) {
  const QString camera = testsupport::fixturePath(QStringLiteral("camera_ii.jpg"));
  ImageMetaData keep;
  keep.PreserveData(camera);
  EXPECT_TRUE(keep.PreservedData());
  EXPECT_EQ(keep.RAWMetaDataType, 1);
  const QByteArray cam = testsupport::readFile(camera);
  // Zero means not found yet, so the loop keeps the address of the first table and ignores later
  // ones.
  qint64 dqt = 0;
  for (const Segment& seg : segments(camera))
    if (seg.marker == QLatin1String("DQT") && dqt == 0) dqt = seg.address;
  ASSERT_GT(dqt, 0);
  EXPECT_EQ(keep.RAWMetaData, cam.mid(2, dqt - 2));  // every segment before the tables is an APPn or COM

  // A Qt-encoded picture: SOI, APP0 (JFIF), DQT...
  const QString target = testsupport::homeDir() + QStringLiteral("/target.jpg");
  ASSERT_TRUE(composite(50, 40).save(target, "JPEG"));
  const QByteArray before = testsupport::readFile(target);
  keep.RestoreData(target);
  const QByteArray after = testsupport::readFile(target);
  const qsizetype ownDqt = before.indexOf(QByteArray("\xFF\xDB", 2));
  // Between SOI and the tables the target's own segments are replaced, not added to, so Qt's APP0
  // disappears. This is also why a second restore leaves the same bytes.
  EXPECT_EQ(after, before.left(2) + keep.RAWMetaData + before.mid(ownDqt));
  keep.RestoreData(target);
  EXPECT_EQ(testsupport::readFile(target), after);  // twice gives the same file
  EXPECT_EQ(QImage(target).size(), QSize(50, 40));
  EXPECT_EQ(exiftoolJson(target).value("IFD0:Make").toString(), QStringLiteral("Canon"));

  // Into a TIFF nothing is written.
  const QString tif = testsupport::homeDir() + QStringLiteral("/t.tif");
  const QByteArray tiffBytes = testsupport::readFile(testsupport::fixturePath(QStringLiteral("sample.tif")));
  testsupport::writeFile(tif, tiffBytes);
  // The kept data comes from a JPEG, so a TIFF target has to stay byte for byte as it was.
  keep.RestoreData(tif);
  EXPECT_EQ(testsupport::readFile(tif), tiffBytes);

  // A TIFF keeps its bytes up to the first strip; a Photoshop file its
  // image resources.
  ImageMetaData t;
  t.PreserveData(testsupport::fixturePath(QStringLiteral("sample.tif")));
  EXPECT_EQ(t.RAWMetaDataType, 2);
  ImageMetaData probe;
  // The raw image data runs from the first strip to the end of the file, so the difference in size
  // is the offset of that strip.
  const qint64 strip = tiffBytes.size() - probe.GetRawImageData(&tiffBytes, 0).size();
  EXPECT_EQ(t.RAWMetaData, tiffBytes.left(strip));
  ImageMetaData p;
  p.PreserveData(testsupport::fixturePath(QStringLiteral("sample.psd")));
  EXPECT_EQ(p.RAWMetaDataType, 3);
  EXPECT_TRUE(p.RAWMetaData.startsWith("8BIM"));
}

TEST(Rewrite, WriteToReplacesTheMetadataOfAnExistingJpeg) {
  const QString camera = testsupport::fixturePath(QStringLiteral("camera_mm.jpg"));
  ImageMetaData imd;
  imd.ReadFile(testsupport::readFile(camera), camera, false);
  const QString target = testsupport::homeDir() + QStringLiteral("/plain.jpg");
  testsupport::writeFile(target,
                         testsupport::readFile(testsupport::fixturePath(QStringLiteral("plain.jpg"))));
  // The target exists, so the picture bytes and the 1 x 1 size passed here are not used; the file
  // keeps its 40 x 30 image.
  imd.WriteTo(target, QStringLiteral("party"), 1, 1, 1, QByteArray("ignored"), kTags);
  EXPECT_EQ(imd.ErrorID, 0);

  EXPECT_EQ(QImage(target).size(), QSize(40, 30));  // its own picture is kept
  const QJsonObject j = exiftoolJson(target);
  EXPECT_EQ(j.value("IFD0:Make").toString(), QStringLiteral("Canon"));
  EXPECT_EQ(j.value("IFD0:Orientation").toInt(), 1);
  EXPECT_EQ(j.value("ExifIFD:UserComment").toString(), QStringLiteral("party"));
  // Unlike a composite made by SaveThumbsIMD, a rewritten file also carries the camera's XMP and
  // IPTC data.
  EXPECT_EQ(j.value("XMP-dc:Title").toString(), QStringLiteral("Fixture title"));
  EXPECT_EQ(j.value("IPTC:By-line").toString(), QStringLiteral("Jane Camera"));
  EXPECT_EQ(j.value("File:Comment").toString(), QStringLiteral("camera JPEG comment"));
  EXPECT_EQ(tool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), target}),
            tool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), camera}));
  tool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), target});

  // The stream variant with an existing target writes into the stream.
  QByteArray stream = testsupport::readFile(testsupport::fixturePath(QStringLiteral("plain.jpg")));
  const QByteArray targetBefore = testsupport::readFile(target);
  ImageMetaData again;
  // The path names an existing file, but the result goes into the stream: the file must stay
  // untouched while the stream gains an APP1 right after SOI and still decodes.
  again.WriteToFromBis(&stream, target, QString(), 40, 30, 1, QByteArray(), kTags);
  EXPECT_EQ(testsupport::readFile(target), targetBefore);
  EXPECT_TRUE(stream.startsWith("\xFF\xD8\xFF\xE1"));
  EXPECT_TRUE(QImage::fromData(stream).size() == QSize(40, 30));

  // Unknown file type: reported, and nothing is created.
  ImageMetaData unknown;
  const QString missing = testsupport::homeDir() + QStringLiteral("/missing.jpg");
  // The fifth argument is the file type, and 0 is not a known one. The failure shows in ErrorID,
  // which was 0 after the successful write above.
  unknown.WriteTo(missing, QString(), 1, 1, 0, QByteArray("x"), kTags);
  EXPECT_EQ(unknown.ErrorID, 9);
  EXPECT_FALSE(QFile::exists(missing));
}
