// The output steps of a picture: saving the composite (caption, QR code,
// approval, the file in "Composites", queueing), printing its copies, the
// print counter and the operator's approval.
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <cmath>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/PrintCounter.h"
#include "core/ProcessStore.h"
#include "engine/ApprovalGate.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "engine/OutputNaming.h"
#include "engine/PassMemory.h"
#include "engine/PrintStep.h"
#include "engine/WatchFolderScan.h"
#include "metadata/IMDModule.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PrinterService.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/QueueSender.h"

namespace {

// The composite as it is seen: its own pixels when nothing of it is
// transparent (no copy), else flattened over white.
QImage flat(const PicturePtr& picture) {
  if (!picture->hasMask() && !picture->transparentWhite()) return picture->image();
  QImage out(picture->width(), picture->height(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, picture->toArgb());
  return out;
}

// Why a secret of the process is missing, for the picture's failure line
// (the store's error never holds a secret).
QString unreadableSecret(const char* what) {
  const QString error = platform::credentialStore().lastError();
  return QStringLiteral("its %1 cannot be read from the keyring%2")
      .arg(QLatin1String(what), error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error));
}

// Why a settings row of the process could not be read, for the picture's
// failure line (the database's message names no secret).
QString unreadableRow(const QString& error) {
  return QStringLiteral("its settings could not be read%1")
      .arg(error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error));
}

