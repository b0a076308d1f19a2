// The window kit: controls built from a table, events bound with the
// meaning the designs give them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/DisclosureTriangle.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/LabelAutoSize.h"
#include "ui/kit/LiveModifiers.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/TabPanel.h"
#include "ui/kit/TextSize.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/kit/WindowBuilder.h"

using namespace kit;
using testsupport::click;
using testsupport::key;
using testsupport::keys;
using testsupport::showActive;

namespace {

// A window of the design size 400 x 300 built from a table.
struct TestWindow {
  // The members depend on their order: the builder is given the window and the anchors, and the
  // binder is given the builder, so each is constructed after what it refers to. They are
  // destroyed in reverse, and the window goes last, taking its child widgets with it.
  QWidget window;
  // The size the table's rectangles are drawn for. Anchors measure growth from it, so a window of
  // 420 x 330 counts as 20 wider and 30 taller.
  WindowAnchors anchors{QSize(400, 300)};
  WindowBuilder built{&window, anchors};
  EventBinder events{built};
  TestWindow() {
    // The name is used twice: as the expected parent of top-level controls, and as the
    // "TestWindow: " prefix by which the tests count log lines.
    window.setObjectName("TestWindow");
    // Equal to the design size, so rectangles read back after a build are those of the table, not
    // moved or stretched by an anchor.
    window.resize(400, 300);
  }
  template <class T>
  T* get(const char* name) {
    // Null both for an unknown name and for a control of another class. Callers that use the
    // result at once rely on the build having been asserted first.
    return qobject_cast<T*>(built.find(name));
  }
};

// Maker for the Custom row. It sets only the parent and the text; the name "Special" and the
// rectangle that the test later finds come from the table row.
QObject* makeSpecial(QWidget* parent) { return new QLabel("made", parent); }

// Rectangles are in window coordinates even for a control inside a group box or tab panel. A
// parent has to stand in an earlier row, and page numbers count from 1, with 0 for controls that
// are on no page. Fields left off the end of a row take their defaults.
const ControlRow kEveryKind[] = {
    {Kind::Label, "StaticText1", nullptr, 0, {10, 5, 80, 20}, LT, -1, 11, "Hello", Bold | AlignRight},
    {Kind::LabelAutoSize, "PrintFolderText", nullptr, 0, {10, 30, 120, 20}, LT, -1, 0, "Folder"},
    {Kind::ClickLabel, "ClickMe", nullptr, 0, {10, 55, 60, 20}, RB, -1, 0, "Click"},
    {Kind::TextField, "TimerField", nullptr, 0, {100, 5, 40, 22}, LT, 2, 0, "8", AlignRight, "Seconds"},
    {Kind::CopiesField, "Copies", nullptr, 0, {150, 5, 40, 22}, LT, 1, 0, "1"},
    {Kind::TextArea, "ValueText", nullptr, 0, {200, 5, 100, 40}, LT, -1, 0, "line"},
    {Kind::CheckBox, "BorderCheckbox", nullptr, 0, {10, 80, 100, 20}, LT, 0, 0, "Border", Checked},
    {Kind::PushButton, "SavePrefsBtn", nullptr, 0, {300, 270, 80, 20}, RB, -1, 0, "Ok", DefaultButton},
    {Kind::PressReleaseButton, "AllowBtn", nullptr, 0, {210, 270, 80, 20}, RB, -1, 0, "Accept"},
    {Kind::BevelButton, "BoldBtn", nullptr, 0, {120, 80, 20, 20}, LT, -1, 0, "B", Toggle | Disabled},
    {Kind::PopupMenu, "CorrectionLevel", nullptr, 0, {150, 80, 53, 20}, LT, -1, 0, "M\nQ\nH"},
    {Kind::Slider,
     "contrastslider",
     nullptr,
     0,
     {10, 105, 150, 20},
     LT,
     -1,
     0,
     nullptr,
     0,
     nullptr,
     {.minimum = -100, .maximum = 100, .value = 7}},
    {Kind::UpDownArrows, "FontSizeArrows", nullptr, 0, {170, 105, 13, 23}},
    {Kind::Canvas, "Canvas1", nullptr, 0, {190, 105, 30, 30}, LT, -1, 0, nullptr, Hidden},
    {Kind::GroupBox, "GroupBox15", nullptr, 0, {10, 140, 180, 60}},
    {Kind::Label, "Label9", "GroupBox15", 0, {20, 150, 60, 20}, LT, -1, 10, "Margin"},
    {Kind::TabPanel, "TabPanel1", nullptr, 0, {200, 140, 190, 120}, LTRB, -1, 0, "General\nText"},
    {Kind::CheckBox, "QRPrintOnCheckBox", "TabPanel1", 2, {210, 170, 120, 20}, LT, -1, 0, "On prints"},
    {Kind::DisclosureTriangle, "AdvDisclosure", nullptr, 0, {10, 210, 16, 16}},
    {Kind::ListBox,
     "PrintListBox",
     nullptr,
     0,
     {30, 230, 150, 40},
     LTRB,
     -1,
     0,
     "Active\nName",
     0,
     nullptr,
     {.columns = 4}},
    {Kind::ProgressBar,
     "ProgressBar1",
     nullptr,
     0,
     {30, 275, 150, 16},
     LT,
     -1,
     0,
     nullptr,
     0,
     nullptr,
     {.minimum = 0, .maximum = 0}},
    {.kind = Kind::Timer, .name = "Timer2", .extra = {.period = 100, .mode = TimerOff}},
    {Kind::Custom,
     "Special",
     "GroupBox15",
     0,
     {100, 150, 60, 20},
     LT,
     -1,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeSpecial}},
};

}  // namespace

