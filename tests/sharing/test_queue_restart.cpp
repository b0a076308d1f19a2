// The send queue across a kill and a restart of the real program, with no
// Secret Service: the mails' passwords wait in the program's own credential
// file, the restarted program sends the rows it finds at launch (no new
// picture), and a server that comes back gets every mail once, with its
// password, within one pause of the retry timer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "MailSettings.h"
#include "core/App.h"
#include "core/Setup.h"
#include "platform/Database.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/NetworkCheck.h"
#include "sharing/QueueSender.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr int kMails = 10;
constexpr int kPauseSeconds = 2;

// A session bus address where nothing listens: the Secret Service cannot be
// reached, as on a kiosk login.
QByteArray deadBus() { return "unix:path=" + (testsupport::homeDir() + "/no-bus").toLocal8Bit(); }

QProcessEnvironment programEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("BRISOLA_CREDENTIAL_STORE");
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(deadBus()));
  env.insert("BRISOLA_NETCHECK_HOSTS", "127.0.0.1,127.0.0.2");
  env.insert("BRISOLA_QUEUE_RETRY_SECONDS", QString::number(kPauseSeconds));
  return env;
}

QByteArray allBytesUnder(const QString& folder) {
  QByteArray all;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (QFileInfo(f).fileName() != QLatin1String("Credentials")) all += testsupport::readFile(f);
  }
  return all;
}

int rows(const QString& config) {
  platform::Database db(config + "/Brisola 1.5 Prefs/MediaQueue");
  if (!db.connect()) return -1;
  const platform::RecordSet rs = db.select("SELECT count(*) FROM EmailQueue");
  return rs.isValid() && !rs.eof() ? rs.value(1).toInt() : -1;
}

}  // namespace

// Run by the test below in a child process: queues the mails while the
// server is down, lets the sender fail once, then waits to be killed.
TEST(QueueRestart, DISABLED_ChildQueuesWhileTheServerIsDown) {
  const int port = qEnvironmentVariableIntValue("BRISOLA_CHILD_SMTP_PORT");
  if (port == 0) GTEST_SKIP();
  setenv("XDG_CONFIG_HOME", qgetenv("BRISOLA_CHILD_CONFIG").constData(), 1);
  App::FolderCheck();
  ASSERT_TRUE(App::LoadMediaQueueDB());
  ASSERT_TRUE(NetworkCheck::Check());
  MediaQueueModule::OpenSendMedia();
  QueueSender* sender = MediaQueueModule::SendMedia();
  const QString tag = qEnvironmentVariable("BRISOLA_CHILD_TAG");
  for (int i = 0; i < kMails; ++i) {
    const SetupRecord s = peers::mailSettings(QStringLiteral("%1-%2@example.org").arg(tag).arg(i), port,
                                              QStringLiteral("Photo %1").arg(i));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(10 * i, 90, 200));
    sender->QueueMail(picture, QStringLiteral("IMG_%1.jpg").arg(i), s);
  }
  sender->CheckQueue();
  ASSERT_TRUE(sender->WaitUntilIdle(60000));
  printf("QUEUED\n");
  fflush(stdout);
  QThread::sleep(120);
}

TEST(QueueRestart, MailsQueuedWithoutAKeyringSurviveAKillAndLeaveOnceWhenTheServerIsBack) {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString tag = peers::uniqueTag();
  const int port = peers::freePort();
  ASSERT_GT(port, 0);
  const QString serverDir = peers::laterSmtpDir();  // its certificate trusted from the start

  // 1. A run queues ten mails while the server is down, and is killed.
  QProcess child;
  QProcessEnvironment env = programEnvironment();
  env.insert("BRISOLA_CHILD_SMTP_PORT", QString::number(port));
  env.insert("BRISOLA_CHILD_CONFIG", config);
  env.insert("BRISOLA_CHILD_TAG", tag);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests",
               "--gtest_filter=QueueRestart.DISABLED_ChildQueuesWhileTheServerIsDown"});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(testsupport::waitFor(
      [&] { return child.readAllStandardOutput().contains("QUEUED") || !child.isOpen(); }, 90000));
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  child.waitForFinished();
  ASSERT_EQ(rows(config), kMails);

  // The passwords wait in the program's own file, readable only by the user;
  // no database row holds one.
  const QString credentials = config + "/Brisola 1.5 Prefs/Credentials";
  struct stat st {};
  ASSERT_EQ(::stat(credentials.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_FALSE(allBytesUnder(config).contains(peers::kSmtpPassword));

  // 2. The program starts again, still without a Secret Service; it tries
  // the queue at launch (the server is still down).
  QProcess program;
  QProcessEnvironment programEnv = programEnvironment();
  programEnv.insert("BRISOLA_DIALOG_RECORD", testsupport::homeDir() + "/dialogs.txt");
  program.setProcessEnvironment(programEnv);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(testsupport::binaryDir() + "/bin/brisola", {});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray output;
  const QString logs = testsupport::homeDir() + "/Documents/Brisola 1.5 Logs";
  ASSERT_TRUE(testsupport::waitFor(
      [&] {
        output += program.readAll();
        return allBytesUnder(logs).contains("not sent yet");
      },
      60000))
      << output.toStdString() << allBytesUnder(logs).toStdString();

  // 3. The server comes back: every mail arrives once, with its password,
  // within one pause, and no picture was added.
  QElapsedTimer sinceBack;
  QProcess server;
  ASSERT_TRUE(peers::startSmtp(server, serverDir, port));
  sinceBack.start();
  const bool arrived =
      testsupport::waitFor([&] { return peers::smtpMails(tag, serverDir).size() >= kMails; }, 60000);
  const qint64 took = sinceBack.elapsed();
  ASSERT_TRUE(arrived) << peers::smtpMails(tag, serverDir).size();
  // Within the pause in force, which is at most ten first pauses.
  EXPECT_LT(took, 10 * kPauseSeconds * 1000 + 5000);
  QThread::sleep(kPauseSeconds + 1);  // a further try would duplicate
  output += program.readAll();
  for (int i = 0; i < kMails; ++i) {
    const auto mails = peers::smtpMails(QStringLiteral("%1-%2@").arg(tag).arg(i), serverDir);
    ASSERT_EQ(mails.size(), 1) << i;
    EXPECT_EQ(mails[0].envelope.value("auth").toString(), peers::kSmtpUser) << i;
  }
  EXPECT_EQ(rows(config), 0);
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  program.waitForFinished();
  server.kill();
  server.waitForFinished();

  // Nothing the program wrote (databases, daily log, its output) holds the password.
  EXPECT_FALSE(output.contains(peers::kSmtpPassword));
  EXPECT_FALSE(allBytesUnder(testsupport::homeDir()).contains(peers::kSmtpPassword));
}
