// Passes that print, against the private cupsd with its cups-pdf queue "PDF".
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <future>
#include <optional>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "core/App.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "engine/ApprovalGate.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "engine/OutputJournal.h"
#include "engine/WatchFolderScan.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "platform/PrinterService.h"
#include "support/TestSupport.h"

namespace {

using testengine::haveCups;
using testengine::pdfsSince;
using testengine::waitForPdfs;

// An even mid grey, which can be told from white paper on a printed page.
QByteArray cameraJpeg(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(120, 120, 120));
  return passfixture::encoded(img, "JPG");
}

// A station with one printing process. A test takes the record from process(), changes what it
// needs and passes it to add() or printOne(), which store it before the passes run.
struct Station : testengine::PassStation {
  SetupRecord process(const QString& printer) {
    SetupRecord r = passfixture::plainProcess(QStringLiteral("Printing booth"), watch.absolutePath());
    passfixture::printOn(r, printer);
    r.PrintMainBleed = 0;
    return r;
  }
  void add(const SetupRecord& r) {
    // The row is made here, so changes to the record after this call do not reach the stored
    // process.
    ASSERT_TRUE(App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow()));
  }
  // Adds r, drops one 600 x 400 camera file, runs the two passes that take
  // it and waits for `count` pages; the PDFs printed meanwhile.
  QStringList printOne(const SetupRecord& r, int count) {
    add(r);
    // Taken before the camera file exists, so that PDFs from earlier tests are not counted.
    const QDateTime since = QDateTime::currentDateTime();
    if (!testsupport::writeFile(watch.filePath("IMG_0001.JPG"), cameraJpeg(600, 400))) {
      // A fatal assertion needs a function returning void; this one returns a list, so it records
      // the failure and leaves with an empty one.
      ADD_FAILURE() << "the camera file was not written";
      return {};
    }
    pass();
    pass();
    return waitForPdfs(since, count);
  }
  QString counter() { return passfixture::storedCount(*App::BsLogDB, QStringLiteral("0")); }
};

}  // namespace

TEST(PassPrint, CopiesAreJobsOfBleedEnlargedPicturesAndEachIsCounted) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord r = st.process(QStringLiteral("PDF"));
  // The count takes effect as separate jobs: three copies come out as three PDFs, not as one PDF
  // of three pages.
  r.PrintDuplicate = true;
  r.PrintDuplicateCount = QStringLiteral("3");
  const QStringList pdfs = st.printOne(r, 3);
  ASSERT_EQ(pdfs.size(), 3);
  for (const QString& pdf : pdfs) {
    // pdfimages lists each embedded image with its width, height and resolution. 1850 x 1250 is
    // the 1800 x 1200 print with 25 pixels more on each side, which is what a PrintMainBleed of 0
    // gives.
    const QByteArray list = testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdf});
    EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression(" 1850 +1250 .* 300 +300 ")))
        << list.toStdString();
  }
  // The counter goes up by copies, not by pictures: one camera file gives 3.
  EXPECT_EQ(st.counter(), QStringLiteral("3"));
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
}

TEST(PassPrint, AcceptWithFiveCopiesPrintsFive) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord r = st.process(QStringLiteral("PDF"));
  r.PrintInterrupt = true;
  st.add(r);
  QStringList asked;
  // The queued connection runs the lambda from the event loop of the context's thread, not inside
  // the gate's signal. Tying it to st.context ends it with the station, so that it does not answer
  // questions of later tests on the shared runner.
  QObject::connect(
      &passfixture::runner().gate(), &ApprovalGate::showRequested, &st.context,
      [&](const QImage&, const QString& copies) {
        asked << copies;
        // Accepts with 5 where 1 was offered, so the five PDFs below can only come from the number
        // in the answer.
        passfixture::runner().gate().answer(1, QStringLiteral("5"));
      },
      Qt::QueuedConnection);
  const QDateTime since = QDateTime::currentDateTime();
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), cameraJpeg(600, 400)));
  st.pass();
  st.pass();
  // Asked once for the save and the print together.
  EXPECT_EQ(asked, QStringList{QStringLiteral("1")});
  EXPECT_EQ(waitForPdfs(since, 5).size(), 5);
  EXPECT_EQ(st.counter(), QStringLiteral("5"));
}

