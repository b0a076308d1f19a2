// The paper preset manager, the new preset window and the print offset
// window, driven with QTest events against the program's real databases,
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
#include "support/TestSupport.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PaperSizeWindow.h"
#include "ui/paper/PrintOffsetWindow.h"

namespace {

const QStringList kDefaultNames = {
    "2.5x3.5 (2R)", "3.5x5 (3R)",  "4x6 (4R)", "5x7 (5R)",    "5x7.5 (2LW)",    "6x8",
    "6x9",          "8x10 (8R)",   "8x12",     "11x14 (11R)", "11.7x16.5 (A3)", "8.3x11.7 (A4)",
    "5.8x8.3 (A5)", "4.1x5.8 (A6)"};

// The program's databases, opened by its own start-up (14 default presets).
struct Station {
  platform::DialogRecorder dialogs;
  Station() { EXPECT_TRUE(App::Event_Open()); }
  ~Station() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QTest::qWait(0);
    App::Reset();
  }
  void addProcess(const QString& printSize, bool enabled) {
    SetupRecord r;
    r.ClearSet();
    r.SettingsName = QStringLiteral("Booth");
    r.Enabled = enabled ? QStringLiteral("True") : QStringLiteral("False");
    r.PrintSize = printSize;
    ASSERT_TRUE(App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow()));
  }
  QStringList storedNames() {
    QStringList names;
    platform::RecordSet rs = App::PaperSizeDB->select(QStringLiteral("SELECT Name FROM Paper"));
    for (; !rs.eof(); rs.moveNext()) names << rs.text(1);
    return names;
  }
};

QStringList listed(QTreeWidget* list, int column = 0) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}

PaperSizeDeleteWindow* openManager() {
  PaperSizeDeleteWindow* m = PaperSizeDeleteWindow::instance();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(m));
  return m;
}

void clickRow(PaperSizeDeleteWindow* m, int row) {
  QTreeWidget* list = m->PrintListBox;
  const QRect r = list->visualItemRect(list->topLevelItem(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// A press on the button and its release at `releaseAt` (button coordinates).
void pressRelease(QWidget* button, QPoint releaseAt) {
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(button, Qt::LeftButton, {}, releaseAt);
}

void closeWindow(QWidget* w) {
  QTest::qWait(0);
  w->close();
  QTest::qWait(0);
}

}  // namespace

// ---------------------------------------------------------------- the manager

TEST(PaperManager, ListsTheStoredPresetsInOrderWithRowColoursAndHiddenColumns) {
  Station st;
  PaperSizeDeleteWindow* m = openManager();
  EXPECT_EQ(m->windowTitle(), QStringLiteral("Manage Output Sizes"));
  EXPECT_EQ(m->size(), QSize(265, 174));
  EXPECT_EQ(m->windowModality(), Qt::ApplicationModal);
  QTreeWidget* list = m->PrintListBox;
  EXPECT_EQ(list->objectName(), QStringLiteral("PrintListBox"));
  EXPECT_EQ(list->geometry(), QRect(12, 0, 241, 122));
  EXPECT_EQ(listed(list), kDefaultNames);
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

TEST(PaperManager, DeletesByMinusBackspaceAndDeleteAfterTheQuestion) {
  Station st;
  PaperSizeDeleteWindow* m = openManager();
  QTreeWidget* list = m->PrintListBox;

  // No row selected: no question.
  m->PrintListBox->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(st.dialogs.count(), 0);

  // "-": Cancel keeps everything and "-" stays enabled.
  clickRow(m, 0);
  EXPECT_TRUE(m->RemovePrinterBtn->isEnabled());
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
  for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    st.dialogs.clear();
    clickRow(m, 1);
    m->RemovePrinterBtn->setEnabled(false);
    const QString name = list->topLevelItem(1)->text(0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_EQ(st.dialogs.count(), 0);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    st.dialogs.queueButton(0);
    QTest::keyClick(list, key);
    ASSERT_EQ(st.dialogs.count(), 1) << key;
    EXPECT_FALSE(st.storedNames().contains(name)) << key;
    EXPECT_FALSE(listed(list).contains(name)) << key;
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_FALSE(m->RemovePrinterBtn->isEnabled());
  }
  closeWindow(m);
}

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
  EXPECT_EQ(st.storedNames().size(), 13);
  closeWindow(m);
}

TEST(PaperManager, EveryWayOutIsOkAndSaysSo) {
  Station st;
  const std::vector<std::function<void(PaperSizeDeleteWindow*)>> ways = {
      [](PaperSizeDeleteWindow* m) { QTest::mouseClick(m->deletecancelbtn, Qt::LeftButton); },
      [](PaperSizeDeleteWindow* m) { QTest::keyClick(m->PrintListBox, Qt::Key_Escape); },
      [](PaperSizeDeleteWindow* m) { m->close(); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    PaperSizeDeleteWindow* m = openManager();
    QSignalSpy ok(m, &PaperSizeDeleteWindow::closedWithOk);
    m->PrintListBox->setFocus();
    ways[i](m);
    QTest::qWait(0);
    EXPECT_EQ(ok.count(), 1) << i;
    QTest::qWait(20);
    EXPECT_EQ(PaperSizeDeleteWindow::current(), nullptr) << i;
  }
}

// ---------------------------------------------------------------- a new preset

namespace {

struct NewPreset {
  PaperSizeDeleteWindow* manager = openManager();
  PaperSizeWIndow* w = nullptr;
  NewPreset() {
    QTest::mouseClick(manager->AddPrinterBtn, Qt::LeftButton);
    w = PaperSizeWIndow::current();
    EXPECT_TRUE(w);
    if (!w) return;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
  }
  // Types into a field and moves the focus on, as the operator does.
  void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->setText(text);
  }
  void leave() { w->NameText->setFocus(); }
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
  p.type(p.w->WidthText, QStringLiteral("6"));
  EXPECT_FALSE(p.w->paperSaveBtn->isEnabled());
  p.leave();
  EXPECT_TRUE(p.w->paperSaveBtn->isEnabled());
  closeWindow(p.w);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, StoresExactlyAsTypedRefusesADuplicateAndReloadsTheManager) {
  Station st;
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
    platform::RecordSet rs = App::PaperSizeDB->select(
        QStringLiteral("SELECT Name, PageHeight, PageWidth, Blank2, Blank3, Blank4, Blank5, ID FROM Paper "
                       "WHERE Name = ?"),
        {tricky});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(2), QStringLiteral("-4"));
    EXPECT_EQ(rs.text(3), QStringLiteral("8.5in"));
    for (int i = 4; i <= 7; ++i) {
      EXPECT_TRUE(rs.text(i).isEmpty());
      EXPECT_FALSE(rs.isNull(rs.fieldName(i)));
    }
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
    p.fill(QStringLiteral("4x6 (4R)"), QStringLiteral("4"), QStringLiteral("6"));
    p.save();
    ASSERT_EQ(st.dialogs.count(), 1);
    EXPECT_EQ(st.dialogs.texts()[0],
              QStringLiteral("Your Preset Name is not unique.\nPlease try a different name."));
    EXPECT_EQ(PaperSizeWIndow::current(), p.w);
    EXPECT_TRUE(p.w->paperSaveBtn->isEnabled());
    // Return does not save.
    p.w->NameText->setText(QStringLiteral("4X6 (4R) "));
    QTest::keyClick(p.w->NameText, Qt::Key_Return);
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
  p.w->WidthText->setText(QStringLiteral("0"));  // not left yet
  p.save();
  EXPECT_FALSE(st.storedNames().contains(QStringLiteral("Zero")));
  EXPECT_FALSE(p.w->paperSaveBtn->isEnabled());
  EXPECT_EQ(PaperSizeWIndow::current(), p.w);
  closeWindow(p.w);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, AFailedInsertShowsBothBoxesClosesAndReloads) {
  Station st;
  ASSERT_TRUE(App::PaperSizeDB->execute(QStringLiteral(
      "CREATE TRIGGER no_insert BEFORE INSERT ON Paper BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  NewPreset p;
  ASSERT_TRUE(p.w);
  p.fill(QStringLiteral("Strip"), QStringLiteral("2"), QStringLiteral("6"));
  p.manager->PrintListBox->topLevelItem(0)->setSelected(true);
  p.save();
  const QStringList texts = st.dialogs.texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Database Error: ")));
  EXPECT_TRUE(texts[0].contains(QStringLiteral("\n\ndisk full")));
  EXPECT_EQ(texts[1], QStringLiteral("something went wrong. No items added"));
  EXPECT_EQ(PaperSizeWIndow::current(), nullptr);
  EXPECT_EQ(p.manager->PrintListBox->selectedItems().size(), 0);  // reloaded
  EXPECT_EQ(listed(p.manager->PrintListBox), kDefaultNames);
  closeWindow(p.manager);
}

TEST(PaperNewPreset, CancelEscapeAndCloseWriteNothingAndReload) {
  Station st;
  const std::vector<std::function<void(PaperSizeWIndow*)>> ways = {
      [](PaperSizeWIndow* w) { QTest::mouseClick(w->PaperCancelBtn, Qt::LeftButton); },
      [](PaperSizeWIndow* w) { QTest::keyClick(w, Qt::Key_Escape); },
      [](PaperSizeWIndow* w) { w->close(); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    NewPreset p;
    ASSERT_TRUE(p.w);
    p.fill(QStringLiteral("Never"), QStringLiteral("4"), QStringLiteral("6"));
    p.manager->PrintListBox->topLevelItem(0)->setSelected(true);
    ways[i](p.w);
    QTest::qWait(0);
    EXPECT_EQ(PaperSizeWIndow::current(), nullptr) << i;
    EXPECT_EQ(p.manager->PrintListBox->selectedItems().size(), 0) << i;
    EXPECT_FALSE(st.storedNames().contains(QStringLiteral("Never")));
    closeWindow(p.manager);
    QTest::qWait(20);
  }
}

// ---------------------------------------------------------------- print offsets

TEST(PrintOffsets, ShowsTheRecordsValuesStepsOnlyItsOwnFieldAndOkStoresWholeNumbers) {
  SetupRecord working;
  working.PrintMainTopOffset = 12;
  working.PrintMainLeftOffset = -3;
  working.PrintMainBleed = 0;
  QWidget editor;
  editor.show();
  PrintOffsetWindow* w = PrintOffsetWindow::instance(working, &editor);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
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
  w->MainBleedTxt->setText(QStringLiteral("abc"));
  QTest::mouseClick(w->SlideSpeedArrows13->upButton(), Qt::LeftButton);
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("1"));
  w->MainBleedTxt->setText(QStringLiteral("abc"));
  QTest::mouseClick(w->SlideSpeedArrows13->downButton(), Qt::LeftButton);
  QTest::mouseClick(w->SlideSpeedArrows13->downButton(), Qt::LeftButton);
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("-2"));
  QTest::mouseClick(w->SlideSpeedArrows1->upButton(), Qt::LeftButton);
  QTest::mouseClick(w->SlideSpeedArrows->downButton(), Qt::LeftButton);
  EXPECT_EQ(w->MainTopOffsetTxt->text(), QStringLiteral("13"));
  EXPECT_EQ(w->MainLeftOffsetTxt->text(), QStringLiteral("-4"));
  EXPECT_EQ(w->MainBleedTxt->text(), QStringLiteral("-2"));
  EXPECT_EQ(working.PrintMainTopOffset, 12);  // nothing stored before Ok

  // Ok: truncated toward zero, held within 32 bits; the window goes about
  // 100 ms later.
  w->MainTopOffsetTxt->setText(QStringLiteral("2.5"));
  w->MainLeftOffsetTxt->setText(QStringLiteral("-2.5"));
  w->MainBleedTxt->setText(QStringLiteral("1e12"));
  QTest::mouseClick(w->PushButton1, Qt::LeftButton);
  EXPECT_EQ(working.PrintMainTopOffset, 2);
  EXPECT_EQ(working.PrintMainLeftOffset, -2);
  EXPECT_EQ(working.PrintMainBleed, 2147483647);
  EXPECT_EQ(PrintOffsetWindow::current(), w);
  QTest::qWait(40);
  EXPECT_EQ(PrintOffsetWindow::current(), w);
  QTRY_COMPARE_WITH_TIMEOUT(PrintOffsetWindow::current(), nullptr, 2000);

  // The next opening shows what is stored now.
  PrintOffsetWindow* again = PrintOffsetWindow::instance(working, &editor);
  EXPECT_EQ(again->MainBleedTxt->text(), QStringLiteral("2147483647"));
  again->MainBleedTxt->setText(QStringLiteral("-1e12"));
  // The offsets likewise, whatever the pass then makes of them.
  again->MainTopOffsetTxt->setText(QStringLiteral("99999999999"));
  again->MainLeftOffsetTxt->setText(QStringLiteral("-1e12"));
  QTest::mouseClick(again->PushButton1, Qt::LeftButton);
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
      [](PrintOffsetWindow* w) { QTest::mouseClick(w->PushButton2, Qt::LeftButton); },
      [](PrintOffsetWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
      [](PrintOffsetWindow* w) { w->close(); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    PrintOffsetWindow* w = PrintOffsetWindow::instance(working);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (QLineEdit* f : {w->MainTopOffsetTxt.get(), w->MainLeftOffsetTxt.get(), w->MainBleedTxt.get()})
      f->setText(QStringLiteral("99"));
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
  QApplication::setCursorFlashTime(0);
  const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
  QDir().mkpath(dir);
  auto keep = [&](QWidget* w, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(100);
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), w->size());
    EXPECT_TRUE(shot.save(dir + "/" + name + "-" + QGuiApplication::platformName() + ".png"));
  };
  NewPreset p;
  ASSERT_TRUE(p.w);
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
