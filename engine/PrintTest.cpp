#include "engine/PrintTest.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>

#include "core/PrintCounter.h"
#include "engine/ImageAssembly.h"
#include "engine/PrintStep.h"
#include "metadata/ImageMetaData.h"
#include "metadata/TIFFDataObject.h"
#include "platform/DialogService.h"
#include "platform/EffectBindings.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"
#include "platform/PrinterPageSetup.h"
#include "platform/PrinterService.h"
#include "platform/RowWorkers.h"

namespace {

// The busy cursor while the test print runs on the GUI thread.
class BusyCursor {
 public:
  BusyCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (on_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~BusyCursor() {
    if (on_) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool on_;
};

// A 32-bit picture of w x h with the photo drawn at (x, 0) at its own size
// (x <= 0, the canvas inside the photo): the photo itself when it is that
// picture already, else the rows cut from it.
PicturePtr canvasWith(PicturePtr photo, int w, int h, int x) {
  if (x == 0 && photo->width() == w && photo->height() == h && photo->depth() == 32 && !photo->hasMask())
    return photo;
  QImage cut = platform::rgb32(*photo).copy(QRect(-x, 0, w, h));
  if (cut.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(cut));
}

// One plane of a grey picture (its blue channel), for the mask.
QImage greyPlane(const Picture& grey) {
  const QImage src = platform::rgb32(grey);
  QImage plane(src.size(), QImage::Format_Grayscale8);
  if (plane.isNull()) return plane;
  const int w = src.width();
  uchar* bits = plane.bits();  // detached once, before the slices share it
  const qsizetype stride = plane.bytesPerLine();
  platform::parallelFor(src.height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      uchar* d = bits + y * stride;
      for (int x = 0; x < w; ++x) d[x] = uchar(qBlue(s[x]));
    }
  });
  return plane;
}

// Draws `over` onto `under` (both RGB32, one size) through a grey mask of
// that size: 0 shows `over`, 255 leaves `under`, greys blend.
void drawThroughMask(Picture& under, const Picture& over, const QImage& mask) {
  QImage& dst = under.image();
  const QImage& src = over.image();
  const int w = dst.width();
  uchar* bits = dst.bits();  // detached once, before the slices share it
  const qsizetype stride = dst.bytesPerLine();
  platform::parallelFor(dst.height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      QRgb* d = reinterpret_cast<QRgb*>(bits + y * stride);
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      const uchar* m = mask.constScanLine(y);
      for (int x = 0; x < w; ++x) {
        const uint t = m[x], o = 255 - t;
        if (t == 0) {
          d[x] = s[x];
        } else if (o != 0) {
          d[x] = 0xff000000u | (((qRed(d[x]) * t + qRed(s[x]) * o + 127) / 255) << 16) |
                 (((qGreen(d[x]) * t + qGreen(s[x]) * o + 127) / 255) << 8) |
                 ((qBlue(d[x]) * t + qBlue(s[x]) * o + 127) / 255);
        }
      }
    }
  });
}

}  // namespace

PrintTest::PrintTest(const SetupRecord& record) : S(record) {}
PrintTest::~PrintTest() = default;

// ---------------------------------------------------------------- small operations

int PrintTest::GetOrientation(const QString& text) { return ImageAssembly::GetOrientation(text); }

PicturePtr PrintTest::RotateImage(const PicturePtr& picture, int angle) {
  return ImageAssembly::RotateImage(picture, angle);
}

QString PrintTest::InsertTIFFDataBlock(TiffDataCoreClass* block) {
  return ImageAssembly::InsertTIFFDataBlock(block, QString());
}

// ---------------------------------------------------------------- the run

bool PrintTest::Run(SetupRecord& working) {
  const QString path = platform::openFileDialog(QStringLiteral("Choose a picture for the test print"),
                                                QStringLiteral("JPEG pictures (*.jpg *.jpeg *.JPG *.JPEG)"));
  // A cancelled dialog forgets an earlier choice.
  working.TestPrintItem = path;
  if (path.isEmpty()) return false;
  BusyCursor busy;
  PrintTest test(working);
  return test.Processing();
}

void PrintTest::fail(const QString& reason) { Failure = reason; }

