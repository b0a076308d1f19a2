// The paper preset manager, the new preset window and the print offset
// window, driven with the operator's clicks and keys against the program's real databases,
// the dialog recorder answering every box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PaperSizeWindow.h"
#include "ui/paper/PrintOffsetWindow.h"

namespace {

// The names in the order start-up stores them, so an index here is also a row of a freshly opened
// manager: row 2 is "4x6 (4R)", row 3 "5x7 (5R)". The tests click rows by number and take mid(1)
// as the list without its first preset, so a change of order here moves what they click.
const QStringList kDefaultNames = {
    "2.5x3.5 (2R)", "3.5x5 (3R)",  "4x6 (4R)", "5x7 (5R)",    "5x7.5 (2LW)",    "6x8",
    "6x9",          "8x10 (8R)",   "8x12",     "11x14 (11R)", "11.7x16.5 (A3)", "8.3x11.7 (A4)",
    "5.8x8.3 (A5)", "4.1x5.8 (A6)"};

// The program's databases, opened by its own start-up (14 default presets).
struct Station {
  // A member, so it is in place before the constructor body runs Event_Open() and still there
  // while the destructor takes the windows down. No real box can then stop a test.
  platform::DialogRecorder dialogs;
  Station() { EXPECT_TRUE(App::Event_Open()); }
  // Windows go first and App::Reset() last, so no window outlives the databases it reads.
  // deleteLater() is used because a window and its parent can both be in the list: when the parent
  // takes the child with it, the child's pending deletion is dropped, where a plain delete would
  // hit it twice.
  ~Station() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    // A wait of 0 still makes one pass through the event loop and carries out the deferred
    // deletions.
    QTest::qWait(0);
    App::Reset();
  }
  // Stores a process that names its print size by the preset's name; that text is what ties a
  // process to a preset. Enabled is kept as the words "True" and "False". A failed ASSERT leaves
  // this helper only, and the test itself goes on.
  void addProcess(const QString& printSize, bool enabled) {
    SetupRecord r;
    r.ClearSet();
    r.SettingsName = QStringLiteral("Booth");
    r.Enabled = enabled ? QStringLiteral("True") : QStringLiteral("False");
    r.PrintSize = printSize;
    ASSERT_TRUE(App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow()));
  }
  // Reads the names from the database, not from the window, so a test can tell a stored change
  // from one that is merely displayed. Fields are counted from 1, so text(1) is Name.
  QStringList storedNames() {
    QStringList names;
    platform::RecordSet rs = App::PaperSizeDB->select(QStringLiteral("SELECT Name FROM Paper"));
    for (; !rs.eof(); rs.moveNext()) names << rs.text(1);
    return names;
  }
};

// The texts of one column from top to bottom, as the window holds them: the counterpart of
// storedNames().
QStringList listed(QTreeWidget* list, int column = 0) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}

using testsupport::click;
using testsupport::key;
using testsupport::pressRelease;
using testsupport::tabTo;

// Uses EXPECT because gtest's ASSERT macros work only in functions that return void. The test goes
// on with the window even when it did not become active.
PaperSizeDeleteWindow* openManager() {
  PaperSizeDeleteWindow* m = PaperSizeDeleteWindow::instance();
  EXPECT_TRUE(testsupport::showActive(m));
  return m;
}

// visualItemRect() answers in viewport coordinates, so the click has to go to the viewport and not
// to the list, whose header would shift it. The row must exist, since topLevelItem() gives null
// beyond the end.
void clickRow(PaperSizeDeleteWindow* m, int row) {
  QTreeWidget* list = m->PrintListBox;
  const QRect r = list->visualItemRect(list->topLevelItem(row));
  click(list->viewport(), r.center());
}

// Events still pending are handled before the close, and the deletions it defers are carried out
// after it.
void closeWindow(QWidget* w) {
  QTest::qWait(0);
  w->close();
  QTest::qWait(0);
}

}  // namespace

