#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "CredentialChecks.h"
#include "support/TestSupport.h"

// Every case starts with the default store and no credential file. A case
// that talks to a Secret Service peer runs in a child: libsecret connects to
// the session bus once per process and keeps it, as the program does.
class CredentialStoreSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    setCredentialStore(nullptr);
    setCredentialFile(QString());
  }
};

TEST_F(CredentialStoreSecretService, ReferencesInTheRealKeyring) {
  QByteArray out;
  EXPECT_TRUE(testsupport::runCaseInChild(
      "CredentialStoreSecretService.DISABLED_ChildReferencesInTheRealKeyring", &out))
      << out.toStdString();
}

TEST_F(CredentialStoreSecretService, DISABLED_ChildReferencesInTheRealKeyring) {
  if (!testsupport::inChildCase()) GTEST_SKIP();
  const QByteArray addr = testsupport::readFile(testsupport::peerDir("secrets") + "/bus-address").trimmed();
  ASSERT_FALSE(addr.isEmpty()) << "secret service peer not running";
  qputenv("DBUS_SESSION_BUS_ADDRESS", addr);
  setCredentialStore(std::make_shared<SecretServiceCredentialStore>());
  checkReferences();

  // The entry carries the application and uuid attributes.
  const QString ref = credentials::storeSecret("visible", "Brisola test");
  int rc = -1;
  const QByteArray out = testsupport::runProgram("secret-tool",
                                                 QStringList() << "lookup"
                                                               << "application"
                                                               << "Brisola"
                                                               << "uuid" << ref.mid(8),
                                                 &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out.trimmed(), "visible");
  credentials::removeReferenced(ref);
}

namespace {

// Runs one step of the test below in a child process (the program's
// credential store as a fresh run has it) and returns its output.
QByteArray runStep(const QString& step, const QByteArray& bus, const QString& file, const QString& refs) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("BRISOLA_CREDENTIAL_STORE");
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(bus));
  env.insert("BRISOLA_STEP", step);
  env.insert("BRISOLA_STEP_FILE", file);
  env.insert("BRISOLA_STEP_REFS", refs);
  child.setProcessEnvironment(env);
  child.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_also_run_disabled_tests", "--gtest_filter=CredentialStoreSecretService.DISABLED_Step"});
  child.waitForFinished(60000);
  const QByteArray out = child.readAllStandardOutput();
  EXPECT_EQ(child.exitCode(), 0) << step.toStdString() << "\n" << out.toStdString();
  return out;
}

QString refFrom(const QByteArray& out) {
  const qsizetype at = out.indexOf("REF=");
  return at < 0 ? QString() : QString::fromLatin1(out.mid(at + 4, out.indexOf('\n', at) - at - 4));
}

}  // namespace

// One step of the test below, in its own process.
TEST_F(CredentialStoreSecretService, DISABLED_Step) {
  const QString step = qEnvironmentVariable("BRISOLA_STEP");
  if (step.isEmpty()) GTEST_SKIP();
  setCredentialFile(qEnvironmentVariable("BRISOLA_STEP_FILE"));
  const QStringList refs = qEnvironmentVariable("BRISOLA_STEP_REFS").split(',', Qt::SkipEmptyParts);
  if (step == "store-up" || step == "store-down") {
    bool ok = false;
    const QString ref =
        credentials::storeSecret(step == "store-up" ? "pw-in-keyring" : "pw-in-file", "Brisola test", &ok);
    ASSERT_TRUE(ok);
    printf("REF=%s\n", ref.toLatin1().constData());
    if (step == "store-down") {
      // The keyring's entry cannot be read while the service is down.
      bool read = true;
      EXPECT_EQ(credentials::resolve(refs.value(0), &read), "");
      EXPECT_FALSE(read);
    }
  } else if (step == "resolve") {
    EXPECT_EQ(credentials::resolve(refs.value(0)), "pw-in-keyring");
    EXPECT_EQ(credentials::resolve(refs.value(1)), "pw-in-file");
  }
  fflush(stdout);
}

