// The test print on paper, against the private cupsd with its cups-pdf
// queue "PDF": the job, its image, the caption, the count and every way the
// run can fail.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTransform>
#include <functional>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "PrintTestCases.h"
#include "core/App.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "engine/PrintTest.h"
#include "platform/DialogService.h"
#include "platform/EffectBindings.h"
#include "platform/Log.h"
#include "platform/PrinterPageSetup.h"
#include "platform/PrinterService.h"
#include "support/TestSupport.h"

namespace {

using testengine::haveCups;
using testengine::pdfsSince;
using testengine::waitForPdfs;

QString fixture(const char* name) { return testsupport::fixturePath(QString::fromLatin1(name)); }

QString pageSetup(bool landscape, const QString& printer = QStringLiteral("PDF")) {
  platform::PrinterPageSetup s;
  s.printerName = printer;
  s.paperWidth = 288;
  s.paperHeight = 432;
  s.landscape = landscape;
  return s.toBase64();
}

struct Station : testengine::PassStation {
  QStringList logLines;
  Station() {
    EffectBindings::Load(qEnvironmentVariable("BRISOLA_PLUGIN_DIR"));
    platform::setLogSink([this](const QString& line) { logLines << line; });
  }
  ~Station() { platform::setLogSink({}); }
  QString stored() { return passfixture::storedCount(*App::BsLogDB, QStringLiteral("0")); }

  // A 6 x 4 process printing `file` on "PDF".
  static SetupRecord process(const QString& file, bool landscapePage = true) {
    SetupRecord r;
    r.ClearSet();
    r.PaperWidth = 6;
    r.Paperheight = 4;
    r.TestPrintItem = file;
    r.PrinterName = QStringLiteral("PDF");
    r.PrinterSetupSettings = pageSetup(landscapePage);
    return r;
  }
};

// The printed page at 300 dpi.
QImage render(const QString& pdf) {
  const QString base =
      QDir::temp().filePath(QStringLiteral("brisola-tp-%1").arg(QCoreApplication::applicationPid()));
  testsupport::runProgram(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", pdf, base});
  QImage img(base + QStringLiteral(".png"));
  QFile::remove(base + QStringLiteral(".png"));
  return img.convertToFormat(QImage::Format_RGB32);
}

char colourAt(const QImage& img, int x, int y) {
  const QColor c = img.pixelColor(x, y);
  if (c.red() > 200 && c.green() < 70 && c.blue() < 70) return 'R';
  if (c.green() > 200 && c.red() < 70 && c.blue() < 70) return 'G';
  if (c.blue() > 200 && c.red() < 70 && c.green() < 70) return 'B';
  return '.';
}

// The box around the caption's black glyphs.
QRect blackBox(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qRed(row[x]) < 50 && qGreen(row[x]) < 50 && qBlue(row[x]) < 50) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// Runs the test print of r and waits for its page: the one PDF printed;
// empty, with the failure reported, when the run failed or printed another
// number of pages.
QString printedPdf(const SetupRecord& r) {
  const QDateTime since = QDateTime::currentDateTime();
  PrintTest t(r);
  if (!t.Processing()) {
    ADD_FAILURE() << "the test print failed: " << t.Failure.toStdString();
    return {};
  }
  const QStringList pdfs = waitForPdfs(since, 1, 300);
  if (pdfs.size() != 1) {
    ADD_FAILURE() << pdfs.size() << " pages printed, not 1";
    return {};
  }
  return pdfs[0];
}

// The test print of r with the photo's name as its caption: black DejaVu
// Sans at fontSize, centred. The printed page at 300 dpi; a null picture
// when no page came out.
QImage captionPage(SetupRecord r, int fontSize) {
  r.PrintFileName = true;
  r.FontSize = QString::number(fontSize);
  r.CyanVal = r.MagentaVal = r.YellowVal = 100;
  r.TypeFontName = QStringLiteral("DejaVu Sans");
  r.TextAlign = QStringLiteral("Center");
  const QString pdf = printedPdf(r);
  return pdf.isEmpty() ? QImage() : render(pdf);
}

}  // namespace

TEST(PrintTestPrint, SmallUntaggedPhotoPrintsOneFullPageImageAndCountsOnce) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  QSignalSpy shown(&PrintCounter::instance(), &PrintCounter::countChanged);
  const QString before = PrintCounter::instance().count();
  const SetupRecord r = Station::process(fixture("testprint_landscape.jpg"));
  const QDateTime since = QDateTime::currentDateTime();
  PrintTest t(r);
  ASSERT_TRUE(t.Processing()) << t.Failure.toStdString();
  const QStringList pdfs = waitForPdfs(since, 1);
  ASSERT_EQ(pdfs.size(), 1);
  const QByteArray info = testsupport::runProgram(QStringLiteral("pdfinfo"), {pdfs[0]});
  EXPECT_TRUE(info.contains("432 x 288 pts") || info.contains("288 x 432 pts")) << info.toStdString();
  const QString list =
      QString::fromLatin1(testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdfs[0]}));
  EXPECT_EQ(list.count(QRegularExpression(QStringLiteral("\\n +\\d+ +\\d+ +image"))), 1)
      << list.toStdString();
  EXPECT_TRUE(list.contains(QRegularExpression(" 1800 +1200 .* 300 +300 "))) << list.toStdString();
  const QString after = QString::number(before.toInt() + 1);
  EXPECT_EQ(PrintCounter::instance().count(), after);
  EXPECT_EQ(st.stored(), after);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(st.dialogs.count(), 0);
  // One line: the job cupsd accepted, by its id.
  ASSERT_EQ(st.logLines.size(), 1) << st.logLines.join('\n').toStdString();
  const QList<int> jobs = testengine::loggedJobIds(st.logLines);
  ASSERT_EQ(jobs.size(), 1) << st.logLines[0].toStdString();
  EXPECT_TRUE(st.logLines[0].contains(QStringLiteral("testprint_landscape.jpg")))
      << st.logLines[0].toStdString();
  EXPECT_TRUE(testengine::jobCompletes(QStringLiteral("PDF"), jobs[0])) << jobs[0];
}

