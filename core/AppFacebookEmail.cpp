// The Facebook and e-mail settings databases ("FBSettings", "EmailSettings"),
// the Facebook file's migration and the Facebook application id.
#include <QFile>
#include <QFileInfo>

#include "core/AppDbSupport.h"
#include "core/EmailSettings.h"
#include "core/FBProperties.h"
#include "core/MigrationProgress.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/SpecialFolders.h"

namespace {

const QString kFBFile = QStringLiteral("FBSettings");
const QString kEmailFile = QStringLiteral("EmailSettings");

// Set while the Facebook file is being migrated, so the reload inside the
// migration never starts another one.
bool fbMigrating = false;

bool createSettingsFile(DatabasePtr& slot, const QString& creatorText, const QString& tableSql,
                        const QString& reopenMessage) {
  platform::Database& db = *slot;
  if (!appdb::createFile(db, creatorText)) return false;
  db.execute(tableSql);
  db.commit();
  db.execute(QStringLiteral("CREATE TABLE Version (Version varchar)"));
  db.commit();
  if (!QFileInfo::exists(db.databaseFile()) || !db.isConnected()) {
    App::DisplayDatabaseErrorFB(false, &db);
    platform::messageBox(reopenMessage);
    return false;
  }
  appdb::insertVersion(db, QStringLiteral("1.8"), true);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- Facebook

bool App::LoadFBDB() {
  switch (appdb::openInto(FBSettingsDB, kFBFile,
                          QStringLiteral("There is a problem with your Facebook settings file."), true)) {
    case appdb::Opened::Existing:
      return fbMigrating ? true : FBDBVersionCheck();
    case appdb::Opened::Failed:
      return false;
    case appdb::Opened::Missing:
      return CreateFBDB();
  }
  return false;
}

bool App::CreateFBDB() {
  return createSettingsFile(FBSettingsDB,
                            QStringLiteral("There was an error when creating the Facebook Settings file."),
                            settingstable::createTableSql(fbSettingsColumns()),
                            QStringLiteral("There is a problem with your Facebook Settings file."));
}

bool App::FBDBVersionCheck() {
  if (fbMigrating) return true;
  {
    const platform::RecordSet rs = FBSettingsDB->select(QStringLiteral("SELECT Version FROM Version"));
    if (!rs.isValid() || rs.rowCount() == 0) return true;
    if (platform::numberValue(rs.text(1)) >= 1.8) return true;
  }

  fbMigrating = true;
  MigrationProgress::show(QStringLiteral("Updating FaceBook Preferences"));

  FBLoadPrefs();
  // The old file's secrets go into the credential store before the file is
  // touched: one that cannot be stored leaves the old file as it is (its
  // plain values are still read) for a later start to migrate. The new row
  // is then written with these references.
  const FBPropertiesRecord loaded = FBProperties;
  const platform::credentials::SaveScope oneSave;
  QStringList stored;
  for (QString* secret :
       {&FBProperties.APIKey, &FBProperties.SecretKey, &FBProperties.Token, &FBProperties.PageToken}) {
    bool kept = true;
    const QString ref =
        platform::credentials::storeSecret(*secret, QStringLiteral("Brisola FBSettings"), &kept);
    if (!kept) {
      platform::log(
          QStringLiteral("The Facebook settings were not updated: a secret could not be stored (%1).")
              .arg(platform::credentialStore().lastError()));
      settingstable::discardReferences(stored);
      FBProperties = loaded;
      MigrationProgress::close();
      fbMigrating = false;
      return true;
    }
    if (!ref.isEmpty()) stored << ref;
    *secret = ref;
  }
  FBSettingsDB->close();

  bool ok = true;
  if (!BackupFolderCheck(kFBFile)) {
    // One message; the program goes on with the file as it is.
    platform::messageBox(
        QStringLiteral("Your Facebook settings file could not be moved into the Backup folder.\n"
                       "It has not been updated."));
    FBSettingsDB = std::make_shared<platform::Database>(PrefsFile(kFBFile));
    if (!FBSettingsDB->connect()) {
      DisplayDatabaseErrorFB(false, FBSettingsDB.get());
      platform::messageBox(QStringLiteral("There is a problem with your Facebook settings file."));
      ok = false;
    }
  } else if (LoadFBDB()) {
    FBSavePrefs();
    stored.clear();  // the new row owns them now (or they went with its failed insert)
  } else {
    ok = false;
  }
  settingstable::discardReferences(stored);
  FBProperties.APIKey = loaded.APIKey;
  FBProperties.SecretKey = loaded.SecretKey;
  FBProperties.Token = loaded.Token;
  FBProperties.PageToken = loaded.PageToken;
  MigrationProgress::close();
  fbMigrating = false;
  return ok;
}

void App::FBLoadPrefs() {
  // An old file may lack the newer columns: whatever it has is read.
  const platform::RecordSet rs =
      FBSettingsDB->select(QStringLiteral("SELECT * FROM Settings WHERE ID = ?"), {1});
  if (!rs.isValid() || rs.rowCount() == 0) return;
  settingstable::readRow(fbSettingsColumns(), rs, FBProperties);
}

void App::FBSavePrefs() {
  // The migrated row belongs to no process; it gets an empty ProcessID only
  // together with a page token.
  const std::optional<QString> processID =
      FBProperties.PageToken.isEmpty() ? std::nullopt : std::optional<QString>(QString(QLatin1String("")));
  const SettingsRowValues row = settingstable::rowValues(fbSettingsColumns(), FBProperties, processID,
                                                         QStringLiteral("Brisola FBSettings "));
  // A secret the store refused leaves its column empty, never the secret in the clear.
  if (!row.credentialsStored) platform::log(row.credentialError);
  if (!FBSettingsDB->insertRecord(QStringLiteral("Settings"), row.record)) {
    DisplayDatabaseErrorFB(true, FBSettingsDB.get());
    platform::messageBox(QStringLiteral("There was a problem saving your Facebook settings."));
    settingstable::discardReferences(row.newReferences);
  }
  FBSettingsDB->commit();
}

void App::LoadFBIDKey() {
  const QString marker = platform::applicationFolder() + QStringLiteral("/FB ID Key.txt");
  FBProperties.IDKey = DefaultFacebookAppId();
  if (!QFileInfo::exists(marker)) return;
  const QString chosen =
      platform::openFileDialog(QStringLiteral("Choose the Facebook ID key file"),
                               QStringLiteral("Text files (*.txt)"), platform::applicationFolder());
  if (chosen.isEmpty()) return;
  QFile f(chosen);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromUtf8(f.readAll());
  if (!text.isEmpty()) FBProperties.IDKey = text;
}

// ---------------------------------------------------------------- e-mail

bool App::LoadEmailDB() {
  switch (appdb::openInto(EmailSettingsDB, kEmailFile,
                          QStringLiteral("There is a problem with your Email settings file."), true)) {
    case appdb::Opened::Existing:
      return true;
    case appdb::Opened::Failed:
      return false;
    case appdb::Opened::Missing:
      return CreateEmail();
  }
  return false;
}

bool App::CreateEmail() {
  return createSettingsFile(EmailSettingsDB,
                            QStringLiteral("There was an error when creating the Email Settings file."),
                            settingstable::createTableSql(emailSettingsColumns()),
                            QStringLiteral("There is a problem with your Email Settings file."));
}
