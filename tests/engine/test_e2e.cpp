// The real program, offscreen, in a fresh home: a process row inserted into
// its settings database, camera files dropped into the watch folder, the
// results read back from the folders, the private cupsd and the log database.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <functional>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "core/App.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"
#include "platform/PrinterPageSetup.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"

namespace {

using testengine::pdfsSince;

// The real program gets a minute for each step, looked at every 100 ms.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
  return testsupport::waitFor(done, ms, 100);
}

QByteArray cameraJpeg(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(90, 140, 200));
  return testengine::taggedCameraJpeg(img);
}

// The program under test, started in this test's home.
struct Program {
  QProcess process;
  explicit Program(const QStringList& extraEnv = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& kv : extraEnv) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(testsupport::binaryDir() + QStringLiteral("/bin/brisola"), {});
    EXPECT_TRUE(process.waitForStarted(10000));
  }
  ~Program() { stop(); }
  void stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  bool running() const { return process.state() != QProcess::NotRunning; }
};

// Inserts a process row through a connection of our own, once the program
// has created its settings database.
QString addProcess(const SetupRecord& r) {
  const QString path = App::PrefsFile(QStringLiteral("Brisola Settings.db"));
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(path); }));
  platform::Database db(path);
  EXPECT_TRUE(waitFor([&] { return db.connect() && db.tableNames().contains(QStringLiteral("Setup")); }));
  bool inserted = false;
  waitFor([&] { return inserted = db.insertRecord(QStringLiteral("Setup"), r.toRow()); }, 10000);
  EXPECT_TRUE(inserted) << db.errorMessage().toStdString();
  return QString::number(db.lastInsertRowId());
}

QString counter() {
  platform::Database db(App::PrefsFile(QStringLiteral("Brisola Log.db")));
  if (!db.connect()) return {};
  return passfixture::storedCount(db);
}

SetupRecord sixByFour(const QString& folder, bool print) {
  SetupRecord r = passfixture::plainProcess(QStringLiteral("Booth"), folder);
  r.PrintSize = QStringLiteral("6 x 4");
  passfixture::printOn(r, QStringLiteral("PDF"));
  r.PrintImage = print;
  return r;
}

// The program's daily logs, for a failure's message.
std::string programLogs() {
  std::string out;
  QDirIterator it(testsupport::homeDir(), {QStringLiteral("Brisola 1.5 Log*")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out += testsupport::readFile(it.next()).toStdString();
  return out;
}

// Jobs the private cupsd holds for `queue`.
int lpstatJobs(const QString& queue) {
  const QByteArray out = testsupport::runProgram(QStringLiteral("lpstat"), {"-o", queue});
  return int(out.count('\n'));
}

QSize sizeOf(const QString& path) {
  QImageReader r(path);
  r.setAutoTransform(false);
  return r.size();
}

}  // namespace

TEST(EndToEnd, CameraPictureIsSavedPrintedCountedAndArchived) {
  QTemporaryDir watch;
  const QDir w(watch.path());
  const QDateTime since = QDateTime::currentDateTime();
  Program program;
  addProcess(sixByFour(watch.path(), true));
  const QByteArray camera = cameraJpeg(4000, 3000);
  ASSERT_TRUE(testsupport::writeFile(w.filePath("IMG_0001.JPG"), camera));

  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(w.filePath("Archive/IMG_0001.JPG")); }));
  EXPECT_EQ(testsupport::readFile(w.filePath("Archive/IMG_0001.JPG")), camera);
  const QString composite = w.filePath("Composites/IMG_0001.jpg");
  EXPECT_EQ(sizeOf(composite), QSize(1800, 1200));
  EXPECT_EQ(
      QString::fromUtf8(testsupport::runProgram(QStringLiteral("exiftool"), {"-s3", "-Make", composite}))
          .trimmed(),
      QStringLiteral("TestCam"));
  ASSERT_TRUE(waitFor([&] { return pdfsSince(since).size() >= 1; }));
  QTest::qWait(1000);
  const QStringList pdfs = pdfsSince(since);
  ASSERT_EQ(pdfs.size(), 1);
  const QByteArray list = testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdfs[0]});
  EXPECT_TRUE(list.contains(" 1850 ") && list.contains(" 1250 ")) << list.toStdString();
  EXPECT_TRUE(waitFor([&] { return counter() == QStringLiteral("1"); }, 5000)) << counter().toStdString();
  EXPECT_TRUE(program.running());
  testengine::keepComposites(watch.path());
}

