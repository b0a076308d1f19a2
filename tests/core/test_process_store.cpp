// The process store against the program's real database files in a fresh
// home, with the in-memory credential store.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "CoreTestSupport.h"
#include "core/App.h"
#include "core/EmailSettings.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"

namespace {

// A store that refuses every secret.
class RefusingStore : public platform::MemoryCredentialStore {
 public:
  bool store(const QString&, const QString&, const QString&) override { return false; }
  QString lastError() const override { return QStringLiteral("locked"); }
};

class ProcessStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<platform::MemoryCredentialStore>();
    platform::setCredentialStore(store);
    QDir(App::PrefsFolder()).removeRecursively();  // also when the cases share a process
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
  }
  void TearDown() override { App::Reset(); }

  // A folder that exists, so the stored path resolves when loaded.
  QString folder(int salt) {
    const QString path = QDir(testsupport::homeDir()).filePath(QStringLiteral("Watch %1").arg(salt));
    QDir().mkpath(path);
    return QDir::cleanPath(path);
  }

  // Distinct values in every column member of table Setup; `salt` makes a
  // second set differ from the first in every one of them.
  SetupRecord process(int salt) {
    SetupRecord r;
    for (const SetupColumn& c : setupColumns()) {
      const int n = c.number + 1000 * salt;
      std::visit(
          [&](auto m) {
            using M = decltype(m);
            if constexpr (std::is_same_v<M, QString SetupRecord::*>) {
              r.*m = QStringLiteral("%1 'ü' \"%2\"\nline").arg(QLatin1String(c.name)).arg(n);
            } else if constexpr (std::is_same_v<M, QByteArray SetupRecord::*>) {
              QByteArray bytes(32 + n % 97, '\0');
              for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + n) & 0xff);
              r.*m = bytes;  // zero bytes and bytes that are no UTF-8 included
            } else if constexpr (std::is_same_v<M, bool SetupRecord::*>) {
              r.*m = (c.number + salt) % 2 == 0;
            } else if constexpr (std::is_same_v<M, qint32 SetupRecord::*>) {
              r.*m = -n;
            } else if constexpr (std::is_same_v<M, double SetupRecord::*>) {
              r.*m = n + 0.25;
            }
          },
          c.field);
    }
    r.PrintFolder = folder(salt);
    r.PrintFolderName = QFileInfo(r.PrintFolder).fileName();
    r.Paperheight = 11.5 + salt;
    r.PaperWidth = 8.5 + salt;
    r.AutoColor = salt % 2 == 1;
    return r;
  }

  FBPropertiesRecord facebook(int salt) {
    FBPropertiesRecord f;
    int i = 0;
    for (const FBSettingsColumn& c : fbSettingsColumns()) {
      ++i;
      if (auto m = std::get_if<QString FBPropertiesRecord::*>(&c.field))
        f.*(*m) = QStringLiteral("fb %1 %2 'x'").arg(QLatin1String(c.name)).arg(salt);
      if (auto m = std::get_if<bool FBPropertiesRecord::*>(&c.field)) f.*(*m) = (i + salt) % 2 == 0;
    }
    return f;
  }

  void email(SetupRecord& r, int salt) {
    int i = 0;
    for (const EmailSettingsColumn& c : emailSettingsColumns()) {
      ++i;
      if (auto m = std::get_if<QString SetupRecord::*>(&c.field))
        r.*(*m) = QStringLiteral("mail %1 %2\r\nline").arg(QLatin1String(c.name)).arg(salt);
      if (auto m = std::get_if<bool SetupRecord::*>(&c.field)) r.*(*m) = (i + salt) % 2 == 0;
    }
  }

  // The secrets of a process's rows.
  QStringList secrets(const FBPropertiesRecord& f, const SetupRecord& e) {
    QStringList out;
    for (const FBSettingsColumn& c : fbSettingsColumns()) {
      if (c.credential) out << f.*std::get<QString FBPropertiesRecord::*>(c.field);
    }
    for (const EmailSettingsColumn& c : emailSettingsColumns()) {
      if (c.credential) out << e.*std::get<QString SetupRecord::*>(c.field);
    }
    return out;
  }

  int count(platform::Database& db, const QString& sql, const QVariantList& values = {}) {
    platform::RecordSet rs = db.select(sql, values);
    return rs.isValid() && !rs.eof() ? rs.text(1).toInt() : -1;
  }

  platform::RecordSet row(platform::Database& db, const QString& table, const QString& key,
                          const QVariant& id) {
    return db.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {id});
  }

  // Every value read back equals the one saved (the Setup columns the
  // opener loads, every loaded Facebook and e-mail column).
  void expectLoaded(const SetupRecord& in, const FBPropertiesRecord& fbIn, qint32 id, bool updated) {
    SetupRecord out;
    out.ClearSet();
    FBPropertiesRecord fbOut;
    fbOut.IDKey = "kept";
    const ProcessStore::SaveResult loaded = ProcessStore::load(id, out, fbOut);
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.process.outcome, ProcessStore::Outcome::Saved);
    EXPECT_EQ(out.ID, id);
    for (const SetupColumn& c : setupColumns()) {
      if (!ProcessStore::loadedColumn(c)) continue;
      const QString name = QLatin1String(c.name);
      if (updated && (name == "PInchH" || name == "PInchW")) continue;
      if (updated || name != "Enabled") {
        EXPECT_EQ(setupColumnValue(out, c), setupColumnValue(in, c)) << c.name;
      }
    }
    EXPECT_EQ(out.PrintFolderName, in.PrintFolderName);
    EXPECT_EQ(out.PInchH, updated ? in.Paperheight : in.PInchH);
    EXPECT_EQ(out.PInchW, updated ? in.PaperWidth : in.PInchW);
    EXPECT_EQ(out.Paperheight, out.PInchH);
    EXPECT_EQ(out.PaperWidth, out.PInchW);
    for (const FBSettingsColumn& c : fbSettingsColumns()) {
      if (!c.loaded) continue;
      if (auto m = std::get_if<QString FBPropertiesRecord::*>(&c.field)) {
        EXPECT_EQ(fbOut.*(*m), fbIn.*(*m)) << c.name;
      }
      if (auto m = std::get_if<bool FBPropertiesRecord::*>(&c.field)) {
        EXPECT_EQ(fbOut.*(*m), fbIn.*(*m)) << c.name;
      }
    }
    EXPECT_FALSE(fbOut.PostToFacebook);  // never read back
    EXPECT_EQ(fbOut.IDKey, "kept");
    for (const EmailSettingsColumn& c : emailSettingsColumns()) {
      if (auto m = std::get_if<QString SetupRecord::*>(&c.field)) {
        EXPECT_EQ(out.*(*m), in.*(*m)) << c.name;
      }
      if (auto m = std::get_if<bool SetupRecord::*>(&c.field)) {
        EXPECT_EQ(out.*(*m), in.*(*m)) << c.name;
      }
    }
  }

  // No secret appears in any of the three database files.
  void expectNoSecretInFiles(const QStringList& secretTexts) {
    for (const char* file : {"Brisola Settings.db", "FBSettings", "EmailSettings"}) {
      const QByteArray bytes = testsupport::readFile(App::PrefsFile(QLatin1String(file)));
      ASSERT_FALSE(bytes.isEmpty()) << file;
      for (const QString& s : secretTexts)
        EXPECT_FALSE(bytes.contains(s.toUtf8())) << file << " holds a secret";
    }
  }

  platform::DialogRecorder dialogs;
  std::shared_ptr<platform::MemoryCredentialStore> store;
};

}  // namespace