// Builds the whole table once, then reads back class, parent, place, captions and flags before
// showing the window, since visibility and clicks on tabs need it shown and anchors are applied
// last.
TEST(WindowBuilder, MakesEveryKindNamedPlacedAndSet) {
  TestWindow t;
  ASSERT_TRUE(t.built.build(kEveryKind));
  // What one widget must look like after the build. The timer has no entry because it is no widget
  // and has neither parent widget nor geometry to compare.
  struct Expect {
    const char* name;
    const char* className;
    const char* parent;  // objectName of the parent widget
    QRect geometry;      // in the parent's coordinates
  } expected[] = {
      {"StaticText1", "QLabel", "TestWindow", {10, 5, 80, 20}},
      {"PrintFolderText", "LabelAutoSize", "TestWindow", {10, 30, 120, 20}},
      {"ClickMe", "ClickLabel", "TestWindow", {10, 55, 60, 20}},
      {"TimerField", "QLineEdit", "TestWindow", {100, 5, 40, 22}},
      {"Copies", "CopiesField", "TestWindow", {150, 5, 40, 22}},
      {"ValueText", "QPlainTextEdit", "TestWindow", {200, 5, 100, 40}},
      {"BorderCheckbox", "ClaimingCheckBox", "TestWindow", {10, 80, 100, 20}},
      {"SavePrefsBtn", "QPushButton", "TestWindow", {300, 270, 80, 20}},
      {"AllowBtn", "PressReleaseButton", "TestWindow", {210, 270, 80, 20}},
      {"BoldBtn", "BevelButton", "TestWindow", {120, 80, 20, 20}},
      {"CorrectionLevel", "PopupMenu", "TestWindow", {150, 80, 53, 20}},
      {"contrastslider", "QSlider", "TestWindow", {10, 105, 150, 20}},
      {"FontSizeArrows", "UpDownArrows", "TestWindow", {170, 105, 13, 23}},
      {"Canvas1", "PictureCanvas", "TestWindow", {190, 105, 30, 30}},
      {"GroupBox15", "QGroupBox", "TestWindow", {10, 140, 180, 60}},
      {"Label9", "QLabel", "GroupBox15", {10, 10, 60, 20}},  // window (20, 150) in the box at (10, 140)
      {"TabPanel1", "TabPanel", "TestWindow", {200, 140, 190, 120}},
      {"QRPrintOnCheckBox", "ClaimingCheckBox", "page2", {10, 30, 120, 20}},
      {"AdvDisclosure", "DisclosureTriangle", "TestWindow", {10, 210, 16, 16}},
      {"PrintListBox", "QTreeWidget", "TestWindow", {30, 230, 150, 40}},
      {"ProgressBar1", "QProgressBar", "TestWindow", {30, 275, 150, 16}},
      {"Special", "QLabel", "GroupBox15", {90, 10, 60, 20}},
  };
  // Guards against a row added to kEveryKind without an expectation: 22 widgets here plus one
  // timer make the table's 23 rows.
  ASSERT_EQ(t.built.created().size(), std::size(expected) + 1);  // and the timer
  for (const Expect& e : expected) {
    auto* w = t.get<QWidget>(e.name);
    ASSERT_NE(w, nullptr) << e.name;
    EXPECT_EQ(w->objectName(), e.name);
    // Compares the characters, since the two names are separate C strings. The meta-object gives
    // the real class, so a plain QCheckBox in place of a ClaimingCheckBox would fail here, though
    // get<QCheckBox> accepts both.
    EXPECT_STREQ(w->metaObject()->className(), e.className) << e.name;
    // A control on a tab is a child of the panel's page, not of the panel: the row with parent
    // "TabPanel1" and page 2 ends up in the widget named "page2".
    EXPECT_EQ(w->parentWidget()->objectName(), e.parent) << e.name;
    // Nested rectangles are made relative to the container. The check box at window (210, 170) in
    // the panel at (200, 140) gives (10, 30), and "Special" at (100, 150) in the box at (10, 140)
    // gives (90, 10).
    EXPECT_EQ(w->geometry(), e.geometry) << e.name;
  }
  // Creation order is kept.
  EXPECT_EQ(t.built.created().front().first, "StaticText1");
  // "Special" belongs to a group box made much earlier, yet stays last: the list follows the rows,
  // not the widget tree.
  EXPECT_EQ(t.built.created().back().first, "Special");

  // Captions, items and flags.
  auto* label = t.get<QLabel>("StaticText1");
  EXPECT_EQ(label->text(), "Hello");
  // QLabel guesses the format by default, so without this a caption that looks like markup would
  // be rendered instead of shown as written.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->font().pixelSize(), 11);
  // Masked with &, because the alignment also carries a vertical part and would not equal
  // AlignRight alone.
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(t.get<LabelAutoSize>("PrintFolderText")->text(), "Folder");
  EXPECT_EQ(t.get<QLineEdit>("TimerField")->text(), "8");
  EXPECT_EQ(t.get<QLineEdit>("TimerField")->toolTip(), "Seconds");
  EXPECT_EQ(t.get<QPlainTextEdit>("ValueText")->toPlainText(), "line");
  EXPECT_TRUE(t.get<QCheckBox>("BorderCheckbox")->isChecked());
  EXPECT_EQ(t.get<QCheckBox>("BorderCheckbox")->text(), "Border");
  EXPECT_TRUE(t.get<QPushButton>("SavePrefsBtn")->isDefault());
  EXPECT_EQ(t.get<QPushButton>("AllowBtn")->text(), "Accept");
  EXPECT_TRUE(t.get<BevelButton>("BoldBtn")->isToggle());
  EXPECT_FALSE(t.get<BevelButton>("BoldBtn")->isEnabled());
  // A bevel button stays out of the focus, so a click on it leaves the focus where it was.
  EXPECT_EQ(t.get<BevelButton>("BoldBtn")->focusPolicy(), Qt::NoFocus);
  auto* popup = t.get<PopupMenu>("CorrectionLevel");
  // The row's text holds one item per line: "M\nQ\nH" gives rows 0 to 2, and row 0 is chosen
  // because the table sets no value.
  ASSERT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->itemText(2), "H");
  EXPECT_EQ(popup->currentIndex(), 0);
  auto* slider = t.get<QSlider>("contrastslider");
  EXPECT_EQ(slider->minimum(), -100);
  EXPECT_EQ(slider->value(), 7);
  // The two arrows are child buttons, and the upper one is named after the control with "Up"
  // added.
  EXPECT_EQ(t.get<UpDownArrows>("FontSizeArrows")->upButton()->objectName(), "FontSizeArrowsUp");
  // Asks isHidden and not isVisible: the window is not shown yet, so no child is visible and only
  // isHidden can tell that the Hidden flag took effect.
  EXPECT_TRUE(t.get<QWidget>("Canvas1")->isHidden());
  auto* panel = t.get<TabPanel>("TabPanel1");
  EXPECT_EQ(panel->count(), 2);
  // The panel's value counts tabs from 0 while the rows count pages from 1, so page 2 of the table
  // is value 1.
  EXPECT_EQ(panel->value(), 0);
  // The number of columns comes from the row's extra part, not from the text: four columns
  // although only two headings are given.
  EXPECT_EQ(t.get<QTreeWidget>("PrintListBox")->columnCount(), 4);
  EXPECT_EQ(t.get<QTreeWidget>("PrintListBox")->headerItem()->text(1), "Name");
  // With minimum and maximum both 0, a QProgressBar shows a busy indicator instead of a
  // percentage.
  EXPECT_EQ(t.get<QProgressBar>("ProgressBar1")->maximum(), 0);
  auto* timer = t.get<QTimer>("Timer2");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 100);
  // TimerOff keeps the period but leaves the timer stopped; code has to start it.
  EXPECT_FALSE(timer->isActive());

  // Tab order within one parent: the check box (0), the copies (1), the field (2).
  EXPECT_EQ(t.get<QWidget>("BorderCheckbox")->nextInFocusChain(), t.get<QWidget>("Copies"));
  EXPECT_EQ(t.get<QWidget>("Copies")->nextInFocusChain(), t.get<QWidget>("TimerField"));

  // A page's controls show only with their tab; anchors follow the window.
  ASSERT_TRUE(showActive(&t.window));
  // Means something only now that the window is shown; before that it would be false for a control
  // on the first tab too.
  EXPECT_FALSE(t.get<QWidget>("QRPrintOnCheckBox")->isVisible());
  // Goes through the tab bar as an operator would, so the test covers the link from tab to page
  // and not just setValue.
  click(panel->tabBar(), panel->tabBar()->tabRect(1).center());
  EXPECT_EQ(panel->value(), 1);
  EXPECT_TRUE(t.get<QWidget>("QRPrintOnCheckBox")->isVisible());
  // The window counts as 20 wider and 30 taller. Right and bottom anchors move the button from
  // (300, 270) to (320, 300) at the same size; anchors on all four sides keep the panel's corner
  // and stretch it from 190 x 120 to 210 x 150. The check box keeps its place on its page.
  t.anchors.apply(QSize(420, 330));
  EXPECT_EQ(t.get<QWidget>("SavePrefsBtn")->geometry(), QRect(320, 300, 80, 20));
  EXPECT_EQ(panel->geometry(), QRect(200, 140, 210, 150));
  EXPECT_EQ(t.get<QWidget>("QRPrintOnCheckBox")->geometry(), QRect(10, 30, 120, 20));

  // Members bind by name and class.
  Control<QLabel> StaticText1;
  Control<QCheckBox> BorderCheckbox;
  // The macro takes the variable's own name as the control's name, so renaming the variable would
  // look for another control.
  EXPECT_TRUE(KIT_BIND(t.built, StaticText1));
  EXPECT_TRUE(KIT_BIND(t.built, BorderCheckbox));
  EXPECT_EQ(StaticText1(), label);
  EXPECT_EQ(BorderCheckbox->text(), "Border");
  Control<QSlider> ClickMe;
  EXPECT_FALSE(KIT_BIND(t.built, ClickMe));  // a label is no slider
  // A refused bind leaves the pointer null, never pointing at the control of the wrong class.
  EXPECT_EQ(ClickMe.get(), nullptr);
}