TEST(EndToEnd, PowerLossBetweenCompositeAndArchiveLosesNothing) {
  QTemporaryDir watch;
  const QDir w(watch.path());
  const QByteArray camera = cameraJpeg(1200, 800);
  {
    Program program({QStringLiteral("BRISOLA_TEST_KILL_POINT=after-composite")});
    addProcess(sixByFour(watch.path(), false));
    ASSERT_TRUE(testsupport::writeFile(w.filePath("IMG_0001.JPG"), camera));
    ASSERT_TRUE(program.process.waitForFinished(60000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit);
  }
  // The original is still there, and no half-written composite exists.
  EXPECT_EQ(testsupport::readFile(w.filePath("IMG_0001.JPG")), camera);
  const QDir composites(w.filePath("Composites"));
  for (const QString& name : composites.entryList(QDir::Files | QDir::Hidden)) {
    EXPECT_TRUE(name.endsWith(QLatin1String(".jpg"))) << name.toStdString();
    QImageReader r(composites.filePath(name));
    EXPECT_FALSE(r.read().isNull()) << name.toStdString();
  }

  Program again;
  ASSERT_TRUE(waitFor([&] {
    return QFileInfo::exists(w.filePath("Archive/IMG_0001-1.JPG")) ||
           QFileInfo::exists(w.filePath("Archive/IMG_0001.JPG"));
  }));
  EXPECT_FALSE(QFileInfo::exists(w.filePath("IMG_0001.JPG")));
  testengine::keepComposites(watch.path());
}

// ---------------------------------------------------------------- exactly once

namespace {

// A process that saves, e-mails to a recipient of its own and prints
// `copies` copies on `printer`; its e-mail row names the SMTP peer with the
// peer's password as a plain old value.
struct MailingBooth {
  QTemporaryDir watch;
  QDir w{watch.path()};
  QString tag = peers::uniqueTag();
  QString recipient = tag + QStringLiteral("@example.invalid");

  // password: the e-mail row's EmailPassword column as stored.
  void add(const QString& printer, int copies, const QString& password = peers::kSmtpPassword) {
    SetupRecord r = sixByFour(watch.path(), true);
    passfixture::printOn(r, printer);
    r.EmailSend = true;
    r.PrintDuplicate = copies > 1;
    r.PrintDuplicateCount = QString::number(copies);
    const QString id = addProcess(r);
    platform::Database db(App::PrefsFile(QStringLiteral("EmailSettings")));
    ASSERT_TRUE(
        waitFor([&] { return db.connect() && db.tableNames().contains(QStringLiteral("Settings")); }));
    ASSERT_TRUE(db.execute(
        QStringLiteral(
            "INSERT INTO Settings (ProcessID, ToField, FromField, TheSubject, TheBody, EmailUserName, "
            "EmailPassword, EmailSMTPServer, EmailSMTPPort, EmailSSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)"),
        {id, recipient, "booth@example.invalid", "Your photo", "Hello", peers::kSmtpUser, password,
         "127.0.0.1", QString::number(peers::smtpPort()), "True"}))
        << db.errorMessage().toStdString();
  }
  QStringList composites() const { return QDir(w.filePath("Composites")).entryList(QDir::Files); }
  // Mails the peer received for this booth plus those still queued.
  int mailsDelivered() const { return peers::smtpMails(tag).size(); }
  int mailsQueued() const {
    platform::Database db(App::PrefsFile(QStringLiteral("MediaQueue")));
    if (!db.connect()) return -1;
    platform::RecordSet rs =
        db.select(QStringLiteral("SELECT COUNT(*) AS n FROM EmailQueue WHERE ToAddress = ?"), {recipient});
    return rs.isValid() && !rs.eof() ? rs.text(QStringLiteral("n")).toInt() : -1;
  }
  static int journalRows() {
    platform::Database db(App::PrefsFile(QStringLiteral("Brisola Log.db")));
    if (!db.connect()) return -1;
    platform::RecordSet rs = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM OutputJournal"));
    return rs.isValid() && !rs.eof() ? rs.text(QStringLiteral("n")).toInt() : -1;
  }
};

QStringList peerNetwork() {
  return {QStringLiteral("BRISOLA_NETCHECK_HOSTS=127.0.0.1,127.0.0.2"),
          QStringLiteral("BRISOLA_CA_FILE=") + peers::smtpCert()};
}

void lp(const QString& program, const QStringList& args) {
  int rc = -1;
  const QByteArray out = testsupport::runProgram(program, args, &rc);
  ASSERT_EQ(rc, 0) << program.toStdString() << ": " << out.toStdString();
}

}  // namespace

namespace {

// A second queue of the private cupsd that takes no job: made, then put out
// of service by `outOfService` (cupsdisable: stopped, as an administrator or
// a failed device leaves it; cupsreject: not accepting jobs). The picture is
// composed and mailed once, not printed or counted, and left in place; the
// queue mended by `mend` and the program started again, it is printed once,
// counted once and archived, and mailed no second time.
void outOfServiceThenRestart(const char* outOfService, const char* mend, const char* logged, int lines) {
  const QString queue = QStringLiteral("Queue") + peers::uniqueTag();
  lp(QStringLiteral("lpadmin"),
     {"-p", queue, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"});
  lp(QString::fromLatin1(outOfService), {queue});
  const QDateTime since = QDateTime::currentDateTime();
  MailingBooth booth;
  const QByteArray camera = cameraJpeg(1200, 800);
  {
    Program program(peerNetwork());
    booth.add(queue, 1);
    ASSERT_TRUE(testsupport::writeFile(booth.w.filePath("IMG_0001.JPG"), camera));
    ASSERT_TRUE(waitFor([&] { return booth.mailsDelivered() == 1; }));
    QTest::qWait(2000);  // passes go on meanwhile: nothing more may happen
  }
  EXPECT_EQ(booth.composites(), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(booth.mailsDelivered(), 1);
  EXPECT_TRUE(pdfsSince(since).isEmpty());
  EXPECT_EQ(testsupport::readFile(booth.w.filePath("IMG_0001.JPG")), camera);  // left in place
  EXPECT_EQ(lpstatJobs(queue), 0);
  EXPECT_TRUE(counter().isEmpty() || counter() == QStringLiteral("0")) << counter().toStdString();
  // The log says why (`lines` times), naming the queue.
  const QString logs = QString::fromStdString(programLogs());
  EXPECT_EQ(logs.count(QLatin1String(logged)), lines) << logs.toStdString();
  EXPECT_TRUE(logs.contains(QLatin1Char('"') + queue + QLatin1Char('"'))) << logs.toStdString();

  lp(QString::fromLatin1(mend), {queue});
  {
    Program again(peerNetwork());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(booth.w.filePath("Archive/IMG_0001.JPG")); }))
        << programLogs();
    EXPECT_EQ(testengine::waitForPdfs(since, 1).size(), 1);
  }
  EXPECT_EQ(booth.composites(), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(booth.mailsDelivered(), 1);
  EXPECT_EQ(booth.mailsQueued(), 0);
  EXPECT_EQ(MailingBooth::journalRows(), 0);
  EXPECT_EQ(counter(), QStringLiteral("1"));
  // The accepted copy's line names the job cupsd completed.
  const QList<int> jobs =
      testengine::loggedJobIds(QString::fromStdString(programLogs()).split(QLatin1Char('\n')));
  ASSERT_EQ(jobs.size(), 1) << programLogs();
  EXPECT_TRUE(testengine::jobCompletes(queue, jobs[0], 20000)) << jobs[0];
  lp(QStringLiteral("lpadmin"), {"-x", queue});
}

}  // namespace

TEST(EndToEnd, StoppedPrinterThenRestartPrintsOnceAndMailsOnce) {
  // Said for the queue once per run, and for the picture.
  outOfServiceThenRestart("cupsdisable", "cupsenable", "is stopped", 2);
}

TEST(EndToEnd, RejectingPrinterThenCupsacceptAndRestartPrintsOnceAndMailsOnce) {
  // Said once, for the picture, with the printing system's reason: its
  // status name, which no translation of its words changes.
  outOfServiceThenRestart("cupsreject", "cupsaccept", "(server-error-not-accepting-jobs)", 1);
}

// The process's e-mail password sits in the Secret Service, which cannot be
// reached when the picture is saved (the program's own credential file does
// not hold it): nothing is queued that could never be sent, the picture is
// neither printed nor archived, and the log says why. Once the service is
// back over the same keyring, the next run mails it once, with its password,
// prints it and archives it.
TEST(EndToEnd, PasswordInAnUnreachableKeyringKeepsThePictureUntilTheKeyringIsBack) {
  testsupport::SecretServicePeer service(testsupport::homeDir() + QStringLiteral("/secrets"));
  QByteArray bus = service.start();
  ASSERT_FALSE(bus.isEmpty());
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
  ASSERT_TRUE(platform::SecretServiceCredentialStore().store(uuid, QString::fromLatin1(peers::kSmtpPassword),
                                                             QStringLiteral("Brisola test")));
  service.stop();
  const auto withKeyring = [](const QByteArray& address) {
    return peerNetwork() << QStringLiteral("BRISOLA_CREDENTIAL_STORE=")
                         << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + QString::fromLocal8Bit(address);
  };

  const QDateTime since = QDateTime::currentDateTime();
  MailingBooth booth;
  const QByteArray camera = cameraJpeg(1200, 800);
  const std::string reason = "the e-mail could not be queued: its password cannot be read from the keyring";
  {
    Program program(withKeyring(bus));
    booth.add(QStringLiteral("PDF"), 1, QStringLiteral("keyring:") + uuid);
    ASSERT_TRUE(testsupport::writeFile(booth.w.filePath("IMG_0001.JPG"), camera));
    ASSERT_TRUE(waitFor([&] { return programLogs().find(reason) != std::string::npos; })) << programLogs();
    QTest::qWait(2000);  // passes go on meanwhile: nothing more may happen
  }
  EXPECT_EQ(booth.mailsQueued(), 0);
  EXPECT_EQ(booth.mailsDelivered(), 0);
  EXPECT_EQ(testsupport::readFile(booth.w.filePath("IMG_0001.JPG")), camera);  // left in place
  EXPECT_EQ(booth.composites(), QStringList{"IMG_0001.jpg"});
  EXPECT_TRUE(pdfsSince(since).isEmpty());

  bus = service.start(true);
  ASSERT_FALSE(bus.isEmpty());
  // The service is back with the password, before the program looks for it.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
  ASSERT_EQ(testsupport::runProgram(QStringLiteral("secret-tool"),
                                    {QStringLiteral("lookup"), QStringLiteral("application"),
                                     QStringLiteral("Brisola"), QStringLiteral("uuid"), uuid})
                .trimmed(),
            QByteArray(peers::kSmtpPassword));
  {
    Program again(withKeyring(bus));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(booth.w.filePath("Archive/IMG_0001.JPG")); }))
        << programLogs();
    ASSERT_TRUE(waitFor([&] { return booth.mailsDelivered() >= 1; })) << programLogs();
    EXPECT_EQ(testengine::waitForPdfs(since, 1).size(), 1);
  }
  service.stop();
  const auto mails = peers::smtpMails(booth.tag);
  ASSERT_EQ(mails.size(), 1);
  EXPECT_EQ(mails[0].envelope.value("auth").toString(), peers::kSmtpUser);
  EXPECT_EQ(booth.mailsQueued(), 0);
  EXPECT_EQ(booth.composites(), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(MailingBooth::journalRows(), 0);
  EXPECT_EQ(programLogs().find(peers::kSmtpPassword), std::string::npos);
}