TEST(PassPrint, MissingPrinterIsReportedOnceAndThePictureStays) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  st.add(st.process(QStringLiteral("GonePrinter")));
  const QDateTime since = QDateTime::currentDateTime();
  const QByteArray camera = cameraJpeg(600, 400);
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), camera));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0002.JPG"), camera));
  // Four passes over two pictures give the report several chances to come up again; one dialog has
  // to cover them.
  for (int i = 0; i < 4; ++i) st.pass();
  EXPECT_EQ(st.dialogs.count(), 1);
  EXPECT_TRUE(st.dialogs.texts().value(0).contains(QStringLiteral("GonePrinter")));
  // There is no PDF to wait for, so a fixed time is given for a wrong one to turn up.
  QTest::qWait(1500);
  EXPECT_TRUE(pdfsSince(since).isEmpty());
  // Comparing the bytes shows that the file is still there and also unchanged.
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0001.JPG")), camera);
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0002.JPG")), camera);
  EXPECT_EQ(st.counter(), QStringLiteral("0"));
}

namespace {

// A transparent overlay with blue only in its last 40 rows. Doubled to 1800 x 1200 the band covers
// rows 1120 to 1199, so the probes at 1180 and 1190 are inside it. PNG is used because JPEG has no
// transparency.
QByteArray blueBottomBand() {
  QImage img(900, 600, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 560; y < 600; ++y)
    for (int x = 0; x < 900; ++x) img.setPixelColor(x, y, Qt::blue);
  return passfixture::encoded(img, "PNG");
}

// The printed page at 300 dpi, laid landscape again when the queue turned it.
QImage renderLandscape(const QString& pdf) {
  // The process id keeps test programs running at the same time from overwriting each other's
  // page.
  const QString base =
      QDir::temp().filePath(QStringLiteral("brisola-wm-%1").arg(QCoreApplication::applicationPid()));
  testsupport::runProgram(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", pdf, base});
  // The picture is read into memory here, so the file can be removed next. If pdftoppm wrote
  // nothing the image is null, and the caller's size check fails.
  QImage img(base + QStringLiteral(".png"));
  QFile::remove(base + QStringLiteral(".png"));
  // The direction of the turn matters: turned the other way, the band would end up at the top and
  // the probe near the bottom would miss it.
  if (img.height() > img.width()) img = img.transformed(QTransform().rotate(90));
  return img;
}

// The limits are loose because JPEG compression and the way through the print queue shift colours
// a little.
bool blue(QColor c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

}  // namespace

TEST(PassPrint, WatermarkLandsOnTheCopiesTheSettingsChoose) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  struct Case {
    bool watermarkSaved, watermarkPrinted;
  };
  // Just one of the two settings is on in each case, so a watermark put on both copies, on neither
  // or on the wrong one fails.
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    Station st;
    SetupRecord r = st.process(QStringLiteral("PDF"));
    r.WatermarkSave = c.watermarkSaved;
    r.WatermarkCheck = c.watermarkPrinted;
    // The camera file is 600 x 400, so it is the landscape watermark that applies.
    r.WatermarkLandscape = blueBottomBand();
    const QStringList pdfs = st.printOne(r, 1);
    ASSERT_EQ(pdfs.size(), 1);
    const QImage page = renderLandscape(pdfs[0]);
    // A sheet of 6 x 4 inches at 300 dpi. Checked before the probe, whose coordinates hold only
    // for this size.
    ASSERT_EQ(page.size(), QSize(1800, 1200));
    const QImage saved(st.watch.filePath("Composites/IMG_0001.jpg"));
    EXPECT_EQ(blue(page.pixelColor(900, 1180)), c.watermarkPrinted) << c.watermarkSaved;
    EXPECT_EQ(blue(saved.pixelColor(900, 1190)), c.watermarkSaved) << c.watermarkSaved;
  }
}

