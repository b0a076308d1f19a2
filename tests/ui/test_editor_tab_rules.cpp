// The widget-free rules of the editor's General, Text, Facebook and Email
// tabs, as tables.
#include <gtest/gtest.h>

#include "ui/editor/PreferencesTabRules.h"

namespace R = editor::rules;

namespace {

// One row of a rule table: the text handed to the rule and the text it must give back, both as
// UTF-8 literals.
struct TextCase {
  const char* in;
  const char* out;
};

// Runs a text rule over its rows. The rule comes as a plain function pointer, so rules that return
// a struct or an optional need their own checks further down. EXPECT_EQ rather than ASSERT_EQ lets
// the remaining rows run after a mismatch, and the label with the input tells which row failed.
void expectTable(QString (*rule)(const QString&), std::initializer_list<TextCase> cases, const char* what) {
  for (const TextCase& c : cases)
    EXPECT_EQ(rule(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << what << "(\"" << c.in << "\")";
}

}  // namespace

TEST(EditorTabRules, CountOfPrintsStaysBetweenTwoAndAThousand) {
  // Text that is no number ends at the lower bound, as "abc" gives "2". A number too large for 32
  // bits must still count as too large and not as unreadable, so "99999999999" gives "1000".
  expectTable(R::countOnLostFocus,
              {{"5000", "1000"},
               {"1001", "1000"},
               {"1", "2"},
               {"abc", "2"},
               {"", "2"},
               {"7", "7"},
               {"1000", "1000"},
               {"99999999999", "1000"}},
              "lost focus");
  // Unreadable text counts as 0 before the step, so "abc" becomes "1": going up applies the upper
  // bound but not the lower one.
  expectTable(R::countUp, {{"999", "1000"}, {"1000", "1000"}, {"abc", "1"}, {"2", "3"}, {"5000", "1000"}},
              "up");
  // Going down does apply the lower bound: "abc" would step from 0 to -1 and "-7" to -8, and both
  // end at "2".
  expectTable(R::countDown, {{"3", "2"}, {"2", "2"}, {"abc", "2"}, {"1000", "999"}, {"-7", "2"}}, "down");
}

TEST(EditorTabRules, OutputBoxesNeverLeaveBothOutputsOff) {
  // Unticking "Print Images" with "Save Composites" off.
  R::OutputBoxes b{.printImages = true,
                   .saveComposites = false,
                   .manualApproval = true,
                   .duplicates = true,
                   .duplicatesEnabled = true};
  // The rule receives the boxes as they stand before the click, so printImages being true here
  // means that it is about to be unticked.
  R::OutputBoxes a = R::onPrintImagesToggle(b);
  EXPECT_TRUE(a.saveComposites);
  EXPECT_FALSE(a.duplicates);
  EXPECT_FALSE(a.duplicatesEnabled);
  EXPECT_FALSE(a.manualApproval);
  EXPECT_TRUE(a.printImages);  // the toggle itself unticks it afterwards

  // Ticking "Print Images": the duplicates controls come back, values kept.
  b = {.printImages = false, .saveComposites = true, .duplicates = false, .duplicatesEnabled = false};
  // The returned duplicates value stays false: ticking enables the control again without ticking
  // it.
  a = R::onPrintImagesToggle(b);
  EXPECT_TRUE(a.duplicatesEnabled);
  EXPECT_FALSE(a.duplicates);
  EXPECT_TRUE(a.saveComposites);

  // Unticking "Save Composites" with "Print Images" off ticks it; with it on,
  // nothing changes; ticking changes nothing.
  b = {.printImages = false, .saveComposites = true};
  EXPECT_TRUE(R::onSaveCompositesToggle(b).printImages);
  b = {.printImages = true, .saveComposites = true, .duplicates = true, .duplicatesEnabled = true};
  a = R::onSaveCompositesToggle(b);
  EXPECT_TRUE(a.printImages && a.duplicates && a.duplicatesEnabled);
  b = {.printImages = false, .saveComposites = false};
  // Both boxes are off before this click, but the click itself turns "Save Composites" on, so one
  // output remains and "Print Images" need not be forced.
  EXPECT_FALSE(R::onSaveCompositesToggle(b).printImages);
}

TEST(EditorTabRules, OkAndTestPrintAvailability) {
  struct Case {
    const char *size, *printer, *folder;
    bool ok;
  } cases[] = {
      {"4x6", "PDF", "Booth", true},
      {"Select Size...", "PDF", "Booth", false},
      {"4x6", "Select a Printer...", "Booth", false},
      {"4x6", "PDF", "Not Selected", false},
  };
  // The first row has all three choices made; the others each put one placeholder text back, which
  // is enough to refuse Ok.
  for (const Case& c : cases)
    EXPECT_EQ(R::okAvailable(c.size, c.printer, c.folder), c.ok) << c.size << c.printer;

  // The last argument decides whether a placeholder printer blocks Ok: false lets it pass, true
  // does not. A folder that is not selected blocks Ok even with false.
  EXPECT_TRUE(R::okAfterPrinterChange("Booth", "PDF", true));
  EXPECT_TRUE(R::okAfterPrinterChange("Booth", "Select a Printer...", false));
  EXPECT_FALSE(R::okAfterPrinterChange("Booth", "Select a Printer...", true));
  EXPECT_FALSE(R::okAfterPrinterChange("Not Selected", "PDF", false));

  struct TestCase {
    const char *size, *printer, *setup;
    bool enabled;
  } tests[] = {
      {"4x6", "PDF", "cGFnZQ==", true},
      {"Select Size...", "PDF", "cGFnZQ==", false},
      {"4x6", "Select a Printer...", "cGFnZQ==", false},
      {"4x6", "PDF", "", false},
  };
  for (const TestCase& c : tests) {
    const R::TestPrintState s = R::testPrintState(c.size, c.printer, c.setup);
    EXPECT_EQ(s.enabled, c.enabled) << c.size << c.printer << c.setup;
    // The help text is derived from the same flag as the button state, so a rule that changes one
    // without the other fails here.
    EXPECT_EQ(s.help, c.enabled ? QStringLiteral("Edit your printer preferences.")
                                : QStringLiteral("You need to setup your printer before printing a test."));
  }
}

TEST(EditorTabRules, PrintSizeRowsForNewAndStoredProcesses) {
  // Separators as "--", every other row as "[text]", so that a row with an
  // empty text stays a row.
  auto spelt = [](const QList<R::MenuRow>& rows) {
    QStringList out;
    for (const R::MenuRow& r : rows) out << (r.separator ? QStringLiteral("--") : "[" + r.text + "]");
    return out;
  };
  // For a new process the first row is the placeholder and the stored size passed in is not used.
  EXPECT_EQ(spelt(R::printSizeRows(true, "ignored", {"4x6 (4R)", "5x7"})),
            QStringList({"[Select Size...]", "--", "[4x6 (4R)]", "[5x7]", "--", "[Add/Remove...]"}));
  // For a stored process its size takes the first row and still appears among the sizes, so
  // looking up a row by text finds the top one first.
  EXPECT_EQ(spelt(R::printSizeRows(false, "4x6 (4R)", {"4x6 (4R)", "5x7"})),
            QStringList({"[4x6 (4R)]", "--", "[4x6 (4R)]", "[5x7]", "--", "[Add/Remove...]"}));
  EXPECT_EQ(spelt(R::printSizeRows(false, "", {"", "5x7"})),
            QStringList({"[]", "--", "[]", "[5x7]", "--", "[Add/Remove...]"}));
  // With no sizes the two separators stay next to each other, so code that counts rows cannot
  // assume a size between them.
  EXPECT_EQ(spelt(R::printSizeRows(true, "ignored", {})),
            QStringList({"[Select Size...]", "--", "--", "[Add/Remove...]"}));
}

TEST(EditorTabRules, DigitFilterAndStartValue) {
  // What precedes the first digit is dropped and the outer blanks are trimmed, but text after the
  // digits stays: "ab12cd" gives "12cd". A minus sign goes too, so "-5" becomes "5".
  expectTable(R::CheckStringNumberOnly,
              {{"-5", "5"},
               {".5", "5"},
               {"ab12cd", "12cd"},
               {"12 ab", "12 ab"},
               {"   ", ""},
               {"abc", ""},
               {" 42 ", "42"},
               {"", ""}},
              "digit filter");
  // Leading non-digits are skipped before the step and the result is padded to four digits: "x12"
  // is read as 12, stepped to 13 and shown as "0013". The largest 32-bit int stays put instead of
  // wrapping to a negative number.
  expectTable(R::startValueUp,
              {{"0009", "0010"},
               {"0099", "0100"},
               {"0999", "1000"},
               {"", "0001"},
               {"x12", "0013"},
               {"1000", "1001"},
               {"2147483647", "2147483647"}},
              "up");
  // The step stops at 1, and padding returns when a digit is lost: "1000" becomes "0999".
  expectTable(R::startValueDown,
              {{"1000", "0999"},
               {"0100", "0099"},
               {"0101", "0100"},
               {"0002", "0001"},
               {"0001", "0001"},
               {"", "0001"}},
              "down");
  // Padding applies to values from 1 to 999, which also drops trailing text: "7abc" becomes
  // "0007". Zero and values from 1000 up keep their text, so "1234abc" stays as typed.
  expectTable(R::startValueOnLostFocus,
              {{"7", "0007"},
               {"100", "0100"},
               {"999", "0999"},
               {"#42", "0042"},
               {"0", "0"},
               {"1234", "1234"},
               {"1234abc", "1234abc"},
               {"7abc", "0007"}},
              "lost focus");
  // At the save of an existing process, on the text as typed.
  expectTable(R::startValueOnSave,
              {{"7", "0007"},
               {"45", "0045"},
               {"999", "0999"},
               {"7abc", "0007"},
               {"0", "0001"},
               {"", "0001"},
               {"abc", "0001"},
               {"x12", "0001"},
               {"-5", "0001"},
               {"1000", "1000"},
               {"01234", "01234"},
               {"99999", "99999"},
               {"100000", "100000"},
               {"123456", "100000"},
               {"99999999999999999999", "100000"}},
              "save");
}

TEST(EditorTabRules, ColourFieldsSizeArrowsAndPreviewSize) {
  struct Case {
    const char* in;
    // An empty optional means that the slider is left where it is, which differs from moving it to
    // 0.
    std::optional<int> slider;
    const char* field;
    bool warn;
  } cases[] = {
      {"40", 40, "40", false},   {"150", 150, "150", false}, {"255", 255, "255", false},
      {"300", {}, "255", true},  {"256", {}, "255", true},   {"-3", {}, "0", false},
      {"-1", {}, "0", false},    {"abc", 0, "abc", false},   {"-0.5", 0, "-0.5", false},
      {"1e12", {}, "255", true},
  };
  for (const Case& c : cases) {
    // Too large a value is corrected to "255" with a warning, a negative one to "0" without. "abc"
    // and "-0.5" both come out as 0 for the slider while the field keeps its text. "1e12" is read
    // as a number beyond the int range and must land in the too-large case.
    const R::ColourFieldResult r = R::colourFieldOnLostFocus(c.in);
    EXPECT_EQ(r.sliderValue, c.slider) << c.in;
    EXPECT_EQ(r.fieldText, QString::fromUtf8(c.field)) << c.in;
    EXPECT_EQ(r.warn, c.warn) << c.in;
  }
  // 300 is a stopping point, not a ceiling: "300" stays, yet "301" goes on to "302". The largest
  // int must not overflow.
  expectTable(R::fontSizeUp,
              {{"300", "300"}, {"301", "302"}, {"22", "23"}, {"abc", "1"}, {"2147483647", "2147483647"}},
              "size up");
  // Likewise "5" stays while "3" still steps down to "2", and the smallest int must not wrap.
  expectTable(R::fontSizeDown, {{"5", "5"}, {"3", "2"}, {"22", "21"}, {"-2147483648", "-2147483648"}},
              "size down");

  // No value means that there is no size to draw with. Zero and negative sizes are refused because
  // a QFont point size must be greater than 0.
  EXPECT_EQ(R::previewFontPoints("24"), 24);
  EXPECT_EQ(R::previewFontPoints("1000"), 1000);
  EXPECT_EQ(R::previewFontPoints("99999"), std::nullopt);
  EXPECT_EQ(R::previewFontPoints("0"), std::nullopt);
  EXPECT_EQ(R::previewFontPoints("-4"), std::nullopt);
  EXPECT_EQ(R::previewFontPoints("abc"), std::nullopt);
  EXPECT_EQ(R::previewFontFamily(""), QStringLiteral("Verdana"));
  EXPECT_EQ(R::previewFontFamily("Select Font..."), QStringLiteral("Verdana"));
  EXPECT_EQ(R::previewFontFamily("DejaVu Sans"), QStringLiteral("DejaVu Sans"));
}

TEST(EditorTabRules, AlignmentIsOneOfThree) {
  // The arguments are the left and right buttons. The centre button is not asked: "Center" is what
  // remains when neither is down, and left wins if both are.
  EXPECT_EQ(R::alignmentOf(true, false), QStringLiteral("Left"));
  EXPECT_EQ(R::alignmentOf(false, true), QStringLiteral("Right"));
  EXPECT_EQ(R::alignmentOf(false, false), QStringLiteral("Center"));
  EXPECT_EQ(R::alignmentOf(true, true), QStringLiteral("Left"));

  R::AlignButtons centre;
  centre.down[1] = true;
  // Pressing button 2 must also release button 1, since the result holds the state of the whole
  // group.
  R::AlignButtons a = R::alignAfterToggle(centre, 2, true);
  EXPECT_FALSE(a.down[0]);
  EXPECT_FALSE(a.down[1]);
  EXPECT_TRUE(a.down[2]);
  // Releasing the pressed one leaves all three up.
  a = R::alignAfterToggle(a, 2, false);
  EXPECT_FALSE(a.down[0] || a.down[1] || a.down[2]);
  // These indexes match the positions in AlignButtons::down, so the order of the names and the
  // buttons must change together.
  EXPECT_EQ(R::alignmentName(0), QStringLiteral("Left"));
  EXPECT_EQ(R::alignmentName(1), QStringLiteral("Center"));
  EXPECT_EQ(R::alignmentName(2), QStringLiteral("Right"));
}

TEST(EditorTabRules, MarginsToZero) {
  // The whole value is replaced, decimals included: "12.5" becomes "0", not "0.5". Other numeric
  // keys such as Resolution and the line breaks stay as they were.
  EXPECT_EQ(R::PrintStringReplacement("PrinterName=PDF\nMarginLeft=25\nMarginTop=12.5\nResolution=300\n"),
            QStringLiteral("PrinterName=PDF\nMarginLeft=0\nMarginTop=0\nResolution=300\n"));
  // Nothing to replace: the text as it was (never an empty one).
  EXPECT_EQ(R::PrintStringReplacement("PrinterName=PDF\nResolution=300\n"),
            QStringLiteral("PrinterName=PDF\nResolution=300\n"));
  // A key without a value on its line does not take the next line's value.
  EXPECT_EQ(R::PrintStringReplacement("MarginRight=\nResolution=300"),
            QStringLiteral("MarginRight=\nResolution=300"));
}