// Layout sizes count one point as one pixel, whatever the screen's dpi: an
// 11 drawn at 96 dpi as typographic points would be 15 pixels and clip.
TEST(WindowBuilder, ALayoutTextSizeIsThatManyPixels) {
  // Read through QFontInfo because a font set in points reports -1 as its own pixelSize, while
  // QFontInfo gives the size really used.
  const int system = QFontInfo(QApplication::font()).pixelSize();
  // Sizes round to the nearest pixel, with halves going up: 9.5 gives 10 and 9.4 gives 9. A size
  // above zero never falls below one pixel, so 0.2 gives 1, while exactly 0 means the system size.
  struct Case {
    double size;
    int pixels;
  } cases[] = {{11, 11}, {10, 10}, {9.5, 10}, {9.4, 9}, {36, 36}, {0.2, 1}, {0, system}};
  for (const Case& c : cases) {
    TestWindow t;
    ASSERT_TRUE(t.built.build({{Kind::Label, "L", nullptr, 0, {0, 0, 80, 20}, LT, -1, c.size, "Hg"},
                               {Kind::PushButton, "B", nullptr, 0, {0, 30, 80, 20}, LT, -1, c.size, "Ok"}}));
    // Checked on a label and a button, since a platform may give different widget classes
    // different default fonts.
    for (const char* name : {"L", "B"}) {
      const QWidget* w = t.get<QWidget>(name);
      EXPECT_EQ(QFontInfo(w->font()).pixelSize(), c.pixels) << name << " at " << c.size;
      // The kit's own reading of the size must agree with the font Qt resolves.
      EXPECT_EQ(textSizeOf(w->font()), c.pixels) << name << " at " << c.size;
    }
  }
  EXPECT_GT(system, 0);

  // "System" is the platform's size, never the container's: a row without
  // a size of its own inside a group box (or tab panel) given a smaller or
  // larger one still draws at the system size.
  for (double container : {8.0, 11.0, 20.0}) {
    // Qt hands a parent's font down to children that set none, so a row without a size needs the
    // system size put on it explicitly, or "Pct" would be drawn at 8 or 20 pixels like its box.
    TestWindow t;
    ASSERT_TRUE(
        t.built.build({{Kind::GroupBox, "G", nullptr, 0, {0, 0, 200, 100}, LT, -1, container, "Resize"},
                       {Kind::Label, "Pct", "G", 0, {5, 20, 19, 20}, LT, -1, 0, "%"},
                       {Kind::Label, "In", "G", 0, {30, 20, 38, 20}, LT, -1, 11, "Inches"}}));
    EXPECT_EQ(QFontInfo(t.get<QWidget>("G")->font()).pixelSize(), kit::layoutPixels(container));
    EXPECT_EQ(QFontInfo(t.get<QWidget>("Pct")->font()).pixelSize(), system) << container;
    EXPECT_EQ(QFontInfo(t.get<QWidget>("In")->font()).pixelSize(), 11) << container;
  }
}