TEST(PassPrint, BleedBeyondTwiceThePrintIsLeftOutWithOneLogLine) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  QStringList lines;
  platform::setLogSink([&](const QString& line) { lines << line; });
  SetupRecord r = st.process(QStringLiteral("PDF"));
  r.PrintMainBleed = 2147483647;  // what the offset window stores for "1e12"
  const QStringList pdfs = st.printOne(r, 1);
  // The sink refers to the local list, so it is taken off before the first assertion that can
  // leave the test.
  platform::setLogSink({});
  ASSERT_EQ(pdfs.size(), 1);
  const QByteArray list = testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdfs[0]});
  // 1800 x 1200 is the print without enlargement; with the bleed applied, the first test finds
  // 1850 x 1250.
  EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression(" 1800 +1200 .* 300 +300 ")))
      << list.toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("bleed")).size(), 1) << lines.join('\n').toStdString();
  EXPECT_EQ(st.counter(), QStringLiteral("1"));
}

TEST(PassPrint, PaddedCameraFileIsPrintedATruncatedOneIsLoggedOnceAndLeft) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  // After the start-up, which installs the daily log.
  QStringList logged;
  platform::setLogSink([&logged](const QString& text) { logged << text; });
  st.add(st.process(QStringLiteral("PDF")));
  const QByteArray camera = testengine::taggedCameraJpeg(QImage(600, 400, QImage::Format_RGB32));
  // Kilobytes after the end-of-image marker, as phones and cards leave them.
  const QByteArray padded = camera + QByteArray(3000, '\x5A') + QByteArray(1000, '\0');
  // Cuts off the end of the picture data together with the end-of-image marker, while the start of
  // the file stays a proper JPEG.
  const QByteArray truncated = camera.left(camera.size() - 700);
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), padded));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0002.JPG"), truncated));
  const QDateTime since = QDateTime::currentDateTime();
  // More passes than two files need, so a refusal logged again on a later pass would show in the
  // count below.
  for (int i = 0; i < 6; ++i) st.pass();
  EXPECT_EQ(waitForPdfs(since, 1).size(), 1);
  // The archived file still has its 4000 padding bytes: the original is kept as it came, not
  // encoded anew.
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Archive/IMG_0001.JPG")), padded);
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0002.JPG")), truncated);
  const QStringList refusals = logged.filter(QStringLiteral("IMG_0002.JPG"));
  ASSERT_EQ(refusals.size(), 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(refusals[0].contains(QLatin1String("ends before"))) << refusals[0].toStdString();
  platform::setLogSink({});
}