TEST(PrintTestPrint, PortraitPageHasBothKindsOfPhotoUprightWithTheCaptionAlongTheBottom) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  // The same pictures ten times larger, to show the caption follows the
  // paper, not the pixels.
  auto larger = [](const char* name, const char* to) {
    const QImage small(fixture(name));
    const QString path = QDir(testsupport::homeDir()).filePath(QString::fromLatin1(to));
    EXPECT_TRUE(small.scaled(small.size() * 10).save(path, "JPG", 90));
    return path;
  };
  struct C {
    QString file;
    bool portraitPhoto;
  };
  const std::vector<C> cases = {{fixture("testprint_landscape.jpg"), false},
                                {larger("testprint_landscape.jpg", "big_landscape.jpg"), false},
                                {fixture("testprint_portrait.jpg"), true},
                                {larger("testprint_portrait.jpg", "big_portrait.jpg"), true}};
  std::vector<int> captionHeights;
  for (const C& c : cases) {
    QImage page = captionPage(Station::process(c.file, false), 20);  // a fifth of an inch
    ASSERT_EQ(page.size(), QSize(1200, 1800)) << c.file.toStdString();
    // A landscape photo lies across the portrait page; it is seen upright
    // with the page turned a quarter clockwise.
    if (!c.portraitPhoto) page = page.transformed(QTransform().rotate(90));
    const QSize s = page.size();
    EXPECT_EQ(colourAt(page, 20, 20), 'R') << c.file.toStdString();
    EXPECT_EQ(colourAt(page, s.width() - 20, 20), 'G') << c.file.toStdString();
    EXPECT_EQ(colourAt(page, 20, s.height() * 17 / 20), 'B') << c.file.toStdString();
    const QRect caption = blackBox(page);
    ASSERT_FALSE(caption.isEmpty()) << c.file.toStdString();
    EXPECT_GT(caption.width(), caption.height()) << c.file.toStdString();
    EXPECT_GT(caption.top(), s.height() * 9 / 10) << c.file.toStdString();
    EXPECT_NEAR(caption.center().x(), s.width() / 2, s.width() / 10) << c.file.toStdString();
    captionHeights.push_back(caption.height());
  }
  // 20 hundredths of an inch at 300 dpi: 60 dots of type; the glyphs' ink a
  // little less.
  for (int h : captionHeights) {
    EXPECT_GT(h, 30);
    EXPECT_LT(h, 70);
    EXPECT_NEAR(h, captionHeights[0], 4);
  }
}