TEST_F(ProcessStoreTest, EveryColumnOfTheThreeTablesRoundTripsUnderAGermanLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", 0.5);
  ASSERT_STREQ(buf, "0,50") << "the German locale did not take effect";

  // Insert: every column, the two rows under the new ID, secrets in the store.
  SetupRecord in = process(1);
  email(in, 1);
  const FBPropertiesRecord fbIn = facebook(1);
  const ProcessStore::SaveResult ins = ProcessStore::insert(in, fbIn, {true, true});
  ASSERT_TRUE(ins.ok()) << ins.process.error.message.toStdString() << ins.facebook.error.message.toStdString()
                        << ins.email.error.message.toStdString();
  ASSERT_GT(ins.id, 0);
  EXPECT_EQ(store->size(), 5);
  expectNoSecretInFiles(secrets(fbIn, in));

  platform::RecordSet raw = row(*App::BsSettingsDB, "Setup", "ID", ins.id);
  ASSERT_FALSE(raw.eof());
  EXPECT_EQ(raw.text("Enabled"), "True");  // a new process starts enabled
  EXPECT_EQ(raw.text("AutoColor"), "False");
  EXPECT_EQ(raw.text("Timer"), "6");
  EXPECT_EQ(raw.text("MasterProcess"), "");
  EXPECT_EQ(raw.text("ChromaDropOff"), "1035.25");  // C-locale decimal text
  EXPECT_EQ(raw.text("Brightness"), "-1052");
  EXPECT_EQ(raw.text("PrintMainTopOffset"), "-1120");  // the print offsets are kept
  EXPECT_EQ(raw.text("PrintMainBleed"), "-1122");
  EXPECT_EQ(raw.text("PrintFolder"), "Watch 1");
  EXPECT_EQ(raw.bytes("BorderLandscape"), in.BordersLandscape);
  for (auto [db, table] : {std::pair{App::FBSettingsDB.get(), "FBSettings"},
                           std::pair{App::EmailSettingsDB.get(), "EmailSettings"}}) {
    platform::RecordSet rs = row(*db, "Settings", "ProcessID", QString::number(ins.id));
    ASSERT_EQ(rs.rowCount(), 1) << table;
  }
  platform::RecordSet fbRaw = row(*App::FBSettingsDB, "Settings", "ProcessID", QString::number(ins.id));
  EXPECT_EQ(fbRaw.text("PostToFacebook"), boolText(fbIn.PostToFacebook));
  for (const char* c : {"APIKey", "SecretKey", "Token", "PageToken"})
    EXPECT_TRUE(platform::credentials::isReference(fbRaw.text(c))) << c;
  expectLoaded(in, fbIn, ins.id, false);

  // Update: every column changed, the rows updated in place, the replaced
  // secrets' entries gone.
  SetupRecord next = process(2);
  email(next, 2);
  next.ID = ins.id;
  next.Enabled = "False";
  const FBPropertiesRecord fbNext = facebook(2);
  const ProcessStore::SaveResult upd = ProcessStore::update(next, fbNext, {true, true});
  ASSERT_TRUE(upd.ok()) << upd.process.error.message.toStdString();
  EXPECT_EQ(upd.id, ins.id);
  EXPECT_EQ(store->size(), 5);
  expectNoSecretInFiles(secrets(fbNext, next));
  raw = row(*App::BsSettingsDB, "Setup", "ID", ins.id);
  EXPECT_EQ(raw.text("Enabled"), "False");  // an edited process keeps its state
  EXPECT_EQ(raw.text("AutoColor"), "False");
  EXPECT_EQ(raw.text("PInchH"), "13.5");  // the page size looked up at Ok
  EXPECT_EQ(raw.text("PrintMainLeftOffset"), "-2121");
  EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup"), 1);
  EXPECT_EQ(count(*App::FBSettingsDB, "SELECT count(*) FROM Settings"), 1);
  EXPECT_EQ(count(*App::EmailSettingsDB, "SELECT count(*) FROM Settings"), 1);
  expectLoaded(next, fbNext, ins.id, true);

  next.AutoColor = true;
  ASSERT_TRUE(ProcessStore::updateProcess(next).ok());
  EXPECT_EQ(row(*App::BsSettingsDB, "Setup", "ID", ins.id).text("AutoColor"), "True");

  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, "C");
}