// The Secret Service stopped, then started again over the same keyring: a
// secret stored while it was down waits in the program's file; once it is
// back, the keyring's references still resolve, and so does the file's.
TEST_F(CredentialStoreSecretService, StoppedThenStartedKeepsEveryReferenceReadable) {
  testsupport::SecretServicePeer service(testsupport::homeDir() + "/secrets");
  const QString file = testsupport::homeDir() + "/prefs/Credentials";
  QByteArray bus = service.start();
  ASSERT_FALSE(bus.isEmpty());
  const QString inKeyring = refFrom(runStep("store-up", bus, file, {}));
  ASSERT_TRUE(credentials::isReference(inKeyring));
  EXPECT_FALSE(QFileInfo::exists(file));

  service.stop();
  const QString inFile = refFrom(runStep("store-down", bus, file, inKeyring));
  ASSERT_TRUE(credentials::isReference(inFile));
  EXPECT_TRUE(testsupport::readFile(file).contains("pw-in-file"));
  EXPECT_FALSE(testsupport::readFile(file).contains("pw-in-keyring"));

  bus = service.start(true);
  ASSERT_FALSE(bus.isEmpty());
  runStep("resolve", bus, file, inKeyring + "," + inFile);
}

TEST_F(CredentialStoreSecretService, ADismissedPromptIsRaisedOncePerSaveAndItsSecretsGoToTheFile) {
  QByteArray out;
  EXPECT_TRUE(
      testsupport::runCaseInChild("CredentialStoreSecretService.DISABLED_"
                                  "ChildADismissedPromptIsRaisedOncePerSaveAndItsSecretsGoToTheFile",
                                  &out))
      << out.toStdString();
}

TEST_F(CredentialStoreSecretService,
       DISABLED_ChildADismissedPromptIsRaisedOncePerSaveAndItsSecretsGoToTheFile) {
  if (!testsupport::inChildCase()) GTEST_SKIP();
  const QString state = testsupport::peerDir("secrets_dismiss");
  const QByteArray addr = testsupport::readFile(state + "/bus-address").trimmed();
  ASSERT_FALSE(addr.isEmpty()) << "secret service peer without a default collection not running";
  qputenv("DBUS_SESSION_BUS_ADDRESS", addr);
  const auto prompts = [&] { return testsupport::readFile(state + "/prompts").count("prompt password"); };
  const QString file = testsupport::homeDir() + "/prefs/Credentials";
  setCredentialStore(std::make_shared<KeyringWithFileCredentialStore>(
      std::make_shared<SecretServiceCredentialStore>(), [file] { return file; }));

  // Outside a save, each store raises a prompt of its own.
  const qsizetype before = prompts();
  bool ok = false;
  ASSERT_TRUE(credentials::isReference(credentials::storeSecret("alone-1", "Brisola test", &ok)));
  ASSERT_TRUE(credentials::isReference(credentials::storeSecret("alone-2", "Brisola test", &ok)));
  ASSERT_EQ(prompts(), before + 2) << "the peer does not prompt";

  // One save: one prompt, dismissed; every secret of it in the file.
  QStringList refs;
  const QStringList secrets{"api-key", "secret-key", "token", "page-token", "mail-password"};
  {
    const credentials::SaveScope oneSave;
    for (const QString& secret : secrets) {
      refs << credentials::storeSecret(secret, "Brisola test", &ok);
      EXPECT_TRUE(ok) << secret.toStdString();
    }
  }
  EXPECT_EQ(prompts(), before + 3);
  FileCredentialStore fallback(file);
  for (int i = 0; i < secrets.size(); ++i) {
    EXPECT_EQ(fallback.lookup(refs[i].mid(8)).value_or("<none>"), secrets[i]);
    EXPECT_EQ(credentials::resolve(refs[i]), secrets[i]);
  }
  EXPECT_EQ(prompts(), before + 3);  // reading asks nothing
}