// The program is killed between two outputs of a picture; the next run does
// only what is missing. The network gate stays closed, so the queued mail is
// counted in the queue.
class KilledBetweenOutputs : public ::testing::TestWithParam<const char*> {};

TEST_P(KilledBetweenOutputs, NextRunDoesOnlyWhatIsMissing) {
  const QDateTime since = QDateTime::currentDateTime();
  MailingBooth booth;
  const QByteArray camera = cameraJpeg(1200, 800);
  {
    Program program({QStringLiteral("BRISOLA_TEST_KILL_POINT=") + QLatin1String(GetParam())});
    booth.add(QStringLiteral("PDF"), 2);
    ASSERT_TRUE(testsupport::writeFile(booth.w.filePath("IMG_0001.JPG"), camera));
    ASSERT_TRUE(program.process.waitForFinished(60000));
    ASSERT_EQ(program.process.exitStatus(), QProcess::CrashExit);
  }
  EXPECT_TRUE(QFileInfo::exists(booth.w.filePath("IMG_0001.JPG")));
  {
    Program again;
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(booth.w.filePath("Archive/IMG_0001.JPG")); }))
        << programLogs();
    EXPECT_EQ(testengine::waitForPdfs(since, 2).size(), 2);
  }
  EXPECT_EQ(booth.composites(), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(QDir(booth.w.filePath("Archive")).entryList(QDir::Files), QStringList{"IMG_0001.JPG"});
  EXPECT_EQ(booth.mailsQueued() + booth.mailsDelivered(), 1);
  EXPECT_EQ(MailingBooth::journalRows(), 0);
  EXPECT_EQ(counter(), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, KilledBetweenOutputs,
                         ::testing::Values("after-composite", "after-mail", "after-print-1", "after-print-2",
                                           "before-archive"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });
