/*
 * Gives the engine tests their surroundings: a station that opens the program's state before a
 * case and closes it afterwards, and helpers that run command-line tools and turn their results
 * into values a test can check. Printing can be followed in two ways: by the PDFs modified since a
 * given time, or by job ids read from log lines and looked up among a queue's completed jobs.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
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
  // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor.
  // The start-up has to come before the counter is given the log database, and Load comes after
  // that.
  EXPECT_TRUE(App::Event_Open());
  PrintCounter::instance().setDatabase(App::BsLogDB.get());
  PrintCounter::instance().Load();
}

// The order matters: the last pass must end before its composites are copied, and the copy happens
// while tmp still exists, since members are destroyed after this body. App::Reset comes last.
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
  // Numbers the stations made in a row within one test: two in test A give A/0 and A/1, then the
  // first in test B gives B/0.
  n = test == lastTest ? n + 1 : 0;
  lastTest = test;
  const QDir into(QDir(keep).filePath(QStringLiteral("%1/%2").arg(test).arg(n)));
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo fi(it.next());
    // Only files lying directly in a "Composites" folder count. Their path relative to root is
    // kept, so equal names from different folders do not collide. QFile::copy does not overwrite,
    // so each build needs its own target folder.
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
  // Starts as a failure, so only a reported exit code of 0 passes the check below.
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
  // The result of the wait is not used: after a timeout the shorter list is returned for the
  // caller to judge.
  testsupport::waitFor([&] { return pdfsSince(since).size() >= count; }, 60000, 200);
  QTest::qWait(quietMs);  // and no more than that
  return pdfsSince(since);
}

bool hasPicturePixels(const QString& pdf, double minShare) {
  // The process id keeps test processes running side by side from sharing a file. With -singlefile
  // pdftoppm adds no page number, so the output is exactly base plus ".png".
  const QString base =
      QDir::temp().filePath(QStringLiteral("brisola-pixels-%1").arg(QCoreApplication::applicationPid()));
  testsupport::runProgram(QStringLiteral("pdftoppm"),
                          {"-r", "30", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, base});
  const QImage page = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
  QFile::remove(base + QStringLiteral(".png"));
  if (page.isNull()) return false;
  // A pixel counts as soon as one channel is below 230. A 4 x 6 inch page at 30 dpi has 120 x 180
  // = 21600 pixels, so a share of 0.05 needs 1080 of them.
  qint64 inked = 0;
  for (int y = 0; y < page.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int x = 0; x < page.width(); ++x)
      if (qRed(row[x]) < 230 || qGreen(row[x]) < 230 || qBlue(row[x]) < 230) ++inked;
  }
  return inked >= minShare * page.width() * page.height();
}

ExtraQueue::ExtraQueue(QString name) : name_(std::move(name)) { EXPECT_TRUE(add()) << name_.toStdString(); }

ExtraQueue::~ExtraQueue() {
  // Jobs left behind go with it.
  run(QStringLiteral("cancel"), {QStringLiteral("-a"), name_});
  remove();
}

bool ExtraQueue::run(const QString& program, const QStringList& args) {
  int rc = -1;
  QByteArray err;
  testsupport::runProgram(program, args, &rc, 60000, &err);
  return rc == 0;
}

bool ExtraQueue::add() {
  // The commands run in turn and stop at the first failure. With abort-job a failing job is
  // dropped instead of stopping the queue.
  return run(QStringLiteral("lpadmin"),
             {"-p", name_, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-o",
              "printer-error-policy=abort-job"}) &&
         run(QStringLiteral("cupsenable"), {name_}) && run(QStringLiteral("cupsaccept"), {name_});
}

bool ExtraQueue::accept() { return run(QStringLiteral("cupsaccept"), {name_}); }
// A rejecting queue refuses new jobs, whereas a stopped one still takes them and holds them
// unprinted.
bool ExtraQueue::reject() { return run(QStringLiteral("cupsreject"), {name_}); }
bool ExtraQueue::stop() { return run(QStringLiteral("cupsdisable"), {name_}); }
bool ExtraQueue::remove() { return run(QStringLiteral("lpadmin"), {"-x", name_}); }

QList<int> completedJobs(const QString& queue) {
  QList<int> ids;
  const QString listed = QString::fromLocal8Bit(
      testsupport::runProgram(QStringLiteral("lpstat"), {"-W", "completed", "-o", queue}));
  // For queue "PDF" a line starting "PDF-12 " gives 12, while "PDF-2-5 " gives nothing, as it
  // belongs to the queue "PDF-2".
  const QRegularExpression job(QStringLiteral("^%1-(\\d+)\\s").arg(QRegularExpression::escape(queue)),
                               QRegularExpression::MultilineOption);
  for (auto it = job.globalMatch(listed); it.hasNext();) ids << it.next().captured(1).toInt();
  return ids;
}

bool jobCompletes(const QString& queue, int id, int ms) {
  return testsupport::waitFor([&] { return completedJobs(queue).contains(id); }, ms, 200);
}

QList<int> loggedJobIds(const QStringList& lines) {
  QList<int> ids;
  // The job ends the sentence, or a clause about the copy follows it.
  const QRegularExpression job(QStringLiteral(" as job (\\d+)(\\.$|, )"));
  // " as job 12." at the end of a line and " as job 12, " both give 12. Lines without such a
  // phrase are skipped, and repeated ids are kept in line order.
  for (const QString& line : lines) {
    const auto m = job.match(line);
    if (m.hasMatch()) ids << m.captured(1).toInt();
  }
  return ids;
}

}  // namespace testengine
