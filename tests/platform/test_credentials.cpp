#include <gtest/gtest.h>

#include "CredentialChecks.h"

TEST(CredentialStore, InMemoryReferences) {
  auto mem = std::make_shared<MemoryCredentialStore>();
  setCredentialStore(mem);
  checkReferences();
  EXPECT_EQ(mem->size(), 0);
}

#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "platform/Log.h"
#include "support/TestSupport.h"

namespace {

// A keyring that can be switched off: while down, every call fails as an
// unreachable Secret Service does.
class SwitchableKeyring : public MemoryCredentialStore {
 public:
  bool down = false;
  bool store(const QString& u, const QString& s, const QString& l) override {
    return !down && MemoryCredentialStore::store(u, s, l);
  }
  std::optional<QString> lookup(const QString& u) override {
    if (down) return std::nullopt;
    return MemoryCredentialStore::lookup(u);
  }
  bool remove(const QString& u) override { return !down && MemoryCredentialStore::remove(u); }
  QString lastError() const override { return down ? "no bus" : QString(); }
};

}  // namespace

TEST(CredentialStore, FileTakesOverWhileTheKeyringIsDownAndStaysReadable) {
  QStringList logged;
  setLogSink([&](const QString& line) { logged << line; });
  const QString file = testsupport::homeDir() + "/prefs/Credentials";
  auto keyring = std::make_shared<SwitchableKeyring>();
  keyring->down = true;
  setCredentialStore(std::make_shared<KeyringWithFileCredentialStore>(keyring, [file] { return file; }));

  checkReferences();  // the same rules with the file alone
  const QString during = credentials::storeSecret("pw-during-outage", "Brisola test");
  ASSERT_TRUE(credentials::isReference(during));
  struct stat st {};
  ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(keyring->size(), 0);
  // One log line for the whole run, naming the file and never a secret.
  ASSERT_EQ(logged.size(), 1) << logged.join("\n").toStdString();
  EXPECT_TRUE(logged[0].contains(file));
  EXPECT_FALSE(logged[0].contains("pw-") || logged[0].contains("s3cret") || logged[0].contains("changed"));

  // The keyring is back: the entry kept in the file still resolves, new
  // entries go to the keyring, and an update moves the entry out of the file.
  keyring->down = false;
  EXPECT_EQ(credentials::resolve(during), "pw-during-outage");
  const QString after = credentials::storeSecret("pw-after", "Brisola test");
  EXPECT_EQ(keyring->size(), 1);
  EXPECT_FALSE(testsupport::readFile(file).contains("pw-after"));
  EXPECT_EQ(credentials::updateSecret(during, "pw-updated", "Brisola test"), during);
  EXPECT_FALSE(testsupport::readFile(file).contains("pw-during-outage"));
  EXPECT_EQ(credentials::resolve(during), "pw-updated");

  // Neither store holding an entry: it cannot be read, and a copy says so.
  keyring->down = true;
  bool ok = true;
  EXPECT_EQ(credentials::resolve(after, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(credentials::copySecret(after, "Brisola test", &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(logged.size(), 1);
  setLogSink({});
}

namespace {

// A keyring without a default collection: every store raises a prompt
// ("Choose password for new keyring"), which the operator dismisses.
class DismissedPromptKeyring : public MemoryCredentialStore {
 public:
  int prompts = 0;
  bool store(const QString&, const QString&, const QString&) override {
    ++prompts;
    return false;
  }
  QString lastError() const override { return "Prompt dismissed"; }
};

}  // namespace

TEST(CredentialStore, OneSaveAsksTheKeyringOnceAndKeepsEverySecretInTheFile) {
  QStringList logged;
  setLogSink([&](const QString& line) { logged << line; });
  const QString file = testsupport::homeDir() + "/prefs/Credentials";
  auto keyring = std::make_shared<DismissedPromptKeyring>();
  setCredentialStore(std::make_shared<KeyringWithFileCredentialStore>(keyring, [file] { return file; }));

  for (int save = 1; save <= 2; ++save) {
    QStringList refs;
    {
      const credentials::SaveScope oneSave;
      for (const char* secret : {"api-key", "secret-key", "token", "page-token"}) {
        bool ok = false;
        refs << credentials::storeSecret(secret, "Brisola test", &ok);
        EXPECT_TRUE(ok) << secret;
        // A save nested in the save joins it.
        const credentials::SaveScope inner;
      }
    }
    EXPECT_EQ(keyring->prompts, save) << "one prompt per save";
    // Every secret of the save is in the fallback file.
    FileCredentialStore fallback(file);
    const QStringList want{"api-key", "secret-key", "token", "page-token"};
    for (int i = 0; i < refs.size(); ++i) {
      EXPECT_EQ(fallback.lookup(refs[i].mid(8)).value_or("<none>"), want[i]);
      EXPECT_EQ(credentials::resolve(refs[i]), want[i]);
    }
  }
  // Each save says so once, naming the file and never a secret.
  const QStringList said = logged.filter("without asking the keyring again");
  EXPECT_EQ(said.size(), 2) << logged.join("\n").toStdString();
  EXPECT_EQ(logged.size(), 2) << logged.join("\n").toStdString();
  for (const QString& line : logged) {
    EXPECT_TRUE(line.contains(file)) << line.toStdString();
    EXPECT_FALSE(line.contains("api-key") || line.contains("token\"")) << line.toStdString();
  }

  // Outside a save every store asks, as before.
  credentials::storeSecret("a", "Brisola test");
  credentials::storeSecret("b", "Brisola test");
  EXPECT_EQ(keyring->prompts, 4);

  // Without a fallback file a refused save fails its other secrets at once.
  setCredentialStore(std::make_shared<KeyringWithFileCredentialStore>(keyring, [] { return QString(); }));
  {
    const credentials::SaveScope oneSave;
    bool ok = true;
    EXPECT_EQ(credentials::storeSecret("x", "Brisola test", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(credentials::storeSecret("y", "Brisola test", &ok), "");
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(keyring->prompts, 5);
  setLogSink({});
}
