/*
 * Checks how a picture becomes a printed page, from the arithmetic of placement up to the PDF that
 * a private CUPS queue produces. The printing cases send a picture with coloured corners through
 * PrintStep::printCopy, wait for the PDF, render it at printer resolution and read the corners
 * back as letters, so a shift, turn or scaling shows as a wrong letter. The start time has to be
 * taken before the copy is sent, because finished PDFs are found by that time. Cases that need the
 * queue are skipped when no private cupsd is there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTransform>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "PageSetups.h"
#include "engine/PrintStep.h"
#include "platform/PrinterService.h"
#include "support/TestSupport.h"

namespace {

using testengine::haveCups;
using testengine::pdfsSince;
using testengine::sixByFour;

// Waits for `count` PDFs, then lets the last one be closed.
QStringList waitForPdfs(const QDateTime& since, int count) {
  return testengine::waitForPdfs(since, count, 300);
}

// A picture with coloured corner markers: red top-left, green top-right,
// blue bottom-left, grey elsewhere.
QImage markers(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(128, 128, 128));
  // Half the shorter side caps the marker so that corners cannot overlap: a 100 x 100 picture gets
  // markers of 50, an 1850 x 1250 one gets 120. With the fourth corner left grey, every quarter
  // turn gives a different pattern.
  const int m = qMin(120, qMin(w, h) / 2);
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) {
      img.setPixel(x, y, qRgb(255, 0, 0));
      img.setPixel(w - 1 - x, y, qRgb(0, 255, 0));
      img.setPixel(x, h - 1 - y, qRgb(0, 0, 255));
    }
  return img;
}

// The page as printed. A landscape page may come out of the queue on
// portrait media turned a quarter counter-clockwise; it is turned back.
QImage render(const QString& pdf, bool landscape = false) {
  // The process id keeps test processes that run side by side from overwriting each other's
  // rendering.
  const QString base =
      QDir::temp().filePath(QStringLiteral("brisola-render-%1").arg(QCoreApplication::applicationPid()));
  int rc = -1;
  // At 300 dots per inch a page of 432 x 288 points becomes 1800 x 1200 pixels, so the coordinates
  // the tests sample are printer dots.
  testsupport::runProgram(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", pdf, base}, &rc);
  // If nothing was rendered this is a null image, and the size assertion in the calling test stops
  // it before a pixel is read.
  QImage img(base + QStringLiteral(".png"));
  QFile::remove(base + QStringLiteral(".png"));
  if (landscape && img.height() > img.width()) img = img.transformed(QTransform().rotate(90));
  return img;
}

// Gives a letter for a nearly pure colour and '.' for the rest; the slack in the limits absorbs
// small colour changes on the way through the queue, while the grey of 128 matches none of them.
char colourAt(const QImage& img, int x, int y) {
  const QColor c = img.pixelColor(x, y);
  if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return 'R';
  if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return 'G';
  if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return 'B';
  return '.';
}

}  // namespace

TEST(PrintLayer, PageSetupTextRoundTripsAndForeignTextReadsAsDefaults) {
  platform::PrinterPageSetup s = sixByFour(true);
  s.marginLeft = 9.5;
  const platform::PrinterPageSetup back = platform::PrinterPageSetup::fromBase64(s.toBase64());
  EXPECT_TRUE(back.parsed);
  EXPECT_EQ(back.printerName, s.printerName);
  EXPECT_EQ(back.paperWidth, 288);
  EXPECT_EQ(back.marginLeft, 9.5);
  EXPECT_TRUE(back.landscape);
  // The paper is stored upright, 288 wide, and the landscape flag swaps the sides here.
  EXPECT_EQ(back.pageSize(), QSizeF(432, 288));
  // Pins the stored form too: Base64 over lines of key=value text, with the printer name first.
  EXPECT_EQ(QString::fromLatin1(QByteArray::fromBase64(s.toBase64().toLatin1())).section('\n', 0, 0),
            QStringLiteral("PrinterName=PDF"));
  // The last text has a known key with a value that is no number, which must fail the whole parse
  // and not just that key.
  for (const QString& foreign : {QString(), QStringLiteral("AAAAAQAAAAIAAAAD"), QStringLiteral("!!!"),
                                 QString::fromLatin1(QByteArray("PaperWidth=abc\n").toBase64())}) {
    const auto d = platform::PrinterPageSetup::fromBase64(foreign);
    EXPECT_FALSE(d.parsed) << foreign.toStdString();
    EXPECT_EQ(d.resolution, 300);
  }
}

TEST(PrintLayer, TurnPlacementAndCopies) {
  // The picture is centred, so one larger than the page starts at a negative point: (1800 - 1850)
  // / 2 = -25 across and (1200 - 1250) / 2 = -25 down.
  EXPECT_EQ(PrintStep::placement({1800, 1200}, {1850, 1250}, false, 0, 0), QPoint(-25, -25));
  // The first offset moves down and the second moves right: -25 + 20 = -5 and -25 + 10 = -15.
  EXPECT_EQ(PrintStep::placement({1800, 1200}, {1850, 1250}, false, 10, 20), QPoint(-5, -15));
  // On a turned page the offsets turn clockwise with the picture: 10 down becomes 10 left, -25 -
  // 10 = -35, and 20 right becomes 20 down, -25 + 20 = -5.
  EXPECT_EQ(PrintStep::placement({1200, 1800}, {1250, 1850}, true, 10, 20), QPoint(-35, -5));
  EXPECT_TRUE(PrintStep::needsTurn({288, 432}, {1850, 1250}));
  EXPECT_FALSE(PrintStep::needsTurn({432, 288}, {1850, 1250}));
  EXPECT_TRUE(PrintStep::needsTurn({432, 288}, {1250, 1850}));
  // A square page counts as landscape, so an upright picture is turned on it.
  EXPECT_TRUE(PrintStep::needsTurn({432, 432}, {1250, 1850}));
  struct C {
    QString text;
    int copies;
  };
  // Fractions are cut off, not rounded, and text that is no positive number gives 0 copies.
  for (const C& c : {C{"3", 3}, C{"2.5", 2}, C{"", 0}, C{"abc", 0}, C{"0", 0}, C{"-1", 0}, C{"1", 1}})
    EXPECT_EQ(PrintStep::copiesFrom(c.text), c.copies) << c.text.toStdString();
}

// libcups reads the home's printer options once per process, and each case
// has a home of its own: the case runs in a child of its own.
TEST(PrintLayer, LpoptionsMakesThePrinterTheDefault) {
  // The child case does not look for the cupsd itself; this skip covers both.
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  QByteArray out;
  EXPECT_TRUE(
      testsupport::runCaseInChild("PrintLayer.DISABLED_ChildLpoptionsMakesThePrinterTheDefault", &out))
      << out.toStdString();
}

TEST(PrintLayer, DISABLED_ChildLpoptionsMakesThePrinterTheDefault) {
  // The DISABLED_ prefix keeps the case out of ordinary runs, and this guard also skips it when
  // disabled tests are run in the parent, where libcups may already have read its options.
  if (!testsupport::inChildCase()) GTEST_SKIP();
  QString error;
  EXPECT_TRUE(platform::setDefaultPrinter(QStringLiteral("PDF"), &error)) << error.toStdString();
  EXPECT_EQ(platform::defaultPrinterName(), QStringLiteral("PDF"));
  // A name is one argument, never a command line.
  EXPECT_FALSE(platform::setDefaultPrinter(QStringLiteral("PDF; touch /tmp/brisola-pwned"), &error));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/brisola-pwned")));
}

TEST(PrintLayer, CopyIsA300PpiImageCentredOnThePage) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  const QDateTime since = QDateTime::currentDateTime();
  const auto r = PrintStep::printCopy(markers(1850, 1250), sixByFour(true), QStringLiteral("PDF"),
                                      QStringLiteral("IMG_0001.jpg"), PrintStep::Layout::pixelPerDot(0, 0));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.resolution, 300);
  const QStringList pdfs = waitForPdfs(since, 1);
  ASSERT_EQ(pdfs.size(), 1);
  const QByteArray info = testsupport::runProgram(QStringLiteral("pdfinfo"), {pdfs[0]});
  // The queue may leave the media upright, so both orders of the sides are accepted; render()
  // evens this out below.
  EXPECT_TRUE(info.contains("432 x 288 pts") || info.contains("288 x 432 pts")) << info.toStdString();
  const QByteArray list = testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdfs[0]});
  // The embedded image must keep its own 1850 x 1250 pixels at 300 ppi both ways, which proves it
  // was not resampled on the way.
  EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression(" 1850 +1250 .* 300 +300 ")))
      << list.toStdString();
  const QImage page = render(pdfs[0], true);
  ASSERT_EQ(page.size(), QSize(1800, 1200));
  EXPECT_EQ(colourAt(page, 10, 10), 'R');
  EXPECT_EQ(colourAt(page, 1790, 10), 'G');
  EXPECT_EQ(colourAt(page, 10, 1190), 'B');
  // 25 dots of the picture lie beyond each edge: the marker is 95 dots wide.
  EXPECT_EQ(colourAt(page, 90, 50), 'R');
  EXPECT_EQ(colourAt(page, 100, 50), '.');
}

TEST(PrintLayer, LandscapePictureTurnsOnAPortraitPage) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  const QDateTime since = QDateTime::currentDateTime();
  const auto r = PrintStep::printCopy(markers(1850, 1250), sixByFour(false), QStringLiteral("PDF"),
                                      QStringLiteral("turned"), PrintStep::Layout::pixelPerDot(0, 0));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const QStringList pdfs = waitForPdfs(since, 1);
  ASSERT_EQ(pdfs.size(), 1);
  const QImage page = render(pdfs[0]);
  ASSERT_EQ(page.size(), QSize(1200, 1800));
  // A quarter turn clockwise: top-left goes to top-right, bottom-left to top-left.
  EXPECT_EQ(colourAt(page, 1190, 10), 'R');
  EXPECT_EQ(colourAt(page, 10, 10), 'B');
  // Top-right ends at bottom-right, which rules out a mirrored page that the first two corners
  // alone might not reveal.
  EXPECT_EQ(colourAt(page, 1190, 1790), 'G');
}

TEST(PrintLayer, MissingPrinterPrintsNothingElsewhere) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  const QDateTime since = QDateTime::currentDateTime();
  const auto r = PrintStep::printCopy(markers(100, 100), sixByFour(true), QStringLiteral("NoSuchPrinter"),
                                      QStringLiteral("x"), PrintStep::Layout::pixelPerDot(0, 0));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains(QStringLiteral("NoSuchPrinter")));
  // Printing is asynchronous, so an immediate look would find no PDF even if the job had gone to
  // another queue.
  QTest::qWait(1500);
  EXPECT_TRUE(pdfsSince(since).isEmpty());
}

TEST(PrintLayer, AnAcceptedCopyHasItsJobIdAPageThatCannotBeLaidIsNeverSubmitted) {
  if (!haveCups()) GTEST_SKIP() << "no private cupsd";
  int submitted = 0;
  platform::setSubmitHook([&](const QString&) { ++submitted; });
  const QDateTime since = QDateTime::currentDateTime();
  // Margins that leave nothing, as a setup made here (not read) may hold.
  platform::PrinterPageSetup none = sixByFour(true);
  // Together the side margins take 600, more than the 432 of the page's longer side.
  none.marginLeft = none.marginRight = 300;
  for (const PrintStep::Layout& layout :
       {PrintStep::Layout::pixelPerDot(0, 0), PrintStep::Layout::stretchToArea()}) {
    const auto refused =
        PrintStep::printCopy(markers(400, 300), none, QStringLiteral("PDF"), QStringLiteral("none"), layout);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.jobId, 0);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("could not be laid"))) << refused.error.toStdString();
  }
  EXPECT_EQ(submitted, 0);
  const auto r = PrintStep::printCopy(markers(400, 300), sixByFour(true), QStringLiteral("PDF"),
                                      QStringLiteral("accepted"), PrintStep::Layout::pixelPerDot(0, 0));
  // The hook refers to a local counter, so it is removed before the first assertion that can leave
  // the test.
  platform::setSubmitHook({});
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(submitted, 1);
  EXPECT_GT(r.jobId, 0);
  const QStringList pdfs = waitForPdfs(since, 1);
  ASSERT_EQ(pdfs.size(), 1);  // nothing of the two refused pages came out
  EXPECT_TRUE(testengine::hasPicturePixels(pdfs[0], 0.02));
  EXPECT_TRUE(testengine::jobCompletes(QStringLiteral("PDF"), r.jobId)) << r.jobId;
}
