#pragma once
// The test print: one picture the operator chooses, composed at once with
// the settings the editor holds (saved or not) and printed as one page.
// Nothing is saved, queued, approved or archived; only the print counter
// moves.
//
// Its composition has rules of its own: it works at the photo's own pixel
// size, lays everything out in a landscape frame into which portrait photos
// and portrait overlays are turned, and crops the photo to the paper's
// proportions without resampling. Every picture operation it uses is the
// engine's own (the processing pass calls the same functions).
#include <QString>
#include <memory>

#include "core/Setup.h"
#include "platform/Picture.h"

class ImageMetaData;
class TiffDataCoreClass;

class PrintTest {
 public:
  // Made from a copy of the record the editor edits; the run never writes
  // the record.
  explicit PrintTest(const SetupRecord& record);
  ~PrintTest();
  PrintTest(const PrintTest&) = delete;
  PrintTest& operator=(const PrintTest&) = delete;

  // The "Print Test" button's work: the open dialog for a JPEG picture,
  // `working.TestPrintItem` set to the choice (emptied when the dialog is
  // cancelled), then the test print on this thread under a busy cursor.
  // True when a page went to the printer.
  static bool Run(SetupRecord& working);

  // ---- the small operations (the engine's, as the pass uses them) --------

  // "+00" 0, "90 deg CW" 90, "Upsidedown" 180, "90 deg CCW" 270; any other
  // text (the mirrored ones too) 0.
  static int GetOrientation(const QString& text);
  // Turned clockwise by 90, 180 or 270 degrees (its mask with it); any other
  // angle gives the very picture.
  static PicturePtr RotateImage(const PicturePtr& picture, int angle);
  // The text of the store's orientation tag ("0112"), or empty.
  static QString InsertTIFFDataBlock(TiffDataCoreClass* block);

  // ---- the run -------------------------------------------------------------

  struct Composite {
    PicturePtr picture;  // null when the composition failed (see Failure)
    qint32 ImageOrientation = 0;
  };
  // Composes TestPrintItem with the record's settings, printing nothing.
  Composite Compose();
  // Composes and prints one page, then counts it. On any failure nothing is
  // printed or counted, the operator gets one message and the log one line.
  bool Processing();
  // Prints the composite once on the page setup `printerSetupText` (the
  // process's stored setup, Base64), caption included, then counts it.
  bool TimeToPrint(const PicturePtr& picture, const QString& printerSetupText);
  // The caption strip of `text`, `width` pixels wide, into TextTag and
  // TextTagMask, at `rez` pixels per inch.
  void DrawText(const QString& text, int width);
  // One more print on the counter (the button and table Counter).
  void PrintCounter();

  // ---- state of the run ------------------------------------------------------

  std::shared_ptr<ImageMetaData> IMD;
  // 0: the photo lies in the frame as a landscape picture; 1: a portrait
  // picture turned a quarter clockwise, its top towards the right edge.
  qint32 ImageOrientation = 0;
  QString ImagePath;
  PicturePtr TextTag;
  QString FilePrefix;
  QString FileSuffix;
  bool FileNameAppend = false;
  bool PrintFileName = false;
  bool IncludeExtension = false;
  PicturePtr TextTagMask;
  QString FileName;
  // Pixels per inch of the caption: the composite's width over the paper's,
  // so the caption prints at the size the pass gives it.
  double rez = 0;
  // Why the last run failed (empty when it did not).
  QString Failure;

 private:
  // Records the failure; the operator is told and the log gets one line,
  // naming the picture.
  void fail(const QString& reason);
  // Lays a stored overlay (PNG bytes) over the composite, turned into the
  // landscape frame for a portrait photo.
  void DrawOverlay(const PicturePtr& composite, const QByteArray& bytes, const QString& what);

  SetupRecord S;
};
