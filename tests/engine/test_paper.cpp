// A copy without a page setup of ours prints on the printer's default paper,
// as the printing system reports it: against a private cupsd whose queue "A4"
// defaults to A4 paper and whose "PDF" defaults to US Letter.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "core/App.h"
#include "core/Setup.h"
#include "engine/PrintStep.h"
#include "platform/PrinterService.h"
#include "support/TestSupport.h"

namespace {

using testengine::waitForPdfs;

// The page size name pdfinfo gives a PDF's first page ("A4", "letter").
QString pageName(const QString& pdf) {
  const QString info = QString::fromLatin1(testsupport::runProgram(QStringLiteral("pdfinfo"), {pdf}));
  const auto m =
      QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts(?: \\((\\w+)\\))?"))
          .match(info);
  return m.hasMatch() ? m.captured(3) : info;
}

// The default the printing system reports for a queue's PageSize option.
QString reportedDefault(const QString& queue) {
  const QString options =
      QString::fromLatin1(testsupport::runProgram(QStringLiteral("lpoptions"), {"-p", queue, "-l"}));
  const auto m =
      QRegularExpression(QStringLiteral("^PageSize/[^:]*:.* \\*(\\S+)"), QRegularExpression::MultilineOption)
          .match(options);
  return m.captured(1);
}

QImage landscapePicture() {
  QImage img(1850, 1250, QImage::Format_RGB32);
  img.fill(qRgb(90, 140, 200));
  return img;
}

}  // namespace

TEST(Paper, CopyWithoutAPageSetupOfOursTakesThePrintersDefaultPaper) {
  ASSERT_TRUE(platform::printerExists(QStringLiteral("A4")));
  ASSERT_EQ(reportedDefault(QStringLiteral("A4")), QStringLiteral("A4"));
  ASSERT_EQ(reportedDefault(QStringLiteral("PDF")), QStringLiteral("Letter"));
  // No setup stored, and a setup string of an older platform: both unparsed.
  const platform::PrinterPageSetup none = platform::PrinterPageSetup::fromBase64(QString());
  const platform::PrinterPageSetup foreign =
      platform::PrinterPageSetup::fromBase64(QStringLiteral("AAAAAQAAAAIAAAAD"));
  const struct {
    const char* queue;
    platform::PrinterPageSetup setup;
    const char* page;
  } cases[] = {{"A4", none, "A4"}, {"PDF", none, "letter"}, {"A4", foreign, "A4"}};
  for (const auto& c : cases) {
    const QDateTime since = QDateTime::currentDateTime();
    const auto r = PrintStep::printCopy(landscapePicture(), c.setup, QLatin1String(c.queue),
                                        QStringLiteral("plain"), PrintStep::Layout::pixelPerDot(0, 0));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList pdfs = waitForPdfs(since, 1, 300);
    ASSERT_EQ(pdfs.size(), 1) << c.queue;
    EXPECT_EQ(pageName(pdfs[0]).toLower(), QString::fromLatin1(c.page).toLower()) << c.queue;
    // Portrait paper: the landscape picture lies turned, a pixel per dot.
    const QByteArray list = testsupport::runProgram(QStringLiteral("pdfimages"), {"-list", pdfs[0]});
    EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression(" 1250 +1850 .* 300 +300 ")))
        << list.toStdString();
  }

  // A setup of ours keeps its own paper on either queue.
  platform::PrinterPageSetup ours;
  ours.paperWidth = 288;
  ours.paperHeight = 432;
  ours.landscape = true;
  ours.parsed = true;
  const QDateTime since = QDateTime::currentDateTime();
  ASSERT_TRUE(PrintStep::printCopy(landscapePicture(), ours, QStringLiteral("A4"), QStringLiteral("ours"),
                                   PrintStep::Layout::pixelPerDot(0, 0))
                  .ok);
  const QStringList pdfs = waitForPdfs(since, 1, 300);
  ASSERT_EQ(pdfs.size(), 1);
  const QByteArray info = testsupport::runProgram(QStringLiteral("pdfinfo"), {pdfs[0]});
  EXPECT_TRUE(info.contains("432 x 288 pts") || info.contains("288 x 432 pts")) << info.toStdString();
}

// The whole pass: a plain process that prints and has no page setup.
TEST(Paper, PlainProcessPrintsOnTheQueuesDefaultPaper) {
  testengine::PassStation st;
  SetupRecord r = passfixture::plainProcess(QStringLiteral("Plain booth"), st.watch.absolutePath());
  r.PrintImage = true;
  r.PrinterName = QStringLiteral("A4");
  r.PrinterSetupSettings = QString();
  r.PrintMainBleed = 0;
  ASSERT_TRUE(App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow()));
  QImage camera(600, 400, QImage::Format_RGB32);
  camera.fill(qRgb(120, 120, 120));
  const QDateTime since = QDateTime::currentDateTime();
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("IMG_0001.JPG"), passfixture::encoded(camera, "JPG")));
  st.pass();
  st.pass();
  const QStringList pdfs = waitForPdfs(since, 1);
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(pageName(pdfs[0]), QStringLiteral("A4"));
}
