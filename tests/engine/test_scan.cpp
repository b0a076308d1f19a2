/*
 * Checks how a watch folder is searched for the next picture to take. Each test fills a temporary
 * folder with small encoded pictures, calls one scanner object repeatedly and compares the outcome
 * and the filled-in picture. The scanner keeps state between calls, so their order matters: a file
 * must be seen unchanged by an earlier scan before a later one takes it. Other tests call the
 * scanner's static helpers directly, for the decode reduction and for finding the end of a JPEG.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "engine/WatchFolderScan.h"
#include "platform/Log.h"
#include "support/Encoded.h"
#include "support/TestSupport.h"

namespace {

QByteArray encode(int w, int h, const char* format = "JPG") {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(200, 30, 40));
  return testsupport::encoded(img, format);
}

// A folder that is deleted with the test. `tmp` must stay declared before `dir`, whose initializer
// reads its path.
struct Folder {
  QTemporaryDir tmp;
  QDir dir{tmp.path()};
  // ASSERT_TRUE returns from the enclosing function, so this must be void; a failed write is
  // recorded, but the calling test runs on.
  void put(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(name), bytes));
  }
};

// Two scans: the first sees the files, the second may take one.
WatchFolderScan::Outcome scanTwice(WatchFolderScan& scan, const QString& path,
                                   const WatchFolderScan::Options& o, ScannedPicture* out) {
  scan.scan(path, o, out);
  return scan.scan(path, o, out);
}

}  // namespace

TEST(Scan, TakesAStableCompleteJpeg) {
  Folder f;
  const QByteArray bytes = encode(300, 200);
  f.put("IMG_0001.JPG", bytes);
  WatchFolderScan scan;
  ScannedPicture pic;
  // A single sighting cannot show that the file has stopped growing, so even a complete JPEG is
  // not taken yet.
  EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::NoPicture);
  EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(QFileInfo(pic.path).fileName(), QStringLiteral("IMG_0001.JPG"));
  EXPECT_EQ(pic.bytes, bytes);
  EXPECT_EQ(pic.image.size(), QSize(300, 200));
  EXPECT_TRUE(pic.isJpeg);
}

TEST(Scan, FileStillBeingWrittenIsNotTaken) {
  Folder f;
  const QByteArray bytes = encode(300, 200);
  f.put("IMG_0001.JPG", bytes.left(bytes.size() / 2));
  WatchFolderScan scan;
  ScannedPicture pic;
  // Unchanged but without its end-of-image marker: a stalled copy.
  EXPECT_EQ(scanTwice(scan, f.dir.path(), {}, &pic), WatchFolderScan::Outcome::NoPicture);
  EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::NoPicture);
  // The copy completes: the file is taken once it has stayed unchanged.
  f.put("IMG_0001.JPG", bytes);
  // The content changed, so the wait begins again: this scan notes the new state and the next one
  // takes the file.
  EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::NoPicture);
  EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(pic.bytes, bytes);
}

TEST(Scan, SkipsWhatIsNotACameraPictureAndLeavesItUntouched) {
  struct Case {
    QString name;
    QByteArray bytes;
    bool qtInstalled;
    bool taken;
  };
  // Ends with the end-of-image bytes but has no JPEG start, so the right tail alone must not get a
  // file taken.
  const QByteArray garbage = QByteArray(600, 'x') + QByteArray("\xFF\xD9", 2);
  // The side limit lies between 9 and 10 pixels: 9 x 500 and 500 x 9 are refused, 10 x 10 is
  // taken. "photojpeg" shows that the name needs no dot before its ending. The PNG is taken only
  // with `qtInstalled` set.
  const Case cases[] = {
      {"IMG_0002.jpg.tmp", encode(300, 200), true, false},
      {"IMG_0002.JPG.TMP", encode(300, 200), true, false},
      {".hidden.jpg", encode(300, 200), true, false},
      {"narrow.jpg", encode(9, 500), true, false},
      {"flat.jpg", encode(500, 9), true, false},
      {"tiny.jpg", encode(10, 10), true, true},
      {"photo.jpg", garbage, true, false},
      {"photo.jpe", encode(40, 30), true, true},
      {"photojpeg", encode(40, 30), true, true},
      {"picture.png", encode(40, 30, "PNG"), false, false},
      {"picture.png", encode(40, 30, "PNG"), true, true},
      {"notes.txt", "hello", true, false},
  };
  for (const Case& c : cases) {
    Folder f;
    f.put(c.name, c.bytes);
    ASSERT_TRUE(f.dir.mkdir("Composites"));
    // A good picture one level down: if the scan entered subfolders, the cases expecting nothing
    // would find this one.
    f.put("Archive/IMG_0009.JPG", encode(300, 200));
    WatchFolderScan scan;
    WatchFolderScan::Options o;
    o.qtInstalled = c.qtInstalled;
    ScannedPicture pic;
    const auto outcome = scanTwice(scan, f.dir.path(), o, &pic);
    EXPECT_EQ(outcome == WatchFolderScan::Outcome::Found, c.taken) << c.name.toStdString();
    if (c.taken) {
      EXPECT_EQ(QFileInfo(pic.path).fileName(), c.name);
      // The raw file bytes are handed over only for JPEG names; the PNG arrives with `bytes`
      // empty.
      EXPECT_EQ(pic.bytes.isEmpty(), !WatchFolderScan::hasJpegName(c.name));
    }
    EXPECT_EQ(testsupport::readFile(f.dir.filePath(c.name)), c.bytes) << c.name.toStdString();
  }
}

TEST(Scan, FirstUsableEntryWinsAndTheRestWait) {
  Folder f;
  f.put("a_narrow.jpg", encode(9, 500));
  f.put("b_first.jpg", encode(10, 10));
  f.put("c_second.jpg", encode(30, 20));
  WatchFolderScan scan;
  ScannedPicture pic;
  ASSERT_EQ(scanTwice(scan, f.dir.path(), {}, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(QFileInfo(pic.path).fileName(), QStringLiteral("b_first.jpg"));
  // A file that failed in a pass is skipped for the run.
  scan.skipForRun(pic.path, QStringLiteral("test"));
  // One scan is enough here, because the two earlier scans already saw this file unchanged.
  ASSERT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(QFileInfo(pic.path).fileName(), QStringLiteral("c_second.jpg"));
}

TEST(Scan, MissingFolderAndReducedDecode) {
  WatchFolderScan scan;
  // No picture is expected from either call, so the output pointer may be null; an empty path
  // counts as a missing folder too.
  EXPECT_EQ(scan.scan(QStringLiteral("/nonexistent/brisola"), {}, nullptr),
            WatchFolderScan::Outcome::MissingFolder);
  EXPECT_EQ(scan.scan(QString(), {}, nullptr), WatchFolderScan::Outcome::MissingFolder);
  EXPECT_TRUE(scan.firstReportOfMissingFolder("7"));
  EXPECT_FALSE(scan.firstReportOfMissingFolder("7"));

  // The longer side covers the longer side, the shorter the shorter.
  EXPECT_EQ(WatchFolderScan::reductionFor({6000, 4000}, {1800, 1200}), 2);
  EXPECT_EQ(WatchFolderScan::reductionFor({4000, 6000}, {1800, 1200}), 2);
  EXPECT_EQ(WatchFolderScan::reductionFor({8000, 8000}, {1800, 1200}), 4);
  EXPECT_EQ(WatchFolderScan::reductionFor({3000, 2000}, {1800, 1200}), 1);
  EXPECT_EQ(WatchFolderScan::reductionFor({6000, 4000}, {}), 1);

  Folder f;
  f.put("IMG_0001.JPG", encode(2000, 1000));
  WatchFolderScan::Options o;
  // Half of 2000 x 1000 is 1000 x 500, which covers 600 x 400; a quarter, 500 x 250, does not.
  // `fullSize` still reports the undecoded size.
  o.coverSize = QSize(600, 400);
  ScannedPicture pic;
  ASSERT_EQ(scanTwice(scan, f.dir.path(), o, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(pic.fullSize, QSize(2000, 1000));
  EXPECT_EQ(pic.image.size(), QSize(1000, 500));
}

TEST(Scan, BytesAfterTheEndOfImageAreTakenATruncatedFileIsLoggedOnce) {
  QStringList logged;
  platform::setLogSink([&logged](const QString& text) { logged << text; });
  Folder f;
  const QByteArray whole = encode(300, 200);
  // A phone's motion photo or a card's padding: kilobytes after the marker.
  QByteArray padded = whole + QByteArray(4096, '\0');
  padded.append("trailing data of another program");
  f.put("IMG_0001.JPG", padded);
  f.put("IMG_0002.JPG", whole.left(whole.size() * 2 / 3));
  WatchFolderScan scan;
  ScannedPicture pic;
  ASSERT_EQ(scanTwice(scan, f.dir.path(), {}, &pic), WatchFolderScan::Outcome::Found);
  EXPECT_EQ(QFileInfo(pic.path).fileName(), QStringLiteral("IMG_0001.JPG"));
  EXPECT_EQ(pic.bytes, padded);
  // With the good file gone only the truncated one is left, and it is met again by five more scans
  // that must add no second log line.
  ASSERT_TRUE(QFile::remove(pic.path));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(scan.scan(f.dir.path(), {}, &pic), WatchFolderScan::Outcome::NoPicture);
  ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged[0].contains(QLatin1String("IMG_0002.JPG")) &&
              logged[0].contains(QLatin1String("ends before")))
      << logged[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(f.dir.filePath("IMG_0002.JPG")));
  // The sink holds a reference to the local `logged`, so it must not outlive this test.
  platform::setLogSink({});
}

TEST(Scan, EndOfImageFollowsTheEntropyCodedData) {
  const QByteArray whole = encode(64, 48);
  EXPECT_TRUE(WatchFolderScan::hasEndOfImage(whole));
  EXPECT_TRUE(WatchFolderScan::hasEndOfImage(whole + QByteArray(3000, 'x')));
  // The marker is the last two bytes, so this cut removes exactly that and leaves the picture data
  // whole.
  EXPECT_FALSE(WatchFolderScan::hasEndOfImage(whole.left(whole.size() - 2)));
  EXPECT_FALSE(WatchFolderScan::hasEndOfImage(whole.left(whole.size() / 2)));
  // A marker inside a segment (an embedded thumbnail's) is not the end.
  QByteArray withThumb = whole;
  // An APP1 segment: its length field of 8 counts its own two bytes and the six of payload, which
  // hold two false end markers. Inserted at offset 2, it directly follows the start-of-image
  // marker. The explicit size of 4 is needed because the literal contains a zero byte.
  const QByteArray app = QByteArray("\xFF\xE1\x00\x08", 4) + QByteArray("Th\xFF\xD9\xFF\xD9", 6);
  withThumb.insert(2, app);
  EXPECT_TRUE(WatchFolderScan::hasEndOfImage(withThumb));
  // The front half still holds the false markers but not the real one, so a plain byte search
  // would wrongly succeed.
  EXPECT_FALSE(WatchFolderScan::hasEndOfImage(withThumb.left(withThumb.size() / 2)));
  EXPECT_FALSE(WatchFolderScan::hasEndOfImage(QByteArray("\xFF\xD8\xFF\xD9", 2)));
}
