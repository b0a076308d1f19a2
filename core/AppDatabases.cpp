// The log, paper-preset and media-queue databases: small files without a
// migration, opened (or created) once at start-up.
#include <QFileInfo>

#include "core/AppDbSupport.h"
#include "platform/DialogService.h"

namespace appdb {

// The slot is replaced before the file is looked for, so on Missing the caller's creator finds an
// unconnected Database there, already pointed at the right path. The creators below dereference
// their slot without a test and rely on this.
Opened openInto(DatabasePtr& slot, const QString& fileName, const QString& problemMessage, bool facebookBox) {
  slot = std::make_shared<platform::Database>(App::PrefsFile(fileName));
  // Missing is decided by the file alone, with no connection attempt and no message, because a
  // first start is normal and the caller goes on to create the file.
  if (!QFileInfo::exists(slot->databaseFile())) return Opened::Missing;
  if (slot->connect()) return Opened::Existing;
  if (facebookBox) {
    App::DisplayDatabaseErrorFB(false, slot.get());
  } else {
    // The connection is passed explicitly because the box would otherwise report on the settings
    // connection. There is no rollback, as nothing has been written yet.
    App::DisplayDatabaseError(false, slot.get());
  }
  platform::messageBox(problemMessage);
  return Opened::Failed;
}

bool createFile(platform::Database& db, const QString& creatorText) {
  if (db.createDatabaseFile()) return true;
  platform::messageBox(QStringLiteral("Database Error\n\n") + creatorText);
  return false;
}

// The Version table must exist before this call. A failure is shown but not returned, so the
// creators carry on; FBDBVersionCheck later takes a file without a version row as needing no
// migration.
void insertVersion(platform::Database& db, const QString& version, bool facebookBox) {
  platform::DatabaseRecord r;
  r.setColumn(QStringLiteral("Version"), version);
  if (!db.insertRecord(QStringLiteral("Version"), r)) {
    if (facebookBox) {
      App::DisplayDatabaseErrorFB(true, &db);
    } else {
      App::DisplayDatabaseError(true, &db);
    }
    platform::messageBox(QStringLiteral("something went wrong. No items added"));
  }
  db.commit();
}

}  // namespace appdb

using appdb::createFile;
using appdb::insertVersion;
using appdb::Opened;
using appdb::openInto;

namespace {

// One column list serves both MMSQueue and EmailQueue, which keeps the two tables identical. A
// change here reaches only newly created files, since an existing queue file is opened as it is.
const char* const kQueueColumns =
    "ID integer NOT NULL PRIMARY KEY, ToAddress varchar, FromAddress varchar, Subject varchar, "
    "Body varchar, UserName varchar, Password varchar, SMTPServer varchar, SMTPServerPort varchar, "
    "SSL varchar, ImageName varchar, Image blob, DateAdded varchar";

}  // namespace

// ---------------------------------------------------------------- log

bool App::LoadLogDB() {
  switch (openInto(BsLogDB, QStringLiteral("Brisola Log.db"),
                   QStringLiteral("There is a problem with your Brisola Log file."), false)) {
    case Opened::Existing:
      return true;
    case Opened::Failed:
      return false;
    case Opened::Missing:
      return CreateLogDatabaseFile();
  }
  // Each of the three outcomes returns inside the switch; this line only gives the function a
  // value on the path after it. The other loaders end the same way.
  return false;
}

// Called by LoadLogDB once openInto has filled BsLogDB. The tables start empty, and no Version
// table is made.
bool App::CreateLogDatabaseFile() {
  platform::Database& db = *BsLogDB;
  if (!createFile(db, QStringLiteral("There was an error when creating the Orders database."))) return false;
  db.execute(QStringLiteral("CREATE TABLE Counter (Counting varchar)"));
  db.execute(QStringLiteral(
      "CREATE TABLE Processed (Date varchar, Time varchar, PhotoName varchar, Border varchar, "
      "Watermark varchar, Chroma varchar, PrintSize varchar, Printed varchar, Composite varchar)"));
  db.commit();
  return true;
}

// ---------------------------------------------------------------- paper presets

bool App::LoadPaperSizeDB() {
  switch (openInto(PaperSizeDB, QStringLiteral("PaperSize.db"),
                   QStringLiteral("There is a problem with your settings file."), false)) {
    case Opened::Existing:
      return true;
    case Opened::Failed:
      return false;
    case Opened::Missing:
      // The presets are written only when the file is new. Later starts take the Existing branch,
      // so rows changed or deleted since then are not restored.
      if (!CreatePaperSizeDatabaseFile()) return false;
      PopulatePaperDB();
      return true;
  }
  return false;
}

