// The blocks the segment objects write, read back by exiftool.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "metadata/IPTCDataObject.h"
#include "metadata/PhotoshopDataObject.h"
#include "support/Encoded.h"
#include "support/TestSupport.h"

namespace {

// A small JPEG whose first segment is an APP13 holding `resources`.
QByteArray jpegWithResources(const QByteArray& resources) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(90, 120, 150));
  const QByteArray jpeg = testsupport::encoded(image, "JPEG");
  // The explicit 14 takes in the zero byte that ends the thirteen-character identifier; the
  // resources start right behind it.
  const QByteArray data = QByteArray("Photoshop 3.0", 14) + resources;
  // A JPEG segment length counts its own two bytes but not the marker before them.
  const int length = int(data.size()) + 2;
  QByteArray app13("\xFF\xED", 2);
  app13.append(char((length >> 8) & 0xFF));
  app13.append(char(length & 0xFF));
  // The first two bytes are the start-of-image marker, which has to stay in front of the inserted
  // segment.
  return jpeg.left(2) + app13 + data + jpeg.mid(2);
}

// Writes the file, runs exiftool on it and returns the first object of its JSON array. -G1 puts
// the group before each name, which is why the lookups use keys such as "IPTC:City".
QJsonObject exiftool(const QByteArray& file) {
  const QString path = QDir::homePath() + "/resources.jpg";
  EXPECT_TRUE(testsupport::writeFile(path, file));
  // Starts at -1 so that a run which never reports an exit code fails the check.
  int rc = -1;
  const QByteArray out =
      testsupport::runProgram("exiftool", {"-j", "-G1", "-IPTC:all", "-Photoshop:all", path}, &rc);
  EXPECT_EQ(rc, 0);
  return QJsonDocument::fromJson(out).array().at(0).toObject();
}

}  // namespace

TEST(SegmentsReadBack, IptcInsidePhotoshopResources) {
  IPTCDataObject iptc;
  iptc.setCaption(TagString("Wedding at the lake"));
  iptc.setCity(TagString("Berlin"));
  iptc.setByline(TagString("Photo Booth"));
  auto keywords = std::make_shared<ValueList>(ValueList{TagValue("party"), TagValue("2026")});
  iptc.setKeywords(keywords);

  PhotoshopDataObject ps;
  // The complete IPTC block becomes the value of one Photoshop resource, so it must be finished
  // before this line.
  ps.Value("0404", 1, TagValue(iptc.asRawData()));
  ps.setJPEGQuality(10);
  ps.setCopyright(true);
  ps.setURL(TagString("https://example.invalid/p"));

  const QJsonObject tags = exiftool(jpegWithResources(ps.asRawData()));
  EXPECT_EQ(tags.value("IPTC:Caption-Abstract").toString(), "Wedding at the lake");
  EXPECT_EQ(tags.value("IPTC:City").toString(), "Berlin");
  EXPECT_EQ(tags.value("IPTC:By-line").toString(), "Photo Booth");
  const QJsonArray words = tags.value("IPTC:Keywords").toArray();
  ASSERT_EQ(words.size(), 2);
  EXPECT_EQ(words.at(0).toString(), "party");
  // exiftool may print a keyword made of digits as a JSON number, for which toString on the JSON
  // value would be empty; the variant handles both forms.
  EXPECT_EQ(words.at(1).toVariant().toString(), "2026");
  // No setter was called for this; it is the version dataset that the writer adds.
  EXPECT_EQ(tags.value("IPTC:ApplicationRecordVersion").toInt(), 2);
  EXPECT_EQ(tags.value("Photoshop:PhotoshopQuality").toInt(), 10);
  EXPECT_TRUE(tags.value("Photoshop:CopyrightFlag").toBool());
  EXPECT_EQ(tags.value("Photoshop:URL").toString(), "https://example.invalid/p");
}