// ---------------------------------------------------------------- the manager

TEST(PaperManager, ListsTheStoredPresetsInOrderWithRowColoursAndHiddenColumns) {
  // Declared first in a test so that the databases are open before a window reads them, and so
  // that it is destroyed last.
  Station st;
  PaperSizeDeleteWindow* m = openManager();
  EXPECT_EQ(m->windowTitle(), QStringLiteral("Manage Output Sizes"));
  EXPECT_EQ(m->size(), QSize(265, 174));
  EXPECT_EQ(m->windowModality(), Qt::ApplicationModal);
  QTreeWidget* list = m->PrintListBox;
  EXPECT_EQ(list->objectName(), QStringLiteral("PrintListBox"));
  EXPECT_EQ(list->geometry(), QRect(12, 0, 241, 122));
  EXPECT_EQ(listed(list), kDefaultNames);
  // Row 2 is "4x6 (4R)": height 4 in column 1, width 6 in column 2.
  EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("4"));
  EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("6"));
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Height"));
  EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Width"));
  for (int c = 3; c < 8; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
  EXPECT_FALSE(list->topLevelItem(0)->text(3).isEmpty());  // the ID, kept though hidden
  EXPECT_FALSE(m->RemovePrinterBtn->isEnabled());
  EXPECT_EQ(m->RemovePrinterBtn->text(), QStringLiteral("-"));
  EXPECT_EQ(m->AddPrinterBtn->text(), QStringLiteral("+"));
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
  // Rows are dragged whole and never become children of another.
  EXPECT_FALSE(list->topLevelItem(0)->flags() & Qt::ItemIsDropEnabled);
  EXPECT_TRUE(list->topLevelItem(0)->flags() & Qt::ItemIsDragEnabled);

  // The colours are read from a picture of the whole window, so each sample point is mapped from
  // the viewport to the window. It lies 200 pixels into the row, clear of the short texts. Picture
  // pixels and window coordinates must coincide, which means a device pixel ratio of 1.
  const QImage shot = m->grab().toImage();
  auto background = [&](int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    return QColor(shot.pixel(list->viewport()->mapTo(m, QPoint(r.left() + 200, r.center().y()))));
  };
  EXPECT_EQ(background(0), QColor(0xE6, 0xEB, 0xF4));
  EXPECT_EQ(background(1), QColor(Qt::white));
  EXPECT_EQ(background(2), QColor(0xE6, 0xEB, 0xF4));
  EXPECT_EQ(PaperSizeDeleteWindow::instance(), m);  // one at a time
  closeWindow(m);
}