TEST(PassPrint, ResumedPictureKeepsItsApprovalAndPrintsOnlyTheMissingCopies) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord r = st.process(QStringLiteral("PDF"));
  r.PrintInterrupt = true;
  st.add(r);
  int asked = 0;
  QObject::connect(
      &passfixture::runner().gate(), &ApprovalGate::showRequested, &st.context,
      [&](const QImage&, const QString&) {
        // The question is answered even though none is expected; a wrong one then shows up as a
        // count and does not leave the pass waiting.
        ++asked;
        passfixture::runner().gate().answer(2, {});
      },
      Qt::QueuedConnection);
  // An earlier run saved the composite, was approved for three copies and
  // printed one before it stopped.
  const QString camera = st.watch.absoluteFilePath("IMG_0001.JPG");
  ASSERT_TRUE(testsupport::writeFile(camera, cameraJpeg(600, 400)));
  // These bytes are no picture, so a composite written again by the pass could not match them in
  // the comparison below.
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("Composites/IMG_0001.jpg"), "the earlier composite"));
  const QFileInfo fi(camera);
  // The key is made from path, size and modification time, so it is taken after the file is
  // written; writing the file again could give another key and the journal entry would not be
  // found.
  const OutputJournal::Key key = OutputJournal::keyOf(camera, fi.size(), fi.lastModified());
  OutputJournal journal(App::BsLogDB.get());
  ASSERT_TRUE(journal.recordNames(key, QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0001.jpg")));
  ASSERT_TRUE(journal.recordComposite(key));
  // Three copies approved and one recorded as printed leave two for this run.
  ASSERT_TRUE(journal.recordApproval(key, QStringLiteral("3")));
  ASSERT_TRUE(journal.recordPrinted(key, 1));

  const QDateTime since = QDateTime::currentDateTime();
  st.pass();
  st.pass();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(waitForPdfs(since, 2).size(), 2);
  // The earlier copy was entered in the journal only, so the counter holds just the two printed
  // now.
  EXPECT_EQ(st.counter(), QStringLiteral("2"));
  // A single name here means that no second composite was saved beside the earlier one.
  EXPECT_EQ(QDir(st.watch.filePath("Composites")).entryList(QDir::Files), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Composites/IMG_0001.jpg")), "the earlier composite");
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
  // With the picture archived its journal entry is gone, so nothing is left to resume.
  EXPECT_FALSE(journal.load(key).found);
}

namespace {

// The reasons of the two refusals: the private cupsd's, by the status name
// the program adds to its words (they come in the language of whoever
// asked), and ours for a queue that is gone (libcups gives only an errno
// text for it).
constexpr const char* kNotAccepting = "(server-error-not-accepting-jobs)";
constexpr const char* kNoSuchQueue = "no longer exists";

// Names of plain files only; the list is empty when the folder does not exist.
QStringList compositesIn(const QDir& watch) {
  return QDir(watch.filePath(QStringLiteral("Composites"))).entryList(QDir::Files);
}

// Copies before refusedAt are expected to print. A rejecting queue refuses from the first
// submission on, so refusedAt has to be 1 unless removed is set.
struct Refusal {
  int copies;
  int refusedAt;  // the submission the queue refuses (1 = the first copy)
  bool removed;   // the queue is removed just before that submission; else it rejects jobs
  const char* reason;
};

// A picture of a process printing on a queue that refuses a copy stays in
// the watch folder with its composite made once; nothing refused is counted
// and one log line names the printer and the printing system's reason. The
// queue mended and the program started again, only the missing copies are
// printed and the picture is archived.
void refusedThenMended(const Refusal& c) {
  Station st;
  QStringList lines;
  platform::setLogSink([&](const QString& line) { lines << line; });
  testengine::ExtraQueue queue(QStringLiteral("Refusing"));
  SetupRecord r = st.process(queue.name());
  r.PrintDuplicate = c.copies > 1;
  r.PrintDuplicateCount = QString::number(c.copies);
  st.add(r);
  // A rejecting queue is set up before the passes start; a queue to be removed has to work at
  // first, and the hook below takes it away.
  if (!c.removed) {
    ASSERT_TRUE(queue.reject());
  }
  const QDateTime since = QDateTime::currentDateTime();
  int submissions = 0;
  // Counts the submissions and acts only on the chosen one. With refusedAt 2, the first copy
  // passes untouched and the queue goes before the second.
  platform::setSubmitHook([&](const QString&) {
    if (++submissions != c.refusedAt || !c.removed) return;
    // The copies before it are done first, so their pages come out.
    testengine::waitForPdfs(since, c.refusedAt - 1, 0);
    queue.remove();
  });
  const QByteArray camera = cameraJpeg(600, 400);
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), camera));
  // The later passes show whether the refused picture is tried again in the same run, which would
  // add a second refusal line.
  for (int i = 0; i < 4; ++i) st.pass();
  // The hook refers to locals of this function and must not outlive them; the second run must not
  // trigger it either.
  platform::setSubmitHook({});

  const int before = c.refusedAt - 1;
  EXPECT_EQ(waitForPdfs(since, before).size(), before);
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0001.JPG")), camera);
  EXPECT_EQ(compositesIn(st.watch), QStringList{"IMG_0001.jpg"});
  const QString compositePath = st.watch.filePath("Composites/IMG_0001.jpg");
  const QByteArray composite = testsupport::readFile(compositePath);
  // The time is kept besides the bytes, because a composite made again could come out with
  // identical content.
  const QDateTime written = QFileInfo(compositePath).lastModified();
  EXPECT_EQ(st.counter(), QString::number(before));
  const QStringList refusals = lines.filter(QLatin1String(c.reason));
  ASSERT_EQ(refusals.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(refusals[0].contains(QStringLiteral("\"Refusing\""))) << refusals[0].toStdString();
  EXPECT_TRUE(refusals[0].contains(QStringLiteral("IMG_0001.JPG"))) << refusals[0].toStdString();
  // An accepted copy logs its job id, so the number of ids has to equal the copies that went
  // through.
  EXPECT_EQ(testengine::loggedJobIds(lines).size(), before) << lines.join('\n').toStdString();
  if (!c.removed) {
    EXPECT_TRUE(testengine::completedJobs(queue.name()).isEmpty());
  }

  ASSERT_TRUE(c.removed ? queue.add() : queue.accept());
  // From here on the list holds lines of the second run only, which the job count further down
  // relies on.
  lines.clear();
  // A new runner with empty PassMemory acts as the restarted program. What the first run
  // remembered about the refused picture is gone, so only stored data can tell which copies are
  // already printed.
  PassRunner nextRun(std::make_shared<PassMemory>());
  for (int i = 0; i < 3; ++i) passfixture::runPass(true, &nextRun);
  // The passes have to be over before the sink is taken off, or their last lines would be lost.
  nextRun.waitForEnd();
  platform::setLogSink({});
  // The time is from before the first run, so the PDFs of both runs count together: with two
  // copies, one from each.
  const QStringList pdfs = waitForPdfs(since, c.copies);
  ASSERT_EQ(pdfs.size(), c.copies);
  for (const QString& pdf : pdfs) EXPECT_TRUE(testengine::hasPicturePixels(pdf)) << pdf.toStdString();
  EXPECT_EQ(st.counter(), QString::number(c.copies));
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("IMG_0001.JPG")));
  EXPECT_EQ(compositesIn(st.watch), QStringList{"IMG_0001.jpg"});
  EXPECT_EQ(testsupport::readFile(compositePath), composite);
  EXPECT_EQ(QFileInfo(compositePath).lastModified(), written);
  // Each accepted copy's line names its job, which cupsd completed.
  const QList<int> jobs = testengine::loggedJobIds(lines);
  // Only the copies still missing become jobs: with copies 2 and refusedAt 2, that is 2 - 1 = 1.
  ASSERT_EQ(jobs.size(), c.copies - before) << lines.join('\n').toStdString();
  QList<int> completed;
  // cupsd completes a job some time after accepting it, so the list is read again for up to 50 x
  // 200 ms, until the last job is in it.
  for (int i = 0; i < 50; ++i) {
    completed = testengine::completedJobs(queue.name());
    if (completed.contains(jobs.last())) break;
    QTest::qWait(200);
  }
  for (int job : jobs) EXPECT_TRUE(completed.contains(job)) << job;
}

}  // namespace