bool App::CreatePaperSizeDatabaseFile() {
  platform::Database& db = *PaperSizeDB;
  if (!createFile(db, QStringLiteral("There was an error when creating the Orders database."))) return false;
  db.execute(QStringLiteral(
      "CREATE TABLE Paper (Name varchar, PageHeight varchar, PageWidth varchar, "
      "ID integer NOT NULL PRIMARY KEY, Blank2 varchar, Blank3 varchar, Blank4 varchar, Blank5 varchar)"));
  return true;
}

// Each entry is name, height, width, and the first number of the name is the height: "4x6 (4R)"
// gives PageHeight "4" and PageWidth "6". Sizes stay text to match the varchar columns, so "8.3"
// is stored exactly as written.
void App::PopulatePaperDB() {
  static const char* const presets[][3] = {
      {"2.5x3.5 (2R)", "2.5", "3.5"},
      {"3.5x5 (3R)", "3.5", "5"},
      {"4x6 (4R)", "4", "6"},
      {"5x7 (5R)", "5", "7"},
      {"5x7.5 (2LW)", "5", "7.5"},
      {"6x8", "6", "8"},
      {"6x9", "6", "9"},
      {"8x10 (8R)", "8", "10"},
      {"8x12", "8", "12"},
      {"11x14 (11R)", "11", "14"},
      {"11.7x16.5 (A3)", "11.7", "16.5"},
      {"8.3x11.7 (A4)", "8.3", "11.7"},
      {"5.8x8.3 (A5)", "5.8", "8.3"},
      {"4.1x5.8 (A6)", "4.1", "5.8"},
  };
  platform::Database& db = *PaperSizeDB;
  for (const auto& p : presets) {
    // No ID is set, so numbering the rows is left to the table's integer primary key.
    platform::DatabaseRecord r;
    r.setColumn(QStringLiteral("Name"), QString::fromUtf8(p[0]));
    r.setColumn(QStringLiteral("PageHeight"), QString::fromUtf8(p[1]));
    r.setColumn(QStringLiteral("PageWidth"), QString::fromUtf8(p[2]));
    // The spare columns get empty text instead of being left out, so they read back as empty
    // strings and not as NULL.
    for (const char* blank : {"Blank2", "Blank3", "Blank4", "Blank5"}) {
      r.setColumn(QString::fromLatin1(blank), QString(QLatin1String("")));
    }
    if (!db.insertRecord(QStringLiteral("Paper"), r)) {
      DisplayDatabaseError(true, &db);
      platform::messageBox(QStringLiteral("something went wrong. No items added"));
    }
    // Each preset is committed by itself. If the third insert fails, its rollback cannot take the
    // first two with it, and the loop continues with the fourth.
    db.commit();
  }
}

// ---------------------------------------------------------------- media queue

bool App::LoadMediaQueueDB() {
  switch (openInto(MediaQueueDB, QStringLiteral("MediaQueue"),
                   QStringLiteral("There is a problem with your Email file."), false)) {
    case Opened::Existing:
      return true;
    case Opened::Failed:
      return false;
    case Opened::Missing:
      return CreateMediaQueueDatabaseFile();
  }
  return false;
}

// The three queue tables and the Version table are committed one after the other. The version row
// has to come last, because insertVersion writes into the table created just before it.
bool App::CreateMediaQueueDatabaseFile() {
  platform::Database& db = *MediaQueueDB;
  if (!createFile(db, QStringLiteral("There was an error when creating the Email database."))) return false;
  db.execute(QStringLiteral(
      "CREATE TABLE FBQueue (ID integer NOT NULL PRIMARY KEY, APIKey varchar, ClientID varchar, "
      "SecretKey varchar, Token varchar, AlbumDescription varchar, AlbumID varchar, AlbumLocation varchar, "
      "AlbumName varchar, IsAlbum varchar, IsPage varchar, PageToken varchar, ImageName varchar, "
      "Image blob, DateAdded varchar)"));
  db.commit();
  db.execute(QStringLiteral("CREATE TABLE MMSQueue (%1)").arg(QLatin1String(kQueueColumns)));
  db.commit();
  db.execute(QStringLiteral("CREATE TABLE EmailQueue (%1)").arg(QLatin1String(kQueueColumns)));
  db.commit();
  db.execute(QStringLiteral("CREATE TABLE Version (Version varchar)"));
  db.commit();
  insertVersion(db, QStringLiteral("1.0"), false);
  return true;
}
