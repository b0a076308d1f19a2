/*
 * Runs the program's start on settings files of older versions and checks what is left on disk.
 * Each test writes an old "Brisola Settings.db" or "FBSettings" into the preferences folder, calls
 * App::Event_Open, and then reads the new file through a connection of its own and compares the
 * backup byte for byte with the old file. App::Reset has to come between two starts within one
 * test. The dialog recorder and the credential store are set up before the start they are to
 * observe. A settings migration that fails ends the start, while a failed Facebook migration lets
 * it go on.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "CoreTestSupport.h"
#include "core/FBProperties.h"
#include "core/MigrationProgress.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"

using namespace coretest;

namespace {

// The lengths are given because both pictures contain zero bytes: built from the bare literal, the
// array would end at the first one, and the tests could not notice a copy that cuts a picture
// there.
const QByteArray kPng("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR-old-bytes\x00\xff", 27);
const QByteArray kJpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\xff\xd9", 14);

// An old settings file: table Setup as an earlier version had it (without
// the white-frame and print-offset columns, with a column dropped since),
// two processes with pictures, and the given version rows.
void writeOldSettings(const QStringList& versions, bool versionTable = true) {
  QDir().mkpath(prefs());
  platform::Database db(prefsFile("Brisola Settings.db"));
  ASSERT_TRUE(db.createDatabaseFile());
  QStringList cols;
  for (const auto& c : setupColumns()) {
    // Columns numbered 116 and up are left out, so the migration meets a table narrower than the
    // current one. A column with an empty declared type is written as its bare name.
    if (c.number >= 116) continue;
    cols << QString(c.name) + (*c.declaredType ? QString(" ") + c.declaredType : QString());
  }
  cols << "OldColumn varchar";
  ASSERT_TRUE(db.execute("CREATE TABLE Setup (" + cols.join(", ") + ")"));
  if (versionTable) {
    ASSERT_TRUE(db.execute("CREATE TABLE Version (version varchar)"));
    // One row for each list entry: an empty list leaves the Version table without rows, and a
    // repeated version gives two rows.
    for (const QString& v : versions) ASSERT_TRUE(db.execute("INSERT INTO Version VALUES (?)", {v}));
  }
  // The same two pictures go in twice, as blobs and, through the casts, as text, so both storage
  // forms are tried. Chroma is not named here and is therefore NULL in the old row.
  ASSERT_TRUE(
      db.execute("INSERT INTO Setup (ID, Enabled, SettingsName, BorderLandscape, ChromaPortrait, PInchH, "
                 "Brightness, OldColumn, WMLandscape, ChromaLandscape) VALUES (3, 'True', 'Booth A', ?, ?, "
                 "'4', '-20', 'x', CAST(? AS TEXT), CAST(? AS TEXT))",
                 {kPng, kJpeg, kPng, kJpeg}));
  // The second row has an ID that does not follow the first, a name with both kinds of quote, and
  // an empty picture, which has to arrive as empty and not as NULL.
  ASSERT_TRUE(
      db.execute("INSERT INTO Setup (ID, Enabled, SettingsName, ChromaColorMin, PrintFolderAbsolute, "
                 "WMPortrait) VALUES (9, 'False', 'It''s \"B\"', '0.125', '/events/b', ?)",
                 {QByteArray()}));
  // Closed here because the callers next read the file's bytes and let the start move it.
  db.close();
}

}  // namespace

TEST(SettingsMigration, OldFileIsBackedUpAndEveryRowCopied) {
  writeOldSettings({"1.7"});
  const QByteArray before = testsupport::readFile(prefsFile("Brisola Settings.db"));
  // Occupies the backup's place, so the byte comparison further down also shows that an earlier
  // backup is replaced.
  testsupport::writeFile(prefsFile("Backup/Brisola Settings.db"), "an earlier backup");

  platform::DialogRecorder boxes;
  // What the migration shows of its progress, through its hook.
  QStringList progress;
  MigrationProgress::install(
      {[&](const QString& status) { progress << "show " + status; }, [&] { progress << "close"; }});
  ASSERT_TRUE(App::Event_Open()) << boxes.texts().join(" | ").toStdString();
  // The callbacks refer to the local list, so the hook is emptied as soon as the start is over.
  MigrationProgress::install({});
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.first(), "show Updating Settings...");
  EXPECT_EQ(progress.last(), "close");  // nothing left open
  EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();

  EXPECT_EQ(testsupport::readFile(prefsFile("Backup/Brisola Settings.db")), before);  // byte-identical
  EXPECT_FALSE(QFileInfo::exists(prefsFile("Brisola Settings.db.new")));

  platform::Database db;
  open(db, prefsFile("Brisola Settings.db"));
  EXPECT_EQ(column(db, "SELECT version FROM Version"), QStringList{"1.8"});
  // The new table has the full set of columns: those the old one lacked are added, and OldColumn
  // is gone.
  EXPECT_EQ(db.fieldNames("Setup").size(), 122);
  auto rs = db.select("SELECT * FROM Setup ORDER BY ID");
  ASSERT_EQ(rs.rowCount(), 2);
  EXPECT_EQ(rs.text("ID"), "3");
  EXPECT_EQ(rs.text("SettingsName"), "Booth A");
  EXPECT_EQ(rs.bytes("BorderLandscape"), kPng);
  EXPECT_EQ(rs.bytes("ChromaPortrait"), kJpeg);
  // Pictures an older program stored as text keep every byte.
  EXPECT_EQ(rs.bytes("WMLandscape"), kPng);
  EXPECT_EQ(rs.bytes("ChromaLandscape"), kJpeg);
  EXPECT_EQ(rs.text("PInchH"), "4");
  EXPECT_EQ(rs.text("Brightness"), "-20");
  EXPECT_EQ(rs.text("Chroma"), "");          // NULL in the old row: empty text
  EXPECT_TRUE(rs.isNull("ShrinkPortrait"));  // a column the old table lacked
  rs.moveNext();
  EXPECT_EQ(rs.text("ID"), "9");
  EXPECT_EQ(rs.text("SettingsName"), "It's \"B\"");
  EXPECT_EQ(rs.text("ChromaColorMin"), "0.125");
  EXPECT_EQ(rs.text("PrintFolderAbsolute"), "/events/b");
  EXPECT_EQ(rs.bytes("WMPortrait"), QByteArray());
  EXPECT_FALSE(rs.isNull("WMPortrait"));

  // The dropped column is named once in the daily log.
  const QString log = testsupport::todaysLog();
  // Two rows were copied, yet there is one mention: the log names the column, not each row that
  // had it.
  EXPECT_EQ(log.count("OldColumn"), 1) << log.toStdString();

  // A second start finds the file current.
  App::Reset();
  progress.clear();
  MigrationProgress::install(
      {[&](const QString& status) { progress << "show " + status; }, [&] { progress << "close"; }});
  ASSERT_TRUE(App::Event_Open());
  MigrationProgress::install({});
  EXPECT_FALSE(progress.join(' ').contains("show"));
  // A second migration would have put the new 1.8 file here in place of the old one.
  EXPECT_EQ(testsupport::readFile(prefsFile("Backup/Brisola Settings.db")), before);
}

// Whether a backup exists tells whether a migration ran. Only a Version table with exactly one row
// "1.8" prevents it: a missing table, an empty one, two rows of "1.8" and even the newer "1.9" all
// lead to a migration.
TEST(SettingsMigration, AnyVersionButOneRowOfCurrentMigrates) {
  struct Case {
    QStringList versions;
    bool table;
    bool migrates;
  } cases[] = {{{"1.8"}, true, false}, {{"1.7"}, true, true},        {{}, false, true},
               {{}, true, true},       {{"1.8", "1.8"}, true, true}, {{"1.9"}, true, true}};
  for (const auto& c : cases) {
    // Without this, the backup of an earlier case would still be there and a later case would pass
    // without having migrated.
    QDir(prefs()).removeRecursively();
    App::Reset();
    writeOldSettings(c.versions, c.table);
    platform::DialogRecorder boxes;
    ASSERT_TRUE(App::Event_Open()) << c.versions.join(",").toStdString();
    EXPECT_EQ(QFileInfo::exists(prefsFile("Backup/Brisola Settings.db")), c.migrates)
        << c.versions.join(",").toStdString();
    platform::Database db;
    open(db, prefsFile("Brisola Settings.db"));
    // Both rows are there whether the file was migrated or left as it was.
    EXPECT_EQ(column(db, "SELECT count(*) FROM Setup"), QStringList{"2"});
    if (c.migrates) {
      EXPECT_EQ(column(db, "SELECT version FROM Version"), QStringList{"1.8"});
    }
  }
}

// Table and column names come from the old file: they are quoted, never
// able to change the statement. A table the new file lacks is named in the
// log and stays in the backup.
TEST(SettingsMigration, IdentifiersFromTheOldFileAreQuoted) {
  writeOldSettings({"1.0"});
  {
    // The block ends this connection before the start works on the file.
    platform::Database db(prefsFile("Brisola Settings.db"));
    ASSERT_TRUE(db.connect());
    // Doubled quotes stand for one, so the table is really named x"; DROP TABLE Setup; -- and its
    // column a"b. Put into a statement without doubling them again, the name would end at its own
    // quote and the rest would run as SQL.
    ASSERT_TRUE(db.execute("CREATE TABLE \"x\"\"; DROP TABLE Setup; --\" (\"a\"\"b\" varchar)"));
    ASSERT_TRUE(db.execute("INSERT INTO \"x\"\"; DROP TABLE Setup; --\" VALUES ('v')"));
  }
  platform::DialogRecorder boxes;
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
  platform::Database db;
  open(db, prefsFile("Brisola Settings.db"));
  EXPECT_EQ(column(db, "SELECT count(*) FROM Setup"), QStringList{"2"});
  // Setup is still there, and the foreign table was not carried over.
  EXPECT_EQ(db.tableNames(), (QStringList{"Setup", "Version"}));
}

// The first start gives up with one message. The second, after App::Reset, opens without any and
// finds a Setup table with no rows.
TEST(SettingsMigration, OldFileWithoutTablesEndsWithAnEmptyCurrentFile) {
  QDir().mkpath(prefs());
  testsupport::writeFile(prefsFile("Brisola Settings.db"), "");  // an empty database
  platform::DialogRecorder boxes;
  EXPECT_FALSE(App::Event_Open());
  EXPECT_EQ(boxes.texts(), QStringList{"Can't Find Tables to update"});
  App::Reset();
  // Forgets the first start's message, so that the next count covers the second start alone.
  boxes.clear();
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(boxes.count(), 0);
  platform::Database db;
  open(db, prefsFile("Brisola Settings.db"));
  EXPECT_EQ(column(db, "SELECT count(*) FROM Setup"), QStringList{"0"});
}

// When the old file cannot be moved into "Backup", the migration stops and
// the old file stays exactly as it was.
TEST(SettingsMigration, FailedMoveLeavesTheOldFileUntouched) {
  writeOldSettings({"1.7"});
  const QByteArray before = testsupport::readFile(prefsFile("Brisola Settings.db"));
  // A plain file of that name keeps the folder from being made, whatever rights the test runs
  // with.
  testsupport::writeFile(prefsFile("Backup"), "a plain file where the folder should be");
  platform::DialogRecorder boxes;
  EXPECT_FALSE(App::Event_Open());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.texts()[0].contains("Backup"));
  EXPECT_EQ(testsupport::readFile(prefsFile("Brisola Settings.db")), before);
  EXPECT_FALSE(QFileInfo::exists(prefsFile("Brisola Settings.db.new")));
}

namespace {
// Writes a Facebook settings file with its secrets in plain text. ProcessID is missing from the
// table and PostToFacebook is left NULL, so the test can see what the migration puts in their
// place.
void writeOldFacebook(const QString& version) {
  QDir().mkpath(prefs());
  platform::Database db(prefsFile("FBSettings"));
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute(
      "CREATE TABLE Settings (ID integer NOT NULL PRIMARY KEY, APIKey varchar, ClientID varchar, "
      "SecretKey varchar, Token varchar, ContactEmail varchar, SiteURL varchar, FBAcctName varchar, "
      "AlbumDescription varchar, AlbumID varchar, AlbumLocation varchar, AlbumName varchar, "
      "PostToFacebook varchar, IsAlbum varchar, FBAskToPost varchar, AllowTagging varchar)"));
  ASSERT_TRUE(db.execute("CREATE TABLE Version (Version varchar)"));
  ASSERT_TRUE(db.execute("INSERT INTO Version VALUES (?)", {version}));
  ASSERT_TRUE(db.execute(
      "INSERT INTO Settings (APIKey, ClientID, SecretKey, Token, AlbumName, IsAlbum, AllowTagging) "
      "VALUES ('api-plain', 'client-1', 'secret-plain', 'token-plain', 'Album', 'True', 'False')"));
  // SQLite numbers the rows itself, so this one gets ID 2; the migration keeps only the row with
  // ID 1.
  ASSERT_TRUE(db.execute("INSERT INTO Settings (APIKey, AlbumName) VALUES ('second', 'lost')"));
}
}  // namespace

TEST(FacebookMigration, OldFileMovesToBackupAndRowOneIsKeptWithSecretsInTheKeyring) {
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  // Set before the start, because the migration stores the secrets in whichever store is current.
  platform::setCredentialStore(store);
  writeOldFacebook("1.7");
  const QByteArray before = testsupport::readFile(prefsFile("FBSettings"));
  platform::DialogRecorder boxes;
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(testsupport::readFile(prefsFile("Backup/FBSettings")), before);

  platform::Database db;
  open(db, prefsFile("FBSettings"));
  EXPECT_EQ(column(db, "SELECT Version FROM Version"), QStringList{"1.8"});
  auto rs = db.select("SELECT * FROM Settings");
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(rs.text("ID"), "1");
  EXPECT_EQ(rs.text("ClientID"), "client-1");
  EXPECT_EQ(rs.text("AlbumName"), "Album");
  EXPECT_EQ(rs.text("IsAlbum"), "True");
  // NULL in the old row; the new file holds an explicit "False".
  EXPECT_EQ(rs.text("PostToFacebook"), "False");
  EXPECT_TRUE(rs.isNull("ProcessID"));
  for (const char* col : {"APIKey", "SecretKey", "Token"}) {
    // The file itself holds only references; the plain values come back by resolving them against
    // the store.
    EXPECT_TRUE(rs.text(col).startsWith("keyring:")) << col;
  }
  EXPECT_EQ(platform::credentials::resolve(rs.text("Token")), "token-plain");
  EXPECT_EQ(platform::credentials::resolve(rs.text("SecretKey")), "secret-plain");
  // Three secrets of the kept row; the dropped row's APIKey "second" must leave no entry.
  EXPECT_EQ(store->size(), 3);

  App::Reset();
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(column(db, "SELECT count(*) FROM Settings"), QStringList{"1"});
}

// Unlike the settings file, a newer version is left alone here: "2.0" stays, while "1.7", the
// short "1" and an empty version migrate.
TEST(FacebookMigration, VersionDecidesAndAFailedMoveNeverRecurses) {
  struct Case {
    const char* version;
    bool migrates;
  } cases[] = {{"1.8", false}, {"2.0", false}, {"1.7", true}, {"1", true}, {"", true}};
  for (const auto& c : cases) {
    QDir(prefs()).removeRecursively();
    App::Reset();
    writeOldFacebook(c.version);
    platform::DialogRecorder boxes;
    ASSERT_TRUE(App::Event_Open()) << c.version;
    EXPECT_EQ(QFileInfo::exists(prefsFile("Backup/FBSettings")), c.migrates) << c.version;
  }

  // "Backup" cannot be made: one message, the program goes on with the old file.
  QDir(prefs()).removeRecursively();
  App::Reset();
  writeOldFacebook("1.5");
  testsupport::writeFile(prefsFile("Backup"), "plain file");
  const QByteArray before = testsupport::readFile(prefsFile("FBSettings"));
  platform::DialogRecorder boxes;
  ASSERT_TRUE(App::Event_Open());
  // A single message shows that the failed move was not tried over and over.
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(testsupport::readFile(prefsFile("FBSettings")), before);
  EXPECT_TRUE(App::FBSettingsDB->isConnected());
  EXPECT_TRUE(QFileInfo::exists(prefsFile("MediaQueue")));  // the start went on
}

// A credential store that refuses every secret (no keyring and no file).
class RefusingStore : public platform::MemoryCredentialStore {
 public:
  // Keeps nothing and reports failure, so the migration learns only from the return value that a
  // secret would be lost.
  bool store(const QString&, const QString&, const QString&) override { return false; }
  QString lastError() const override { return "refused"; }
};

TEST(FacebookMigration, SecretsThatCannotBeStoredLeaveTheOldFileForALaterStart) {
  platform::setCredentialStore(std::make_shared<RefusingStore>());
  writeOldFacebook("1.7");
  const QByteArray before = testsupport::readFile(prefsFile("FBSettings"));
  platform::DialogRecorder boxes;
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(testsupport::readFile(prefsFile("FBSettings")), before);
  // The secrets have to be stored before the old file is moved; since that failed, no move took
  // place and the plain text remains the only copy.
  EXPECT_FALSE(QFileInfo::exists(prefsFile("Backup/FBSettings")));
  EXPECT_EQ(FBProperties.Token, "token-plain");  // the plain values are still read

  // A later start with a working store migrates, with every secret.
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  platform::setCredentialStore(store);
  // Drops the state of the first start, so that the old file is examined again, this time with the
  // working store.
  App::Reset();
  ASSERT_TRUE(App::Event_Open());
  platform::Database db;
  open(db, prefsFile("FBSettings"));
  auto rs = db.select("SELECT * FROM Settings");
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(platform::credentials::resolve(rs.text("Token")), "token-plain");
  EXPECT_EQ(platform::credentials::resolve(rs.text("APIKey")), "api-plain");
  EXPECT_EQ(store->size(), 3);

  // A migration that stops after the secrets were stored leaves none behind.
  QDir(prefs()).removeRecursively();
  App::Reset();
  auto counted = std::make_shared<platform::MemoryCredentialStore>();
  platform::setCredentialStore(counted);
  writeOldFacebook("1.5");
  testsupport::writeFile(prefsFile("Backup"), "plain file");
  ASSERT_TRUE(App::Event_Open());
  // The old file keeps its plain values, so no row would refer to an entry left in the store.
  EXPECT_EQ(counted->size(), 0);
}