TEST_F(ProcessStoreTest, RemoveLeavesNoRowAndNoCredentialEntry) {
  SetupRecord keep = process(1);
  email(keep, 1);
  SetupRecord gone = process(2);
  email(gone, 2);
  const FBPropertiesRecord fbKeep = facebook(1);
  const qint32 keepId = ProcessStore::insert(keep, fbKeep, {true, true}).id;
  const qint32 goneId = ProcessStore::insert(gone, facebook(2), {true, true}).id;
  ASSERT_GT(keepId, 0);
  ASSERT_GT(goneId, 0);
  // A second, older row of the same process (left by an earlier version).
  platform::DatabaseRecord extra;
  extra.setColumn("Token", platform::credentials::storeSecret("older token", "test"));
  extra.setColumn("ProcessID", QString::number(goneId));
  ASSERT_TRUE(App::FBSettingsDB->insertRecord("Settings", extra));
  ASSERT_EQ(store->size(), 11);

  const ProcessStore::SaveResult r = ProcessStore::remove(goneId);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup WHERE ID = ?", {goneId}), 0);
  for (auto* db : {App::FBSettingsDB.get(), App::EmailSettingsDB.get()}) {
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(goneId)}), 0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(keepId)}), 1);
  }
  EXPECT_EQ(store->size(), 5);  // only the kept process's entries
  SetupRecord out;
  FBPropertiesRecord fbOut;
  ASSERT_TRUE(ProcessStore::load(keepId, out, fbOut).ok());
  EXPECT_EQ(fbOut.Token, fbKeep.Token);
  EXPECT_EQ(out.EmailPassword, keep.EmailPassword);

  // Loading the removed process finds nothing and changes nothing.
  out.SettingsName = "untouched";
  EXPECT_EQ(ProcessStore::load(goneId, out, fbOut).process.outcome, ProcessStore::Outcome::NotFound);
  EXPECT_EQ(out.SettingsName, "untouched");

  // A delete the database refuses: reported, and nothing else goes.
  ASSERT_TRUE(
      App::BsSettingsDB->execute("CREATE TRIGGER keep_all BEFORE DELETE ON Setup BEGIN SELECT RAISE(ABORT, "
                                 "'settings are locked'); END"));
  const ProcessStore::SaveResult refused = ProcessStore::remove(keepId);
  EXPECT_EQ(refused.process.outcome, ProcessStore::Outcome::Failed);
  EXPECT_EQ(refused.process.error.message, "settings are locked");
  EXPECT_EQ(refused.facebook.outcome, ProcessStore::Outcome::Skipped);
  EXPECT_EQ(count(*App::FBSettingsDB, "SELECT count(*) FROM Settings"), 1);
  EXPECT_EQ(store->size(), 5);
}