TEST(PassPrint, ACopyARejectingQueueRefusesIsPrintedOnceAfterCupsacceptAndARestart) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  // The only copy is refused, so the first run prints nothing and the second prints the whole
  // order.
  refusedThenMended({1, 1, false, kNotAccepting});
}

TEST(PassPrint, ACopyForAQueueRemovedDuringThePassIsPrintedAfterTheQueueIsBackAndARestart) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  // The first copy prints, the queue disappears before the second, and the second run prints just
  // that one.
  refusedThenMended({2, 2, true, kNoSuchQueue});
}

namespace {

// Offsets that would put the picture wholly off the sheet are left out and
// the picture is centred. The log tells so once per picture, together with
// what became of the copy: accepted as a job (named by its id), or refused
// with the printing system's reason. No line calls a copy printed that the
// printing system did not take.
void offsetsOffTheSheet(bool rejecting) {
  Station st;
  QStringList lines;
  platform::setLogSink([&](const QString& line) { lines << line; });
  // Holds a queue only in the rejecting case, and declared out here it lasts beyond the if block
  // until the checks are done.
  std::optional<testengine::ExtraQueue> refusing;
  if (rejecting) {
    refusing.emplace(QStringLiteral("Refusing"));
    ASSERT_TRUE(refusing->reject());
  }
  const QString printer = rejecting ? refusing->name() : QStringLiteral("PDF");
  SetupRecord r = st.process(printer);
  // What the offset window stores for "99999999999" and "-1e12".
  r.PrintMainTopOffset = 2147483647;
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
  // that literal would not give an int constant.
  r.PrintMainLeftOffset = -2147483647 - 1;
  r.PrintDuplicate = true;
  r.PrintDuplicateCount = QStringLiteral("2");
  // On the rejecting queue no page can come out, so there is none to wait for.
  const QStringList pdfs = st.printOne(r, rejecting ? 0 : 2);
  if (rejecting) {
    // Later passes of the run leave the refused picture alone, silently.
    st.pass();
    st.pass();
  }
  platform::setLogSink({});
  const QString all = lines.join('\n');
  const QString leftOut = QStringLiteral(
      "without the print offsets of the process (top 2147483647, left -2147483648), which would put it "
      "wholly off the sheet");
  const QStringList told = lines.filter(QStringLiteral("print offsets"));
  // Two copies are ordered, yet one line is expected: the offsets are told once for the picture,
  // not for each copy.
  ASSERT_EQ(told.size(), 1) << all.toStdString();
  EXPECT_TRUE(told[0].contains(leftOut)) << told[0].toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("it is printed")).isEmpty()) << all.toStdString();

  if (!rejecting) {
    ASSERT_EQ(pdfs.size(), 2);
    // Centred as without offsets: the grey picture covers the whole sheet.
    for (const QString& pdf : pdfs) EXPECT_TRUE(testengine::hasPicturePixels(pdf, 0.95)) << pdf.toStdString();
    const QList<int> jobs = testengine::loggedJobIds(lines);
    ASSERT_EQ(jobs.size(), 2) << all.toStdString();
    // Told with the first copy's acceptance, which names the job cupsd
    // then completes; nothing before it speaks of printing.
    EXPECT_TRUE(told[0].endsWith(
        QStringLiteral("was accepted by the printer \"PDF\" as job %1, printed ").arg(jobs[0]) + leftOut +
        QLatin1Char('.')))
        << told[0].toStdString();
    // The position of the line about the offsets; the loop checks that the lines logged before it
    // do not mention printing.
    const qsizetype at = lines.indexOf(told[0]);
    for (qsizetype i = 0; i < at; ++i)
      EXPECT_FALSE(lines[i].contains(QStringLiteral("print"), Qt::CaseInsensitive)) << lines[i].toStdString();
    EXPECT_TRUE(testengine::jobCompletes(QStringLiteral("PDF"), jobs[0]));
    EXPECT_EQ(st.counter(), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
    return;
  }
  EXPECT_TRUE(pdfs.isEmpty()) << pdfs.join(' ').toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("accepted by")).isEmpty()) << all.toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("printed without")).isEmpty()) << all.toStdString();
  EXPECT_TRUE(testengine::loggedJobIds(lines).isEmpty()) << all.toStdString();
  // Told in the one line of the refusal, with cupsd's own reason.
  const QStringList refusals = lines.filter(QLatin1String(kNotAccepting));
  ASSERT_EQ(refusals.size(), 1) << all.toStdString();
  // The same line has to carry both the reason and the left-out offsets; two separate lines would
  // fail here.
  EXPECT_EQ(refusals[0], told[0]);
  EXPECT_TRUE(
      refusals[0].contains(QStringLiteral("IMG_0001.JPG\" of process \"Printing booth\" was not finished: "
                                          "a copy could not be printed on \"Refusing\"")))
      << refusals[0].toStdString();
  EXPECT_TRUE(testengine::completedJobs(refusing->name()).isEmpty());
  // Refused copies do not count, and the picture stays in the watch folder, not in the archive.
  EXPECT_EQ(st.counter(), QStringLiteral("0"));
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("IMG_0001.JPG")));
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
}

}  // namespace

