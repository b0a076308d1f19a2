// The settings database "Brisola Settings.db": open, create, version check
// and migration of an older file.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <vector>

#include "core/AppDbSupport.h"
#include "core/MigrationProgress.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/Log.h"

namespace {

// The same name serves three places: the live file, the temporary file with ".new" appended, and
// the copy in "Backup".
const QString kSettingsFile = QStringLiteral("Brisola Settings.db");
// Written by createSettingsTables and compared as text by CheckSettings, so a file holding "1.7"
// or even "1.80" does not count as current. Raising it makes CheckSettings return false for
// existing files.
const QString kCurrentVersion = QStringLiteral("1.8");

// Creates tables Setup and Version and the version row on a connected,
// empty database. False (after the boxes) when the version row failed.
bool createSettingsTables(platform::Database& db) {
  // The order matters: the version row needs its table, and the tables are committed first so that
  // a rollback after a failed insert does not undo them.
  db.execute(setupCreateTableSql());
  db.execute(QStringLiteral("CREATE TABLE Version (version varchar)"));
  db.commit();
  platform::DatabaseRecord r;
  r.setColumn(QStringLiteral("Version"), kCurrentVersion);
  bool ok = true;
  if (!db.insertRecord(QStringLiteral("Version"), r)) {
    App::DisplayDatabaseError(true, &db);
    platform::messageBox(QStringLiteral("something went wrong. No items added"));
    ok = false;
  }
  db.commit();
  return ok;
}

// Lets the progress window paint while we wait.
void pauseWithEvents(int ms) {
  // Events get up to 20 ms per pass, then the thread sleeps 10 ms so the loop does not keep a
  // processor busy. The time is checked between passes, so a wait of 500 ms can run slightly over.
  // All event kinds are processed, so other handlers can run during the wait.
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

void closeProgress() { MigrationProgress::close(); }

}  // namespace

// This only opens or creates the file. Whether its version is current is decided separately by
// CheckSettings.
bool App::LoadSettingsDB() {
  switch (appdb::openInto(BsSettingsDB, kSettingsFile,
                          QStringLiteral("There is a problem with your settings file."), false)) {
    case appdb::Opened::Existing:
      return true;
    case appdb::Opened::Failed:
      return false;
    case appdb::Opened::Missing:
      return CreateSettingsDatabaseFile();
  }
  return false;
}

bool App::CreateSettingsDatabaseFile() {
  platform::Database& db = *BsSettingsDB;
  if (!appdb::createFile(db, QStringLiteral("There was an error when creating the Settings file.")))
    return false;
  // A failed version row has already shown its boxes and does not stop the loader; CheckSettings
  // then finds no matching row and returns false.
  createSettingsTables(db);
  return true;
}

// Besides answering whether the file is current, this fills TheDBTables, the list of tables
// CheckSettingsUpdate copies. It therefore has to run before the migration.
bool App::CheckSettings() {
  bool ok = false;
  // Without a connection nothing sets ok, so the initial false sends the function out at the next
  // test.
  const QStringList tables = BsSettingsDB ? BsSettingsDB->tableNames(&ok) : QStringList();
  if (!ok) return false;
  bool sawVersion = false;
  for (const QString& t : tables) {
    // Names are appended, not replaced; CheckSettingsUpdate empties the list on each of its exits.
    TheDBTables << t;
    if (t.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) sawVersion = true;
  }
  if (!sawVersion) return false;
  const platform::RecordSet rs = BsSettingsDB->select(
      QStringLiteral("SELECT Version FROM Version WHERE Version = ?"), {kCurrentVersion});
  // Exactly one matching row is required: none means another version, and two equal rows are
  // refused as well.
  return rs.isValid() && rs.rowCount() == 1;
}

// The connection to the file should be closed first, as both migrations do, because some platforms
// refuse to move an open file.
bool App::BackupFolderCheck(const QString& name) {
  const QString backup = PrefsFile(QStringLiteral("Backup"));
  const QString target = backup + QLatin1Char('/') + name;
  if (QFileInfo(backup).isDir()) {
    // QFile::rename does not overwrite, so an earlier backup has to go before the move. A newly
    // made folder cannot hold one.
    if (QFileInfo::exists(target) && !QFile::remove(target)) return false;
  } else if (!QDir().mkpath(backup)) {
    return false;
  }
  return QFile::rename(PrefsFile(name), target);
}

// The migration. The new file is built beside the old one under a temporary
// name and only then swapped in, so a failure at any point leaves the old
// file where it was, unchanged.
bool App::CheckSettingsUpdate() {
  MigrationProgress::show(QStringLiteral("Updating Settings..."));
  pauseWithEvents(500);

  // The connection is not opened again here, whatever the result, so the caller must load the
  // settings database anew before using it.
  if (BsSettingsDB) BsSettingsDB->close();
  FolderCheck();

  const QString oldPath = PrefsFile(kSettingsFile);
  const QString newPath = PrefsFile(kSettingsFile + QStringLiteral(".new"));
  // A run that was interrupted may have left its temporary file behind; the new one must start
  // empty.
  QFile::remove(newPath);

  // Shared by the failure exits. The connections are closed before the temporary file is removed,
  // since an open file may not be deletable. The argument is null where the target was never
  // opened or is already closed.
  auto cleanup = [&](platform::Database* target) {
    if (target) target->close();
    if (TempDBLoader) TempDBLoader->close();
    QFile::remove(newPath);
    TheDBTables.clear();
  };

  // The old file, read only.
  TempDBLoader = std::make_shared<platform::Database>(oldPath);
  if (!TempDBLoader->connect(true)) {
    DisplayDatabaseError(false, TempDBLoader.get());
    platform::messageBox(QStringLiteral("Cannot connect while backing up Settings file."));
    cleanup(nullptr);
    return false;
  }

  // The new file, at the current version.
  auto target = std::make_shared<platform::Database>(newPath);
  if (!target->createDatabaseFile()) {
    platform::messageBox(
        QStringLiteral("Database Error\n\nThere was an error when creating the Settings file."));
    cleanup(nullptr);
    return false;
  }
  if (!createSettingsTables(*target)) {
    cleanup(target.get());
    return false;
  }

  // Version is left out because createSettingsTables has just written the current number; copying
  // the table would put the old number beside it.
  QStringList tables = TheDBTables;
  tables.removeIf(
      [](const QString& t) { return t.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0; });
  // Remembered now because TheDBTables is cleared before the answer is needed at the end.
  const bool noTables = TheDBTables.isEmpty();

  bool copyOk = true;
  {
    // All copied rows share one transaction. The enclosing block ends the transaction object
    // before its connection is closed below.
    platform::Database::Transaction tx(*target);
    for (const QString& table : tables) {
      const QStringList oldColumns = TempDBLoader->fieldNames(table);
      QStringList newColumns = target->fieldNames(table);
      // No field names means the new file has no such table. It holds only what
      // createSettingsTables made, so a table from elsewhere is logged and skipped without failing
      // the migration.
      if (newColumns.isEmpty()) {
        const platform::RecordSet count =
            TempDBLoader->select(QStringLiteral("SELECT count(*) FROM ") + platform::quoteIdentifier(table));
        platform::log(
            QStringLiteral("Updating Settings: table \"%1\" is not part of version %2; its %3 rows stay "
                           "in Backup/%4.")
                .arg(table, kCurrentVersion, count.text(1), kSettingsFile));
        continue;
      }
      // Columns are matched without regard to case. With old columns A, B, X and new columns a, B,
      // common becomes A, B and dropped becomes X. The old spelling is kept for both the SELECT
      // and the insert.
      QStringList common;
      QStringList dropped;
      for (const QString& c : oldColumns) {
        const bool known = std::any_of(newColumns.cbegin(), newColumns.cend(), [&](const QString& n) {
          return n.compare(c, Qt::CaseInsensitive) == 0;
        });
        (known ? common : dropped) << c;
      }
      if (!dropped.isEmpty()) {
        platform::log(QStringLiteral("Updating Settings: columns of \"%1\" not in version %2, kept only in "
                                     "Backup/%3: %4")
                          .arg(table, kCurrentVersion, kSettingsFile, dropped.join(QStringLiteral(", "))));
      }
      if (common.isEmpty()) continue;
      QStringList quoted;
      // The names come from the old file and may hold spaces or SQL keywords, so they are quoted
      // before going into the statement.
      for (const QString& c : common) quoted << platform::quoteIdentifier(c);
      const platform::RecordSet rows =
          TempDBLoader->select(QStringLiteral("SELECT %1 FROM %2")
                                   .arg(quoted.join(QLatin1Char(',')), platform::quoteIdentifier(table)));
      if (!rows.isValid()) {
        DisplayDatabaseError(false, TempDBLoader.get());
        // An unreadable table ends the whole copy: the commit is skipped and the old file stays in
        // use.
        copyOk = false;
        break;
      }
      // A picture column of table Setup keeps its bytes whatever their
      // storage class (older files hold pictures as text); a text read as
      // UTF-8 would lose every byte that is not.
      const bool setupTable = table.compare(QLatin1String("Setup"), Qt::CaseInsensitive) == 0;
      // Runs parallel to common, so entry f describes column f. Record set columns count from 1,
      // hence the f + 1 below.
      std::vector<bool> picture;
      for (const QString& c : common) {
        const SetupColumn* column = setupTable ? findSetupColumn(c) : nullptr;
        picture.push_back(column && column->kind == SetupColumnKind::Blob);
      }
      for (platform::RecordSet row = rows; !row.eof(); row.moveNext()) {
        platform::DatabaseRecord record;
        for (int f = 0; f < common.size(); ++f) {
          const QVariant v = row.value(f + 1);
          // Tested before the picture case, so a NULL picture also becomes empty text.
          if (!v.isValid() || v.isNull()) {
            record.setColumn(common[f], QString(QLatin1String("")));
          } else if (v.typeId() == QMetaType::QByteArray || picture[static_cast<size_t>(f)]) {
            record.setBlobColumn(common[f], row.bytes(f + 1));  // picture bytes as they are
          } else {
            record.setColumn(common[f], platform::RecordSet::textOf(v));
          }
        }
        // A rejected row is reported and skipped while copyOk stays true, so the remaining rows
        // are still copied and the swap still happens.
        if (!target->insertRecord(table, record)) {
          // The failed statement undid itself; the rows copied so far stay.
          DisplayDatabaseError(false, target.get());
          platform::messageBox(QStringLiteral("Something went wrong with moving ") + kCurrentVersion +
                               QStringLiteral(" Settings Records.\n") + target->errorMessage());
          platform::log(
              QStringLiteral("Updating Settings: a row of \"%1\" could not be copied (%2); it stays in "
                             "Backup/%3.")
                  .arg(table, target->errorMessage(), kSettingsFile));
        }
      }
    }
    if (copyOk && !tx.commit()) {
      DisplayDatabaseError(true, target.get());
      copyOk = false;
    }
  }
  // Both files must be closed before they are renamed.
  target->close();
  TempDBLoader->close();
  if (!copyOk) {
    cleanup(nullptr);
    return false;
  }

  // Swap: the old file into "Backup", the new one into its place.
  if (!BackupFolderCheck(kSettingsFile)) {
    platform::messageBox(
        QStringLiteral("Your settings file could not be moved into the Backup folder.\n"
                       "It has not been updated."));
    cleanup(nullptr);
    return false;
  }
  // The old name is free only because the backup step has just moved that file away; the rename
  // would not replace an existing file.
  if (!QFile::rename(newPath, oldPath)) {
    // Put the old file back where it was.
    QFile::rename(PrefsFile(QStringLiteral("Backup/")) + kSettingsFile, oldPath);
    platform::messageBox(QStringLiteral("Your settings file could not be updated."));
    cleanup(nullptr);
    return false;
  }
  TheDBTables.clear();
  closeProgress();

  // With an empty table list the swap has already taken place, so the new file is in use without
  // copied rows, and false reports that to the caller.
  if (noTables) {
    platform::messageBox(QStringLiteral("Can't Find Tables to update"));
    return false;
  }
  return true;
}

// Adds the in-memory Setup values as a new row; no existing row is updated.
void App::CheckSettingsUpdateTransferPage() {
  if (Setup.PrintFolder.isEmpty()) return;  // no folder: nothing is inserted
  platform::DatabaseRecord rec = Setup.toRow();
  for (const char* unset : {"ShrinkPortrait", "ShrinkLandscape", "ShrinkPortraitEven", "ShrinkLandscapeEven",
                            "PrintMainTopOffset", "PrintMainLeftOffset", "PrintMainBleed"}) {
    // These seven columns get an invalid QVariant, meaning no value, whereas QTSupport below gets
    // empty text.
    rec.setColumn(QString::fromLatin1(unset), QVariant());
  }
  rec.setColumn(QStringLiteral("QTSupport"), QString(QLatin1String("")));
  if (!BsSettingsDB) return;
  if (!BsSettingsDB->insertRecord(QStringLiteral("Setup"), rec)) {
    DisplayDatabaseError(true, BsSettingsDB.get());
    platform::messageBox(QStringLiteral("There was a problem saving your settings."));
  }
  BsSettingsDB->commit();
}