// The whole table has to be checked before the first control is made; otherwise the good rows
// ahead of a bad one would stay behind in the window.
TEST(WindowBuilder, ATableMistakeBuildsNothingAndLogsOneLine) {
  struct Case {
    const char* what;
    std::vector<ControlRow> rows;
    // Rows are numbered from 0 in the message, so the second row is "row 1".
    const char* logged;
  } cases[] = {
      {"unknown parent",
       {{Kind::GroupBox, "GroupBox1", nullptr, 0, {0, 0, 50, 50}},
        {Kind::Label, "Label7", "GroupBox2", 0, {5, 5, 20, 20}, LT, -1, 0, "x"}},
       "control table row 1 (\"Label7\") names the unknown parent \"GroupBox2\""},
      {"parent later in the table",
       {{Kind::Label, "Label7", "GroupBox1", 0, {5, 5, 20, 20}}, {Kind::GroupBox, "GroupBox1"}},
       "control table row 0 (\"Label7\") names the unknown parent \"GroupBox1\""},
      {"duplicate name",
       {{Kind::Label, "Label7"}, {Kind::Label, "Label8"}, {Kind::CheckBox, "Label7"}},
       "control table row 2 (\"Label7\") repeats a name"},
      {"missing page",
       {{Kind::TabPanel, "Tabs", nullptr, 0, {}, LT, -1, 0, "One"}, {Kind::Label, "L", "Tabs", 2}},
       "control table row 1 (\"L\") names page 2, which its tab panel lacks"},
  };
  for (const Case& c : cases) {
    // The log already holds lines from before this case. Its length now is where the new text
    // starts, and mid(before.size()) below cuts out just that.
    const QString before = testsupport::todaysLog();
    TestWindow t;
    EXPECT_FALSE(t.built.build(std::span(c.rows))) << c.what;
    EXPECT_TRUE(t.built.created().empty()) << c.what;
    // The search goes through all levels, so it also catches a control left inside a container.
    // The first case has a valid group box in row 0 that must not be there.
    EXPECT_TRUE(t.window.findChildren<QWidget*>().isEmpty()) << c.what;
    const QString added = testsupport::todaysLog().mid(before.size());
    // Each logged line carries the window's name once, so counting the prefix counts the lines.
    EXPECT_EQ(added.count("TestWindow: "), 1) << c.what << added.toStdString();
    EXPECT_TRUE(added.contains(QString::fromUtf8(c.logged))) << added.toStdString();
  }
  // Wiring a control that is not there refuses too.
  TestWindow t;
  ASSERT_TRUE(t.built.build({{Kind::CheckBox, "Box"}}));
  const QString before = testsupport::todaysLog();
  // A wrong name and an event the control does not have are both refused with false, and each adds
  // one line to the log, hence the 2 below.
  EXPECT_FALSE(t.events.wire({{"NoSuchBox", Action, handler([] {})}}));
  EXPECT_FALSE(t.events.wire({{"Box", Up, handler([] {})}}));  // a check box has no Up
  EXPECT_EQ(testsupport::todaysLog().mid(before.size()).count("TestWindow: "), 2);
}

namespace {

// Records every event that reaches it.
struct Receiver {
  // Handlers append in the order they run, so one comparison with an expected list checks the
  // number, the order and the arguments of the events.
  QStringList seen;
  bool claim = true;
  bool swallow = true;
  // The check box state as each handler found it, apart from the list of events.
  QStringList statesSeen;
};

}  // namespace

