// The Facebook and e-mail settings databases ("FBSettings", "EmailSettings"),
// the Facebook file's migration and the Facebook application id.
#include <QFile>
#include <QFileInfo>

#include "core/AppDbSupport.h"
#include "core/DBUpdateWindow.h"
#include "core/FBProperties.h"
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

// A secret for a credential column: stored in the keyring, the column gets
// the reference. A store failure is logged (never the secret) and the
// column stays empty rather than holding the secret in the clear.
QString credentialColumn(const QString& secret, const QString& what) {
  if (platform::credentials::isReference(secret)) return secret;  // stored already (the migration)
  bool ok = true;
  const QString ref = platform::credentials::storeSecret(secret, QStringLiteral("Brisola ") + what, &ok);
  if (!ok) {
    platform::log(QStringLiteral("The %1 could not be stored in the keyring: %2")
                      .arg(what, platform::credentialStore().lastError()));
  }
  return ref;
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
  return createSettingsFile(
      FBSettingsDB, QStringLiteral("There was an error when creating the Facebook Settings file."),
      QStringLiteral(
          "CREATE TABLE Settings (ID integer NOT NULL PRIMARY KEY, APIKey varchar, ClientID varchar, "
          "SecretKey varchar, Token varchar, ContactEmail varchar, SiteURL varchar, FBAcctName varchar, "
          "AlbumDescription varchar, AlbumID varchar, AlbumLocation varchar, AlbumName varchar, "
          "PostToFacebook varchar, IsAlbum varchar, FBAskToPost varchar, AllowTagging varchar, "
          "IsPage varchar, PageToken varchar, ProcessID varchar)"),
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
  DBUpdateWindow* window = DBUpdateWindow::instance();
  window->UpdateText->setText(QStringLiteral("Updating FaceBook Preferences"));
  window->StatusInfo = QStringLiteral("Updating FaceBook Preferences");
  window->UpdateText->repaint();

  FBLoadPrefs();
  // The old file's secrets go into the credential store before the file is
  // touched: one that cannot be stored leaves the old file as it is (its
  // plain values are still read) for a later start to migrate.
  const FBPropertiesRecord loaded = FBProperties;
  QStringList stored;
  for (auto [secret, what] : {std::pair{&FBProperties.APIKey, "Facebook API key"},
                              std::pair{&FBProperties.SecretKey, "Facebook secret key"},
                              std::pair{&FBProperties.Token, "Facebook token"}}) {
    bool kept = true;
    const QString ref =
        platform::credentials::storeSecret(*secret, QStringLiteral("Brisola ") + QLatin1String(what), &kept);
    if (!kept) {
      platform::log(QStringLiteral("The Facebook settings were not updated: the %1 could not be stored (%2).")
                        .arg(QLatin1String(what), platform::credentialStore().lastError()));
      for (const QString& r : stored) platform::credentials::removeReferenced(r);
      FBProperties = loaded;
      if (DBUpdateWindow::isOpen()) DBUpdateWindow::instance()->closeWindow();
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
  for (const QString& r : stored) platform::credentials::removeReferenced(r);
  FBProperties.APIKey = loaded.APIKey;
  FBProperties.SecretKey = loaded.SecretKey;
  FBProperties.Token = loaded.Token;
  if (DBUpdateWindow::isOpen()) DBUpdateWindow::instance()->closeWindow();
  fbMigrating = false;
  return ok;
}

void App::FBLoadPrefs() {
  const platform::RecordSet rs = FBSettingsDB->select(
      QStringLiteral(
          "SELECT ID, APIKey, ClientID, SecretKey, Token, ContactEmail, SiteURL, FBAcctName, "
          "AlbumDescription, AlbumID, AlbumLocation, AlbumName, PostToFacebook, IsAlbum, FBAskToPost, "
          "AllowTagging FROM Settings WHERE ID = ?"),
      {1});
  if (!rs.isValid() || rs.rowCount() == 0) return;
  ReadFBSettingsRow(rs, FBProperties);
}

void App::FBSavePrefs() {
  platform::DatabaseRecord r;
  const QString apiKey = credentialColumn(FBProperties.APIKey, QStringLiteral("Facebook API key"));
  const QString secret = credentialColumn(FBProperties.SecretKey, QStringLiteral("Facebook secret key"));
  const QString token = credentialColumn(FBProperties.Token, QStringLiteral("Facebook token"));
  QString pageToken;
  r.setColumn(QStringLiteral("APIKey"), apiKey);
  r.setColumn(QStringLiteral("ClientID"), FBProperties.ClientID);
  r.setColumn(QStringLiteral("SecretKey"), secret);
  r.setColumn(QStringLiteral("Token"), token);
  r.setColumn(QStringLiteral("ContactEmail"), FBProperties.ContactEmail);
  r.setColumn(QStringLiteral("SiteURL"), FBProperties.SiteURL);
  r.setColumn(QStringLiteral("FBAcctName"), FBProperties.FBAcctName);
  r.setColumn(QStringLiteral("AlbumDescription"), FBProperties.AlbumDescription);
  r.setColumn(QStringLiteral("AlbumID"), FBProperties.AlbumID);
  r.setColumn(QStringLiteral("AlbumLocation"), FBProperties.AlbumLocation);
  r.setColumn(QStringLiteral("AlbumName"), FBProperties.AlbumName);
  if (!FBProperties.Token.isEmpty())
    r.setColumn(QStringLiteral("PostToFacebook"), boolText(FBProperties.PostToFacebook));
  r.setColumn(QStringLiteral("IsAlbum"), boolText(FBProperties.IsAlbum));
  r.setColumn(QStringLiteral("FBAskToPost"), boolText(FBProperties.FBAskToPost));
  r.setColumn(QStringLiteral("AllowTagging"), boolText(FBProperties.AllowTagging));
  if (!FBProperties.PageToken.isEmpty()) {
    pageToken = credentialColumn(FBProperties.PageToken, QStringLiteral("Facebook page token"));
    r.setColumn(QStringLiteral("IsPage"), boolText(FBProperties.IsPage));
    r.setColumn(QStringLiteral("PageToken"), pageToken);
    r.setColumn(QStringLiteral("ProcessID"), QString(QLatin1String("")));
  }
  if (!FBSettingsDB->insertRecord(QStringLiteral("Settings"), r)) {
    DisplayDatabaseErrorFB(true, FBSettingsDB.get());
    platform::messageBox(QStringLiteral("There was a problem saving your Facebook settings."));
    for (const QString& ref : {apiKey, secret, token, pageToken})
      platform::credentials::removeReferenced(ref);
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
  return createSettingsFile(
      EmailSettingsDB, QStringLiteral("There was an error when creating the Email Settings file."),
      QStringLiteral(
          "CREATE TABLE Settings (ID integer NOT NULL PRIMARY KEY, ToField varchar, FromField varchar, "
          "TheSubject varchar, TheBody varchar, EmailSSL varchar, EmailUserName varchar, "
          "EmailPassword varchar, EmailSMTPServer varchar, EmailSMTPPort varchar, ProcessID varchar)"),
      QStringLiteral("There is a problem with your Email Settings file."));
}
