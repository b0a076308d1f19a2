#pragma once
// A process's page setup: what it prints on and how. Stored in the
// process's settings as Base64 of our own text, one "Key=Value" per line:
// PrinterName, PaperWidth and PaperHeight (points, the paper as it comes
// out of the printer), Orientation ("Portrait" or "Landscape"), MarginLeft,
// MarginTop, MarginRight, MarginBottom (points) and Resolution (dpi).
// Any text that is not of this form (an empty one, or a setup stored by an
// older program) reads as the defaults. So does a setup whose margins leave
// less than a point of the page to print on; it keeps its printer and says
// why it was refused, for the reader's log.
#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace platform {

struct PrinterPageSetup {
  QString printerName;
  double paperWidth = 612;  // US Letter; printing a setup that is not ours uses the printer's default paper
  double paperHeight = 792;
  bool landscape = false;
  double marginLeft = 0;
  double marginTop = 0;
  double marginRight = 0;
  double marginBottom = 0;
  int resolution = 300;
  // False when the text did not hold a setup of ours and defaults were used.
  bool parsed = false;
  // Why a setup of ours was refused as it was read (its margins leave no
  // printable area); empty otherwise.
  QString refused;

  // The page in points as laid for printing: the paper turned when the
  // orientation is landscape.
  QSizeF pageSize() const;

  QByteArray toText() const;
  static PrinterPageSetup fromText(const QByteArray& text);
  QString toBase64() const;
  static PrinterPageSetup fromBase64(const QString& base64);

  bool operator==(const PrinterPageSetup&) const = default;
};

}  // namespace platform
