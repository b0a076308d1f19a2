#pragma once
// The batch upload: every JPEG file of a folder posted to Facebook, one
// Graph photo form per file. The uploads form a chain: the next file goes
// out as soon as the previous request's body has been sent, without waiting
// for its reply. The files waiting are FBProperties.FBBatchloader; the
// counts and the progress window's opening and closing go out as events.
#include <QObject>
#include <QString>
#include <QStringList>

class FBBatchEvents : public QObject {
  Q_OBJECT
 signals:
  // The number of files waiting after a folder was collected.
  void WaitingCount(int waiting);
  // The progress window is to open.
  void ProgressOpened();
  // value of maximum files handed to a request; refused of them were not
  // posted (Facebook refused them, or their transfer failed).
  void ProgressChanged(int value, int maximum, int refused);
  // The progress window is to close (if one is open).
  void ProgressClosed();
  // A folder's collection has been appended (tests wait for it).
  void Collected();
};

class FBBatch {
 public:
  static FBBatchEvents* Events();

  // Collects the folder's JPEG files (in the background, in name order),
  // appends them to FBBatchloader, opens the progress window with the
  // counts and starts the chain.
  static void FBPhotoBatch(const QString& folder);
  // Sends the next waiting file and updates the counts; closes the window
  // when every file has been handed to a request.
  static void BatchRun();
  // Post one file to the account (or page), or into the album AlbumID;
  // false when the file could not be read (logged, nothing sent).
  static bool BatchPostPhotos(const QString& file);
  static bool BatchPostPhotosToAlbum(const QString& file);
  // "Cancel": no more files; a request under way ends on its own.
  static void Cancel();
  // At quit: the files still waiting are logged as cut off (the requests
  // under way are logged by the transfers themselves).
  static void Quit();

  // The files of folder that a batch takes: visible files, not folders,
  // whose names end in "jpg", "jpeg" or "jpe" (any case) and that open as
  // JPEG pictures; in name order. Runs on any thread.
  static QStringList Collect(const QString& folder);

  // The current counts (the progress bar's value and maximum).
  static int Value();
  static int Maximum();
  // Photos of the batch not posted so far, and replies still awaited.
  static int Refused();
  static int Awaited();

 private:
  static bool post(const QString& object, const QString& file);
  static void collected(const QStringList& files);
};