PrintTest::Composite PrintTest::Compose() {
  Failure.clear();
  Composite out;

  // The picture first: every log line of the run names it.
  ImagePath = S.TestPrintItem;

  // Paper, never exchanged whichever side is longer.
  const double PW = S.PaperWidth;
  const double PH = S.Paperheight;
  if (!(PW > 0) || !(PH > 0)) {
    fail(QStringLiteral("The process has no paper size (%1 x %2 inches).").arg(PW).arg(PH));
    return out;
  }

  FileNameAppend = S.FileNameAppend;
  FilePrefix = S.FilePrefix;
  FileSuffix = S.FileSuffix;
  PrintFileName = S.PrintFileName;
  IncludeExtension = S.IncludeExtension;

  QFile file(ImagePath);
  if (ImagePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("The picture \"%1\" could not be opened.").arg(ImagePath));
    return out;
  }
  const QByteArray bytes = file.readAll();
  file.close();

  // Orientation angle from the picture's own tags.
  IMD = std::make_shared<ImageMetaData>();
  IMD->ReadFile(bytes, ImagePath, false);
  const int A = IMD->TIFFData ? GetOrientation(InsertTIFFDataBlock(IMD->TIFFData.get())) : 0;

  PicturePtr P = platform::decodePicture(bytes);
  if (!P) {
    fail(QStringLiteral("The picture \"%1\" could not be read as a JPEG picture.").arg(ImagePath));
    return out;
  }

  // Into the landscape frame: a portrait photo lies with its top towards
  // the right edge, every other photo upright.
  switch (A) {
    case 270:
      P = RotateImage(P, 180);
      ImageOrientation = 1;
      break;
    case 180:
      P = RotateImage(P, 180);
      ImageOrientation = 0;
      break;
    case 90:
      ImageOrientation = 1;
      break;
    default:
      if (P->width() < P->height()) {
        P = RotateImage(P, 90);
        ImageOrientation = 1;
      } else {
        ImageOrientation = 0;
      }
      break;
  }
  out.ImageOrientation = ImageOrientation;

  // The paper's proportions cut from the photo, never scaled: equal strips
  // off the sides, or one strip off the bottom.
  const double W = P->width(), H = P->height();
  const double w0 = PW * (H / PH);
  double cw, ch;
  if (W < w0) {
    cw = W;
    ch = PH * (W / PW);
  } else {
    cw = w0;
    ch = H;
  }
  const int CW = int(cw), CH = int(ch);
  if (CW < 1 || CH < 1) {
    fail(QStringLiteral("A paper of %1 x %2 inches leaves nothing of a %3 x %4 picture.")
             .arg(PW)
             .arg(PH)
             .arg(P->width())
             .arg(P->height()));
    return out;
  }
  const int x = int((CW - W) / 2);

  PicturePtr C;
  if (S.ChromaCheck) {
    // The green screen becomes transparent through the key mask, softened.
    PicturePtr V = canvasWith(P, CW, CH, x);
    P.reset();
    if (!V) {
      fail(QStringLiteral("No picture of %1 x %2 pixels could be made.").arg(CW).arg(CH));
      return out;
    }
    PicturePtr M = EffectBindings::CreateKeyMask(V, S.ChromaRange * 0.01, S.ChromaShadows * 0.01, nullptr);
    if (!M) {
      fail(QStringLiteral("The chroma key gave no mask."));
      return out;
    }
    // The mask is grey: one plane of it is blurred and serves as V's mask.
    QImage mask = greyPlane(*M);
    M.reset();
    if (mask.isNull()) {
      fail(QStringLiteral("No mask of %1 x %2 pixels could be made.").arg(CW).arg(CH));
      return out;
    }
    platform::boxBlurPlane(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), 1);

    const QByteArray& B = ImageOrientation == 0 ? S.ChromaLandscape : S.ChromaPortrait;
    C = Picture::create(CW, CH, 32);
    if (!B.isEmpty()) {
      PicturePtr G = platform::decodePicture(B);
      if (!G) {
        // Logged once by the run, with the picture's name.
        fail(
            QStringLiteral("The chroma background (%1 bytes) could not be read as a picture.").arg(B.size()));
        return out;
      }
      if (ImageOrientation == 1) G = RotateImage(G, 90);
      Graphics g = C->graphics();
      g.drawPicture(*G, 0, 0, CW, CH);
    }
    drawThroughMask(*C, *V, mask);
  } else {
    C = canvasWith(P, CW, CH, x);
    P.reset();
    if (!C) {
      fail(QStringLiteral("No picture of %1 x %2 pixels could be made.").arg(CW).arg(CH));
      return out;
    }
  }

  if (S.ColorAdjustCheck) {
    C = ImageAssembly::ColorAdjustment(C, ImageAssembly::ColorOf(S));
    if (!C) {
      fail(QStringLiteral("The colour adjustment gave no picture."));
      return out;
    }
  }

  const int F = ImageOrientation == 1 ? S.ShrinkPortrait : S.ShrinkLandscape;
  if (10 < F && F < 100) {
    // The overlays draw much faster on 32 bits: the frame is made in them.
    const bool drawnOn = S.BorderCheck || S.WatermarkCheck;
    C = ImageAssembly::WhiteFrame(C, F, S.EvenBorder, ImageAssembly::FrameMargins::White,
                                  ImageAssembly::EvenBands::ByShape, drawnOn ? 32 : 24);
    if (!C) {
      fail(QStringLiteral("The white frame gave no picture."));
      return out;
    }
  }

  if (S.BorderCheck)
    DrawOverlay(C, ImageOrientation == 0 ? S.BordersLandscape : S.BordersPortrait, QStringLiteral("border"));

  // The caption's name: the file's own, or with prefix and suffix in place
  // of its last four characters.
  FileName = QFileInfo(ImagePath).fileName();
  if (FileNameAppend)
    FileName = FilePrefix + FileName.chopped(qMin<qsizetype>(4, FileName.size())) + FileSuffix +
               QStringLiteral(".JPG");

  if (S.WatermarkCheck)
    DrawOverlay(C, ImageOrientation == 0 ? S.WatermarkLandscape : S.WatermarkPortrait,
                QStringLiteral("watermark"));

  out.picture = C;
  return out;
}

