// The real program, offscreen, in a fresh home: a process row inserted into
// its settings database, camera files dropped into the watch folder, the
// results read back from the folders, the private cupsd and the log database.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "core/App.h"
#include "core/Setup.h"
#include "platform/Database.h"
#include "platform/PrinterPageSetup.h"
#include "support/TestSupport.h"

namespace {

using testengine::pdfsSince;

bool waitFor(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (done()) return true;
    QTest::qWait(100);
  }
  return done();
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