// Each control is set twice to the same value by code. One entry per pair shows both halves of the
// rule: a change made by code is reported, and setting the value already there is not.
TEST(EventBinder, ValueChangesComeFromCodeButNotForTheSameValue) {
  TestWindow t;
  ASSERT_TRUE(t.built.build({
      {Kind::Slider, "Slider1", nullptr, 0, {0, 0, 100, 20}},
      {Kind::CheckBox, "Check1"},
      {Kind::TextField, "Field1", nullptr, 0, {}, LT, -1, 0, "a"},
      {Kind::TextArea, "Area1"},
      {Kind::TabPanel, "Tabs1", nullptr, 0, {}, LT, -1, 0, "A\nB"},
      {Kind::DisclosureTriangle, "Adv"},
  }));
  Receiver r;
  // Makes a handler that records a fixed word. The receiver is captured by reference, so all
  // handlers write to one list.
  auto note = [&r](const char* what) { return handler([&r, what] { r.seen << what; }); };
  ASSERT_TRUE(t.events.wire({{"Slider1", ValueChanged, note("slider")},
                             {"Check1", Action, note("check")},
                             {"Field1", TextChange, note("field")},
                             {"Area1", TextChange, note("area")},
                             {"Tabs1", Change, note("tabs")},
                             {"Adv", Action, note("adv")}}));
  auto* slider = t.get<QSlider>("Slider1");
  slider->setValue(5);
  slider->setValue(5);
  t.get<QCheckBox>("Check1")->setChecked(true);
  t.get<QCheckBox>("Check1")->setChecked(true);
  // The field starts at "a", so the first "b" is a real change and the second is none.
  t.get<QLineEdit>("Field1")->setText("b");
  t.get<QLineEdit>("Field1")->setText("b");
  t.get<QPlainTextEdit>("Area1")->setPlainText("x");
  t.get<QPlainTextEdit>("Area1")->setPlainText("x");
  t.get<TabPanel>("Tabs1")->setValue(1);
  t.get<TabPanel>("Tabs1")->setValue(1);
  t.get<DisclosureTriangle>("Adv")->setValue(true);
  t.get<DisclosureTriangle>("Adv")->setValue(true);
  EXPECT_EQ(r.seen, QStringList({"slider", "check", "field", "area", "tabs", "adv"}));
}

// Starts with row 2 chosen, refills the list and sets row 2 again. That has to count as a change,
// because the refill left nothing chosen in between.
TEST(EventBinder, ARefilledPopupChangesOnceItsSelectionIsMade) {
  TestWindow t;
  ASSERT_TRUE(t.built.build({{Kind::PopupMenu,
                              "PrinterPop",
                              nullptr,
                              0,
                              {0, 0, 100, 20},
                              LT,
                              -1,
                              0,
                              "A\nB\nC",
                              0,
                              nullptr,
                              {.value = 2}}}));
  int changes = 0;
  ASSERT_TRUE(t.events.wire({{"PrinterPop", Change, handler([&changes] { ++changes; })}}));
  auto* pop = t.get<PopupMenu>("PrinterPop");
  // A plain QComboBox picks row 0 by itself when items go into an empty list. This menu stays at
  // -1, so a refill does not report a choice nobody made.
  pop->clear();
  pop->addItems({"X", "Y", "Z"});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(pop->currentIndex(), -1);  // nothing chosen yet
  pop->setCurrentIndex(2);             // the program sets the index it had before the refill
  // One change in all: going from -1 to 2 counts, although 2 was also the index before the refill.
  EXPECT_EQ(changes, 1);
  // The operator choosing the row already chosen changes nothing; another
  // row changes it once more.
  ASSERT_TRUE(showActive(&t.window));
  // Chooses as an operator does, which is why the window was made active first. Row 2 is already
  // current, so the count stays at 1.
  ASSERT_TRUE(testsupport::choose(pop, 2));
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(testsupport::choose(pop, 0));
  EXPECT_EQ(pop->currentIndex(), 0);
  EXPECT_EQ(changes, 2);
}

// What MouseDown returns decides the rest of the press. True claims it, and MouseUp follows
// without an Action; false leaves the button to itself, and Action follows without a MouseUp. A
// button with MouseUp alone gets it on a click.
TEST(EventBinder, AClaimedPressEndsInMouseUpWhereverItIsReleased) {
  TestWindow t;
  ASSERT_TRUE(
      t.built.build({{Kind::PushButton, "Claimed", nullptr, 0, {0, 0, 80, 20}, LT, -1, 0, "Ok"},
                     {Kind::PushButton, "Declined", nullptr, 0, {0, 30, 80, 20}, LT, -1, 0, "No"},
                     {Kind::PressReleaseButton, "UpOnly", nullptr, 0, {0, 60, 80, 20}, LT, -1, 0, "Up"}}));
  Receiver r;
  // The handlers return through the comma operator: the event is recorded first, then the value
  // after the comma is the answer, true to claim and false to decline. A handler may take the
  // position, the control itself or nothing.
  ASSERT_TRUE(t.events.wire({
      {"Claimed", MouseDown,
       handler([&r](int x, int y) { return r.seen << QString("down %1,%2").arg(x).arg(y), true; })},
      {"Claimed", MouseUp, handler([&r](int x, int y) { r.seen << QString("up %1,%2").arg(x).arg(y); })},
      {"Claimed", Action, handler([&r] { r.seen << "action"; })},
      {"Declined", MouseDown,
       handler([&r](QPushButton* b) { return r.seen << "declined " + b->text(), false; })},
      {"Declined", MouseUp, handler([&r] { r.seen << "declined up"; })},
      {"Declined", Action, handler([&r] { r.seen << "declined action"; })},
      {"UpOnly", MouseUp, handler([&r] { r.seen << "up only"; })},
  }));
  t.window.resize(400, 300);
  ASSERT_TRUE(showActive(&t.window));
  auto* claimed = t.get<QPushButton>("Claimed");
  testsupport::press(claimed, QPoint(5, 6));
  // A claimed press still shows the button pressed until the release.
  EXPECT_TRUE(claimed->isDown());
  // Released over the window, away from the button (above the third).
  testsupport::release(claimed, QPoint(150, 90));
  // The release was outside the button but still ended the press, with its position given in the
  // button's coordinates: "up 150,90".
  EXPECT_FALSE(claimed->isDown());
  // The wired "declined up" must not appear in the list: once MouseDown has declined, the click
  // becomes an ordinary Action.
  click(t.get<QPushButton>("Declined"));
  click(t.get<QPushButton>("UpOnly"));
  EXPECT_EQ(r.seen, QStringList({"down 5,6", "up 150,90", "declined No", "declined action", "up only"}));
}

