#pragma once
// The state of one processing pass of ImageAssembly: the settings snapshot of
// the process in hand and the picture in hand. A pass loads every process
// into its own copy of the settings record and reads only that copy; the
// GUI thread's Setup is never touched from here.
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "engine/OutputJournal.h"
#include "engine/OutputNaming.h"
#include "platform/Picture.h"
#include "platform/PrinterPageSetup.h"

// What a pass reports to the GUI side; each callable from any thread.
class ApprovalGate;
class PassMemory;

struct PassReporter {
  std::function<void(bool)> busy;          // busy light
  std::function<void()> processesChanged;  // a process was disabled: reload the list
};

struct ImageAssembly::PassState {
  PassReporter report;
  std::shared_ptr<PassMemory> memory;  // the run's memory, shared by every pass
  std::shared_ptr<ApprovalGate> gate;  // where the operator is asked

  // ---- the process in hand (reloaded for every row)
  SetupRecord Snapshot;  // the row, typed as the settings record
  QString ProcessID;
  QString ProcessName;
  QDir FolderPrint;  // the watch folder
  platform::PrinterPageSetup PrinterSetup;
  // Thread properties of the process, named as the pass knows them.
  bool Facebook = false, PEmail = false, CompositeSave = false, AutoInc = false, PrintDup = false;
  bool FileNameAppend = false, PrintFileName = false, Interrupt = false, IsPNGFormat = false;
  QString AutoIncStartValue, PrintDupCount, FilePrefix, FileSuffix;
  int WhiteFramePercent = 0;
  bool WhiteFrameEven = false;

  // ---- the picture in hand
  QString ImagePath;       // the camera file
  QByteArray CameraBytes;  // its bytes when it is a JPEG (the metadata travels with them)
  PicturePtr Image;        // the photo
  PicturePtr MergeImage;   // the composite
  int Angle = 0;           // orientation angle of the camera picture
  double ImageOrientation = 0;
  QString Filename;  // archive name and caption
  QString FiletypeSuffix;
  bool InterruptCalled = false;
  bool InterruptReject = false;
  bool InterruptAbandoned = false;  // the program quit while the operator was asked
  // Outputs of the picture: the original is archived only when all succeeded.
  bool OutputFailed = false;
  QString FailureReason;
  // What of them is already done (an earlier pass or run that was cut short),
  // so that only what is missing is done now.
  OutputJournal Journal{nullptr};
  OutputJournal::Key JournalKey;
  OutputJournal::Entry Done;
  bool Resumed = false;  // the journal knew the picture when it was taken
  // The print offsets left out of a copy were logged for this picture.
  bool OffsetsReported = false;
};
