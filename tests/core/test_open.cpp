/*
 * Runs the application's start and quit steps against a real preferences folder and checks the
 * files they leave, the contents of those files and the message boxes shown. Most cases call
 * App::Event_Open and then read the result through separate database connections or through the
 * ones App holds open. App keeps its state in statics, so a case that opens again calls App::Reset
 * first. A DialogRecorder is set up before the step whose boxes it has to catch.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "CoreTestSupport.h"
#include "core/FBProperties.h"
#include "core/PrinterChanger.h"
#include "core/Setup.h"
#include "platform/DialogService.h"

using namespace coretest;

TEST(AppOpen, FreshHomeCreatesTheSixDatabases) {
  platform::DialogRecorder boxes;
  bool splash = false;
  App::OpenSplash = [&splash] { splash = true; };
  // The hook refers to the local splash. A failed ASSERT leaves the test body at once, so a
  // destructor clears the hook where a plain last statement would be skipped.
  struct Unhook {
    ~Unhook() { App::OpenSplash = nullptr; }
  } unhook;
  ASSERT_TRUE(App::Event_Open());
  EXPECT_TRUE(splash);
  EXPECT_TRUE(PrinterChanger::HasSession());
  EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(prefsEntries(), (QStringList{"Brisola Log.db", "Brisola Settings.db", "EmailSettings",
                                         "FBSettings", "MediaQueue", "PaperSize.db"}));

  platform::Database s;
  open(s, prefsFile("Brisola Settings.db"));
  const QStringList cols = column(s, "PRAGMA table_info(Setup)", 2);
  // Must be an ASSERT, because the loop below indexes up to 121 and would run past the end of a
  // shorter list.
  ASSERT_EQ(cols.size(), 122);
  for (int i = 0; i < 122; ++i) EXPECT_EQ(cols[i], setupColumns()[static_cast<size_t>(i)].name);
  EXPECT_EQ(column(s, "SELECT version FROM Version"), QStringList{"1.8"});
  EXPECT_EQ(App::TheDBTables, (QStringList{"Setup", "Version"}));

  platform::Database p;
  open(p, prefsFile("PaperSize.db"));
  // In SQLite a NULL operand makes the whole joined text NULL, so a row ending in a bare colon
  // shows that both Blank columns hold empty text.
  EXPECT_EQ(
      column(p,
             "SELECT ID || ':' || Name || ':' || PageHeight || 'x' || PageWidth || ':' || Blank2 || Blank5 "
             "FROM Paper ORDER BY ID"),
      (QStringList{"1:2.5x3.5 (2R):2.5x3.5:", "2:3.5x5 (3R):3.5x5:", "3:4x6 (4R):4x6:", "4:5x7 (5R):5x7:",
                   "5:5x7.5 (2LW):5x7.5:", "6:6x8:6x8:", "7:6x9:6x9:", "8:8x10 (8R):8x10:", "9:8x12:8x12:",
                   "10:11x14 (11R):11x14:", "11:11.7x16.5 (A3):11.7x16.5:", "12:8.3x11.7 (A4):8.3x11.7:",
                   "13:5.8x8.3 (A5):5.8x8.3:", "14:4.1x5.8 (A6):4.1x5.8:"}));

  for (const char* f : {"FBSettings", "EmailSettings"}) {
    platform::Database d;
    open(d, prefsFile(f));
    EXPECT_EQ(column(d, "SELECT Version FROM Version"), QStringList{"1.8"}) << f;
    EXPECT_EQ(column(d, "SELECT count(*) FROM Settings"), QStringList{"0"}) << f;
  }
  platform::Database q;
  open(q, prefsFile("MediaQueue"));
  EXPECT_EQ(column(q, "SELECT Version FROM Version"), QStringList{"1.0"});
  EXPECT_EQ(q.tableNames(), (QStringList{"FBQueue", "MMSQueue", "EmailQueue", "Version"}));
  EXPECT_EQ(q.fieldNames("EmailQueue"), q.fieldNames("MMSQueue"));
  EXPECT_EQ(q.fieldNames("FBQueue").size(), 15);
  platform::Database l;
  open(l, prefsFile("Brisola Log.db"));
  EXPECT_EQ(l.tableNames(), (QStringList{"Counter", "Processed"}));

  // A second start opens everything as it is: no migration, no box.
  App::Reset();
  // The recorder from the first start is still in place, so the zero below covers both starts.
  ASSERT_TRUE(App::Event_Open());
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(QFileInfo::exists(prefsFile("Backup")));
}

// A damaged file stops the start with its loader's message; nothing after it
// in the open sequence is created.
TEST(AppOpen, DamagedFileStopsWithItsLoadersMessage) {
  struct Case {
    const char* file;
    const char* message;
    QStringList before;  // files the sequence makes before it
  } cases[] = {
      {"Brisola Log.db", "There is a problem with your Brisola Log file.", {}},
      {"PaperSize.db", "There is a problem with your settings file.", {"Brisola Log.db"}},
      {"Brisola Settings.db",
       "There is a problem with your settings file.",
       {"Brisola Log.db", "PaperSize.db"}},
      {"FBSettings",
       "There is a problem with your Facebook settings file.",
       {"Brisola Log.db", "Brisola Settings.db", "PaperSize.db"}},
      {"EmailSettings",
       "There is a problem with your Email settings file.",
       {"Brisola Log.db", "Brisola Settings.db", "FBSettings", "PaperSize.db"}},
      {"MediaQueue",
       "There is a problem with your Email file.",
       {"Brisola Log.db", "Brisola Settings.db", "EmailSettings", "FBSettings", "PaperSize.db"}},
  };
  // The splash hook sees this case's flag; it goes with the case.
  bool splash = false;
  // Set once for all cases, so splash has to outlive the loop and is cleared again in every round.
  App::OpenSplash = [&splash] { splash = true; };
  struct Unhook {
    ~Unhook() { App::OpenSplash = nullptr; }
  } unhook;
  for (const auto& c : cases) {
    // Each round starts from an empty home; files left by the round before would break the exact
    // folder listing checked at the end.
    QDir(prefs()).removeRecursively();
    App::Reset();
    splash = false;
    QByteArray junk(8192, '\0');
    // A fixed pattern, so the later comparison is repeatable. It begins with 13, 151, which is not
    // SQLite's file header, so SQLite answers with error 26, not a database.
    for (int i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(testsupport::writeFile(prefsFile(c.file), junk));
    platform::DialogRecorder boxes;
    EXPECT_FALSE(App::Event_Open()) << c.file;
    EXPECT_FALSE(splash);
    const QStringList t = boxes.texts();
    // Two boxes in a fixed order: the database's own error, then the loader's message. The size is
    // asserted first because both entries are indexed below.
    ASSERT_EQ(t.size(), 2) << c.file << ": " << t.join(" | ").toStdString();
    EXPECT_TRUE(t[0].contains("26") && t[0].contains("not a database")) << t[0].toStdString();
    EXPECT_EQ(t[1], c.message);
    QStringList expected = c.before;
    expected << c.file;
    // The damaged file is appended last but listed by name: FBSettings, for example, has to move
    // ahead of PaperSize.db.
    expected.sort();
    EXPECT_EQ(prefsEntries(), expected) << c.file;
    EXPECT_EQ(testsupport::readFile(prefsFile(c.file)), junk);  // left as it was
  }
}

// A file that cannot be created: "Database Error", two line ends and the
// creator's text. A dangling link into a missing folder cannot be created.
TEST(AppOpen, FileThatCannotBeCreatedStopsWithTheCreatorsText) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"Brisola Log.db", "There was an error when creating the Orders database."},
      {"PaperSize.db", "There was an error when creating the Orders database."},
      {"Brisola Settings.db", "There was an error when creating the Settings file."},
      {"FBSettings", "There was an error when creating the Facebook Settings file."},
      {"EmailSettings", "There was an error when creating the Email Settings file."},
      {"MediaQueue", "There was an error when creating the Email database."},
  };
  for (const auto& c : cases) {
    QDir(prefs()).removeRecursively();
    // QFile::link does not create missing folders, so the preferences folder has to exist before
    // the link is placed in it.
    QDir().mkpath(prefs());
    App::Reset();
    ASSERT_TRUE(QFile::link(prefs() + "/nowhere/x.db", prefsFile(c.file)));
    platform::DialogRecorder boxes;
    EXPECT_FALSE(App::Event_Open()) << c.file;
    // Comparing the whole list also proves that this is the only box, unlike the two shown for a
    // damaged file.
    EXPECT_EQ(boxes.texts(), QStringList{QString("Database Error\n\n") + c.text}) << c.file;
  }

  // The preferences folder itself cannot be made (a plain file stands there).
  QDir(prefs()).removeRecursively();
  testsupport::writeFile(prefs(), "not a folder");
  App::Reset();
  platform::DialogRecorder boxes;
  EXPECT_FALSE(App::Event_Open());
  // The log database comes first in the open sequence, so its creator's text is the one reported
  // and no later step adds a box.
  EXPECT_EQ(boxes.texts(),
            QStringList{"Database Error\n\nThere was an error when creating the Orders database."});
}

TEST(AppOpen, QuitRemovesTheTempFolder) {
  ASSERT_TRUE(App::Event_Open());
  // A nested file and a hidden one are included because a removal that took only the visible
  // top-level files would leave the folder standing.
  for (const char* f : {"Temp/a.jpg", "Temp/b.jpg", "Temp/sub/c.jpg", "Temp/.hidden"}) {
    testsupport::writeFile(prefsFile(f), "x");
  }
  App::Event_Close();
  EXPECT_FALSE(QFileInfo::exists(prefsFile("Temp")));
  EXPECT_TRUE(QFileInfo::exists(prefsFile("Brisola Settings.db")));
  App::Event_Close();  // no Temp: nothing to do
}

// The error box shows the connection that failed, and a rollback undoes
// only that connection's open transaction.
TEST(AppOpen, DatabaseErrorBoxShowsAndRollsBackTheFailingConnection) {
  ASSERT_TRUE(App::Event_Open());
  platform::DialogRecorder boxes;
  {
    platform::Database::Transaction tx(*App::MediaQueueDB);
    App::MediaQueueDB->execute("INSERT INTO EmailQueue (Subject) VALUES ('kept?')");
    // A missing table fails only this statement; SQLite keeps the transaction open, so the row
    // inserted above is still pending.
    EXPECT_FALSE(App::MediaQueueDB->execute("INSERT INTO NoSuchTable VALUES (1)"));
    // Passing true asks for the rollback, which ends the transaction. That is why the commit below
    // fails and the row count later is 0.
    App::DisplayDatabaseError(true, App::MediaQueueDB.get());
    EXPECT_FALSE(tx.commit());
  }
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.texts()[0], "Database Error: 1\n\nno such table: NoSuchTable");
  EXPECT_EQ(column(*App::MediaQueueDB, "SELECT count(*) FROM EmailQueue"), QStringList{"0"});

  EXPECT_FALSE(App::EmailSettingsDB->execute("SELECT nope FROM Settings"));
  // The heading comes from the method called and the error from the connection passed, so an
  // e-mail settings error appears here under the Facebook heading.
  App::DisplayDatabaseErrorFB(false, App::EmailSettingsDB.get());
  EXPECT_EQ(boxes.texts()[1], "Facebook Settings Error: 1\n\nno such column: nope");
  // Without a connection named: the settings connection, which has no error.
  App::DisplayDatabaseError(false);
  EXPECT_EQ(boxes.texts()[2], "Database Error: 0\n\n");
}

TEST(AppOpen, FacebookIdKeyFileBesideTheProgramAsksForTheId) {
  const QString appDir = testsupport::homeDir() + "/app";
  QDir().mkpath(appDir);
  // Both variables are set before the first load: one names the folder searched for the marker
  // file, the other the ID used when no file is picked.
  qputenv("BRISOLA_APPLICATION_DIR", appDir.toLocal8Bit());
  qputenv("BRISOLA_FB_APP_ID", "default-id");

  App::LoadFBIDKey();  // no marker file: no dialog
  EXPECT_EQ(FBProperties.IDKey, "default-id");

  // Only the marker's presence matters; the ID is read from the file picked in the dialog.
  testsupport::writeFile(appDir + "/FB ID Key.txt", "ignored");
  testsupport::writeFile(appDir + "/mine.txt", "1234567\n");
  platform::DialogRecorder dialogs;
  dialogs.queuePath(appDir + "/mine.txt");
  App::LoadFBIDKey();
  EXPECT_EQ(FBProperties.IDKey, "1234567\n");  // whole text, line end included
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, platform::DialogKind::OpenFile);

  // The marker is still there but the queued path is used up, so the dialog counts as cancelled
  // and the ID from the first load does not linger.
  App::LoadFBIDKey();  // cancelled
  EXPECT_EQ(FBProperties.IDKey, "default-id");
}

TEST(AppOpen, PictureFormatsBeyondJpegFollowQtsReaders) {
  App::QTChecker();
  EXPECT_TRUE(App::QTInstalled);  // PNG and TIFF readers are installed
  // The flag is worked out anew on each call, so the setting turns an earlier true back to false.
  qputenv("BRISOLA_QT_FORMATS", "0");
  App::QTChecker();
  EXPECT_FALSE(App::QTInstalled);
}