// MouseDown runs here when the toggle is about to happen, before the state changes, and returning
// true keeps the box as it is. A press that is released elsewhere does not count.
TEST(EventBinder, ACheckBoxWithOnlyMouseDownRunsItAtEveryCompletedToggle) {
  TestWindow t;
  ASSERT_TRUE(t.built.build(
      {{Kind::CheckBox, "PrintImagesCheckbox", nullptr, 0, {0, 0, 120, 20}, LT, -1, 0, "Print"}}));
  Receiver r;
  // Captured by reference, so the same handler can let the first toggles through and refuse the
  // last.
  bool refuse = false;
  ASSERT_TRUE(t.events.wire({{"PrintImagesCheckbox", MouseDown, handler([&](QCheckBox* box, int, int) {
                                r.statesSeen << (box->isChecked() ? "on" : "off");
                                return refuse;
                              })}}));
  ASSERT_TRUE(showActive(&t.window));
  auto* box = t.get<QCheckBox>("PrintImagesCheckbox");
  key(&t.window, Qt::Key_Tab);  // the window's one control takes the focus
  ASSERT_EQ(QApplication::focusWidget(), box);
  key(&t.window, Qt::Key_Space);  // by key
  EXPECT_TRUE(box->isChecked());
  click(box, QPoint(5, 10));  // by mouse
  EXPECT_FALSE(box->isChecked());
  testsupport::press(box, QPoint(5, 10));  // released outside: no toggle
  testsupport::release(box, QPoint(300, 250));
  EXPECT_FALSE(box->isChecked());
  box->setChecked(true);  // code asks nothing
  refuse = true;          // a claim keeps the box as it is
  key(&t.window, Qt::Key_Space);
  EXPECT_TRUE(box->isChecked());
  // Three runs, each seeing the state before the toggle: "off" at the first space, "on" at the
  // click, "on" at the refused space. The press released outside and the setChecked call leave no
  // entry.
  EXPECT_EQ(r.statesSeen, QStringList({"off", "on", "on"}));
}

// A check box whose presses its handlers claim changes only through them:
// the space key runs the same handlers, in the same order and at the same
// place, and leaves the same state as a click released on the box.
TEST(EventBinder, AKeyToggleOfAClaimingCheckBoxIsAClickOnIt) {
  // One way of wiring the box, with the events and the final state it must lead to. Each case runs
  // by key and by mouse against the same expectations.
  struct Case {
    const char* what;
    bool hasDown;
    bool claim;         // what MouseDown returns
    bool upTicks;       // MouseUp toggles the box (a crop box), or leaves it (a refusing QR box)
    // QRect(0, 0, 60, 20) ends at (59, 19), so its centre in whole pixels is (29, 9) and not (30,
    // 10).
    QStringList seen;   // at the centre of the box, 60 x 20 (QRect::center)
    bool checkedAfter;  // from unticked
  };
  // Action follows a change of state, whoever makes it. In the first case MouseUp toggles the box
  // and so sets off the action; in the second nothing changes and none comes. In the third MouseUp
  // never runs, so upTicks has no effect there.
  const Case cases[] = {
      {"claimed, MouseUp toggles", true, true, true, {"down 29,9", "up 29,9", "action"}, true},
      {"claimed, MouseUp refuses", true, true, false, {"down 29,9", "up 29,9"}, false},
      {"declined: the box toggles, no MouseUp", true, false, true, {"down 29,9", "action"}, true},
      {"MouseUp alone claims", false, false, true, {"up 29,9", "action"}, true},
  };
  for (const Case& c : cases) {
    for (const bool byKey : {true, false}) {
      const std::string what = std::string(c.what) + (byKey ? ", space" : ", click");
      TestWindow t;
      ASSERT_TRUE(t.built.build(
          {{Kind::CheckBox, "LandScapeCropCheckbox", nullptr, 0, {0, 0, 60, 20}, LT, -1, 0, "Crop"}}));
      Receiver r;
      auto* box = t.get<QCheckBox>("LandScapeCropCheckbox");
      std::vector<Wire> wires{{"LandScapeCropCheckbox", MouseUp, handler([&r, &c, box](int x, int y) {
                                 r.seen << QString("up %1,%2").arg(x).arg(y);
                                 // The line above records "up" before this toggle, and the toggle
                                 // runs Action, which is why "action" comes after "up" in the
                                 // expected lists.
                                 if (c.upTicks) box->setChecked(!box->isChecked());
                               })},
                              {"LandScapeCropCheckbox", Action, handler([&r] { r.seen << "action"; })}};
      // Wired last on purpose of no order: MouseDown still runs first, since the press decides the
      // sequence and not the place in the wire list.
      if (c.hasDown)
        wires.push_back({"LandScapeCropCheckbox", MouseDown, handler([&r, &c](int x, int y) {
                           return r.seen << QString("down %1,%2").arg(x).arg(y), c.claim;
                         })});
      ASSERT_TRUE(t.events.wire(std::span<const Wire>(wires))) << what;
      ASSERT_TRUE(showActive(&t.window));
      if (byKey) {
        key(&t.window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box) << what;
        key(&t.window, Qt::Key_Space);
      } else {
        click(box);
      }
      EXPECT_EQ(r.seen, c.seen) << what << " saw " << r.seen.join(" | ").toStdString();
      EXPECT_EQ(box->isChecked(), c.checkedAfter) << what;
      // A claim takes the press away from the box's own handling, so this checks that it is not
      // left looking pressed.
      EXPECT_FALSE(box->isDown()) << what;
    }
  }
}