// The steps build on each other: Cancel leaves 14 presets, OK on "-" leaves 13, and the two keys
// take one each, leaving 11.
TEST(PaperManager, DeletesByMinusBackspaceAndDeleteAfterTheQuestion) {
  Station st;
  PaperSizeDeleteWindow* m = openManager();
  QTreeWidget* list = m->PrintListBox;

  // No row selected: no question.
  ASSERT_TRUE(tabTo(list, list));
  ASSERT_TRUE(list->selectedItems().isEmpty());
  key(m, Qt::Key_Delete);
  EXPECT_EQ(st.dialogs.count(), 0);

  // "-": Cancel keeps everything and "-" stays enabled.
  clickRow(m, 0);
  EXPECT_TRUE(m->RemovePrinterBtn->isEnabled());
  // The answer is an index into the box's buttons, here OK = 0 and Cancel = 1. It is queued before
  // the press because the question is asked and answered while the press is being handled.
  st.dialogs.queueButton(1);
  pressRelease(m->RemovePrinterBtn, QPoint(5, 5));
  ASSERT_EQ(st.dialogs.count(), 1);
  EXPECT_EQ(st.dialogs.texts()[0], QStringLiteral("Are you sure you want to delete 2.5x3.5 (2R)?"));
  EXPECT_EQ(st.dialogs.requests()[0].buttons, QStringList({"OK", "Cancel"}));
  EXPECT_EQ(st.storedNames().size(), 14);
  EXPECT_TRUE(m->RemovePrinterBtn->isEnabled());

  // OK deletes at once and disables "-".
  st.dialogs.clear();
  st.dialogs.queueButton(0);
  pressRelease(m->RemovePrinterBtn, QPoint(5, 5));
  EXPECT_EQ(st.storedNames(), kDefaultNames.mid(1));
  EXPECT_EQ(listed(list), kDefaultNames.mid(1));
  EXPECT_FALSE(m->RemovePrinterBtn->isEnabled());

  // Backspace and Delete in the list; other keys do nothing, arrows do not
  // move the selection; "-" keeps its state.
  for (Qt::Key which : {Qt::Key_Backspace, Qt::Key_Delete}) {
    // Both passes take row 1 of what is left. The list now starts with "3.5x5 (3R)", so Backspace
    // removes "4x6 (4R)" and Delete then removes "5x7 (5R)", which has moved up into its place.
    st.dialogs.clear();
    clickRow(m, 1);
    // The click has enabled "-"; it is disabled by hand to show that the keys delete without it
    // and do not enable it again.
    m->RemovePrinterBtn->setEnabled(false);
    // Read before the key is sent, as the row is gone afterwards.
    const QString name = list->topLevelItem(1)->text(0);
    ASSERT_EQ(QApplication::focusWidget(), list);
    key(m, Qt::Key_Down);
    key(m, Qt::Key_A);
    EXPECT_EQ(st.dialogs.count(), 0);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    st.dialogs.queueButton(0);
    key(m, which);
    ASSERT_EQ(st.dialogs.count(), 1) << which;
    EXPECT_FALSE(st.storedNames().contains(name)) << which;
    EXPECT_FALSE(listed(list).contains(name)) << which;
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_FALSE(m->RemovePrinterBtn->isEnabled());
  }
  closeWindow(m);
}

// The usage is looked up only after the operator has said OK, so a refusal makes two boxes: the
// question, then the reason. The match is exact: "5X7 (5R)" in a process does not hold the preset
// "5x7 (5R)".
TEST(PaperManager, APresetInUseIsRefusedWhateverTheProcessAndCaseCounts) {
  Station st;
  st.addProcess(QStringLiteral("4x6 (4R)"), false);  // a disabled process protects it
  st.addProcess(QStringLiteral("5X7 (5R)"), true);   // another case does not
  PaperSizeDeleteWindow* m = openManager();
  clickRow(m, 2);
  st.dialogs.queueButton(0);
  pressRelease(m->RemovePrinterBtn, QPoint(5, 5));
  ASSERT_EQ(st.dialogs.count(), 2);
  EXPECT_EQ(st.dialogs.texts()[1],
            QStringLiteral("You cannot delete a setting\nthat is being used by a Process Folder."));
  EXPECT_TRUE(st.storedNames().contains(QStringLiteral("4x6 (4R)")));
  // After a refusal the row stays current but "-" is disabled, unlike after Cancel, which leaves
  // it enabled.
  EXPECT_EQ(m->PrintListBox->currentItem()->text(0), QStringLiteral("4x6 (4R)"));
  EXPECT_FALSE(m->RemovePrinterBtn->isEnabled());

  st.dialogs.clear();
  clickRow(m, 3);
  st.dialogs.queueButton(0);
  pressRelease(m->RemovePrinterBtn, QPoint(5, 5));
  EXPECT_EQ(st.dialogs.count(), 1);
  EXPECT_FALSE(st.storedNames().contains(QStringLiteral("5x7 (5R)")));

  // The usage cannot be asked: the error, and nothing is deleted.
  ASSERT_TRUE(App::BsSettingsDB->execute(QStringLiteral("ALTER TABLE Setup RENAME TO SetupAway")));
  st.dialogs.clear();
  clickRow(m, 0);
  st.dialogs.queueButton(0);
  pressRelease(m->RemovePrinterBtn, QPoint(5, 5));
  ASSERT_EQ(st.dialogs.count(), 2);
  EXPECT_TRUE(st.dialogs.texts()[1].startsWith(QStringLiteral("Database Error: ")));
  // 13 is the 14 defaults less "5x7 (5R)", deleted above; the failed question took nothing more.
  EXPECT_EQ(st.storedNames().size(), 13);
  closeWindow(m);
}

