/*
 * Checks the Setup table's column list, the record that carries one row, and the text forms the
 * row is stored in, against a real SQLite file. The list from setupColumns() is the common thread:
 * its order must match the created table, and the record tests walk it to compare two records
 * column by column. The database tests need their steps in order: create the file, create the
 * table, then insert and load.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "CoreTestSupport.h"
#include "core/Setup.h"
#include "platform/NumberText.h"

TEST(SetupColumns, TableDrivesCreateStatementInOrder) {
  const auto cols = setupColumns();
  ASSERT_EQ(cols.size(), 122u);
  // Column numbers start at 1, while SQLite's cid starts at 0, so the column numbered 23 is cid
  // 22, the ID.
  for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i].number, static_cast<int>(i + 1));

  platform::Database db(testsupport::homeDir() + "/s.db");
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute(setupCreateTableSql())) << db.errorMessage().toStdString();
  auto info = db.select("PRAGMA table_info(Setup)");
  ASSERT_EQ(info.rowCount(), 122);
  // A few columns checked by position, name and declared type.
  struct Expect {
    int cid;
    const char* name;
    const char* type;
  } expects[] = {{0, "Enabled", "varchar"},         {6, "watermark", "varchar"}, {9, "BLName", "Varchar"},
                 {10, "BorderLandscape", "Blob"},   {22, "ID", "integer"},       {87, "TextBackingVal", ""},
                 {121, "PrintMainBleed", "varchar"}};
  for (const auto& e : expects) {
    const auto& row = info.row(e.cid);
    EXPECT_EQ(platform::RecordSet::textOf(row[1]), e.name);
    // Case is folded because the declared types mix spellings such as "Varchar" and "varchar".
    // TextBackingVal is declared without a type, hence the empty string.
    EXPECT_EQ(platform::RecordSet::textOf(row[2]).toLower(), QString(e.type).toLower()) << e.name;
  }
  EXPECT_EQ(platform::RecordSet::textOf(info.row(22)[5]), "1");  // ID is the key
}

TEST(SetupRecord, ClearSetGivesDefaultsAndKeepsTheRest) {
  SetupRecord r;
  r.Enabled = "True";
  r.SettingsName = "Booth";
  r.ID = 7;
  r.ChromaColorMin = 0.25;
  r.UserChromaBlur = 3;
  r.FilePrefix = "pre";
  r.PInchH = 4;
  r.PrintMainBleed = 12;
  r.EmailToField = "a@b.c";
  r.WindowChecker = 1;
  r.PrintImage = false;
  r.QRCorrectionValue = "L";
  r.BordersLandscape = "png";
  r.PrintFolder = "/tmp";
  r.PrintFolderName = "tmp";
  r.brightnesssliderval = -20;
  r.PaperWidth = 6;
  r.ChromaRange = 3;
  r.ClearSet();
  // This copy is taken between the two calls so that the loop at the end can show that a second
  // ClearSet changes nothing.
  SetupRecord once = r;
  r.ClearSet();
  EXPECT_TRUE(r.PrintImage);
  EXPECT_EQ(r.QRCorrectionValue, "H");
  EXPECT_EQ(r.Autoincrementstartvalue, "0");
  EXPECT_EQ(r.PrintDuplicateCount, "0");
  EXPECT_TRUE(r.BordersLandscape.isEmpty());
  EXPECT_TRUE(r.PrintFolder.isEmpty());
  EXPECT_TRUE(r.PrintFolderName.isEmpty());
  EXPECT_EQ(r.brightnesssliderval, 0);
  EXPECT_EQ(r.PaperWidth, 0.0);
  EXPECT_EQ(r.ChromaRange, 0);
  // kept
  EXPECT_EQ(r.Enabled, "True");
  EXPECT_EQ(r.SettingsName, "Booth");
  EXPECT_EQ(r.ID, 7);
  EXPECT_EQ(r.ChromaColorMin, 0.25);
  EXPECT_EQ(r.UserChromaBlur, 3.0);
  EXPECT_EQ(r.FilePrefix, "pre");
  EXPECT_EQ(r.PInchH, 4.0);
  EXPECT_EQ(r.PrintMainBleed, 12);
  EXPECT_EQ(r.EmailToField, "a@b.c");
  EXPECT_EQ(r.WindowChecker, 1);
  // twice is the same as once
  EXPECT_EQ(platform::RecordSet::textOf(setupColumnValue(once, setupColumns()[0])), "True");
  // Walking the whole list also covers the columns that have no check of their own above; the
  // column name tells which one differs.
  for (const auto& c : setupColumns()) {
    EXPECT_EQ(setupColumnValue(once, c), setupColumnValue(r, c)) << c.name;
  }
}

namespace {
// Values picked to be easy to damage on the way: quotes and a comma in the name, fractions that a
// German locale would write with a decimal comma, negative numbers, and image bytes holding a
// zero. The byte arrays pass their lengths explicitly, since without the 10 the first would end at
// its zero byte, after 8 bytes.
SetupRecord sampleProcess(const QString& folder) {
  SetupRecord r;
  r.ClearSet();
  r.Enabled = "True";
  r.SettingsName = "Wedding, \"Hall\" 2";
  r.PrintFolder = folder;
  r.PrintFolderName = QFileInfo(folder).fileName();
  r.ChromaColorMin = 0.125;
  r.ChromaDropOff = 2.5;
  r.UserChromaBlur = 1.75;
  r.PInchH = 4;
  r.PInchW = 6.5;
  r.PortraitCropLeft = -12.25;
  r.brightnesssliderval = -35;
  r.ChromaBlur = 4;
  r.BordersLandscape = QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10);
  r.ChromaPortrait = QByteArray("\xff\xd8\xff\xe0jpeg", 8);
  r.PrintImage = true;
  r.TextBackingVal = true;
  r.MasterProcess = true;
  r.QRCorrectionValue = "Q";
  r.PrintMainTopOffset = 3;
  return r;
}
}  // namespace

// A process written and read back keeps every value; Booleans are "True" /
// "False", numbers C-locale text (checked under a German locale).
TEST(SetupRecord, RowRoundTripUnderGermanLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  // setlocale governs C functions such as snprintf and QLocale the Qt conversions, so both are
  // switched. The snprintf check proves that the first one took effect.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", 0.5);
  ASSERT_STREQ(buf, "0,50") << "the German locale did not take effect";

  const QString folder = testsupport::homeDir() + "/Watch";
  // The folder has to exist on disk: a stored path that is missing loads as an empty PrintFolder,
  // as the last test expects, and the comparison below would fail.
  QDir().mkpath(folder);
  const SetupRecord in = sampleProcess(folder);

  platform::Database db(testsupport::homeDir() + "/s.db");
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute(setupCreateTableSql()));
  ASSERT_TRUE(db.insertRecord("Setup", in.toRow())) << db.errorMessage().toStdString();

  auto raw = db.select(
      "SELECT ChromaDropOff, PInchW, PortraitCropLeft, Brightness, Timer, AutoColor, "
      "MasterProcess, TextBackingVal, typeof(BorderLandscape), PrintFolder, ID FROM Setup");
  ASSERT_EQ(raw.rowCount(), 1);
  // text() counts from 1 in the order of the select list, unlike row()[n] above. So text(7) is
  // MasterProcess, stored empty although the record holds true, and text(10) is the folder's name,
  // not its path.
  EXPECT_EQ(raw.text(1), "2.5");
  EXPECT_EQ(raw.text(2), "6.5");
  EXPECT_EQ(raw.text(3), "-12.25");
  EXPECT_EQ(raw.text(4), "-35");
  EXPECT_EQ(raw.text(5), "6");
  EXPECT_EQ(raw.text(6), "False");
  EXPECT_EQ(raw.text(7), "");
  EXPECT_EQ(raw.text(8), "True");
  EXPECT_EQ(raw.text(9), "blob");
  EXPECT_EQ(raw.text(10), "Watch");
  EXPECT_EQ(raw.text(11), "1");

  SetupRecord out;
  out.loadRow(db.select("SELECT * FROM Setup"));
  for (const auto& c : setupColumns()) {
    // Columns of these kinds are not expected to return what the input record held. The input
    // never sets an ID, for example, and the first row inserted gets 1.
    if (c.kind == SetupColumnKind::Key || c.kind == SetupColumnKind::EmptyBoolean ||
        c.kind == SetupColumnKind::WriteOnlyDouble || c.kind == SetupColumnKind::Constant)
      continue;
    EXPECT_EQ(setupColumnValue(out, c), setupColumnValue(in, c)) << c.name;
  }
  EXPECT_EQ(out.ID, 1);
  EXPECT_FALSE(out.MasterProcess);  // written empty, reads false
  std::setlocale(LC_ALL, "C");
}

TEST(SetupRecord, ReadersOfTextForms) {
  platform::Database db(testsupport::homeDir() + "/s.db");
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute(setupCreateTableSql()));
  ASSERT_TRUE(db.execute(
      "INSERT INTO Setup (Chroma, Border, Brightness, PInchH, PrintFolderAbsolute, BorderPortrait) "
      "VALUES ('true', NULL, '12abc', '', ?, 'text-stored bytes')",
      {testsupport::homeDir() + "/missing"}));
  SetupRecord r;
  // The fields start out opposite to the expected results, so a loadRow that skipped a column
  // would be noticed.
  r.ChromaCheck = true;
  r.BorderCheck = true;
  r.PInchH = 9;
  r.loadRow(db.select("SELECT * FROM Setup"));
  EXPECT_FALSE(r.ChromaCheck);  // only "True" is true
  EXPECT_FALSE(r.BorderCheck);  // NULL
  // The leading digits of '12abc' count and the rest is dropped, while an empty text gives 0 and
  // replaces the 9 set before.
  EXPECT_EQ(r.brightnesssliderval, 12);
  EXPECT_EQ(r.PInchH, 0.0);
  // The stored path was never created, so the path comes back empty and the name becomes a fixed
  // text.
  EXPECT_TRUE(r.PrintFolder.isEmpty());
  EXPECT_EQ(r.PrintFolderName, "Not Selected");
  EXPECT_EQ(r.BordersPortrait, "text-stored bytes");
}