// One window carries the remaining events. All handlers write to the same list, which is compared
// at the end, so the steps below must keep their order.
TEST(EventBinder, KeysFocusArrowsMenusDropsAndPaint) {
  TestWindow t;
  ASSERT_TRUE(t.built.build({
      {Kind::TextField, "RedField", nullptr, 0, {0, 0, 80, 22}},
      {Kind::UpDownArrows, "FontSizeArrows", nullptr, 0, {90, 0, 13, 23}},
      {Kind::Canvas, "BorderLandscapeCanvas", nullptr, 0, {0, 30, 60, 40}},
      {Kind::BevelButton, "AddPrinterBtn", nullptr, 0, {0, 80, 30, 20}, LT, -1, 0, "+"},
      {Kind::TextField, "GreenField", nullptr, 0, {120, 0, 80, 22}},
  }));
  Receiver r;
  int paints = 0;
  ASSERT_TRUE(t.events.wire({
      {"RedField", KeyDown, handler([&r](const QString& key) {
         // The key arrives as a string and its first character is recorded as a code. Returning
         // true, here for "x" alone, keeps the key out of the field.
         return r.seen << "key " + QString::number(key[0].unicode()), key == "x";
       })},
      {"RedField", KeyUp,
       handler([&r](QString key) { r.seen << "keyup " + QString::number(key[0].unicode()); })},
      {"RedField", LostFocus, handler([&r] { r.seen << "lost"; })},
      {"FontSizeArrows", Up, handler([&r] { r.seen << "up"; })},
      {"FontSizeArrows", Down, handler([&r] { r.seen << "down"; })},
      {"BorderLandscapeCanvas", ConstructContextualMenu, handler([&r](QMenu* menu, int x, int y) {
         // The handler fills the menu it is given and returns true to have it shown; the item
         // chosen then arrives in ContextualMenuAction.
         menu->addAction("Remove");
         return r.seen << QString("menu %1,%2").arg(x).arg(y), true;
       })},
      {"BorderLandscapeCanvas", ContextualMenuAction,
       handler([&r](QAction* item) { return r.seen << "chose " + item->text(), true; })},
      {"BorderLandscapeCanvas", DropObject,
       handler([&r](const QString& path, int) { r.seen << "dropped " + QFileInfo(path).fileName(); })},
      {"BorderLandscapeCanvas", Paint, handler([&paints](QPainter& p, const QRegion&) {
         p.fillRect(0, 0, 10, 10, Qt::red);
         ++paints;
       })},
      {"BorderLandscapeCanvas", Open, handler([&r] { r.seen << "open canvas"; })},
      {"AddPrinterBtn", MouseEnter, handler([&r] { r.seen << "enter"; })},
      {"AddPrinterBtn", MouseExit, handler([&r] { r.seen << "exit"; })},
      {"RedField", Open, handler([&r] { r.seen << "open field"; })},
  }));
  // Runs the Open handlers. The list has the canvas before the field, which is the order they were
  // wired in, although the field was created first.
  t.events.open();
  ASSERT_TRUE(showActive(&t.window));
  auto* field = t.get<QLineEdit>("RedField");
  click(field);
  ASSERT_EQ(QApplication::focusWidget(), field);
  // Codes 120, 97 and 121 in the list. The swallowed x still gets its KeyUp; only its text is
  // missing from the field.
  keys(&t.window, "xay");  // x is swallowed
  EXPECT_EQ(field->text(), "ay");
  key(&t.window, Qt::Key_Up);           // the arrow key's code is 30
  click(t.get<QWidget>("GreenField"));  // the focus leaves the field
  auto* arrows = t.get<UpDownArrows>("FontSizeArrows");
  click(arrows->upButton());
  click(arrows->downButton());

  auto* canvas = t.get<PictureCanvas>("BorderLandscapeCanvas");
  // Stands in for showing the menu, which would wait for an operator: it picks the first item at
  // once. The runner is static and shared by all binders, so it is cleared again right after the
  // click.
  EventBinder::setMenuRunner([](QMenu& menu, QPoint) { return menu.actions().value(0); });
  testsupport::contextClick(canvas, QPoint(4, 5));
  EventBinder::setMenuRunner({});

  // Only a file of an accepted type is taken, and only the first item. (A
  // drag from another program cannot be made here; its events are sent.)
  EventBinder::acceptFileDrop(canvas, FileTypes1::pImagePng);
  const QString png = testsupport::homeDir() + "/frame.png";
  const QString text = testsupport::homeDir() + "/notes.txt";
  for (const QString& path : {png, text}) testsupport::writeFile(path, "x");
  // Sends the drop even when the enter was refused, which a real drag would not do. So the list
  // also shows that a refused file is not delivered by the drop itself.
  auto dropOf = [&](const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    return enter.isAccepted();
  };
  // Both files are offered, but only the first counts: the list gets "dropped frame.png" once.
  // With the text file first, the PNG behind it does not help and the drag is refused.
  EXPECT_TRUE(dropOf({QUrl::fromLocalFile(png), QUrl::fromLocalFile(text)}));
  EXPECT_FALSE(dropOf({QUrl::fromLocalFile(text), QUrl::fromLocalFile(png)}));

  // grab() paints the canvas at once, so the Paint handler has surely run before the checks. The
  // point (2, 2) lies inside the 10 x 10 red square.
  const QImage drawn = canvas->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_GT(paints, 0);

  // The pointer over the button and off it again.
  auto* plus = t.get<QWidget>("AddPrinterBtn");
  // Puts the pointer on an empty spot first, so that moving to the button is a real entry and
  // moving back a real exit, one of each.
  testsupport::hover(&t.window, QPoint(300, 250));
  testsupport::hover(plus);
  testsupport::hover(&t.window, QPoint(300, 250));

  EXPECT_EQ(r.seen, QStringList({"open canvas", "open field", "key 120", "keyup 120", "key 97", "keyup 97",
                                 "key 121", "keyup 121", "key 30", "keyup 30", "lost", "up", "down",
                                 "menu 4,5", "chose Remove", "dropped frame.png", "enter", "exit"}))
      << r.seen.join(" | ").toStdString();
}

