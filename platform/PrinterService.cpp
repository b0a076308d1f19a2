#include "platform/PrinterService.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <mutex>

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

namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const QString&)>& submitHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// The printing system's reason for the last failure on this thread, with
// its status name (the text alone can be as bare as "No such file or
// directory" for a queue that is gone).
QString lastCupsError() {
  const QString status = QString::fromUtf8(ippErrorString(cupsLastError()));
  const char* text = cupsLastErrorString();
  if (!text || !*text || status == QLatin1String(text)) return status;
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text), status);
}

QByteArray points(double v) { return QByteArray::number(v, 'g', 10); }

// The paper as the job asks for it: the printer's own name for a size it
// offers (within a point), else a custom size in points.
QByteArray mediaFor(const QString& printerName, const PrinterPageSetup& setup) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
  for (const QPageSize& size : info.supportedPageSizes()) {
    const QSizeF p = size.size(QPageSize::Point);
    if (!size.key().isEmpty() && std::abs(p.width() - setup.paperWidth) <= 1 &&
        std::abs(p.height() - setup.paperHeight) <= 1)
      return size.key().toUtf8();
  }
  return "Custom." + points(setup.paperWidth) + 'x' + points(setup.paperHeight);
}

}  // namespace

void setSubmitHook(std::function<void(const QString& printerName)> hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  submitHook() = std::move(hook);
}

PrintPage::PrintPage() = default;

PrintPage::~PrintPage() {
  // A page that was not ended is dropped: nothing is submitted.
  if (painter_ && painter_->isActive()) painter_->end();
}

bool PrintPage::begin(const PrinterPageSetup& setup, const QString& printerName, const QString& jobName,
                      QString* error) {
  painter_.reset();
  writer_.reset();
  jobId_ = 0;
  if (!printerExists(printerName)) {
    if (error) *error = QStringLiteral("There is no printer named \"%1\".").arg(printerName);
    return false;
  }
  setup_ = setup;
  printerName_ = printerName;
  jobName_ = jobName;
  pdf_ = std::make_unique<QBuffer>();
  pdf_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(pdf_.get());
  writer_->setTitle(jobName);
  writer_->setCreator(QStringLiteral("Brisola"));
  writer_->setResolution(setup.resolution);
  // The whole sheet is the drawing surface and the margins are laid by us,
  // so the printer's own minimum margins never move the picture.
  const QPageSize size(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Point, QString(),
                       QPageSize::ExactMatch);
  QPageLayout layout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
  layout.setMode(QPageLayout::FullPageMode);
  if (!size.isValid() || !writer_->setPageLayout(layout)) {
    if (error)
      *error = QStringLiteral("A page of %1 x %2 points cannot be made.")
                   .arg(setup.paperWidth)
                   .arg(setup.paperHeight);
    writer_.reset();
    return false;
  }
  resolution_ = writer_->resolution();
  const double dotsPerPoint = resolution_ / 72.0;
  const QSizeF page = setup.pageSize();
  const double w = (page.width() - setup.marginLeft - setup.marginRight) * dotsPerPoint;
  const double h = (page.height() - setup.marginTop - setup.marginBottom) * dotsPerPoint;
  const auto dots = [](double v) {
    // Bounded first: a stored setup is outside text and must not overflow.
    return int(std::floor(std::clamp(v, -1e9, 1e9) + 0.5));
  };
  printable_ = QSize(dots(w), dots(h));
  sheet_ = QRect(-dots(setup.marginLeft * dotsPerPoint), -dots(setup.marginTop * dotsPerPoint),
                 dots(page.width() * dotsPerPoint), dots(page.height() * dotsPerPoint));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) {
    if (error) *error = QStringLiteral("The page for the printer \"%1\" cannot be drawn.").arg(printerName);
    painter_.reset();
    writer_.reset();
    return false;
  }
  // Device coordinates are dots at the page's resolution.
  painter_->translate(setup.marginLeft * dotsPerPoint, setup.marginTop * dotsPerPoint);
  return true;
}

bool PrintPage::end(QString* error) {
  if (!painter_) {
    if (error) *error = QStringLiteral("No page is open.");
    return false;
  }
  const bool painted = painter_->end();
  painter_.reset();
  writer_.reset();
  const QByteArray document = pdf_ ? pdf_->data() : QByteArray();
  pdf_.reset();
  if (!painted || document.isEmpty()) {
    if (error) *error = QStringLiteral("The page could not be drawn.");
    return false;
  }
  {
    std::function<void(const QString&)> hook;
    {
      std::lock_guard<std::mutex> lock(hookMutex());
      hook = submitHook();
    }
    if (hook) hook(printerName_);
  }

  const QByteArray name = printerName_.toUtf8();
  const QByteArray title = jobName_.toUtf8();
  const QByteArray media = mediaFor(printerName_, setup_);
  cups_option_t* options = nullptr;
  int count = 0;
  count = cupsAddOption("media", media.constData(), count, &options);
  count = cupsAddOption("orientation-requested", setup_.landscape ? "4" : "3", count, &options);
  count = cupsAddOption("sides", "one-sided", count, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) {
    // libcups reports a queue that went away since the caller's check only
    // by the errno of its look-up: said plainly.
    const QString reason = lastCupsError();
    if (error)
      *error = printerExists(printerName_)
                   ? reason
                   : QStringLiteral("the queue \"%1\" no longer exists (%2)").arg(printerName_, reason);
    return false;
  }
  QString failure;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    failure = lastCupsError();
  } else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.constData(), size_t(document.size())) !=
             HTTP_STATUS_CONTINUE) {
    failure = QStringLiteral("the page could not be sent (%1)").arg(lastCupsError());
    cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
  } else if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    failure = lastCupsError();
  }
  if (!failure.isEmpty()) {
    // A job created without its page would wait in the queue: it goes.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
    if (error) *error = failure;
    return false;
  }
  jobId_ = job;
  return true;
}

}  // namespace platform
