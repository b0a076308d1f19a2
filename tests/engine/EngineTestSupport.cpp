#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include "core/App.h"
#include "core/PrintCounter.h"
#include "engine/ApprovalGate.h"
#include "engine/ImageAssembly.h"
#include "engine/WatchFolderScan.h"
#include "platform/PrinterService.h"
#include "support/TestSupport.h"

namespace testengine {

PassStation::PassStation() {
  passfixture::memory().reset();
  EXPECT_TRUE(App::Event_Open());
  PrintCounter::instance().setDatabase(App::BsLogDB.get());
  PrintCounter::instance().Load();
}

PassStation::~PassStation() {
  passfixture::runner().waitForEnd();
  keepComposites(tmp.path());
  passfixture::runner().gate().reopen();
  App::Reset();
}

void keepComposites(const QString& root) {
  const QString keep = QString::fromLocal8Bit(qgetenv("BRISOLA_KEEP_COMPOSITES"));
  if (keep.isEmpty()) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString test =
      info ? QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name()) : QStringLiteral("none");
  static QString lastTest;
  static int n = 0;
  n = test == lastTest ? n + 1 : 0;
  lastTest = test;
  const QDir into(QDir(keep).filePath(QStringLiteral("%1/%2").arg(test).arg(n)));
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    if (fi.dir().dirName() != QLatin1String("Composites")) continue;
    const QString to = into.filePath(QDir(root).relativeFilePath(fi.absoluteFilePath()));
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::copy(fi.absoluteFilePath(), to);
  }
}

QByteArray taggedCameraJpeg(const QImage& picture, int orientation) {
  const QString path =
      QDir(testsupport::homeDir()).filePath(QStringLiteral("camera-%1.jpg").arg(orientation));
  picture.save(path, "JPG", 90);
  int rc = -1;
  testsupport::runProgram(
      QStringLiteral("exiftool"),
      {"-q", "-overwrite_original", "-Make=TestCam", "-Model=Booth 1",
       QStringLiteral("-Orientation#=%1").arg(orientation), "-DateTimeOriginal=2026:12:17 20:00:00", path},
      &rc);
  EXPECT_EQ(rc, 0);
  return testsupport::readFile(path);
}

QString pdfDir() {
  const QByteArray env = qgetenv("BRISOLA_PDF_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return testsupport::peerDir(QStringLiteral("cupsd")) + QStringLiteral("/pdf");
}

bool haveCups() {
  return !qgetenv("CUPS_SERVER").isEmpty() && platform::printerExists(QStringLiteral("PDF"));
}

QStringList pdfsSince(const QDateTime& since) {
  QStringList out;
  QDirIterator it(pdfDir(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    if (fi.lastModified() >= since) out << fi.absoluteFilePath();
  }
  return out;
}

QStringList waitForPdfs(const QDateTime& since, int count, int quietMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 60000 && pdfsSince(since).size() < count) QTest::qWait(200);
  QTest::qWait(quietMs);  // and no more than that
  return pdfsSince(since);
}

}  // namespace testengine