TEST(PaperManager, EveryWayOutIsOkAndSaysSo) {
  Station st;
  const std::vector<std::function<void(PaperSizeDeleteWindow*)>> ways = {
      [](PaperSizeDeleteWindow* m) { click(m->deletecancelbtn); },
      [](PaperSizeDeleteWindow* m) { key(m, Qt::Key_Escape); },
      [](PaperSizeDeleteWindow* m) { testsupport::closeByWindowManager(m); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    PaperSizeDeleteWindow* m = openManager();
    // The spy has to be connected before the window is closed. A count of exactly 1 also rules out
    // a button that signals once itself and again through the close.
    QSignalSpy ok(m, &PaperSizeDeleteWindow::closedWithOk);
    ASSERT_TRUE(tabTo(m, m->PrintListBox));
    ways[i](m);
    QTest::qWait(0);
    EXPECT_EQ(ok.count(), 1) << i;
    // Gives the closed window time to go, so that the next turn opens a new one instead of getting
    // this one back.
    QTest::qWait(20);
    EXPECT_EQ(PaperSizeDeleteWindow::current(), nullptr) << i;
  }
}

// ---------------------------------------------------------------- a new preset

namespace {

// Opens the manager and, through its "+", the new preset window. The manager is a member
// initializer, so it is open before the constructor body clicks in it. A constructor cannot use
// ASSERT, so w stays null on failure and each test asserts it first. Nothing is closed here on
// destruction; the tests do that.
struct NewPreset {
  PaperSizeDeleteWindow* manager = openManager();
  PaperSizeWIndow* w = nullptr;
  // `selectedRow`: a row of the manager clicked before "+" (none when -1).
  explicit NewPreset(int selectedRow = -1) {
    if (selectedRow >= 0) clickRow(manager, selectedRow);
    click(manager->AddPrinterBtn);
    w = PaperSizeWIndow::current();
    EXPECT_TRUE(w);
    if (!w) return;
    EXPECT_TRUE(testsupport::showActive(w));
    // Proves that the selection survived the opening. Tests that later find no selected row can
    // then take that as the sign of a reload.
    if (selectedRow >= 0) {
      EXPECT_EQ(manager->PrintListBox->selectedItems().size(), 1);
    }
  }
  // Clicks into a field and types over what it holds; the focus stays.
  void type(QLineEdit* field, const QString& text) { EXPECT_TRUE(testsupport::typeInto(field, text)); }
  // The focus leaves the field by Tab.
  void leave() { testsupport::tabAway(w); }
  // Save is judged when a field is left. Typing into the next field leaves the one before it, and
  // the last one, the width, needs the Tab.
  void fill(const QString& name, const QString& height, const QString& width) {
    type(w->NameText, name);
    type(w->HeightText, height);
    type(w->WidthText, width);
    leave();
  }
  void save() { pressRelease(w->paperSaveBtn, QPoint(5, 5)); }
};

}  // namespace

TEST(PaperNewPreset, SaveIsEnabledByTheSizesWhenAFieldIsLeft) {
  Station st;
  NewPreset p;
  ASSERT_TRUE(p.w);
  EXPECT_EQ(p.w->windowTitle(), QStringLiteral("Create Custom Output Size"));
  EXPECT_EQ(p.w->windowModality(), Qt::WindowModal);
  EXPECT_FALSE(p.w->paperSaveBtn->isEnabled());
  struct C {
    const char* height;
    const char* width;
    bool enabled;
  };
  // The results fit a rule of "the leading number is not zero": "8.5in" counts as 8.5 and "-4" is
  // allowed, while "", "abc" and "x4" count as 0. The last case must end disabled with width 0,
  // because the step after the loop starts from there.
  for (const C& c :
       {C{"4", "6", true}, C{"", "6", false}, C{"0", "6", false}, C{"0.0", "6", false}, C{"abc", "6", false},
        C{"4", "x4", false}, C{"-4", "6", true}, C{"8.5in", "11", true}, C{"4", "0", false}}) {
    p.type(p.w->HeightText, QString::fromLatin1(c.height));
    p.type(p.w->WidthText, QString::fromLatin1(c.width));
    p.leave();
    EXPECT_EQ(p.w->paperSaveBtn->isEnabled(), c.enabled) << c.height << " x " << c.width;
  }
  // Typing alone changes nothing until the field is left.
  p.type(p.w->HeightText, QStringLiteral("4"));
  // Going to the width leaves the height, but at that moment the sizes are still 4 x 0, so Save
  // stays disabled until the 6 is left too.
  p.type(p.w->WidthText, QStringLiteral("6"));
  EXPECT_FALSE(p.w->paperSaveBtn->isEnabled());
  p.leave();
  EXPECT_TRUE(p.w->paperSaveBtn->isEnabled());
  // The preset window is closed before the manager it was opened from.
  closeWindow(p.w);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, StoresExactlyAsTypedRefusesADuplicateAndReloadsTheManager) {
  Station st;
  // Quotes, a semicolon and a comment mark would all break a statement that had the name pasted
  // into it. The name has to come back character for character.
  const QString tricky = QStringLiteral("Bob's 4x6\"; DROP TABLE Paper; --");
  {
    NewPreset p;
    ASSERT_TRUE(p.w);
    p.fill(tricky, QStringLiteral("-4"), QStringLiteral("8.5in"));
    // The release outside Save still saves.
    pressRelease(p.w->paperSaveBtn, QPoint(-40, -40));
    QTest::qWait(0);
    EXPECT_EQ(st.dialogs.count(), 0) << st.dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(PaperSizeWIndow::current(), nullptr);
    // Fields are counted from 1 in the order selected: 2 and 3 are the sizes, 4 to 7 the blanks, 8
    // the ID.
    platform::RecordSet rs = App::PaperSizeDB->select(
        QStringLiteral("SELECT Name, PageHeight, PageWidth, Blank2, Blank3, Blank4, Blank5, ID FROM Paper "
                       "WHERE Name = ?"),
        {tricky});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(2), QStringLiteral("-4"));
    EXPECT_EQ(rs.text(3), QStringLiteral("8.5in"));
    // The blanks are stored as empty strings and not as NULL, and text() alone would not show the
    // difference.
    for (int i = 4; i <= 7; ++i) {
      EXPECT_TRUE(rs.text(i).isEmpty());
      EXPECT_FALSE(rs.isNull(rs.fieldName(i)));
    }
    // The next ID after the 14 default presets.
    EXPECT_EQ(rs.text(8), QStringLiteral("15"));
    EXPECT_EQ(listed(p.manager->PrintListBox).last(), tricky);
    EXPECT_EQ(p.manager->PrintListBox->selectedItems().size(), 0);
    closeWindow(p.manager);
  }
  {
    // A duplicate is refused and the window stays; another case or a
    // trailing space is a new name.
    NewPreset p;
    ASSERT_TRUE(p.w);
    // Valid sizes, so the name is the only reason left for a refusal. No box has been shown so far
    // in this test, hence the count of 1 without a clear().
    p.fill(QStringLiteral("4x6 (4R)"), QStringLiteral("4"), QStringLiteral("6"));
    p.save();
    ASSERT_EQ(st.dialogs.count(), 1);
    EXPECT_EQ(st.dialogs.texts()[0],
              QStringLiteral("Your Preset Name is not unique.\nPlease try a different name."));
    EXPECT_EQ(PaperSizeWIndow::current(), p.w);
    EXPECT_TRUE(p.w->paperSaveBtn->isEnabled());
    // Return does not save.
    p.type(p.w->NameText, QStringLiteral("4X6 (4R) "));
    key(p.w, Qt::Key_Return);
    EXPECT_EQ(PaperSizeWIndow::current(), p.w);
    EXPECT_FALSE(st.storedNames().contains(QStringLiteral("4X6 (4R) ")));
    p.save();
    EXPECT_TRUE(st.storedNames().contains(QStringLiteral("4X6 (4R) ")));
    EXPECT_EQ(PaperSizeWIndow::current(), nullptr);
    closeWindow(p.manager);
  }
}

