#pragma once
// The rules behind the settings editor's General, Text, Facebook and Email
// tabs, free of widgets so that each is tested as a table: the count of
// prints, the output boxes that keep each other consistent, when "Ok" and
// "Print Test" are available, the print-size rows, the start value of the
// file counter and its digit filter, the caption colour fields, size
// arrows and alignment. Numbers are read with platform::numberValue; whole
// numbers saturate to 32 bits.
#include <QString>
#include <QStringList>
#include <optional>

namespace editor::rules {

// ---- the count of prints (held between 2 and 1000) ------------------------
QString countOnLostFocus(const QString& text);
QString countUp(const QString& text);
QString countDown(const QString& text);

// ---- the output boxes -----------------------------------------------------
struct OutputBoxes {
  bool printImages = false;
  bool saveComposites = true;
  bool manualApproval = false;
  bool duplicates = false;
  // "Print Duplicates" with its label, field and arrows.
  bool duplicatesEnabled = false;
};
// A completed toggle of "Print Images" or "Save Composites", given the
// boxes as they are before it; the box itself toggles as usual afterwards.
// Unticking one while the other is off turns the other on.
OutputBoxes onPrintImagesToggle(OutputBoxes boxes);
OutputBoxes onSaveCompositesToggle(OutputBoxes boxes);

// ---- markers and availability ---------------------------------------------
inline const QString kSelectSize = QStringLiteral("Select Size...");
inline const QString kSelectPrinter = QStringLiteral("Select a Printer...");
inline const QString kNotSelected = QStringLiteral("Not Selected");
inline const QString kAddRemove = QStringLiteral("Add/Remove...");

// "Ok" may be made available: a size, a printer and a folder are chosen.
bool okAvailable(const QString& sizeText, const QString& printerText, const QString& folderText);
// After a change of the printer row: a folder is chosen and either a printer
// is chosen or nothing is printed.
bool okAfterPrinterChange(const QString& folderText, const QString& printerText, bool printImages);

// The test-print button: enabled with its help text only with a size, a
// printer and a page setup.
struct TestPrintState {
  bool enabled = false;
  QString help;
};
TestPrintState testPrintState(const QString& sizeText, const QString& printerText, const QString& pageSetup);

// A row of a pop-up menu: a text, or a separator. A preset may be named
// with an empty text, so a separator is marked, not spelt.
struct MenuRow {
  QString text;
  bool separator = false;
  bool operator==(const MenuRow&) const = default;
};
// The print-size menu's rows, first row first: the marker for a new
// process or the process's size, the presets between two separators, then
// "Add/Remove...".
QList<MenuRow> printSizeRows(bool newProcess, const QString& printSize, const QStringList& presets);

// ---- file naming -------------------------------------------------------------
// Drops everything before the first digit, then blanks at both ends.
QString CheckStringNumberOnly(const QString& text);
// 1..9 "000n", 10..99 "00n", 100..999 "0n", else the plain digits.
QString fourDigitForm(qint64 n);
QString startValueUp(const QString& text);
QString startValueDown(const QString& text);
QString startValueOnLostFocus(const QString& text);
// The start value as an existing process stores it, from the text as typed
// (no digit filter): 100000 or more "100000", 1..999 the four-digit form,
// 0 or below "0001", 1000..99999 the text unchanged.
QString startValueOnSave(const QString& text);

// ---- caption style -------------------------------------------------------------
// What a colour field hands over when it loses the focus.
struct ColourFieldResult {
  std::optional<int> sliderValue;  // set the slider to this (it holds its own range)
  QString fieldText;               // the field's text afterwards
  bool warn = false;               // "A value between 0 and 255 is expected."
};
ColourFieldResult colourFieldOnLostFocus(const QString& text);
inline const QString kColourRangeMessage = QStringLiteral("A value between 0 and 255 is expected.");

QString fontSizeUp(const QString& text);
QString fontSizeDown(const QString& text);

// The preview's text size in points: 1 to 1000, else no strip is drawn.
std::optional<int> previewFontPoints(const QString& text);
// The preview's font: the menu's text unless it is empty or the placeholder.
QString previewFontFamily(const QString& menuText);

// The alignment the preview reads from the buttons.
QString alignmentOf(bool leftDown, bool rightDown);
// The three alignment buttons after one of them (0 left, 1 centre, 2 right)
// was toggled to `nowDown`: a pressed button releases the other two; a
// released one leaves them.
struct AlignButtons {
  bool down[3] = {false, false, false};
};
AlignButtons alignAfterToggle(AlignButtons before, int clicked, bool nowDown);
QString alignmentName(int button);

// ---- page setup ----------------------------------------------------------------
// Every margin key of a page-setup text set to 0; the text unchanged when
// there is none.
QString PrintStringReplacement(const QString& text);

}  // namespace editor::rules