TEST(PassPrint, OffsetsThatPutThePictureOffTheSheetAreLeftOutWithOneLogLine) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  offsetsOffTheSheet(false);
}

TEST(PassPrint, OffsetsLeftOutOfACopyARejectingQueueRefusesAreToldWithTheRefusalNeverAsPrinted) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  offsetsOffTheSheet(true);
}

TEST(PassPrint, APageSetupWithoutPrintableAreaIsRefusedOnceAndThePrintersDefaultPaperIsUsed) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  QStringList lines;
  platform::setLogSink([&](const QString& line) { lines << line; });
  SetupRecord r = st.process(QStringLiteral("PDF"));
  // Starts from the process's own page setup and changes only the margins, so that nothing else
  // can be the cause of the refusal.
  platform::PrinterPageSetup setup = platform::PrinterPageSetup::fromBase64(r.PrinterSetupSettings);
  ASSERT_TRUE(setup.parsed);
  setup.marginLeft = setup.marginRight = 250;  // 500 points off a page 432 wide
  r.PrinterSetupSettings = setup.toBase64();
  st.add(r);
  const std::optional<QSizeF> paper = platform::defaultPaperSize(QStringLiteral("PDF"));
  ASSERT_TRUE(paper);
  const QDateTime since = QDateTime::currentDateTime();
  const QByteArray camera = cameraJpeg(600, 400);
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), camera));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0002.JPG"), camera));
  // Two pictures go through the same faulty setup, so a refusal told for each picture would give
  // two lines below.
  for (int i = 0; i < 4; ++i) st.pass();
  const QStringList pdfs = waitForPdfs(since, 2);
  platform::setLogSink({});
  ASSERT_EQ(pdfs.size(), 2);
  for (const QString& pdf : pdfs) {
    EXPECT_TRUE(testengine::hasPicturePixels(pdf)) << pdf.toStdString();
    const QString info = QString::fromLatin1(testsupport::runProgram(QStringLiteral("pdfinfo"), {pdf}));
    const auto m = QRegularExpression(QStringLiteral("Page size: +([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // The queue may turn the page, so the sides are compared by length and not by the order in
    // which pdfinfo gives them.
    const double shorter = qMin(m.captured(1).toDouble(), m.captured(2).toDouble());
    const double longer = qMax(m.captured(1).toDouble(), m.captured(2).toDouble());
    // One point of tolerance allows for rounding of the paper size on its way into the PDF.
    EXPECT_NEAR(shorter, paper->width(), 1) << info.toStdString();
    EXPECT_NEAR(longer, paper->height(), 1) << info.toStdString();
  }
  const QStringList refusals = lines.filter(QStringLiteral("no printable area"));
  ASSERT_EQ(refusals.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(refusals[0].contains(QStringLiteral("Printing booth"))) << refusals[0].toStdString();
  // The setup is refused but the copies are not: both pictures print on the default paper and both
  // are counted.
  EXPECT_EQ(st.counter(), QStringLiteral("2"));
}