TEST(PaperNewPreset, SaveJudgesTheSizesAgainSoNoZeroSizeIsStored) {
  Station st;
  NewPreset p;
  ASSERT_TRUE(p.w);
  p.fill(QStringLiteral("Zero"), QStringLiteral("4"), QStringLiteral("6"));
  ASSERT_TRUE(p.w->paperSaveBtn->isEnabled());
  // Save is still enabled from 4 x 6 although the width now reads 0. The press must therefore
  // judge the sizes itself: it stores nothing, disables the button and leaves the window open.
  p.type(p.w->WidthText, QStringLiteral("0"));  // not left yet
  p.save();
  EXPECT_FALSE(st.storedNames().contains(QStringLiteral("Zero")));
  EXPECT_FALSE(p.w->paperSaveBtn->isEnabled());
  EXPECT_EQ(PaperSizeWIndow::current(), p.w);
  closeWindow(p.w);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, AFailedInsertShowsBothBoxesClosesAndReloads) {
  Station st;
  // The trigger makes each insert into Paper fail with a known text while reading still works, so
  // the manager can reload afterwards.
  ASSERT_TRUE(App::PaperSizeDB->execute(QStringLiteral(
      "CREATE TRIGGER no_insert BEFORE INSERT ON Paper BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  // Row 0 is selected so that the empty selection at the end shows that the list was reloaded.
  NewPreset p(0);
  ASSERT_TRUE(p.w);
  p.fill(QStringLiteral("Strip"), QStringLiteral("2"), QStringLiteral("6"));
  p.save();
  const QStringList texts = st.dialogs.texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Database Error: ")));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("\n\ndisk full")));
  EXPECT_EQ(texts[1], QStringLiteral("something went wrong. No items added"));
  // A failed insert closes the window, whereas a duplicate name keeps it open for another try.
  EXPECT_EQ(PaperSizeWIndow::current(), nullptr);
  EXPECT_EQ(p.manager->PrintListBox->selectedItems().size(), 0);  // reloaded
  EXPECT_EQ(listed(p.manager->PrintListBox), kDefaultNames);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, CancelEscapeAndCloseWriteNothingAndReload) {
  Station st;
  const std::vector<std::function<void(PaperSizeWIndow*)>> ways = {
      [](PaperSizeWIndow* w) { click(w->PaperCancelBtn); },
      [](PaperSizeWIndow* w) { key(w, Qt::Key_Escape); },
      [](PaperSizeWIndow* w) { testsupport::closeByWindowManager(w); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    NewPreset p(0);
    ASSERT_TRUE(p.w);
    // Valid values that Save would accept, so it is only the way out that keeps them from being
    // stored.
    p.fill(QStringLiteral("Never"), QStringLiteral("4"), QStringLiteral("6"));
    ways[i](p.w);
    QTest::qWait(0);
    EXPECT_EQ(PaperSizeWIndow::current(), nullptr) << i;
    EXPECT_EQ(p.manager->PrintListBox->selectedItems().size(), 0) << i;
    EXPECT_FALSE(st.storedNames().contains(QStringLiteral("Never")));
    closeWindow(p.manager);
    // Lets the manager go before the next turn opens its own.
    QTest::qWait(20);
  }
}

// ---------------------------------------------------------------- print offsets

TEST(PrintOffsets, ShowsTheRecordsValuesStepsOnlyItsOwnFieldAndOkStoresWholeNumbers) {
  // No Station is needed: the window works on the record it is given and writes to it on Ok. The
  // record is declared before the editor and so outlives it and its child windows.
  SetupRecord working;
  working.PrintMainTopOffset = 12;
  working.PrintMainLeftOffset = -3;
  working.PrintMainBleed = 0;
  QWidget editor;
  editor.show();
  PrintOffsetWindow* w = PrintOffsetWindow::instance(working, &editor);
  ASSERT_TRUE(testsupport::showActive(w));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Offset Control"));
  EXPECT_EQ(w->size(), QSize(473, 271));
  EXPECT_EQ(w->windowModality(), Qt::WindowModal);
  EXPECT_EQ(w->MainTopOffsetTxt->text(), QStringLiteral("12"));
  EXPECT_EQ(w->MainLeftOffsetTxt->text(), QStringLiteral("-3"));
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("0"));
  // Controls of the group box are placed in window coordinates.
  EXPECT_EQ(w->MainBleedTxt->mapTo(w, QPoint(0, 0)), QPoint(407, 179));
  EXPECT_EQ(w->MainTopOffsetTxt->parentWidget(), w->GroupBox1.get());
  EXPECT_TRUE(w->MainTopOffsetTxt->toolTip().endsWith(QStringLiteral("\nValue is represented as pixels.")));

  // Arrows: text that is no number counts as 0; only the field's own.
  auto type = [](QLineEdit* field, const char* text) {
    EXPECT_TRUE(testsupport::typeInto(field, QString::fromLatin1(text)));
    EXPECT_EQ(field->text(), QString::fromLatin1(text));
  };
  type(w->MainBleedTxt, "abc");
  click(w->SlideSpeedArrows13->upButton());
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("1"));
  // The first step down turns "abc" into -1, the second makes it -2.
  type(w->MainBleedTxt, "abc");
  click(w->SlideSpeedArrows13->downButton());
  click(w->SlideSpeedArrows13->downButton());
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("-2"));
  // The names do not tell which field an arrow pair serves: SlideSpeedArrows1 steps the top offset
  // (12 to 13), SlideSpeedArrows the left one (-3 to -4) and SlideSpeedArrows13 the bleed.
  click(w->SlideSpeedArrows1->upButton());
  click(w->SlideSpeedArrows->downButton());
  EXPECT_EQ(w->MainTopOffsetTxt->text(), QStringLiteral("13"));
  EXPECT_EQ(w->MainLeftOffsetTxt->text(), QStringLiteral("-4"));
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("-2"));
  EXPECT_EQ(working.PrintMainTopOffset, 12);  // nothing stored before Ok

  // Ok: truncated toward zero, held within 32 bits; the window goes about
  // 100 ms later.
  type(w->MainTopOffsetTxt, "2.5");
  type(w->MainLeftOffsetTxt, "-2.5");
  type(w->MainBleedTxt, "1e12");
  click(w->PushButton1);
  // The record is written during the click, while the window is still there.
  EXPECT_EQ(working.PrintMainTopOffset, 2);
  EXPECT_EQ(working.PrintMainLeftOffset, -2);
  EXPECT_EQ(working.PrintMainBleed, 2147483647);
  EXPECT_EQ(PrintOffsetWindow::current(), w);
  QTest::qWait(40);
  EXPECT_EQ(PrintOffsetWindow::current(), w);
  QTRY_COMPARE_WITH_TIMEOUT(PrintOffsetWindow::current(), nullptr, 2000);

  // The next opening shows what is stored now.
  PrintOffsetWindow* again = PrintOffsetWindow::instance(working, &editor);
  ASSERT_TRUE(testsupport::showActive(again));
  EXPECT_EQ(again->MainBleedTxt->text(), QStringLiteral("2147483647"));
  type(again->MainBleedTxt, "-1e12");
  // The offsets likewise, whatever the pass then makes of them.
  type(again->MainTopOffsetTxt, "99999999999");
  type(again->MainLeftOffsetTxt, "-1e12");
  click(again->PushButton1);
  // The lowest 32-bit value, written as a difference because 2147483648 by itself does not fit an
  // int.
  EXPECT_EQ(working.PrintMainBleed, -2147483647 - 1);
  EXPECT_EQ(working.PrintMainTopOffset, 2147483647);
  EXPECT_EQ(working.PrintMainLeftOffset, -2147483647 - 1);
  QTRY_COMPARE_WITH_TIMEOUT(PrintOffsetWindow::current(), nullptr, 2000);
}

