#pragma once
// The system's printers (CUPS, through Qt's print support): the list, the
// default printer, making a printer the default with "lpoptions -d", and
// printing pages to a printer named by the caller. Each PrintPage is one
// page of one job: a picture printed in three copies is three jobs.
#include <QPainter>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/PrinterPageSetup.h"

class QPrinter;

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

  // Opens a page with `setup` on the printer `printerName`, asking for the
  // setup's resolution, without a dialog. `jobName` names the job.
  bool begin(const PrinterPageSetup& setup, const QString& printerName, const QString& jobName,
             QString* error);
  // The resolution the printer reports for the page (dots per inch).
  int resolution() const { return resolution_; }
  // The printable area in dots: the page less its margins. Painting
  // coordinates start at its top-left corner; nothing is clipped to it.
  QSize printableSize() const { return printable_; }
  QPainter& painter() { return *painter_; }
  // Ends the page: the job goes to the printer.
  bool end(QString* error);

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  int resolution_ = 0;
  QSize printable_;
};

}  // namespace platform