void PrintTest::DrawOverlay(const PicturePtr& composite, const QByteArray& bytes, const QString& what) {
  if (bytes.isEmpty()) return;
  PicturePtr Q = platform::decodePicture(bytes);
  if (!Q) {
    platform::log(
        QStringLiteral("The test print of \"%1\": the %2 (%3 bytes) could not be read as a picture; going on "
                       "without it.")
            .arg(QFileInfo(ImagePath).fileName(), what)
            .arg(bytes.size()));
    return;
  }
  if (ImageOrientation == 1) {
    Q->ensureMask();
    Q = RotateImage(Q, 90);  // the mask turns with it
  }
  Graphics g = composite->graphics();
  g.drawPicture(*Q, 0, 0, composite->width(), composite->height());
}

bool PrintTest::Processing() {
  const Composite c = Compose();
  const bool printed = c.picture && TimeToPrint(c.picture, S.PrinterSetupSettings);
  if (printed) return true;
  const QString file = QFileInfo(ImagePath).fileName();
  platform::log(QStringLiteral("The test print of \"%1\" was not printed: %2").arg(file, Failure));
  platform::messageBox(QStringLiteral("The test print was not printed.\n") + Failure);
  return false;
}

// ---------------------------------------------------------------- output

bool PrintTest::TimeToPrint(const PicturePtr& picture, const QString& printerSetupText) {
  const platform::PrinterPageSetup setup = platform::PrinterPageSetup::fromBase64(printerSetupText);
  const QString printer = PrintStep::printerFor(S.PrinterName, setup);
  if (!platform::printerExists(printer)) {
    fail(printer.isEmpty() ? QStringLiteral("There is no printer to print on.")
                           : QStringLiteral("The printer \"%1\" is not available.").arg(printer));
    return false;
  }
  // A page sent to a stopped queue would wait there and come out whenever
  // the queue is started: refused as the processing pass refuses it.
  if (platform::printerStopped(printer)) {
    fail(QStringLiteral("The printer \"%1\" is stopped; start it and print again.").arg(printer));
    return false;
  }
  if (!setup.refused.isEmpty())
    platform::log(QStringLiteral("The page setup of the test print is not used: %1. It is printed on the "
                                 "default paper of the printer \"%2\".")
                      .arg(setup.refused, printer));

  QImage page = platform::flattenedOnWhite(*picture);
  QString caption = FileName;
  if (IncludeExtension) caption.chop(4);
  if (PrintFileName && !caption.isEmpty()) {
    // The caption is type on paper: it is drawn on the picture as it will
    // print, already stretched to the printable area at the printer's
    // resolution, so it prints dot for dot, sharp, at a size set by its font
    // size alone, whatever the photo's pixels.
    const QSize frame = PrintStep::stretchFrame(PrintStep::printableArea(setup, printer));
    if (frame.isValid() && frame != page.size()) {
      QImage stretched(frame, QImage::Format_RGB32);
      if (!stretched.isNull()) {
        stretched.fill(Qt::white);
        platform::drawScaled(page, stretched, 0, 0, frame.width(), frame.height());
        page = std::move(stretched);
      }
    }
    Picture printed(page);
    const int W = printed.width(), H = printed.height();
    // Pixels per paper inch: the picture stands for the whole paper width.
    rez = S.PaperWidth > 0 ? W / S.PaperWidth : 0;
    if (ImageOrientation == 0) {
      DrawText(FileName, W);
      if (TextTag) {
        Graphics g = printed.graphics();
        g.drawPicture(*TextTag, 0, H - TextTag->height() - 3);
      }
    } else {
      DrawText(FileName, H);
      if (TextTag) {
        TextTag = RotateImage(TextTag, 90);  // its mask turns with it
        TextTagMask = TextTag->mask();
        Graphics g = printed.graphics();
        g.drawPicture(*TextTag, 3, 0);
      }
    }
    page = printed.image();
  }

  const PrintStep::CopyResult r =
      PrintStep::printCopy(page, setup, printer, FileName, PrintStep::Layout::stretchToArea());
  if (!r.ok) {
    fail(QStringLiteral("The printer \"%1\" could not print: %2").arg(printer, r.error));
    return false;
  }
  // Counted only once the printing system holds the job.
  platform::log(QStringLiteral("The test print of \"%1\" was accepted by the printer \"%2\" as job %3.")
                    .arg(QFileInfo(ImagePath).fileName(), printer)
                    .arg(r.jobId));
  PrintCounter();
  return true;
}

void PrintTest::DrawText(const QString& text, int width) {
  const ImageAssembly::CaptionStrip strip =
      ImageAssembly::RenderCaption(text, width, rez, ImageAssembly::CaptionOf(S));
  TextTag = strip.TextTag;
  TextTagMask = strip.TextTagMask;
}

void PrintTest::PrintCounter() { ::PrintCounter::instance().CountPrint(); }