TEST(PrintOffsets, CancelEscapeAndCloseStoreNothing) {
  SetupRecord working;
  working.PrintMainTopOffset = 5;
  working.PrintMainLeftOffset = 6;
  working.PrintMainBleed = 7;
  const std::vector<std::function<void(PrintOffsetWindow*)>> ways = {
      [](PrintOffsetWindow* w) { click(w->PushButton2); },
      [](PrintOffsetWindow* w) { key(w, Qt::Key_Escape); },
      [](PrintOffsetWindow* w) { testsupport::closeByWindowManager(w); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    PrintOffsetWindow* w = PrintOffsetWindow::instance(working);
    ASSERT_TRUE(testsupport::showActive(w));
    // 99 differs from each stored value, so any field written by mistake would show below.
    for (QLineEdit* f : {w->MainTopOffsetTxt.get(), w->MainLeftOffsetTxt.get(), w->MainBleedTxt.get()}) {
      ASSERT_TRUE(testsupport::typeInto(f, QStringLiteral("99")));
      EXPECT_EQ(f->text(), QStringLiteral("99"));
    }
    ways[i](w);
    EXPECT_EQ(PrintOffsetWindow::current(), w) << i;  // closed by the timer, not at once
    QTRY_COMPARE_WITH_TIMEOUT(PrintOffsetWindow::current(), nullptr, 2000);
    EXPECT_EQ(working.PrintMainTopOffset, 5) << i;
    EXPECT_EQ(working.PrintMainLeftOffset, 6) << i;
    EXPECT_EQ(working.PrintMainBleed, 7) << i;
  }
}

// ---------------------------------------------------------------- pictures

// Each window of the family drawn once; the pictures are kept in
// <build>/artifacts (run once more under Xvfb).
TEST(PaperScreens, EachWindowIsDrawnAndKept) {
  Station st;
  // Stops the text cursor from blinking, so a picture does not depend on the moment it is taken.
  // The setting holds for the whole application.
  QApplication::setCursorFlashTime(0);
  const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
  QDir().mkpath(dir);
  // Saves one window under its name and the platform's, so runs on different platforms do not
  // overwrite each other's pictures. The size check compares picture pixels with window units and
  // so expects a device pixel ratio of 1. A failed ASSERT ends only this lambda.
  auto keep = [&](QWidget* w, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(100);
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), w->size());
    EXPECT_TRUE(shot.save(dir + "/" + name + "-" + QGuiApplication::platformName() + ".png"));
  };
  NewPreset p;
  ASSERT_TRUE(p.w);
  // grab() draws the widget itself, so the preset window standing over the manager does not appear
  // in the manager's picture.
  keep(p.manager, QStringLiteral("paper-manager"));
  keep(p.w, QStringLiteral("paper-new-preset"));
  closeWindow(p.w);
  closeWindow(p.manager);
  SetupRecord working;
  working.PrintMainTopOffset = 12;
  working.PrintMainLeftOffset = -3;
  PrintOffsetWindow* o = PrintOffsetWindow::instance(working);
  o->show();
  keep(o, QStringLiteral("print-offsets"));
}