TEST(PrintTestPrint, EachFailureShowsOneMessageLogsOneLineAndPrintsNothing) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  // Queues that exist but take no job now: one rejecting jobs, one stopped.
  testengine::ExtraQueue rejecting(QStringLiteral("Rejecting"));
  testengine::ExtraQueue stopped(QStringLiteral("Stopped"));
  ASSERT_TRUE(rejecting.reject());
  ASSERT_TRUE(stopped.stop());
  const auto on = [](const QString& queue) {
    return [queue](SetupRecord& r) {
      r.PrinterName = queue;
      r.PrinterSetupSettings = pageSetup(true, queue);
    };
  };
  struct Case {
    printtestcases::Failure failure;
    QString says;  // what the message says beside the failure's own text
  };
  std::vector<Case> cases;
  for (const printtestcases::Failure& f : printtestcases::compositionFailures()) cases.push_back({f, {}});
  cases.push_back(
      {{"a missing printer", on(QStringLiteral("NoSuchPrinter"))}, QStringLiteral("NoSuchPrinter")});
  // The printing system's own reason, by its status name (its words are
  // in the language of whoever asked).
  cases.push_back(
      {{"a rejecting queue", on(rejecting.name())}, QStringLiteral("(server-error-not-accepting-jobs)")});
  cases.push_back({{"a stopped queue", on(stopped.name())}, QStringLiteral("\"Stopped\" is stopped")});
  const QDateTime since = QDateTime::currentDateTime();
  const QString count = PrintCounter::instance().count();
  for (const Case& c : cases) {
    const char* what = c.failure.what;
    st.dialogs.clear();
    st.logLines.clear();
    SetupRecord r = Station::process(fixture("testprint_landscape.jpg"));
    c.failure.change(r);
    PrintTest t(r);
    EXPECT_FALSE(t.Processing()) << what;
    ASSERT_EQ(st.dialogs.count(), 1) << what;
    EXPECT_TRUE(st.dialogs.texts()[0].startsWith(QStringLiteral("The test print was not printed.")))
        << st.dialogs.texts()[0].toStdString();
    EXPECT_TRUE(st.dialogs.texts()[0].contains(c.says))
        << what << ": " << st.dialogs.texts()[0].toStdString();
    ASSERT_EQ(st.logLines.size(), 1) << what << ": " << st.logLines.join('\n').toStdString();
    EXPECT_TRUE(st.logLines[0].contains(c.says)) << what << ": " << st.logLines[0].toStdString();
    EXPECT_EQ(PrintCounter::instance().count(), count) << what;
  }
  QTest::qWait(1500);
  EXPECT_TRUE(pdfsSince(since).isEmpty());
  EXPECT_EQ(st.stored(), count);
  EXPECT_TRUE(testengine::completedJobs(rejecting.name()).isEmpty());
  EXPECT_TRUE(testengine::completedJobs(stopped.name()).isEmpty());
  // Nothing waits in the stopped queue to come out when it is started.
  const QString waiting = QString::fromLocal8Bit(
      testsupport::runProgram(QStringLiteral("lpstat"), {QStringLiteral("-o"), stopped.name()}));
  EXPECT_TRUE(waiting.trimmed().isEmpty()) << waiting.toStdString();
}

