#pragma once
// The system's printers (CUPS): the list, the default printer, making a
// printer the default with "lpoptions -d", and printing pages to a printer
// named by the caller. Each PrintPage is one page of one job: a picture
// printed in three copies is three jobs. A page is drawn by Qt into a PDF in
// memory and submitted with libcups, so the job's id, or the printing
// system's reason for refusing it, is known.
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/PrinterPageSetup.h"

class QPdfWriter;

namespace platform {

QStringList printerNames();
bool printerExists(const QString& name);
// True when the printing system holds the queue stopped (disabled by the
// administrator, or stopped after its device failed): a job sent there waits
// and prints whenever the queue is started again.
bool printerStopped(const QString& name);
QString defaultPrinterName();

// The paper a printer uses when a job asks for none, as the printing system
// reports it (the PPD's or the IPP default media), in points, portrait;
// nullopt when the printer is unknown or reports no valid size.
std::optional<QSizeF> defaultPaperSize(const QString& printerName);

// Runs "lpoptions -d NAME" (an argument list, no shell) and waits for it.
// False when it could not run or reported a failure; `error` says why.
bool setDefaultPrinter(const QString& name, QString* error = nullptr);

class PrintPage {
 public:
  PrintPage();
  ~PrintPage();
  PrintPage(const PrintPage&) = delete;
  PrintPage& operator=(const PrintPage&) = delete;

  // Opens a page with `setup` for the printer `printerName` at the setup's
  // resolution, without a dialog. `jobName` names the job. Nothing reaches
  // the printer before end().
  bool begin(const PrinterPageSetup& setup, const QString& printerName, const QString& jobName,
             QString* error);
  // The resolution of the page (dots per inch).
  int resolution() const { return resolution_; }
  // The printable area in dots: the page less its margins. Painting
  // coordinates start at its top-left corner; nothing is clipped to it.
  QSize printableSize() const { return printable_; }
  // The whole sheet in the same coordinates (its top-left corner lies at
  // minus the left and top margins).
  QRect sheet() const { return sheet_; }
  QPainter& painter() { return *painter_; }
  // Ends the page and submits it to the printer as one job, with its paper
  // and orientation as job options. True only when the printing system
  // accepted the job; jobId() is then its id. Otherwise `error` holds the
  // printing system's reason and no job is left behind.
  bool end(QString* error);
  // The id of the accepted job, 0 before.
  int jobId() const { return jobId_; }
  // A page dropped without end() (destroyed, or begin() called again) is
  // never submitted.

 private:
  std::unique_ptr<QBuffer> pdf_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  PrinterPageSetup setup_;
  QString printerName_;
  QString jobName_;
  int resolution_ = 0;
  QSize printable_;
  QRect sheet_;
  int jobId_ = 0;
};

// For the tests: called with the printer's name just before a page is
// submitted (after every check the callers make), so a test can change the
// queue in between. An empty function removes it.
void setSubmitHook(std::function<void(const QString& printerName)> hook);

}  // namespace platform
