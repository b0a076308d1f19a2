#include "platform/PrinterService.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <cmath>

namespace platform {

QStringList printerNames() { return QPrinterInfo::availablePrinterNames(); }

bool printerExists(const QString& name) {
  return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
}

bool printerStopped(const QString& name) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  // Qt reports CUPS's "stopped" printer state as an error state.
  return !info.isNull() && info.state() == QPrinter::Error;
}

QString defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

std::optional<QSizeF> defaultPaperSize(const QString& printerName) {
  if (!printerExists(printerName)) return std::nullopt;
  const QPageSize size = QPrinterInfo::printerInfo(printerName).defaultPageSize();
  if (!size.isValid()) return std::nullopt;
  QSizeF points = size.size(QPageSize::Point);
  if (points.width() <= 0 || points.height() <= 0) return std::nullopt;
  if (points.width() > points.height()) points.transpose();
  return points;
}

bool setDefaultPrinter(const QString& name, QString* error) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
  if (!p.waitForStarted(10000)) {
    if (error) *error = QStringLiteral("lpoptions could not be started: ") + p.errorString();
    return false;
  }
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    if (error) *error = QStringLiteral("lpoptions did not finish.");
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = QString::fromLocal8Bit(p.readAll()).trimmed();
    return false;
  }
  return true;
}

PrintPage::PrintPage() = default;

PrintPage::~PrintPage() {
  if (painter_ && painter_->isActive()) painter_->end();
}

bool PrintPage::begin(const PrinterPageSetup& setup, const QString& printerName, const QString& jobName,
                      QString* error) {
  if (!printerExists(printerName)) {
    if (error) *error = QStringLiteral("There is no printer named \"%1\".").arg(printerName);
    return false;
  }
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setOutputFormat(QPrinter::NativeFormat);
  printer_->setPrinterName(printerName);
  if (printer_->printerName() != printerName || printer_->outputFormat() != QPrinter::NativeFormat) {
    if (error) *error = QStringLiteral("The printer \"%1\" cannot be opened.").arg(printerName);
    return false;
  }
  printer_->setDocName(jobName);
  printer_->setCopyCount(1);
  printer_->setColorMode(QPrinter::Color);
  printer_->setResolution(setup.resolution);
  // The whole sheet is the drawing surface and the margins are laid by us,
  // so the printer's own minimum margins never move the picture.
  printer_->setFullPage(true);
  const QPageSize size(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Point, QString(),
                       QPageSize::ExactMatch);
  QPageLayout layout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
  layout.setMode(QPageLayout::FullPageMode);
  if (!printer_->setPageLayout(layout)) {
    if (error) *error = QStringLiteral("The printer \"%1\" refuses the page setup.").arg(printerName);
    return false;
  }
  resolution_ = printer_->resolution();
  const double dotsPerPoint = resolution_ / 72.0;
  const QSizeF page = setup.pageSize();
  const double w = (page.width() - setup.marginLeft - setup.marginRight) * dotsPerPoint;
  const double h = (page.height() - setup.marginTop - setup.marginBottom) * dotsPerPoint;
  printable_ = QSize(int(std::floor(w + 0.5)), int(std::floor(h + 0.5)));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    if (error) *error = QStringLiteral("The printer \"%1\" cannot be opened.").arg(printerName);
    painter_.reset();
    return false;
  }
  // Device coordinates are dots at the printer's resolution.
  painter_->translate(setup.marginLeft * dotsPerPoint, setup.marginTop * dotsPerPoint);
  return true;
}

bool PrintPage::end(QString* error) {
  if (!painter_) {
    if (error) *error = QStringLiteral("No page is open.");
    return false;
  }
  const bool ok = painter_->end();
  painter_.reset();
  if (!ok || printer_->printerState() == QPrinter::Error) {
    if (error) *error = QStringLiteral("The job could not be handed to the printer.");
    return false;
  }
  return true;
}

}  // namespace platform
