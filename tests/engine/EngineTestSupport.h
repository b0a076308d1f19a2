#pragma once
// Set-up shared by the engine's tests: a station running passes in the test
// process, camera JPEGs carrying EXIF tags, and the PDFs the private cupsd's
// "PDF" queue writes.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include "PassFixture.h"
#include "platform/DialogService.h"

namespace testengine {

// The program's databases opened by its own start-up, a fresh watch folder,
// the print counter on the log database and the scan's memory cleared; at
// the end the last pass is waited for and everything is closed again.
struct PassStation {
  QTemporaryDir tmp;
  QDir watch{tmp.path()};
  platform::DialogRecorder dialogs;
  // The context of the case's connections to the runner's objects (its
  // approval gate, which outlives the case): they end with the case.
  QObject context;

  PassStation();
  ~PassStation();
  PassStation(const PassStation&) = delete;
  PassStation& operator=(const PassStation&) = delete;

  // One pass, as the timer starts it, waited for.
  void pass() { passfixture::runPass(); }
};

// When BRISOLA_KEEP_COMPOSITES names a folder, copies every file of every
// "Composites" folder under `root` into <that folder>/<test name>/<n>/, so
// the composites of two builds can be compared byte for byte.
void keepComposites(const QString& root);

// `picture` as a camera JPEG (quality 90) tagged by exiftool: Make "TestCam",
// Model "Booth 1", the given Orientation and DateTimeOriginal.
QByteArray taggedCameraJpeg(const QImage& picture, int orientation = 1);

// Where the private cupsd's queue writes its PDFs (BRISOLA_PDF_DIR when set).
QString pdfDir();
// True when the private cupsd runs with its "PDF" queue.
bool haveCups();
// The PDFs written since `since`.
QStringList pdfsSince(const QDateTime& since);
// Waits up to a minute for `count` PDFs written since `since`, then quietMs
// more (so that any extra one shows too); returns those written since.
QStringList waitForPdfs(const QDateTime& since, int count, int quietMs = 1500);

// True when the PDF's first page, drawn at 30 dpi, holds at least `minShare`
// of pixels that are not near white: a picture, not a blank sheet.
bool hasPicturePixels(const QString& pdf, double minShare = 0.05);

// A second cups-pdf queue of the private cupsd (its PDFs land beside the
// "PDF" queue's), accepting and started when made, removed when the test
// ends. The state changes run the system's own commands (cupsreject,
// cupsdisable, lpadmin -x), each an argument list.
class ExtraQueue {
 public:
  explicit ExtraQueue(QString name);
  ~ExtraQueue();
  ExtraQueue(const ExtraQueue&) = delete;
  ExtraQueue& operator=(const ExtraQueue&) = delete;

  const QString& name() const { return name_; }
  bool add();     // made (again), accepting and started
  bool accept();  // cupsaccept
  bool reject();  // cupsreject
  bool stop();    // cupsdisable
  bool remove();  // lpadmin -x

 private:
  bool run(const QString& program, const QStringList& args);
  QString name_;
};

// The ids of the queue's completed jobs, as "lpstat -W completed" lists them.
QList<int> completedJobs(const QString& queue);
// Waits up to ms for the queue to list job `id` among its completed jobs;
// whether it did.
bool jobCompletes(const QString& queue, int id, int ms = 10000);
// The job ids that "... as job N." (or "... as job N, ...") log lines name.
QList<int> loggedJobIds(const QStringList& lines);

}  // namespace testengine
