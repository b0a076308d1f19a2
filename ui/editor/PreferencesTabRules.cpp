/*
 * Turns the text of the editor's fields, menus and buttons into the text or state they should show
 * next. Each function works from its arguments alone and keeps nothing between calls, so the
 * caller has to put the result back into its widgets. Numeric text is parsed by the platform
 * number readers, then bounded, stepped or padded, and handed back as text. The file counter's
 * arrows and its focus rule share one digit filter and one padding function, so their results
 * agree in form. PreferencesWindow also applies the count rule when it composes a record.
 */
#include "ui/editor/PreferencesTabRules.h"

#include <QRegularExpression>
#include <limits>

#include "platform/NumberText.h"

namespace editor::rules {

namespace {

// Brings a 64-bit result back into 32 bits. Callers widen before they step, so 2147483647 plus 1
// stays 2147483647 instead of overflowing.
qint32 saturated(qint64 v) {
  if (v > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
  if (v < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
  return static_cast<qint32>(v);
}

}  // namespace

// ---- count ------------------------------------------------------------------

QString countOnLostFocus(const QString& text) {
  // Text between the two bounds goes back as typed, not reformatted; 1500 becomes "1000" and an
  // entry of 1 becomes "2".
  const double v = platform::numberValue(text);
  if (v >= 1001) return QStringLiteral("1000");
  if (v <= 2) return QStringLiteral("2");
  return text;
}

QString countUp(const QString& text) {
  const double v = platform::numberValue(text);
  if (v >= 1000) return QStringLiteral("1000");
  return platform::displayNumber(v + 1);
}

QString countDown(const QString& text) {
  const double v = platform::numberValue(text);
  if (v <= 2) return QStringLiteral("2");
  return platform::displayNumber(v - 1);
}

// ---- output boxes -------------------------------------------------------------

OutputBoxes onPrintImagesToggle(OutputBoxes b) {
  // The state is from before the click, so true here means printing is being switched off.
  // Duplicates and manual approval go with it, and composites come on so that one output remains.
  if (b.printImages) {
    b.duplicates = false;
    b.duplicatesEnabled = false;
    if (!b.saveComposites) b.saveComposites = true;
    b.manualApproval = false;
  } else {
    b.duplicatesEnabled = true;
  }
  return b;
}

OutputBoxes onSaveCompositesToggle(OutputBoxes b) {
  if (b.saveComposites && !b.printImages) b.printImages = true;
  return b;
}

// ---- availability ---------------------------------------------------------------

bool okAvailable(const QString& sizeText, const QString& printerText, const QString& folderText) {
  return sizeText != kSelectSize && printerText != kSelectPrinter && folderText != kNotSelected;
}

bool okAfterPrinterChange(const QString& folderText, const QString& printerText, bool printImages) {
  // With printing off the printer marker is accepted. Unlike okAvailable, the print size plays no
  // part.
  return folderText != kNotSelected && (printerText != kSelectPrinter || !printImages);
}

TestPrintState testPrintState(const QString& sizeText, const QString& printerText, const QString& pageSetup) {
  if (sizeText != kSelectSize && printerText != kSelectPrinter && !pageSetup.isEmpty())
    return {true, QStringLiteral("Edit your printer preferences.")};
  return {false, QStringLiteral("You need to setup your printer before printing a test.")};
}

QList<MenuRow> printSizeRows(bool newProcess, const QString& printSize, const QStringList& presets) {
  const MenuRow separator{QString(), true};
  QList<MenuRow> rows;
  // Presets start at row 2, after the current size and a separator; two presets give six rows in
  // all.
  rows << MenuRow{newProcess ? kSelectSize : printSize} << separator;
  for (const QString& name : presets) rows << MenuRow{name};
  rows << separator << MenuRow{kAddRemove};
  return rows;
}

// ---- file naming ------------------------------------------------------------------

QString CheckStringNumberOnly(const QString& text) {
  // Only the front is filtered: "ab12c" gives "12c", "-5" gives "5", and text without a digit
  // gives an empty string.
  qsizetype i = 0;
  while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9')) ++i;
  return text.mid(i).trimmed();
}

QString fourDigitForm(qint64 n) {
  if (n >= 1 && n <= 9) return QStringLiteral("000") + QString::number(n);
  if (n >= 10 && n <= 99) return QStringLiteral("00") + QString::number(n);
  if (n >= 100 && n <= 999) return QStringLiteral("0") + QString::number(n);
  return QString::number(n);
}

QString startValueUp(const QString& text) {
  // "IMG0009" is filtered to "0009", stepped to 10 and padded to "0010"; from 1000 on there is no
  // padding.
  const qint32 n = saturated(qint64(platform::wholeNumberValue(CheckStringNumberOnly(text))) + 1);
  QString out = n < 1000 ? fourDigitForm(n) : QString::number(n);
  return CheckStringNumberOnly(out);
}

QString startValueDown(const QString& text) {
  const qint32 n = saturated(qint64(platform::wholeNumberValue(CheckStringNumberOnly(text))) - 1);
  // The floor is 1, so "0002" and "0001" both end at "0001", while "0100" gives "0099".
  if (n <= 1) return QStringLiteral("0001");
  return CheckStringNumberOnly(n < 1000 ? fourDigitForm(n) : QString::number(n));
}

QString startValueOnLostFocus(const QString& text) {
  const QString filtered = CheckStringNumberOnly(text);
  const qint32 n = platform::wholeNumberValue(filtered);
  if (n >= 1 && n <= 999) return fourDigitForm(n);
  return filtered;
}

QString startValueOnSave(const QString& text) {
  const qint64 n = platform::integerValue(text);
  if (n >= 100000) return QStringLiteral("100000");
  if (n >= 1 && n <= 999) return fourDigitForm(n);
  if (n <= 0) return QStringLiteral("0001");
  return text;
}

// ---- caption style ----------------------------------------------------------------

ColourFieldResult colourFieldOnLostFocus(const QString& text) {
  const double v = platform::numberValue(text);
  ColourFieldResult r;
  r.fieldText = text;
  // The open bounds let fractions just outside 0 to 255 through to the conversion. Beyond them
  // sliderValue stays unset and only the field is corrected: "300" becomes "255" with a warning,
  // "-5" becomes "0" without one.
  if (v > -1 && v < 256) {
    r.sliderValue = platform::wholeNumber(v);
  } else if (v < 0) {
    r.fieldText = QStringLiteral("0");
  } else {
    r.fieldText = QStringLiteral("255");
    r.warn = true;
  }
  return r;
}

QString fontSizeUp(const QString& text) {
  if (text == QLatin1String("300")) return text;
  return QString::number(saturated(qint64(platform::wholeNumberValue(text)) + 1));
}

QString fontSizeDown(const QString& text) {
  if (text == QLatin1String("5")) return text;
  return QString::number(saturated(qint64(platform::wholeNumberValue(text)) - 1));
}

std::optional<int> previewFontPoints(const QString& text) {
  const qint32 points = platform::wholeNumberValue(text);
  if (points < 1 || points > 1000) return std::nullopt;
  return points;
}

QString previewFontFamily(const QString& menuText) {
  if (menuText.isEmpty() || menuText == QLatin1String("Select Font...")) return QStringLiteral("Verdana");
  return menuText;
}

QString alignmentOf(bool leftDown, bool rightDown) {
  // Left wins if both are down; neither down reads as centre, so the centre button needs no
  // argument.
  if (leftDown) return QStringLiteral("Left");
  if (rightDown) return QStringLiteral("Right");
  return QStringLiteral("Center");
}

AlignButtons alignAfterToggle(AlignButtons b, int clicked, bool nowDown) {
  // Guards the three-element array; an unknown index changes nothing.
  if (clicked < 0 || clicked > 2) return b;
  b.down[clicked] = nowDown;
  if (nowDown) {
    for (int i = 0; i < 3; ++i)
      if (i != clicked) b.down[i] = false;
  }
  return b;
}

QString alignmentName(int button) {
  switch (button) {
    case 0:
      return QStringLiteral("Left");
    case 2:
      return QStringLiteral("Right");
    default:
      return QStringLiteral("Center");
  }
}

// ---- page setup ---------------------------------------------------------------------

QString PrintStringReplacement(const QString& text) {
  // A margin key, what separates it from its value on the same line, and
  // the value (with its fraction: our setups write decimals).
  static const QRegularExpression margin(QStringLiteral("(Margin[A-Za-z]*)[^0-9\\n]*[0-9]+(?:\\.[0-9]+)?"));
  QString out = text;
  // The separator is replaced along with the value, so "MarginTop: 12.5" becomes "MarginTop=0",
  // and a minus sign before the number goes too.
  out.replace(margin, QStringLiteral("\\1=0"));
  return out;
}

}  // namespace editor::rules