namespace {

// A window's own pages, as a wizard makes them: plain widgets in a stack.
QObject* makeStack(QWidget* parent) { return new QStackedWidget(parent); }
// The parent must be the stack made by makeStack, since the cast is not checked. A stack shows the
// first page added to it, so the row order decides which page is seen at the start.
QObject* makeStackPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  static_cast<QStackedWidget*>(parent)->addWidget(page);
  return page;
}

}  // namespace

// The keyboard rules count a window's own pages as containers: the fields on
// them take the focus from a click and the keys typed after it, Tab goes
// from one to the next, and a field outside the frame takes no focus.
TEST(KeyboardRules, FieldsOnAWindowsOwnPagesTakeClicksAndKeys) {
  TestWindow t;
  // clang-format off
  ASSERT_TRUE(t.built.build({
      {Kind::Custom, "Pages", nullptr, 0, {0, 0, 400, 300}, LTRB, -1, 0, nullptr, 0, nullptr, {.make = makeStack}},
      {Kind::Custom, "Page 0", "Pages", 0, {0, 0, 400, 300}, LTRB, -1, 0, nullptr, 0, nullptr, {.make = makeStackPage}},
      {Kind::Custom, "Page 1", "Pages", 0, {0, 0, 400, 300}, LTRB, -1, 0, nullptr, 0, nullptr, {.make = makeStackPage}},
      {Kind::TextField, "CountField", "Page 0", 0, {20, 60, 60, 22}, LT, 1, 0, "1"},
      {Kind::TextField, "NameField", "Page 0", 0, {20, 20, 120, 22}, LT, 0, 0, "Album 1"},
      {Kind::BevelButton, "NextBtn", "Page 0", 0, {300, 260, 60, 22}, LT, 2, 0, "Next"},
      {Kind::TextArea, "NotesArea", "Page 1", 0, {20, 20, 200, 60}, LT, 0},
      {Kind::PopupMenu, "ModeMenu", "Page 1", 0, {20, 100, 100, 22}, LT, 1, 0, "Fast\nSlow\nBest"},
      // Off the frame: sent, never seen.
      {Kind::TextField, "LocationField", nullptr, 0, {450, -40, 80, 22}, LT, -1, 0, "Here"},
  }));
  // clang-format on
  auto* stack = t.get<QStackedWidget>("Pages");
  // The button turns the page through the stack itself, so the kit has to cope with pages that
  // change without one of its own tab panels.
  ASSERT_TRUE(t.events.wire({{"NextBtn", Action, handler([stack] { stack->setCurrentIndex(1); })}}));
  t.events.open();
  ASSERT_TRUE(showActive(&t.window));
  auto* name = t.get<QLineEdit>("NameField");
  auto* count = t.get<QLineEdit>("CountField");
  auto* location = t.get<QLineEdit>("LocationField");

  // The first page: its first field has the focus from the start.
  EXPECT_EQ(QApplication::focusWidget(), name);
  // The field held "1" and ends with "12", so typing replaces the old text instead of adding to
  // it.
  ASSERT_TRUE(testsupport::typeInto(count, "12"));
  EXPECT_EQ(count->text(), "12");
  ASSERT_TRUE(testsupport::typeInto(name, "Wedding"));
  EXPECT_EQ(name->text(), "Wedding");
  // The focus is in the name field (tab 0), so Tab leads to the count field (tab 1). The next one
  // returns to the name field: the button has tab number 2 but takes no focus.
  key(&t.window, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), count);
  key(&t.window, Qt::Key_Tab);  // round again: the off-frame field is no stop
  EXPECT_EQ(QApplication::focusWidget(), name);
  // At x 450 and y -40 the field lies outside the 400 x 300 frame. Without this rule, Tab would
  // stop at a field nobody can see.
  EXPECT_EQ(location->focusPolicy(), Qt::NoFocus);

  // The second page, by a click on the button that turns to it.
  click(t.get<QWidget>("NextBtn"));
  // Asserted, because everything below needs the second page in front.
  ASSERT_EQ(stack->currentIndex(), 1);
  auto* notes = t.get<QPlainTextEdit>("NotesArea");
  ASSERT_TRUE(testsupport::typeInto(notes, "On the beach"));
  EXPECT_EQ(notes->toPlainText(), "On the beach");
  auto* menu = t.get<PopupMenu>("ModeMenu");
  ASSERT_TRUE(testsupport::choose(menu, 2));
  EXPECT_EQ(QApplication::focusWidget(), menu);
  EXPECT_EQ(menu->currentText(), "Best");
  // With the list closed, the arrow key moves the choice one row up, from row 2 to row 1.
  key(&t.window, Qt::Key_Up);
  EXPECT_EQ(menu->currentText(), "Slow");
  QSet<QWidget*> reached;
  // Six steps go round the two controls three times. The exact set shows that Tab leaves the text
  // area instead of typing a tab into it, and that no field of the covered first page is reached.
  for (int i = 0; i < 6; ++i) {
    key(&t.window, Qt::Key_Tab);
    reached.insert(QApplication::focusWidget());
  }
  EXPECT_EQ(reached, QSet<QWidget*>({notes, menu}));
}

// Either Control or Meta counts as the command key, and each query looks only at its own bits, so
// a combination can answer yes to several.
TEST(LiveModifiers, ControlOrMetaIsCommandAndTestsSetWhatIsHeld) {
  LiveModifiers::setOverride(Qt::ControlModifier);
  EXPECT_TRUE(LiveModifiers::command());
  EXPECT_FALSE(LiveModifiers::shift());
  LiveModifiers::setOverride(Qt::MetaModifier | Qt::ShiftModifier);
  EXPECT_TRUE(LiveModifiers::command());
  EXPECT_TRUE(LiveModifiers::shift());
  EXPECT_FALSE(LiveModifiers::option());
  // Removes the override and goes back to the real keyboard. It is shared state, so left in place
  // it would make later tests see keys as held.
  LiveModifiers::setOverride(std::nullopt);
  EXPECT_FALSE(LiveModifiers::command());  // nothing is held in the test
}
