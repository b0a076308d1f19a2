#pragma once
// Printing one composite: the copies count, the quarter turn to the page's
// orientation, the placement with the print offsets, and one copy as one job
// on the process's printer at 300 dpi.
#include <QImage>
#include <QPoint>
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
// positive left offset toward its own right, turned or not.
QPoint placement(QSize page, QSize picture, bool turned, int topOffset, int leftOffset);

struct CopyResult {
  bool ok = false;
  QString error;
  int resolution = 0;  // what the printer reported for the page
};

// Prints one copy of `picture` as its own job on `printerName` with `setup`,
// at 300 dpi whatever the setup says.
CopyResult printCopy(const QImage& picture, platform::PrinterPageSetup setup, const QString& printerName,
                     const QString& jobName, int topOffset, int leftOffset);

}  // namespace PrintStep
