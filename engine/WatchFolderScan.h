#pragma once
// The watch-folder scan: which entries of a process's folder count as camera
// pictures, and the one that a pass takes.
//
// A camera or its software may still be writing a file when a pass looks, so
// a file is taken only when it is complete: its size and modification time
// are unchanged since the previous scan saw it, and a JPEG decodes without
// its data ending early (whatever follows its end-of-image marker: phones
// and cards append their own data). A file refused as incomplete or
// undecodable is logged once, with the reason, and left in place. The scan object remembers, for the whole
// run (the run's PassMemory holds it), what it saw at the previous pass, the files that failed (they are
// skipped for the run instead of being read again every 250 ms) and the processes whose missing folder has
// already been reported.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>

struct ScannedPicture {
  QString path;      // the camera file taken
  QByteArray bytes;  // its whole bytes when it is a JPEG, empty otherwise
  QImage image;      // its picture, RGB32, never auto-rotated
  QSize fullSize;    // the picture's size as stored in the file
  bool isJpeg = false;
  qint64 size = -1;  // the file's size and modification time when it was taken
  QDateTime modified;
};

class WatchFolderScan {
 public:
  enum class Outcome { Found, NoPicture, MissingFolder };

  struct Options {
    bool qtInstalled = true;  // picture formats other than JPEG are read
    // When valid, a JPEG may be decoded at a reduced scale (1/2, 1/4, 1/8) as
    // long as its longer and shorter sides still cover this size's longer
    // and shorter sides, which is all the cover resize needs.
    QSize coverSize;
    std::function<void()> yield;
  };

  // Scans one folder; on Found, `out` holds the picture taken.
  Outcome scan(const QString& folderPath, const Options& options, ScannedPicture* out);

  // A file that failed in a pass: logged once and not taken again this run.
  void skipForRun(const QString& path, const QString& why);
  bool isSkipped(const QString& path) const;

  // The missing folder of a process is reported once per run.
  bool firstReportOfMissingFolder(const QString& processID);
  void folderFound(const QString& processID);

  // Forgets everything (tests).
  void reset();

  // Helpers, public for tests.
  static bool hasJpegName(const QString& name);
  static bool isExcludedName(const QString& name);
  // Whether a JPEG's entropy-coded data is followed by its end-of-image
  // marker (the check for JPEGs the TurboJPEG decode cannot read).
  static bool hasEndOfImage(const QByteArray& bytes);
  // The power-of-two reduction (1, 2, 4 or 8) still covering `cover`.
  static int reductionFor(QSize stored, QSize cover);
  // Decodes picture bytes (never auto-rotated); `reduceTo` as coverSize.
  // *complete is false when a JPEG's data ends before its picture does.
  static QImage decode(const QByteArray& bytes, QSize cover, QSize* storedSize, bool* complete = nullptr);

 private:
  struct Seen {
    qint64 size = -1;
    QDateTime mtime;
    bool refused = false;  // read, and not a usable picture, at this size and time
  };
  mutable QMutex mutex_;
  QHash<QString, Seen> seen_;
  QSet<QString> skipped_;
  QSet<QString> reportedMissing_;
};