// True unless a settings row could not be read (a missing row reads as
// empty values); then *readError holds the database's message.
bool rowRead(const ProcessStore::TableOutcome& read, QString* readError) {
  if (read.outcome != ProcessStore::Outcome::Failed) return true;
  if (readError) *readError = read.error.message;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- caption and QR

void ImageAssembly::DrawCaptionOn(const PicturePtr& picture) {
  DrawText(Pass->Filename, picture->width(), CaptionOf(Pass->Snapshot));
  if (!TextTag) return;
  Graphics g = picture->graphics();
  g.drawPicture(*TextTag, 0, picture->height() - TextTag->height() - 3);
}

void ImageAssembly::DrawQROn(const PicturePtr& picture) {
  const SetupRecord& s = Pass->Snapshot;
  QRGenerate(QROf(s));
  if (!QRPic) return;
  const double w = picture->width();
  const double h = picture->height();
  double scale;
  int left;
  int top;
  if (h < w) {
    scale = w / 400;
    left = s.QRLandscapeDrawLeft;
    top = s.QRLandscapeDrawTop;
  } else {
    scale = h / 400;
    left = s.QRPortraitDrawLeft;
    top = s.QRPortraitDrawTop;
  }
  Graphics g = picture->graphics();
  g.drawPicture(*QRPic, int(std::trunc(scale * left)), int(std::trunc(scale * top)));
}

// ---------------------------------------------------------------- saving

bool ImageAssembly::SaveImage(const PicturePtr& picture, int, const QString& processID) {
  PassState& p = *Pass;
  if (p.PrintFileName) DrawCaptionOn(picture);
  if (p.Snapshot.QRCompositeOn) DrawQROn(picture);
  CompositeFileName = OutputNaming::completeCompositeName(CompositeFileName, p.IsPNGFormat);
  if (p.Interrupt && !p.InterruptCalled) CheckforInterrupt(picture);
  if (p.InterruptReject || p.InterruptAbandoned) return true;

  if (!p.FolderPrint.mkpath(QStringLiteral("Composites"))) {
    p.FailureReason = QStringLiteral("the folder \"Composites\" could not be made");
    return false;
  }
  const QString path = QDir(p.FolderPrint.filePath(QStringLiteral("Composites"))).filePath(CompositeFileName);
  // A resumed picture whose composite is already there (written just before
  // the stop, under the name its journal holds) is not written again.
  const bool alreadyThere = p.Done.compositeDone || (p.Resumed && QFileInfo::exists(path));
  const auto write = [&] {
    if (p.IsPNGFormat) {
      QSaveFile file(path);
      return file.open(QIODevice::WriteOnly) && picture->toArgb().save(&file, "PNG") && file.commit();
    }
    const QString comment = CompositeFileName.left(CompositeFileName.size() - 4);
    ImageMetaData::WriterTags tags;
    tags.shortVersion = QStringLiteral("%1.%2").arg(BRISOLA_VERSION_MAJOR).arg(BRISOLA_VERSION_MINOR);
    tags.artist = p.Snapshot.UsrEXIFArtist;
    tags.copyright = p.Snapshot.UsrEXIFCopyright;
    return IMDModule::SaveThumbsIMD(flat(picture), path, comment, p.CameraBytes, tags);
  };
  const bool written = alreadyThere || write();
  if (!written) {
    p.FailureReason = QStringLiteral("the composite \"%1\" could not be written").arg(path);
    return false;
  }

  if (!p.Done.compositeDone) {
    p.Done.compositeDone = true;
    JournalFailed(p.Journal.recordComposite(p.JournalKey));
    // A saved composite that is not printed counts as one print.
    if (!p.Snapshot.PrintImage) PrintCounter();
    killPointReached("after-composite");
  }

  const QString name = QFileInfo(path).fileName();
  const bool post = p.Facebook && !p.Done.posted;
  const bool mail = p.PEmail && !p.Done.mailed;
  if (!post && !mail) return true;
  // The process's Facebook and e-mail rows, for every saved composite; the
  // pass keeps them in its own copies. A row that cannot be read (its table
  // or a column missing, a database error) or a secret that cannot be read
  // now (the keyring unreachable) fails the output: a row queued without
  // them would be refused or posted elsewhere, while the picture counted as
  // done. A process without such a row is not a failure.
  QStringList unreadable;
  QString facebookError, emailError;
  FBPropertiesRecord facebook;
  const bool facebookRead = FBLoadAppSet(processID, facebook, &unreadable, &facebookError);
  const bool emailRead = EmailLoadAppSet(processID, &unreadable, &emailError);
  if (post) {
    if (!facebookRead) {
      p.FailureReason =
          QStringLiteral("the Facebook photo could not be queued: ") + unreadableRow(facebookError);
      return false;
    }
    if (unreadable.contains(QLatin1String("Token")) || unreadable.contains(QLatin1String("PageToken"))) {
      p.FailureReason =
          QStringLiteral("the Facebook photo could not be queued: ") + unreadableSecret("token");
      return false;
    }
    if (!FBPosting(flat(picture), name, facebook)) {
      p.FailureReason = QStringLiteral("the Facebook photo could not be queued");
      return false;
    }
    p.Done.posted = true;
    JournalFailed(p.Journal.recordFacebook(p.JournalKey));
    killPointReached("after-facebook");
  }
  if (mail) {
    if (!emailRead) {
      p.FailureReason = QStringLiteral("the e-mail could not be queued: ") + unreadableRow(emailError);
      return false;
    }
    if (unreadable.contains(QLatin1String("EmailPassword"))) {
      p.FailureReason = QStringLiteral("the e-mail could not be queued: ") + unreadableSecret("password");
      return false;
    }
    MediaQueueModule::OpenSendMedia();
    QueueSender* sender = MediaQueueModule::SendMedia();
    if (!sender || !sender->QueueMail(flat(picture), name, p.Snapshot)) {
      p.FailureReason = QStringLiteral("the e-mail could not be queued");
      return false;
    }
    p.Done.mailed = true;
    JournalFailed(p.Journal.recordMail(p.JournalKey));
    killPointReached("after-mail");
  }
  return true;
}

bool ImageAssembly::FBLoadAppSet(const QString& processID, FBPropertiesRecord& into, QStringList* unreadable,
                                 QString* readError) {
  return rowRead(ProcessStore::loadFacebook(processID, into, unreadable), readError);
}

bool ImageAssembly::EmailLoadAppSet(const QString& processID, QStringList* unreadable, QString* readError) {
  return rowRead(ProcessStore::loadEmail(processID, Pass->Snapshot, unreadable), readError);
}

bool ImageAssembly::FBPosting(const QImage& picture, const QString& imageName,
                              const FBPropertiesRecord& facebook) {
  const QString albumID = facebook.IsAlbum ? facebook.AlbumID : QString();
  MediaQueueModule::OpenSendMedia();
  QueueSender* sender = MediaQueueModule::SendMedia();
  return sender &&
         sender->QueueFacebook(facebook.Token, facebook.PageToken, albumID, picture, imageName, facebook);
}

// ---------------------------------------------------------------- approval

void ImageAssembly::CheckforInterrupt(const PicturePtr& picture) {
  PassState& p = *Pass;
  if (p.Done.approved) {
    // Approved before the picture's road was cut short: not asked again.
    p.InterruptCalled = true;
    p.PrintDupCount = p.Done.copies;
    return;
  }
  const QString copies =
      p.PrintDup && platform::numberValue(p.PrintDupCount) > 1 ? p.PrintDupCount : QStringLiteral("1");
  const ApprovalGate::Answer answer = p.gate->ask(InterruptThumbResize(picture), copies);
  p.InterruptCalled = true;
  switch (answer.verdict) {
    case ApprovalGate::Verdict::Accept:
      p.PrintDupCount = answer.copies;
      p.Done.approved = true;
      p.Done.copies = answer.copies;
      JournalFailed(p.Journal.recordApproval(p.JournalKey, answer.copies));
      break;
    case ApprovalGate::Verdict::Reject: {
      p.InterruptReject = true;
      QString error;
      const QString moved = OutputNaming::moveInto(p.ImagePath, p.FolderPrint, QStringLiteral("Rejected"),
                                                   QFileInfo(p.ImagePath).fileName(), &error);
      if (moved.isEmpty())
        p.memory->scan().skipForRun(p.ImagePath,
                                    QStringLiteral("The rejected picture could not be moved: ") + error);
      break;
    }
    case ApprovalGate::Verdict::Abandoned:
      p.InterruptAbandoned = true;
      break;
  }
}

QImage ImageAssembly::InterruptThumbResize(const PicturePtr& picture) {
  if (!picture) return ApprovalGate::previewFor(QImage(), QSize(465, 465));
  return ApprovalGate::previewFor(picture->toArgb(), QSize(465, 465));
}

// ---------------------------------------------------------------- printing

void ImageAssembly::PrinterSelect() {
  const QString name = Pass->Snapshot.PrinterName;
  if (name.isEmpty()) return;
  QString error;
  if (!platform::setDefaultPrinter(name, &error) &&
      Pass->memory->firstReportOfPrinter(QStringLiteral("lpoptions:") + name))
    platform::log(QStringLiteral("The printer \"%1\" could not be made the default: %2").arg(name, error));
}

bool ImageAssembly::TimeToPrint(const PicturePtr& picture, const platform::PrinterPageSetup& setup, double,
                                double) {
  PassState& p = *Pass;
  if (p.PrintFileName && !p.CompositeSave) DrawCaptionOn(picture);
  if (p.Snapshot.QRCompositeOn) DrawQROn(picture);
  if (p.Interrupt && !p.InterruptCalled) CheckforInterrupt(picture);
  if (p.InterruptReject || p.InterruptAbandoned) return true;
  const int copies = PrintStep::copiesFrom(p.PrintDupCount);
  if (p.Done.printed >= copies) return true;  // every copy printed before the stop

  const QString printer = PrintStep::printerFor(p.Snapshot.PrinterName, setup);
  if (!platform::printerExists(printer)) {
    if (Pass->memory->firstReportOfPrinter(printer)) {
      platform::log(
          QStringLiteral("The printer \"%1\" of process \"%2\" does not exist.").arg(printer, p.ProcessName));
      platform::messageBox(
          QStringLiteral("The printer \"") + printer + QStringLiteral("\" of the process \"") +
          p.ProcessName +
          QStringLiteral("\" is not available.\nIts pictures are not printed and stay in the "
                         "watch folder until the printer is back and the program restarted."));
    }
    p.FailureReason = QStringLiteral("the printer \"%1\" does not exist").arg(printer);
    return false;
  }
  if (platform::printerStopped(printer)) {
    // A job sent to a stopped queue would wait there and print whenever the
    // queue is started, beside the copy the next run prints.
    if (Pass->memory->firstReportOfPrinter(QStringLiteral("stopped:") + printer))
      platform::log(
          QStringLiteral("The printer \"%1\" of process \"%2\" is stopped; its pictures stay in the "
                         "watch folder until it is started and the program restarted.")
              .arg(printer, p.ProcessName));
    p.FailureReason = QStringLiteral("the printer \"%1\" is stopped").arg(printer);
    return false;
  }

  // A stored setup refused as it was read prints on the printer's default
  // paper; said once per run for the process and that setup.
  if (!setup.refused.isEmpty() &&
      Pass->memory->firstReportOfPrinter(QStringLiteral("setup:") + p.ProcessID + QLatin1Char(':') +
                                         p.Snapshot.PrinterSetupSettings))
    platform::log(QStringLiteral("The page setup of process \"%1\" is not used: %2. Its pictures are "
                                 "printed on the default paper of the printer \"%3\".")
                      .arg(p.ProcessName, setup.refused, printer));

  const PicturePtr copy = BleedCopy(picture, p.Snapshot.PrintMainBleed);
  if (!copy) {
    p.FailureReason = QStringLiteral("the bleed copy could not be made");
    return false;
  }
  const QImage image = flat(copy);
  p.OffsetsReported = false;
  for (int k = p.Done.printed + 1; k <= copies; ++k) {
    if (!PrintIt(image, setup, printer)) return false;
    p.Done.printed = k;
    JournalFailed(p.Journal.recordPrinted(p.JournalKey, k));
    killPointReached(QStringLiteral("after-print-%1").arg(k).toLatin1().constData());
    QThread::yieldCurrentThread();
  }
  return true;
}

PicturePtr ImageAssembly::BleedCopy(const PicturePtr& picture, qint32 bleed) {
  if (!picture) return nullptr;
  // Sized in 64 bits: a stored bleed near the 32-bit limits must not wrap.
  const qint64 b = qint64(bleed) + 50;
  const qint64 w = picture->width() + b, h = picture->height() + b;
  if (w < 1 || h < 1 || w > 2 * qint64(picture->width()) || h > 2 * qint64(picture->height())) {
    platform::log(QStringLiteral("A bleed of %1 cannot be applied to a print of %2 x %3 pixels; "
                                 "it is printed without bleed.")
                      .arg(bleed)
                      .arg(picture->width())
                      .arg(picture->height()));
    return picture;
  }
  return MasterResize(picture, int(w), int(h));
}

bool ImageAssembly::PrintIt(const QImage& picture, const platform::PrinterPageSetup& setup,
                            const QString& printer) {
  PassState& p = *Pass;
  const PrintStep::CopyResult r = PrintStep::printCopy(
      picture, setup, printer, CompositeFileName,
      PrintStep::Layout::pixelPerDot(p.Snapshot.PrintMainTopOffset, p.Snapshot.PrintMainLeftOffset));
  // Offsets left out are told with the copy's outcome, once per picture:
  // the log never calls a copy printed before the printing system took it.
  const bool tellOffsets = r.offsetsLeftOut && !p.OffsetsReported;
  if (tellOffsets) p.OffsetsReported = true;
  const QString offsets = tellOffsets ? QStringLiteral(
                                            "without the print offsets of the process (top %1, left %2), "
                                            "which would put it wholly off the sheet")
                                            .arg(p.Snapshot.PrintMainTopOffset)
                                            .arg(p.Snapshot.PrintMainLeftOffset)
                                      : QString();
  if (!r.ok) {
    p.FailureReason = QStringLiteral("a copy could not be printed on \"%1\": %2").arg(printer, r.error);
    if (tellOffsets) p.FailureReason += QStringLiteral("; the refused copy was laid ") + offsets;
    return false;
  }
  const QString accepted = QStringLiteral(
                               "A copy of \"%1\" of process \"%2\" was accepted by the printer "
                               "\"%3\" as job %4")
                               .arg(CompositeFileName, p.ProcessName, printer)
                               .arg(r.jobId);
  platform::log(tellOffsets ? accepted + QStringLiteral(", printed ") + offsets + QLatin1Char('.')
                            : accepted + QLatin1Char('.'));
  // Counted (and journalled by the caller) only once the printing system
  // holds the job.
  PrintCounter();
  return true;
}

void ImageAssembly::PrintCounter() { ::PrintCounter::instance().CountPrint(); }