TEST(PrintTestPrint, AStoredSetupWithoutPrintableAreaIsRefusedWithOneLineAndTheDefaultPaperIsUsed) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord r = Station::process(fixture("testprint_landscape.jpg"));
  platform::PrinterPageSetup setup = platform::PrinterPageSetup::fromBase64(r.PrinterSetupSettings);
  setup.marginTop = 150;
  setup.marginBottom = 150;  // 300 points off a page 288 high
  r.PrinterSetupSettings = setup.toBase64();
  const std::optional<QSizeF> paper = platform::defaultPaperSize(QStringLiteral("PDF"));
  ASSERT_TRUE(paper);
  const QString pdf = printedPdf(r);
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(testengine::hasPicturePixels(pdf, 0.5));
  const QImage page = render(pdf);
  EXPECT_NEAR(page.width(), paper->width() * 300 / 72, 2);
  EXPECT_NEAR(page.height(), paper->height() * 300 / 72, 2);
  EXPECT_EQ(st.logLines.filter(QStringLiteral("no printable area")).size(), 1)
      << st.logLines.join('\n').toStdString();
  EXPECT_EQ(testengine::loggedJobIds(st.logLines).size(), 1);
  EXPECT_EQ(st.logLines.size(), 2) << st.logLines.join('\n').toStdString();
}

TEST(PrintTestPrint, RunAsksForAJpegAndACancelForgetsTheEarlierChoice) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord working = Station::process(QStringLiteral("/earlier/choice.jpg"));
  st.dialogs.queuePath(QString());  // cancelled
  EXPECT_FALSE(PrintTest::Run(working));
  EXPECT_TRUE(working.TestPrintItem.isEmpty());
  ASSERT_EQ(st.dialogs.count(), 1);
  const platform::DialogRequest asked = st.dialogs.requests()[0];
  EXPECT_EQ(asked.kind, platform::DialogKind::OpenFile);
  EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.jpg *.jpeg *.JPG *.JPEG")))
      << asked.filter.toStdString();

  const QDateTime since = QDateTime::currentDateTime();
  st.dialogs.queuePath(fixture("testprint_portrait.jpg"));
  const QString before = PrintCounter::instance().count();
  EXPECT_TRUE(PrintTest::Run(working));
  EXPECT_EQ(working.TestPrintItem, fixture("testprint_portrait.jpg"));
  EXPECT_EQ(waitForPdfs(since, 1).size(), 1);
  EXPECT_EQ(PrintCounter::instance().count(), QString::number(before.toInt() + 1));
  EXPECT_EQ(st.dialogs.count(), 2);  // the two open dialogs, no message
}

TEST(PrintTestPrint, ReadOnlyLogDatabaseShowsBothCountBoxesAndThePageIsPrinted) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  ASSERT_TRUE(App::BsLogDB->execute(QStringLiteral("PRAGMA query_only = ON")));
  const QDateTime since = QDateTime::currentDateTime();
  PrintTest t(Station::process(fixture("testprint_landscape.jpg")));
  EXPECT_TRUE(t.Processing());
  EXPECT_EQ(waitForPdfs(since, 1).size(), 1);
  const QStringList texts = st.dialogs.texts();
  ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Database Error: "))) << texts[0].toStdString();
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Something went wrong. Print Count")))
      << texts[1].toStdString();
}

TEST(PrintTestPrint, ACaptionWithNothingLeftToShowIsSkipped) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  // A name of three characters loses them all to "Exclude Extension".
  const QString bare = QDir(testsupport::homeDir()).filePath(QStringLiteral("IMG"));
  ASSERT_TRUE(QFile::copy(fixture("testprint_landscape.jpg"), bare));
  SetupRecord r = Station::process(bare);
  r.PrintFileName = true;
  r.IncludeExtension = true;
  r.FontSize = QStringLiteral("20");
  r.CyanVal = r.MagentaVal = r.YellowVal = 100;
  const QDateTime since = QDateTime::currentDateTime();
  PrintTest t(r);
  ASSERT_TRUE(t.Processing()) << t.Failure.toStdString();
  EXPECT_FALSE(t.TextTag);
  const QStringList pdfs = waitForPdfs(since, 1, 300);
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_TRUE(blackBox(render(pdfs[0])).isEmpty());
  EXPECT_EQ(st.dialogs.count(), 0);
}

