#pragma once
// What the processing passes of one run remember from one pass to the next:
// the watch-folder scan's memory (what each folder held at the previous
// scan, the files skipped for the run, the missing folders reported), the
// printers already reported and whether the failure to read the processes
// has been logged. The GUI-side controller owns the one memory of a run and
// hands it to every pass; tests make their own.
#include <QMutex>
#include <QSet>
#include <QString>

#include "engine/WatchFolderScan.h"

class PassMemory {
 public:
  WatchFolderScan& scan() { return scan_; }

  // A printer problem (missing, stopped, not accepting jobs) is reported once
  // per run under `key`.
  bool firstReportOfPrinter(const QString& key);

  // The processes could not be read: true the first time, until they are
  // read again.
  bool firstReadFailure();
  void readSucceeded();

  // Forgets everything.
  void reset();

 private:
  WatchFolderScan scan_;
  mutable QMutex mutex_;
  QSet<QString> reportedPrinters_;
  bool readFailed_ = false;
};
