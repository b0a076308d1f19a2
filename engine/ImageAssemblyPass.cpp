// The processing pass: every enabled process is served once; its watch
// folder gives up at most one complete camera picture, which becomes a
// composite that is saved, printed and queued, and the original is archived
// or deleted only when everything its process asked for has succeeded.
//
// Each process and each picture is handled inside an error boundary: what
// goes wrong is logged, the camera file stays where it was (and is not taken
// again this run), and the pass goes on with the next process.
#include "engine/ImageAssemblyPass.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <cmath>
#include <stdexcept>

#include "core/App.h"
#include "engine/ApprovalGate.h"
#include "engine/ImageAssembly.h"
#include "engine/Orientation.h"
#include "engine/PassMemory.h"
#include "engine/WatchFolderScan.h"
#include "metadata/ImageMetaData.h"
#include "metadata/TIFFDataObject.h"
#include "platform/DialogService.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PrinterService.h"

namespace {

// Gives up the rest of the thread's time slice without sleeping or handling events. The scan and
// the naming get it as a callback, so their loops can yield too.
void yieldPoint() { QThread::yieldCurrentThread(); }

// The columns a pass selects: every column of table Setup but the picture
// columns, which are fetched by ID only when a step uses them.
QString passColumns() {
  QStringList names;
  for (const SetupColumn& c : setupColumns()) {
    if (c.kind == SetupColumnKind::Blob) continue;
    names << platform::quoteIdentifier(QLatin1String(c.name));
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

// ---------------------------------------------------------------- the thread

void ImageAssembly::Event_Run() {
  // State, memory and gate are made only where none was set, so whatever a runner put in
  // beforehand is kept.
  if (!Pass) Pass = std::make_shared<PassState>();
  if (!Pass->memory) Pass->memory = std::make_shared<PassMemory>();
  // Without a gate of the runner's nobody can answer: approval is abandoned.
  if (!Pass->gate) Pass->gate = std::make_shared<ApprovalGate>();
  try {
    Processing();
  } catch (...) {
    App::ReportCurrentException();
  }
  // Stands after the catch, so the busy light goes out after a failed pass as well. ServeProcess
  // turns it on, and only once it has a picture.
  if (Pass->report.busy) Pass->report.busy(false);
}

// ---------------------------------------------------------------- the pass

void ImageAssembly::Processing() {
  if (!App::BsSettingsDB) return;
  // Enabled is compared as the text "True". DisableProblemProcess writes "False" to the same
  // column, so a process it has disabled is not selected by the next pass.
  platform::RecordSet rs = App::BsSettingsDB->select(
      QStringLiteral("SELECT %1 FROM Setup WHERE Enabled = ?").arg(passColumns()), {QStringLiteral("True")});
  // Logged once until the processes can be read again, not every 250 ms.
  if (!rs.isValid()) {
    if (Pass->memory->firstReadFailure())
      platform::log(QStringLiteral("The processes could not be read: ") + App::BsSettingsDB->errorMessage());
    return;
  }
  Pass->memory->readSucceeded();
  while (!rs.eof()) {
    // The boundary lies inside the loop and moveNext after it: a process that throws is logged,
    // and the record set still advances to the next row.
    try {
      ServeProcess(rs);
    } catch (const std::exception& e) {
      platform::log(QStringLiteral("Process \"%1\": %2").arg(Pass->ProcessName, QString::fromUtf8(e.what())));
    } catch (...) {
      platform::log(QStringLiteral("Process \"%1\" failed.").arg(Pass->ProcessName));
    }
    rs.moveNext();
    yieldPoint();
  }
}

void ImageAssembly::LoadProcess(const platform::RecordSet& row) {
  PassState& p = *Pass;
  // Starting from a fresh, cleared record keeps values of the previous row out of this one. The
  // picture columns are not in the row; FetchPicture reads them later by ProcessID.
  p.Snapshot = SetupRecord();
  p.Snapshot.ClearSet();
  p.Snapshot.loadRow(row);
  const SetupRecord& s = p.Snapshot;
  p.ProcessID = row.text(QStringLiteral("ID"));
  p.ProcessName = s.SettingsName;
  p.Facebook = s.FBPost;
  p.PEmail = s.EmailSend;
  p.CompositeSave = s.CompositeSave;
  p.AutoInc = s.AutoIncrement;
  p.AutoIncStartValue = s.Autoincrementstartvalue;
  p.PrintDup = s.PrintDuplicate;
  // A process without duplicates prints one copy.
  p.PrintDupCount = s.PrintDuplicate ? s.PrintDuplicateCount : QStringLiteral("1");
  p.FileNameAppend = s.FileNameAppend;
  p.FilePrefix = s.FilePrefix;
  p.FileSuffix = s.FileSuffix;
  p.PrintFileName = s.PrintFileName;
  p.Interrupt = s.PrintInterrupt;
  p.IsPNGFormat = s.UsePNGFormat;
  p.PrinterSetup = platform::PrinterPageSetup::fromBase64(s.PrinterSetupSettings);
  // The same folder that the scan reads as text; naming and archiving use it as a directory.
  p.FolderPrint = QDir(s.PrintFolder);
}

// Reads one picture column of the process in hand. No database, a failed query and a vanished row
// give an empty array, just as an empty column does. The column name has to be quoted into the
// statement because only values can be bound.
QByteArray ImageAssembly::FetchPicture(const char* column) const {
  if (!App::BsSettingsDB) return {};
  platform::RecordSet rs =
      App::BsSettingsDB->select(QStringLiteral("SELECT %1 FROM Setup WHERE ID = ?")
                                    .arg(platform::quoteIdentifier(QLatin1String(column))),
                                {Pass->ProcessID});
  if (!rs.isValid() || rs.eof()) return {};
  return rs.bytes(QLatin1String(column));
}

// Turns the preset's inches into pixels at 300 per inch, cutting off fractions. A 6 x 4 preset
// gives 1800 x 1200 for a photo of 3000 x 2000 and 1200 x 1800 for one of 2000 x 3000. It makes no
// difference which of the two inch values is the larger.
QSize ImageAssembly::PrintSizeFor(QSize photo, double inchW, double inchH) {
  // The preset's longer side lies along the photo's longer side; a square
  // photo is laid landscape.
  const double longer = 300 * qMax(inchW, inchH);
  const double shorter = 300 * qMin(inchW, inchH);
  if (photo.width() < photo.height()) return QSize(int(shorter), int(longer));
  return QSize(int(longer), int(shorter));
}

// Loads the process, takes at most one picture, and resets what the previous picture left behind
// before composing. Once a picture is taken, FinishPicture runs whether composing succeeded or
// threw, because it alone decides what becomes of the camera file.
void ImageAssembly::ServeProcess(const platform::RecordSet& row) {
  LoadProcess(row);
  PassState& p = *Pass;

  ScannedPicture picture;
  if (!CheckFolderImages(&picture)) return;

  // The picture in hand starts afresh.
  p.ImagePath = picture.path;
  // Only the bytes and the decoded image are moved out of the scan result; its path, size and time
  // are still needed below for the journal key.
  p.CameraBytes = std::move(picture.bytes);
  p.Image = std::make_shared<Picture>(std::move(picture.image));
  p.MergeImage.reset();
  p.Angle = 0;
  p.ImageOrientation = 0;
  p.InterruptCalled = p.InterruptReject = p.InterruptAbandoned = false;
  p.OutputFailed = false;
  p.FailureReason.clear();
  p.Journal = OutputJournal(App::BsLogDB.get());
  // Size and modification time go into the key beside the path, so the outputs recorded for one
  // file are not simply credited to a later file of the same name.
  p.JournalKey = OutputJournal::keyOf(picture.path, picture.size, picture.modified);
  p.Done = p.Journal.load(p.JournalKey);
  p.Resumed = p.Done.found;
  // A journal that cannot be loaded is logged, and the picture is still processed.
  JournalFailed(p.Journal.lastError().isEmpty());
  // These belong to ImageAssembly itself and not to PassState, so they must be cleared here or the
  // previous picture's parts would still be set.
  TextTag.reset();
  TextTagMask.reset();
  QRPic.reset();
  PQR.reset();
  if (p.report.busy) p.report.busy(true);

  // An exception is turned into OutputFailed with its reason, which makes FinishPicture leave the
  // original in the watch folder.
  try {
    ComposeAndDeliver();
  } catch (const std::exception& e) {
    p.OutputFailed = true;
    p.FailureReason = QString::fromUtf8(e.what());
  } catch (...) {
    p.OutputFailed = true;
    p.FailureReason = QStringLiteral("an unexpected error");
  }
  FinishPicture();
}

// ---------------------------------------------------------------- the scan

bool ImageAssembly::CheckFolderImages(ScannedPicture* out) {
  // Returns true only when the scan found a picture and filled in out. A missing folder disables
  // the process, and the operator is told of it only on the first report.
  PassState& p = *Pass;
  const SetupRecord& s = p.Snapshot;
  WatchFolderScan::Options options;
  options.qtInstalled = App::QTInstalled;
  // The 2 x 1 size merely stands for a wide photo, so the scan gets the landscape print size: 1800
  // x 1200 for a 6 x 4 preset.
  options.coverSize = PrintSizeFor(QSize(2, 1), s.PInchW, s.PInchH);
  options.yield = yieldPoint;
  WatchFolderScan& scan = p.memory->scan();
  const auto outcome = scan.scan(p.Snapshot.PrintFolder, options, out);
  if (outcome == WatchFolderScan::Outcome::MissingFolder) {
    // Guards against repeated dialogs: if disabling fails, the process is selected again and its
    // folder is still missing in the next pass.
    if (scan.firstReportOfMissingFolder(p.ProcessID)) {
      platform::messageBox(QStringLiteral("The Process \"") + p.ProcessName +
                               QStringLiteral("\" does not contain a valid folder and will not be used.\n"
                                              "Assign a new folder to correct this problem."),
                           platform::DialogIcon::Caution);
    }
    DisableProblemProcess(p.ProcessID);
    return false;
  }
  scan.folderFound(p.ProcessID);
  return outcome == WatchFolderScan::Outcome::Found;
}

void ImageAssembly::DisableProblemProcess(const QString& processID) {
  if (!App::BsSettingsDB) return;
  if (!App::BsSettingsDB->execute(QStringLiteral("UPDATE Setup SET Enabled = ? WHERE ID = ?"),
                                  {QStringLiteral("False"), processID})) {
    platform::log(QStringLiteral("The process with the missing folder could not be disabled: ") +
                  App::BsSettingsDB->errorMessage());
    return;
  }
  // Reached only after the update succeeded, so the list is not reloaded for a process that is
  // still enabled.
  if (Pass->report.processesChanged) Pass->report.processesChanged();
}

// ---------------------------------------------------------------- orientation

QString ImageAssembly::InsertTIFFDataBlock(TiffDataCoreClass* store, const QString&) {
  if (!store) return {};
  // Hexadecimal 0112 is the TIFF tag for orientation. Without that entry the text stays empty,
  // which GetOrientation turns into angle 0.
  QString text;
  const int n = store->Count();
  for (int i = 0; i < n; ++i) {
    if (store->Key(i) == QLatin1String("0112")) text = store->StringValue(QStringLiteral("0112"));
    yieldPoint();
  }
  return text;
}

int ImageAssembly::GetOrientation(const QString& text) { return Orientation::angleForText(text); }

PicturePtr ImageAssembly::RotateImage(const PicturePtr& picture, int angle) {
  return Orientation::rotate(picture, angle);
}

void ImageAssembly::OrientationStep() {
  PassState& p = *Pass;
  // Image is replaced by the upright picture, while Angle keeps how the camera file lay; SaveImage
  // is given that angle later.
  const Orientation::Upright upright = Orientation::uprightFromFile(p.CameraBytes, p.Image, p.ImagePath);
  p.Angle = upright.angle;
  p.Image = upright.picture;
  p.ImageOrientation = 0;
}

// ---------------------------------------------------------------- composition

void ImageAssembly::ComposeAndDeliver() {
  PassState& p = *Pass;
  const SetupRecord& s = p.Snapshot;

  // The orientation step must come before anything that compares width with height. A portrait
  // shot stored sideways would otherwise get the landscape frame, print size and overlays.
  PrinterSelect();
  OrientationStep();

  // White frame: the portrait pair for pictures narrower than tall.
  const bool portrait = p.Image->width() < p.Image->height();
  p.WhiteFramePercent = portrait ? s.ShrinkPortrait : s.ShrinkLandscape;
  p.WhiteFrameEven = portrait ? s.ShrinkPortraitEven : s.ShrinkLandscapeEven;
  // Must agree with the 300 pixels per inch that PrintSizeFor uses.
  rez = 300;

  const QSize size = PrintSizeFor(QSize(p.Image->width(), p.Image->height()), s.PInchW, s.PInchH);
  const int w = size.width();
  const int h = size.height();
  // A preset side of 0 inches, or one below 1/300 inch, comes out as 0 pixels and ends the picture
  // here, before any output.
  if (w < 1 || h < 1) throw std::runtime_error("the process has no print size");

  p.Image = MasterResize(p.Image, w, h);
  if (!p.Image) throw std::runtime_error("the photo could not be resized");

  if (s.ChromaCheck) {
    auto photo = Picture::create(w, h, 32);
    {
      // The inner scope ends the drawing before ChromaKeying reads the photo.
      Graphics g = photo->graphics();
      g.drawPicture(*p.Image, 0, 0);
    }
    // Equal sides count as not wide, so a square print takes the portrait background. DrawOverlay
    // follows the same rule.
    const bool wide = photo->width() > photo->height();
    PicturePtr background;
    const PicturePtr stored = DecodeStoredPicture(FetchPicture(wide ? "ChromaLandscape" : "ChromaPortrait"),
                                                  QStringLiteral("chroma background"));
    // Without a usable stored background the pointer stays null, and the keying is still called
    // with it.
    if (stored) {
      const PicturePtr covered = MasterResize(stored, w, h);
      if (covered) {
        background = Picture::create(photo->width(), photo->height(), 32);
        Graphics g = background->graphics();
        g.drawPicture(*covered, 0, 0, photo->width(), photo->height());
      }
    }
    // The keyed picture comes back as PNG bytes and is decoded again. ChromaOf hands over the
    // colour settings as well, which is why ColorAdjustment is not called on this path.
    const QByteArray png = ChromaKeying(photo, background, ChromaOf(s));
    const QImage keyed = QImage::fromData(png, "PNG");
    p.MergeImage = Picture::fromImage(keyed);
    if (!p.MergeImage) throw std::runtime_error("the keyed picture could not be read");
  } else {
    // Both pointers now share one picture. Unless a later step puts a new one in MergeImage, the
    // border and watermark are drawn into Image too.
    p.MergeImage = p.Image;
    if (s.ColorAdjustCheck) {
      p.MergeImage = ColorAdjustment(p.MergeImage, ColorOf(s));
      if (!p.MergeImage) throw std::runtime_error("the colour adjustment gave no picture");
    }
  }

  // Only 11 to 99 percent gives a frame; at 10 or at 100 the composite goes on unframed.
  if (p.WhiteFramePercent > 10 && p.WhiteFramePercent < 100) {
    p.MergeImage = WhiteFrame(p.MergeImage, p.WhiteFramePercent, p.WhiteFrameEven);
    if (!p.MergeImage) throw std::runtime_error("the white frame gave no picture");
  }

  if (s.BorderCheck) DrawOverlay("BorderLandscape", "BorderPortrait", QStringLiteral("border"));

  // Names are settled after composing, so a picture that fails earlier records none, and before
  // the first output, which needs them.
  NamingStep();

  const bool print = s.PrintImage;
  const bool watermarkOnPrint = s.WatermarkCheck;
  auto save = [&] {
    if (!SaveImage(p.MergeImage, p.Angle, p.ProcessID)) p.OutputFailed = true;
  };
  auto doPrint = [&] {
    if (!TimeToPrint(p.MergeImage, p.PrinterSetup, w, h)) p.OutputFailed = true;
  };
  auto stop = [&] { return p.InterruptReject || p.InterruptAbandoned || p.OutputFailed; };
  auto watermark = [&] { DrawOverlay("WMLandscape", "WMPortrait", QStringLiteral("watermark")); };
  // DrawOverlay paints into MergeImage and cannot be undone, so outputs without the watermark must
  // come first. With a clean file and a marked print, the order is save, watermark, print; with a
  // marked file and a clean print, it is print, watermark, save.
  if (!s.WatermarkSave) {
    if (p.CompositeSave) save();
    // A failed save cancels the print, so the picture is not printed while its file is missing.
    if (print && !stop()) {
      if (watermarkOnPrint) watermark();
      doPrint();
    }
  } else {
    if (print && !watermarkOnPrint) doPrint();
    // A print that was rejected, abandoned or failed ends the work here, before the watermark and
    // the save.
    if (stop()) return;
    watermark();
    if (p.CompositeSave) save();
    if (print && watermarkOnPrint && !stop()) doPrint();
  }
}

void ImageAssembly::DrawOverlay(const char* landscapeColumn, const char* portraitColumn,
                                const QString& what) {
  // Picks the column by the composite's shape and draws the stored picture over its full width and
  // height, changing MergeImage in place. With no stored picture the composite stays as it is.
  PassState& p = *Pass;
  const bool wide = p.MergeImage->width() > p.MergeImage->height();
  const PicturePtr overlay = DecodeStoredPicture(FetchPicture(wide ? landscapeColumn : portraitColumn), what);
  if (!overlay) return;
  Graphics g = p.MergeImage->graphics();
  g.drawPicture(*overlay, 0, 0, p.MergeImage->width(), p.MergeImage->height());
}

// ---------------------------------------------------------------- naming and archiving

OutputNaming::Settings ImageAssembly::NamingSettings() const {
  const PassState& p = *Pass;
  OutputNaming::Settings n;
  n.autoInc = p.AutoInc;
  n.autoIncStartValue = p.AutoIncStartValue;
  n.fileNameAppend = p.FileNameAppend;
  n.filePrefix = p.FilePrefix;
  n.fileSuffix = p.FileSuffix;
  n.isPNGFormat = p.IsPNGFormat;
  n.compositeSave = p.CompositeSave;
  n.moveImages = p.Snapshot.MoveImages;
  n.archive = p.Snapshot.ArchiveFolder;
  return n;
}

void ImageAssembly::NamingStep() {
  PassState& p = *Pass;
  // New names here would separate the remaining outputs from those already made, for instance a
  // saved file from the print that is still due.
  if (p.Resumed && !p.Done.filename.isEmpty()) {
    // A picture resumed keeps the names its first outputs were made under.
    p.Filename = p.Done.filename;
    CompositeFileName = p.Done.compositeFileName;
    return;
  }
  const OutputNaming::Settings n = NamingSettings();
  OutputNaming::Names names =
      OutputNaming::makeNames(QFileInfo(p.ImagePath).fileName(), p.FolderPrint, n, yieldPoint);
  names = OutputNaming::freeNames(names, p.FolderPrint, n);
  p.Filename = names.filename;
  CompositeFileName = names.compositeFileName;
  if (p.AutoInc) p.FiletypeSuffix = names.filetypeSuffix;
  // Recorded before the first output, so a picture cut short is resumed
  // under these names.
  JournalFailed(p.Journal.recordNames(p.JournalKey, p.Filename, CompositeFileName));
}

// Takes the success flag of a journal call and logs only when it is false. It does not throw or
// set OutputFailed, so journal trouble does not hold back a picture.
void ImageAssembly::JournalFailed(bool written) {
  if (written) return;
  platform::log(QStringLiteral("The output journal of \"%1\" could not be written: %2")
                    .arg(Pass->ImagePath, Pass->Journal.lastError()));
}

void ImageAssembly::AutoIncFileName() { NamingStep(); }

void ImageAssembly::FinishPicture() {
  PassState& p = *Pass;
  WatchFolderScan& scan = p.memory->scan();
  // Tested before OutputFailed, so an unanswered approval is logged as such even if the print also
  // counted as failed. The journal entry is kept, and the next run can resume from it.
  if (p.InterruptAbandoned) {
    // Nobody answered (the program is quitting, or no window can ask): the
    // picture waits in the watch folder for the next run.
    scan.skipForRun(p.ImagePath,
                    QStringLiteral("The picture \"%1\" of process \"%2\" was not approved or rejected.")
                        .arg(QFileInfo(p.ImagePath).fileName(), p.ProcessName));
    return;
  }
  if (p.InterruptReject) {
    // Already in "Rejected" (or skipped when that failed).
    if (!QFileInfo::exists(p.ImagePath)) JournalFailed(p.Journal.remove(p.JournalKey));
    return;
  }
  if (p.OutputFailed) {
    scan.skipForRun(p.ImagePath, QStringLiteral("The picture \"%1\" of process \"%2\" was not finished: %3")
                                     .arg(QFileInfo(p.ImagePath).fileName(), p.ProcessName, p.FailureReason));
    return;
  }
  killPointReached("before-archive");
  if (p.Snapshot.ArchiveFolder) {
    QString error;
    // An empty result means the move failed. The original then stays with its journal entry, so
    // the outputs already made remain on record.
    if (OutputNaming::moveInto(p.ImagePath, p.FolderPrint, QStringLiteral("Archive"), p.Filename, &error)
            .isEmpty()) {
      scan.skipForRun(p.ImagePath, QStringLiteral("The picture could not be archived: ") + error);
      return;
    }
  } else if (!QFile::remove(p.ImagePath)) {
    scan.skipForRun(p.ImagePath, QStringLiteral("The picture \"%1\" could not be deleted.").arg(p.ImagePath));
    return;
  }
  // Must come last: if the run is cut short before the original is gone, the entry still tells
  // which outputs are done.
  JournalFailed(p.Journal.remove(p.JournalKey));
}

// ---------------------------------------------------------------- settings of the steps

ImageAssembly::ColorSettings ImageAssembly::ColorOf(const SetupRecord& s) {
  // Serves both the plain colour step and, through ChromaOf, the keying, so a new colour setting
  // copied here reaches both paths.
  ColorSettings c;
  c.graychecker = s.graychecker;
  c.sepiachecker = s.sepiachecker;
  c.RedSliderval = s.RedSliderval;
  c.GreenSliderVal = s.GreenSliderVal;
  c.BlueSliderVal = s.BlueSliderVal;
  c.contrastsliderval = s.contrastsliderval;
  c.brightnesssliderval = s.brightnesssliderval;
  c.AutoLevelsCheck = s.AutoLevelsCheck;
  return c;
}

ImageAssembly::CaptionSettings ImageAssembly::CaptionOf(const SetupRecord& s) {
  CaptionSettings c;
  c.IncludeExtension = s.IncludeExtension;
  c.TypeFontName = s.TypeFontName;
  c.FontSize = s.FontSize;
  c.BoldVal = s.BoldVal;
  c.UnderlineVal = s.UnderlineVal;
  c.ItalicVal = s.ItalicVal;
  c.CyanVal = s.CyanVal;
  c.MagentaVal = s.MagentaVal;
  c.YellowVal = s.YellowVal;
  c.TextBackingVal = s.TextBackingVal;
  c.TextAlign = s.TextAlign;
  return c;
}

ImageAssembly::QRSettings ImageAssembly::QROf(const SetupRecord& s) {
  QRSettings q;
  q.QRStringVal = s.QRStringVal;
  q.QRAppendName = s.QRAppendName;
  q.QRCorrectionValue = s.QRCorrectionValue;
  q.QRDotSize = s.QRDotSize;
  q.QRMarginSize = s.QRMarginSize;
  return q;
}

ImageAssembly::ChromaSettings ImageAssembly::ChromaOf(const SetupRecord& s) {
  ChromaSettings c;
  c.ChromaColorMin = s.ChromaColorMin;
  c.ChromaColorMax = s.ChromaColorMax;
  c.ChromaSaturationMin = s.ChromaSaturationMin;
  c.ChromaSaturationMax = s.ChromaSaturationMax;
  c.ChromaBrightnessMin = s.ChromaBrightnessMin;
  c.ChromaBrightnessMax = s.ChromaBrightnessMax;
  c.ChromaLuminanceMin = s.ChromaLuminanceMin;
  c.ChromaLuminanceMax = s.ChromaLuminanceMax;
  c.ChromaDropOff = s.ChromaDropOff;
  c.ChromaBlur = s.ChromaBlur;
  c.ColorAdjustCheck = s.ColorAdjustCheck;
  // Passed along with ColorAdjustCheck so that the keying has the colour values at hand.
  c.color = ColorOf(s);
  return c;
}
