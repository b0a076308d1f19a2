#pragma once
// Printing one composite: the copies count, the printer a process prints on,
// how a picture is laid on its page (a pass's copy, pixel per dot with its
// quarter turn and the print offsets, or a test print stretched over the
// printable area), and one copy as one job at 300 dpi.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/PrinterPageSetup.h"

namespace PrintStep {

// The number of copies a count text asks for: its leading number with the
// fraction dropped ("2.5" prints 2); empty, not a number or below 1: none.
int copiesFrom(const QString& countText);

// Whether a picture must be turned a quarter clockwise to lie on the page:
// a portrait page and a landscape picture, or a landscape (or square) page
// and a portrait picture.
bool needsTurn(QSize page, QSize picture);

// Where a picture of `picture` size (already turned when `turned`) lies on
// a printable area of `page` dots: centred, then moved by the offsets so a
// positive top offset moves the print toward the picture's own bottom and a
// positive left offset toward its own right, turned or not. Worked out in
// 64 bits, where no offset can overflow, and saturated to the 32 bits of a
// point (such a place lies far off any sheet).
QPoint placement(QSize page, QSize picture, bool turned, int topOffset, int leftOffset);

// The printer a copy goes to: the process's own, else the one its page
// setup names, else the system's default.
QString printerFor(const QString& processPrinter, const platform::PrinterPageSetup& setup);

// How a picture lies on its page.
struct Layout {
  enum class Kind {
    // One picture pixel to one dot, turned a quarter clockwise when its
    // orientation differs from the page's, centred, moved by the offsets.
    PixelPerDot,
    // Turned 270 degrees when the printable area is higher than wide, then
    // stretched over the whole area; no offsets.
    StretchToArea,
  };
  Kind kind = Kind::PixelPerDot;
  int topOffset = 0;
  int leftOffset = 0;

  static Layout pixelPerDot(int topOffset, int leftOffset) {
    return {Kind::PixelPerDot, topOffset, leftOffset};
  }
  static Layout stretchToArea() { return {Kind::StretchToArea, 0, 0}; }
};

// The picture as it goes onto a printable area of `area` dots under
// `layout`, and where its top-left corner lies. A stretched picture is
// scaled to the area's dots here, so the job's size never follows the
// picture's. `sheet` is the whole sheet in the area's coordinates (empty:
// the area itself): offsets that would put the picture wholly off it are
// left out and the picture is centred. A null image: the picture cannot be
// laid (no printable area, no picture), and nothing may be printed.
struct Laid {
  QImage image;
  QPoint at;
  bool offsetsLeftOut = false;
};
Laid lay(const QImage& picture, QSize area, QSize page, const Layout& layout, QRect sheet = QRect());

// The printable area, in dots at the 300 dpi every copy is printed at,
// that a copy with `setup` gets on `printerName` (a setup not of ours: the
// printer's default paper, as printCopy does). A stretched picture is
// scaled to it, turned so its longer side lies along the area's (`frame`).
QSize printableArea(platform::PrinterPageSetup setup, const QString& printerName);
QSize stretchFrame(QSize area);

struct CopyResult {
  bool ok = false;  // the printing system accepted the job
  QString error;
  int resolution = 0;  // the page's resolution
  int jobId = 0;       // the accepted job's id
  // The offsets would have put the picture off the sheet: it was laid
  // centred without them (whether the job was accepted says ok).
  bool offsetsLeftOut = false;
};

// Prints one copy of `picture` as its own job on `printerName` with `setup`,
// at 300 dpi whatever the setup says, laid as `layout` says. A setup that
// is not one of ours (none stored, an old platform's, or one refused as it
// was read) prints on the printer's default paper, portrait, the layout
// turning the picture to it. A page that cannot be laid is never
// submitted; ok only when the printing system accepted the job.
CopyResult printCopy(const QImage& picture, platform::PrinterPageSetup setup, const QString& printerName,
                     const QString& jobName, const Layout& layout);

}  // namespace PrintStep
