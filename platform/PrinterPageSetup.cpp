/*
 * Turns a printer page setup into lines of Key=value text, optionally wrapped in Base64, and back.
 * Reading collects values in a scratch setup and hands it out only when every recognised line is
 * valid and the margins leave room; otherwise the caller gets a default setup, so half-read values
 * never escape. Paper sizes are stored unrotated, and pageSize() applies the orientation for the
 * margin check.
 */
#include "platform/PrinterPageSetup.h"

#include <QList>
#include <cmath>

namespace platform {

namespace {

// Twelve significant digits, so a value with more comes back from the text slightly rounded.
QByteArray number(double v) { return QByteArray::number(v, 'g', 12); }

bool readNumber(const QByteArray& text, double* out) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);  // C locale, always
  if (!ok || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

QSizeF PrinterPageSetup::pageSize() const {
  return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

QByteArray PrinterPageSetup::toText() const {
  QByteArray t;
  t += "PrinterName=" + printerName.toUtf8() + '\n';
  t += "PaperWidth=" + number(paperWidth) + '\n';
  t += "PaperHeight=" + number(paperHeight) + '\n';
  t += QByteArray("Orientation=") + (landscape ? "Landscape" : "Portrait") + '\n';
  t += "MarginLeft=" + number(marginLeft) + '\n';
  t += "MarginTop=" + number(marginTop) + '\n';
  t += "MarginRight=" + number(marginRight) + '\n';
  t += "MarginBottom=" + number(marginBottom) + '\n';
  t += "Resolution=" + QByteArray::number(resolution) + '\n';
  return t;
}

PrinterPageSetup PrinterPageSetup::fromText(const QByteArray& text) {
  PrinterPageSetup s;
  // Filled line by line, while s stays at its defaults for the early returns. A repeated key
  // overwrites the earlier value.
  PrinterPageSetup read;
  bool any = false;
  for (const QByteArray& rawLine : text.split('\n')) {
    const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
    if (line.isEmpty()) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) return s;  // not our text: defaults
    const QByteArray key = line.left(eq);
    // Only the first '=' splits the line, so "PrinterName=A=B" yields the name "A=B".
    const QByteArray value = line.mid(eq + 1);
    bool ok = true;
    if (key == "PrinterName")
      read.printerName = QString::fromUtf8(value);
    else if (key == "PaperWidth")
      ok = readNumber(value, &read.paperWidth) && read.paperWidth > 0;
    else if (key == "PaperHeight")
      ok = readNumber(value, &read.paperHeight) && read.paperHeight > 0;
    else if (key == "Orientation") {
      if (value == "Landscape")
        read.landscape = true;
      else if (value == "Portrait")
        read.landscape = false;
      else
        ok = false;
    } else if (key == "MarginLeft")
      ok = readNumber(value, &read.marginLeft);
    else if (key == "MarginTop")
      ok = readNumber(value, &read.marginTop);
    else if (key == "MarginRight")
      ok = readNumber(value, &read.marginRight);
    else if (key == "MarginBottom")
      ok = readNumber(value, &read.marginBottom);
    else if (key == "Resolution") {
      double r = 0;
      // The range is checked before the cast to int, which drops fractions: 600.7 becomes 600,
      // while 0.5 is rejected.
      ok = readNumber(value, &r) && r >= 1 && r <= 100000;
      if (ok) read.resolution = int(r);
    } else {
      continue;  // a key of a later version: ignored
    }
    if (!ok) return s;
    any = true;
  }
  // Text holding nothing but blank lines and unknown keys counts as no setup.
  if (!any) return s;
  // Less than a point left across or down: nothing of a picture could be
  // printed, so the setup is not used at all.
  const QSizeF page = read.pageSize();
  // Margins apply to the turned page: on 595 x 842 paper, left and right margins of 300 leave 242
  // across in landscape but -5 in portrait, which is refused.
  const double across = page.width() - read.marginLeft - read.marginRight;
  const double down = page.height() - read.marginTop - read.marginBottom;
  if (!(across >= 1) || !(down >= 1)) {
    // The printer choice survives a refusal; sizes, margins, orientation and resolution fall back
    // to defaults.
    s.printerName = read.printerName;
    s.refused = QStringLiteral(
                    "its margins (left %1, top %2, right %3, bottom %4 points) leave no printable "
                    "area on a page of %5 x %6 points")
                    .arg(read.marginLeft)
                    .arg(read.marginTop)
                    .arg(read.marginRight)
                    .arg(read.marginBottom)
                    .arg(page.width())
                    .arg(page.height());
    return s;
  }
  read.parsed = true;
  return read;
}

QString PrinterPageSetup::toBase64() const { return QString::fromLatin1(toText().toBase64()); }

PrinterPageSetup PrinterPageSetup::fromBase64(const QString& base64) {
  // The abort option makes a stray character fail the decoding; by default Qt would skip it and
  // decode the rest.
  const auto decoded =
      QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return PrinterPageSetup();
  return fromText(*decoded);
}

}  // namespace platform