TEST(PrintTestPrint, WithoutAPageSetupOfOursThePrintersDefaultPaperIsUsed) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  SetupRecord r = Station::process(fixture("testprint_landscape.jpg"));
  r.PrinterSetupSettings.clear();
  const std::optional<QSizeF> paper = platform::defaultPaperSize(QStringLiteral("PDF"));
  ASSERT_TRUE(paper);
  const QString pdf = printedPdf(r);
  ASSERT_FALSE(pdf.isEmpty());
  // The queue's own paper, portrait; the picture stretched over it, turned.
  const QImage page = render(pdf);
  const QSize dots(qRound(paper->width() * 300 / 72), qRound(paper->height() * 300 / 72));
  ASSERT_NEAR(page.width(), dots.width(), 2);
  ASSERT_NEAR(page.height(), dots.height(), 2);
  const int w = page.width(), h = page.height();
  // A quarter turn counter-clockwise: top-right to top-left, top-left to
  // bottom-left, bottom-left to bottom-right.
  EXPECT_EQ(colourAt(page, 20, 20), 'G');
  EXPECT_EQ(colourAt(page, 20, h - 20), 'R');
  EXPECT_EQ(colourAt(page, w - 20, h - 20), 'B');
}

// The caption is type on paper: a 600-pixel and a 6000-pixel photo give the
// same printed caption at font size 12 (within 2 dots), and it is drawn at
// print resolution, not small and magnified: its edges are as crisp for the
// small photo as for the large one. The log names the file of every test
// print that is refused.
TEST(PrintTestPrint, TheCaptionPrintsAtItsFontSizeAndSharpWhateverThePhotosPixels) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  Station st;
  struct Measured {
    int height = 0;
    double blur = 0;  // pixels between ink and paper, per pixel of ink
  };
  std::vector<Measured> measured;
  for (int width : {600, 6000}) {
    QImage photo(width, width * 2 / 3, QImage::Format_RGB32);
    photo.fill(QColor(235, 235, 235));
    const QString path = QDir(testsupport::homeDir()).filePath(QStringLiteral("Party_%1.jpg").arg(width));
    ASSERT_TRUE(photo.save(path, "JPG", 95));
    QImage page = captionPage(Station::process(path), 12);
    // The 6 x 4 page may come out standing; seen with the photo upright.
    if (page.height() > page.width()) page = page.transformed(QTransform().rotate(90));
    ASSERT_EQ(page.size(), QSize(1800, 1200)) << width;
    const QRect caption = blackBox(page);
    ASSERT_FALSE(caption.isEmpty()) << width;
    EXPECT_GT(caption.top(), 1200 * 9 / 10) << width;
    Measured m;
    m.height = caption.height();
    int ink = 0, between = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
      for (int x = caption.left(); x <= caption.right(); ++x) {
        const int g = qGray(page.pixel(x, y));
        ink += g < 50;
        between += g >= 50 && g < 200;
      }
    ASSERT_GT(ink, 0) << width;
    m.blur = double(between) / ink;
    measured.push_back(m);
  }
  // 12 points: a sixth of an inch of type, 50 dots; the glyphs' ink less.
  EXPECT_GT(measured[0].height, 25);
  EXPECT_LT(measured[0].height, 50);
  EXPECT_NEAR(measured[0].height, measured[1].height, 2);
  EXPECT_LT(measured[0].blur, measured[1].blur * 1.25 + 0.05)
      << measured[0].blur << " against " << measured[1].blur;

  // Refused for its paper size: the log line names the picture.
  st.logLines.clear();
  SetupRecord r = Station::process(fixture("testprint_landscape.jpg"));
  r.PaperWidth = 0;
  PrintTest t(r);
  EXPECT_FALSE(t.Processing());
  ASSERT_EQ(st.logLines.size(), 1);
  EXPECT_TRUE(st.logLines[0].startsWith(QStringLiteral("The test print of \"testprint_landscape.jpg\"")))
      << st.logLines[0].toStdString();
}