TEST_F(ProcessStoreTest, AFailedWriteReportsFailureAndLeavesNoOrphanCredential) {
  SetupRecord p = process(1);
  email(p, 1);
  const FBPropertiesRecord fb = facebook(1);

  // The process row refused: no Facebook or e-mail row, no entry, no ID.
  ASSERT_TRUE(App::BsSettingsDB->execute(
      "CREATE TRIGGER no_new BEFORE INSERT ON Setup BEGIN SELECT RAISE(ABORT, 'no new processes'); END"));
  ProcessStore::SaveResult r = ProcessStore::insert(p, fb, {true, true});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.process.outcome, ProcessStore::Outcome::Failed);
  EXPECT_NE(r.process.error.code, 0);
  EXPECT_EQ(r.process.error.message, "no new processes");
  EXPECT_EQ(r.id, 0);
  EXPECT_EQ(count(*App::FBSettingsDB, "SELECT count(*) FROM Settings"), 0);
  EXPECT_EQ(count(*App::EmailSettingsDB, "SELECT count(*) FROM Settings"), 0);
  EXPECT_EQ(store->size(), 0);
  ASSERT_TRUE(App::BsSettingsDB->execute("DROP TRIGGER no_new"));

  // The Facebook row refused: the process and its e-mail row are stored,
  // the Facebook secrets' entries are gone again.
  ASSERT_TRUE(App::FBSettingsDB->execute(
      "CREATE TRIGGER no_fb BEFORE INSERT ON Settings BEGIN SELECT RAISE(ABORT, 'no facebook'); END"));
  r = ProcessStore::insert(p, fb, {true, true});
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.process.ok());
  EXPECT_EQ(r.facebook.outcome, ProcessStore::Outcome::Failed);
  EXPECT_EQ(r.facebook.error.message, "no facebook");
  EXPECT_TRUE(r.email.ok());
  EXPECT_EQ(store->size(), 1);  // the e-mail password only
  ASSERT_TRUE(App::FBSettingsDB->execute("DROP TRIGGER no_fb"));
  const QString id = QString::number(r.id);
  ASSERT_TRUE(ProcessStore::saveFacebook(id, fb).ok());
  EXPECT_EQ(store->size(), 5);

  // An update refused: the stored row and the secrets it refers to stay as
  // they were, and the new secrets' entries are gone.
  ASSERT_TRUE(App::FBSettingsDB->execute(
      "CREATE TRIGGER no_change BEFORE UPDATE ON Settings BEGIN SELECT RAISE(ABORT, 'frozen'); END"));
  EXPECT_EQ(ProcessStore::saveFacebook(id, facebook(2)).outcome, ProcessStore::Outcome::Failed);
  EXPECT_EQ(store->size(), 5);
  FBPropertiesRecord back;
  ASSERT_TRUE(ProcessStore::loadFacebook(id, back).ok());
  EXPECT_EQ(back.Token, fb.Token);
  EXPECT_EQ(back.PageToken, fb.PageToken);

  // The credential store refuses: nothing is written, nothing is in the clear.
  platform::setCredentialStore(std::make_shared<RefusingStore>());
  SetupRecord other = p;
  other.EmailPassword = "never in a row";
  const ProcessStore::TableOutcome refused = ProcessStore::saveEmail(QStringLiteral("77"), other);
  EXPECT_EQ(refused.outcome, ProcessStore::Outcome::Failed);
  EXPECT_TRUE(refused.error.message.contains("locked"));
  EXPECT_FALSE(refused.error.message.contains("never in a row"));
  EXPECT_EQ(count(*App::EmailSettingsDB, "SELECT count(*) FROM Settings WHERE ProcessID = '77'"), 0);
  platform::setCredentialStore(store);

  // An update of a process that is gone.
  other.ID = 4242;
  EXPECT_EQ(ProcessStore::updateProcess(other).outcome, ProcessStore::Outcome::NotFound);
}

