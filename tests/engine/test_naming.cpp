/*
 * Checks how a camera file's name becomes the names of its saved picture and its archived
 * original, and how files are moved without overwriting. Name splitting and counter text are
 * tested as plain functions; makeNames, freeNames and moveInto run on real temporary folders,
 * because their results depend on which files exist. The names made by makeNames are wishes:
 * freeNames gives both the same free number, and completeCompositeName adds the extension that a
 * counter name still lacks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/OutputNaming.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"

using namespace OutputNaming;

namespace {

// The ASSERT returns only from this helper: after a failed write the test is marked failed, but
// the caller goes on.
void touch(const QDir& dir, const QString& rel, const QByteArray& bytes = "x") {
  ASSERT_TRUE(testsupport::writeFile(dir.filePath(rel), bytes));
}

}  // namespace

TEST(Naming, FieldsAndCounterText) {
  struct Case {
    QString name, base, ext;
  };
  // The name is cut at its dots and only the first two parts count: IMG.0001.JPG gives base IMG
  // and extension 0001, and JPG is lost.
  for (const Case& c : {Case{"IMG_0001.JPG", "IMG_0001", "JPG"}, Case{"IMG.0001.JPG", "IMG", "0001"},
                        Case{"noext", "noext", ""}, Case{"a.", "a", ""}}) {
    const NameFields f = splitName(c.name);
    EXPECT_EQ(f.base, c.base) << c.name.toStdString();
    EXPECT_EQ(f.extension, c.ext) << c.name.toStdString();
  }
  struct Num {
    QString start;
    QString text;
  };
  // Values below 1000 are padded with zeros and longer ones are never cut. The number of zeros
  // follows the value, not the text length: -5 gets three like 7, so its text has five characters.
  // Text without a number counts as 0, and 9.7 loses its fraction.
  for (const Num& c :
       {Num{"7", "0007"}, Num{"42", "0042"}, Num{"123", "0123"}, Num{"2015", "2015"}, Num{"12345", "12345"},
        Num{"", "0000"}, Num{"-5", "000-5"}, Num{"abc", "0000"}, Num{"9.7", "0009"}})
    EXPECT_EQ(counterText(platform::wholeNumberValue(c.start)), c.text) << c.start.toStdString();
}

TEST(Naming, NamesFromTheCameraFile) {
  QTemporaryDir tmp;
  const QDir watch(tmp.path());
  struct Case {
    QString camera;
    bool append, png;
    QString prefix, suffix;
    QString filename, composite;
  };
  // Without append the original keeps its name. With it the name is rebuilt as prefix, base,
  // suffix, dot and extension, so noext ends in a bare dot. Slashes in a prefix or suffix become
  // underscores.
  const Case cases[] = {
      {"IMG_0001.JPG", false, false, "", "", "IMG_0001.JPG", "IMG_0001.jpg"},
      {"IMG_0001.JPG", false, true, "", "", "IMG_0001.JPG", "IMG_0001.png"},
      {"IMG_0001.JPG", true, false, "Party_", "_x", "Party_IMG_0001_x.JPG", "Party_IMG_0001_x.jpg"},
      {"IMG.0001.JPG", true, false, "", "", "IMG.0001", "IMG.jpg"},
      {"noext", true, false, "p", "s", "pnoexts.", "pnoexts.jpg"},
      // Prefixes and suffixes cannot lead out of the folder.
      {"IMG_0002.JPG", true, false, "../../", "/x", ".._.._IMG_0002_x.JPG", ".._.._IMG_0002_x.jpg"},
  };
  for (const Case& c : cases) {
    Settings s;
    s.fileNameAppend = c.append;
    s.isPNGFormat = c.png;
    s.filePrefix = c.prefix;
    s.fileSuffix = c.suffix;
    const Names n = makeNames(c.camera, watch, s);
    EXPECT_EQ(n.filename, c.filename) << c.camera.toStdString();
    EXPECT_EQ(n.compositeFileName, c.composite) << c.camera.toStdString();
    for (const QString& name : {n.filename, n.compositeFileName})
      EXPECT_EQ(QFileInfo(watch.filePath(name)).absolutePath(), watch.absolutePath());
  }
}

TEST(Naming, CounterNamingProbesTheFoldersItWritesTo) {
  struct Case {
    bool save, move, png, append;
    QStringList existing;
    QString start, composite, filename;
  };
  // Only names that this run could write count as taken. In the third case a .jpg does not block a
  // .png; in the fourth, with moving alone, Archive/0007.JPG is skipped but Composites/0008.jpg is
  // ignored. The last case looks for the name with its prefix and suffix, ev0001x.
  const Case cases[] = {
      {true, false, false, false, {"Composites/0001.jpg", "Composites/0002.jpg"}, "1", "0003", "0003.JPG"},
      {true, true, true, false, {"Composites/0001.png", "Archive/0002.JPG"}, "1", "0003", "0003.JPG"},
      {true, false, true, false, {"Composites/0001.jpg"}, "1", "0001", "0001.JPG"},
      {false, true, false, false, {"Archive/0007.JPG", "Composites/0008.jpg"}, "7", "0008", "0008.JPG"},
      {false, false, false, false, {"Composites/0005.jpg", "Archive/0005.JPG"}, "5", "0005", "0005.JPG"},
      {true, false, false, true, {"Composites/ev0001x.jpg"}, "1", "ev0002x", "ev0002x.JPG"},
  };
  for (const Case& c : cases) {
    QTemporaryDir tmp;
    const QDir watch(tmp.path());
    for (const QString& e : c.existing) touch(watch, e);
    Settings s;
    s.autoInc = true;
    s.autoIncStartValue = c.start;
    s.compositeSave = c.save;
    s.moveImages = c.move;
    s.isPNGFormat = c.png;
    s.fileNameAppend = c.append;
    // Set in every case, yet expected in the names only where append is true.
    s.filePrefix = QStringLiteral("ev");
    s.fileSuffix = QStringLiteral("x");
    int probes = 0;
    const Names n = makeNames(QStringLiteral("IMG_0042.JPG"), watch, s, [&] { ++probes; });
    EXPECT_EQ(n.compositeFileName, c.composite) << c.existing.join(',').toStdString();
    EXPECT_EQ(n.filename, c.filename) << c.existing.join(',').toStdString();
    EXPECT_EQ(n.filetypeSuffix, QStringLiteral("JPG"));
    // With neither saving nor moving there is no folder to search: the callback must not run, and
    // 0005 is used although both folders hold it.
    if (c.save)
      EXPECT_TRUE(QFileInfo(watch.filePath("Composites")).isDir());
    else if (c.move)
      EXPECT_TRUE(QFileInfo(watch.filePath("Archive")).isDir());
    else
      EXPECT_EQ(probes, 0);
  }
}

TEST(Naming, TakenNamesGetFreeOnesAndTheArchiveFollowsTheComposite) {
  QTemporaryDir tmp;
  const QDir watch(tmp.path());
  Settings s;
  s.compositeSave = true;
  s.archive = true;
  Names n = makeNames(QStringLiteral("IMG_0001.JPG"), watch, s);
  EXPECT_EQ(freeNames(n, watch, s).compositeFileName, QStringLiteral("IMG_0001.jpg"));

  touch(watch, "Composites/IMG_0001.jpg");
  // The archive name was still free, but takes the -1 too, so picture and original stay a pair.
  Names f = freeNames(n, watch, s);
  EXPECT_EQ(f.compositeFileName, QStringLiteral("IMG_0001-1.jpg"));
  EXPECT_EQ(f.filename, QStringLiteral("IMG_0001-1.JPG"));

  // Taken only in Archive: both names still move together.
  touch(watch, "Archive/IMG_0001-1.JPG");
  // Starts again from the unchanged n, so the result is -2 and not -1-1.
  f = freeNames(n, watch, s);
  EXPECT_EQ(f.compositeFileName, QStringLiteral("IMG_0001-2.jpg"));
  EXPECT_EQ(f.filename, QStringLiteral("IMG_0001-2.JPG"));

  // Counter names carry no extension until saving completes them.
  s.autoInc = true;
  Names c{QStringLiteral("0001.JPG"), QStringLiteral("0001"), QStringLiteral("JPG")};
  touch(watch, "Composites/0001.jpg");
  f = freeNames(c, watch, s);
  EXPECT_EQ(f.compositeFileName, QStringLiteral("0001-1"));
  EXPECT_EQ(completeCompositeName(f.compositeFileName, false), QStringLiteral("0001-1.jpg"));
  EXPECT_EQ(f.filename, QStringLiteral("0001-1.JPG"));
}

TEST(Naming, MovesNeverReplaceAFile) {
  QTemporaryDir tmp;
  const QDir watch(tmp.path());
  touch(watch, "IMG_0001.JPG", "new");
  touch(watch, "Rejected/IMG_0001.JPG", "old");
  QString error;
  // The contents tell the two files apart: the old one must keep its place and the new one arrive
  // under the returned path.
  const QString dest = moveInto(watch.filePath("IMG_0001.JPG"), watch, "Rejected", "IMG_0001.JPG", &error);
  EXPECT_EQ(QFileInfo(dest).fileName(), QStringLiteral("IMG_0001-1.JPG")) << error.toStdString();
  EXPECT_EQ(testsupport::readFile(watch.filePath("Rejected/IMG_0001.JPG")), QByteArray("old"));
  EXPECT_EQ(testsupport::readFile(dest), QByteArray("new"));
  EXPECT_FALSE(QFileInfo::exists(watch.filePath("IMG_0001.JPG")));

  // A plain file where the folder should be: the move fails, the file stays.
  touch(watch, "IMG_0002.JPG", "two");
  touch(watch, "Archive", "not a folder");
  EXPECT_TRUE(moveInto(watch.filePath("IMG_0002.JPG"), watch, "Archive", "IMG_0002.JPG", &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testsupport::readFile(watch.filePath("IMG_0002.JPG")), QByteArray("two"));
}