// A Facebook or e-mail row that cannot be read (its table gone, a column
// missing): load says which, takes nothing of the process and leaves no
// Facebook or e-mail value of it, or of the process before, in hand.
TEST_F(ProcessStoreTest, AFailedFacebookOrEmailReadIsReportedAndTakesNothing) {
  SetupRecord p = process(1);
  email(p, 1);
  const FBPropertiesRecord fb = facebook(1);
  const qint32 id = ProcessStore::insert(p, fb, {true, true}).id;
  ASSERT_GT(id, 0);

  struct Case {
    const char* what;
    bool facebook;  // which file is damaged
    const char* damage;
    const char* repair;
    const char* error;  // part of the database's message
  };
  const Case cases[] = {
      {"Facebook table renamed", true, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings", "no such table"},
      {"Facebook column missing", true, "ALTER TABLE Settings RENAME COLUMN Token TO Gone",
       "ALTER TABLE Settings RENAME COLUMN Gone TO Token", "no such column"},
      {"e-mail table renamed", false, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings", "no such table"},
      {"e-mail column missing", false, "ALTER TABLE Settings RENAME COLUMN EmailPassword TO Gone",
       "ALTER TABLE Settings RENAME COLUMN Gone TO EmailPassword", "no such column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Database& db = c.facebook ? *App::FBSettingsDB : *App::EmailSettingsDB;
    ASSERT_TRUE(db.execute(QString::fromLatin1(c.damage)));

    // The values of the process in hand before.
    SetupRecord out;
    out.ClearSet();
    out.SettingsName = "untouched";
    email(out, 2);
    FBPropertiesRecord fbOut = facebook(2);
    fbOut.IDKey = "kept";
    fbOut.TaskID = "Page";
    const ProcessStore::SaveResult r = ProcessStore::load(id, out, fbOut);
    EXPECT_FALSE(r.ok());
    const ProcessStore::TableOutcome& failed = c.facebook ? r.facebook : r.email;
    const ProcessStore::TableOutcome& other = c.facebook ? r.email : r.facebook;
    EXPECT_EQ(failed.outcome, ProcessStore::Outcome::Failed);
    EXPECT_TRUE(failed.error.message.contains(QLatin1String(c.error))) << failed.error.message.toStdString();
    EXPECT_TRUE(other.ok());
    EXPECT_NE(r.process.outcome, ProcessStore::Outcome::Failed);

    // Nothing of the process was taken ...
    EXPECT_EQ(out.SettingsName, "untouched");
    EXPECT_EQ(out.ID, 0);
    // ... and no Facebook or e-mail value is left, of either process.
    SetupRecord noEmail;
    FBPropertiesRecord noFacebook;
    for (const EmailSettingsColumn& col : emailSettingsColumns()) {
      if (auto m = std::get_if<QString SetupRecord::*>(&col.field)) {
        EXPECT_EQ(out.*(*m), noEmail.*(*m)) << col.name;
      }
      if (auto m = std::get_if<bool SetupRecord::*>(&col.field)) {
        EXPECT_EQ(out.*(*m), noEmail.*(*m)) << col.name;
      }
    }
    for (const FBSettingsColumn& col : fbSettingsColumns()) {
      if (!col.loaded) continue;
      if (auto m = std::get_if<QString FBPropertiesRecord::*>(&col.field)) {
        EXPECT_EQ(fbOut.*(*m), noFacebook.*(*m)) << col.name;
      }
      if (auto m = std::get_if<bool FBPropertiesRecord::*>(&col.field)) {
        EXPECT_EQ(fbOut.*(*m), noFacebook.*(*m)) << col.name;
      }
    }
    EXPECT_EQ(fbOut.IDKey, "kept");
    EXPECT_EQ(fbOut.TaskID, "Page");

    // Repaired, the same load takes the whole process.
    ASSERT_TRUE(db.execute(QString::fromLatin1(c.repair)));
    ASSERT_TRUE(ProcessStore::load(id, out, fbOut).ok());
    EXPECT_EQ(out.SettingsName, p.SettingsName);
    EXPECT_EQ(fbOut.Token, fb.Token);
    EXPECT_EQ(out.EmailPassword, p.EmailPassword);
  }
}

// Secrets the keyring cannot give when a process is loaded (the Secret
// Service unreachable, the fallback file without them): load names their
// columns and leaves them empty, the rest of the rows read as stored. A
// save that leaves them empty keeps the stored references and entries, so
// the secrets are there again once the keyring is back; a value given anew
// replaces the stored one. Clearing the values forgets the names.
TEST_F(ProcessStoreTest, ASecretThatCouldNotBeReadIsKeptUnlessANewOneIsGiven) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (testsupport::homeDir() + "/no-bus").toLocal8Bit());
  const QString file = testsupport::homeDir() + "/outage/Credentials";
  const auto keyringWithFile = [&](std::shared_ptr<platform::CredentialStore> keyring) {
    platform::setCredentialStore(std::make_shared<platform::KeyringWithFileCredentialStore>(
        std::move(keyring), [file] { return file; }));
  };
  const QStringList facebookSecrets{"APIKey", "SecretKey", "Token", "PageToken"};
  const struct {
    const char* name;
    const char* password;  // what the caller gives for the unread secrets ("" for nothing)
    const char* token;
  } cases[] = {
      {"nothing given", "", ""},
      {"a new password and token given", "new password", "new token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::setCredentialStore(store);
    SetupRecord p = process(1);
    email(p, 1);
    const FBPropertiesRecord fb = facebook(1);
    const qint32 id = ProcessStore::insert(p, fb, {true, true}).id;
    ASSERT_GT(id, 0);
    const QString pid = QString::number(id);
    const auto column = [&](platform::Database& db, const char* name) {
      return row(db, "Settings", "ProcessID", pid).text(QLatin1String(name));
    };
    const QString passwordRef = column(*App::EmailSettingsDB, "EmailPassword");
    const QString tokenRef = column(*App::FBSettingsDB, "Token");
    const QString apiKeyRef = column(*App::FBSettingsDB, "APIKey");
    ASSERT_TRUE(platform::credentials::isReference(passwordRef));
    ASSERT_TRUE(platform::credentials::isReference(tokenRef));

    // The keyring out of reach.
    keyringWithFile(std::make_shared<platform::SecretServiceCredentialStore>());
    SetupRecord out;
    out.ClearSet();
    FBPropertiesRecord fbOut;
    ASSERT_TRUE(ProcessStore::load(id, out, fbOut).ok());
    EXPECT_EQ(out.EmailUnreadSecrets, QStringList{"EmailPassword"});
    EXPECT_EQ(fbOut.UnreadSecrets, facebookSecrets);
    EXPECT_TRUE(out.EmailPassword.isEmpty());
    for (const QString& s : facebookSecrets) {
      for (const FBSettingsColumn& col : fbSettingsColumns()) {
        if (QLatin1String(col.name) == s) {
          EXPECT_TRUE((fbOut.*std::get<QString FBPropertiesRecord::*>(col.field)).isEmpty()) << col.name;
        }
      }
    }
    EXPECT_EQ(out.EmailToField, p.EmailToField);
    EXPECT_EQ(fbOut.AlbumID, fb.AlbumID);

    // Edited and saved while the keyring is still out of reach.
    out.EmailToField = "changed@example.org";
    fbOut.AlbumName = "changed album";
    out.EmailPassword = QLatin1String(c.password);
    fbOut.Token = QLatin1String(c.token);
    const ProcessStore::SaveResult saved = ProcessStore::update(out, fbOut, {true, true});
    ASSERT_TRUE(saved.ok()) << saved.facebook.error.message.toStdString()
                            << saved.email.error.message.toStdString();
    const bool given = *c.password != 0;
    if (!given) {
      EXPECT_EQ(column(*App::EmailSettingsDB, "EmailPassword"), passwordRef);
      EXPECT_EQ(column(*App::FBSettingsDB, "Token"), tokenRef);
    }
    EXPECT_EQ(column(*App::FBSettingsDB, "APIKey"), apiKeyRef);

    // The keyring back (entries stored meanwhile stay in the file).
    keyringWithFile(store);
    SetupRecord back;
    back.ClearSet();
    FBPropertiesRecord fbBack;
    ASSERT_TRUE(ProcessStore::load(id, back, fbBack).ok());
    EXPECT_TRUE(back.EmailUnreadSecrets.isEmpty());
    EXPECT_TRUE(fbBack.UnreadSecrets.isEmpty());
    EXPECT_EQ(back.EmailToField, "changed@example.org");
    EXPECT_EQ(fbBack.AlbumName, "changed album");
    EXPECT_EQ(back.EmailPassword, given ? QLatin1String(c.password) : p.EmailPassword);
    EXPECT_EQ(fbBack.Token, given ? QLatin1String(c.token) : fb.Token);
    EXPECT_EQ(fbBack.APIKey, fb.APIKey);
    EXPECT_EQ(fbBack.SecretKey, fb.SecretKey);
    EXPECT_EQ(fbBack.PageToken, fb.PageToken);
    QStringList secretTexts = secrets(fb, p);
    if (given) secretTexts << QLatin1String(c.password) << QLatin1String(c.token);
    expectNoSecretInFiles(secretTexts);

    // Emptied values name no unread secret, so nothing is kept for them.
    ProcessStore::clearRowValues(out, fbOut);
    EXPECT_TRUE(out.EmailUnreadSecrets.isEmpty());
    EXPECT_TRUE(fbOut.UnreadSecrets.isEmpty());
  }
}

// The Facebook row's conditional columns: without a token PostToFacebook is
// not written; without a page token a found row keeps its page token, its
// entry and IsPage; a second save updates the row and adds none.
TEST_F(ProcessStoreTest, FacebookRowWritesItsConditionalColumnsOnlyWithTheirTokens) {
  FBPropertiesRecord fb = facebook(1);
  fb.Token.clear();
  fb.PageToken.clear();
  ASSERT_TRUE(ProcessStore::saveFacebook("9", fb).ok());
  platform::RecordSet rs = row(*App::FBSettingsDB, "Settings", "ProcessID", "9");
  EXPECT_TRUE(rs.isNull("PostToFacebook"));
  EXPECT_TRUE(rs.isNull("IsPage"));
  EXPECT_TRUE(rs.isNull("PageToken"));
  EXPECT_EQ(rs.text("Token"), "");

  fb = facebook(1);
  fb.IsPage = true;
  ASSERT_TRUE(ProcessStore::saveFacebook("9", fb).ok());
  const QString pageRef = row(*App::FBSettingsDB, "Settings", "ProcessID", "9").text("PageToken");
  ASSERT_TRUE(platform::credentials::isReference(pageRef));

  FBPropertiesRecord noPage = facebook(2);
  noPage.PageToken.clear();
  noPage.IsPage = false;
  ASSERT_TRUE(ProcessStore::saveFacebook("9", noPage).ok());
  rs = row(*App::FBSettingsDB, "Settings", "ProcessID", "9");
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(rs.text("PageToken"), pageRef);
  EXPECT_EQ(rs.text("IsPage"), "True");
  EXPECT_EQ(rs.text("AlbumName"), noPage.AlbumName);
  EXPECT_EQ(platform::credentials::resolve(pageRef), fb.PageToken);
  EXPECT_EQ(store->size(), 4);
}

// The save's column lists name columns of table Setup only; the insert
// names every column but ID, the update selects all 122, and they differ
// only in the rows of the difference table.
TEST(ProcessStoreColumns, InsertAndUpdateListsCoverTableSetup) {
  std::set<QString> all;
  for (const SetupColumn& c : setupColumns()) all.insert(QLatin1String(c.name));
  std::map<QString, int> inserted;
  for (const auto& w : ProcessStore::insertColumns()) {
    EXPECT_TRUE(all.count(QLatin1String(w.column))) << w.column;
    ++inserted[QLatin1String(w.column)];
  }
  EXPECT_EQ(inserted.size(), all.size() - 1);
  EXPECT_EQ(inserted.count("ID"), 0u);
  EXPECT_EQ(inserted["Printer"], 2);
  std::set<QString> updated;
  for (const char* name : ProcessStore::updateColumnOrder()) updated.insert(QLatin1String(name));
  EXPECT_EQ(updated, all);
  std::set<QString> differences;
  for (const auto& w : ProcessStore::updateDifferences()) differences.insert(QLatin1String(w.column));
  EXPECT_EQ(differences, (std::set<QString>{"ID", "Enabled", "PInchH", "PInchW", "AutoColor"}));
  const auto update = ProcessStore::updateColumns();
  ASSERT_EQ(update.size(), 122u);
  EXPECT_EQ(QLatin1String(update[22].column), "ID");
  EXPECT_EQ(update[22].source, ProcessStore::WriteSource::Skip);
}
