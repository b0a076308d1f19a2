// The settings editor meeting the test print, the print offset window and
// the paper preset manager, end to end: real databases, the private cupsd
// with its "PDF" queue, the dialog recorder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/App.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "engine/EngineTestSupport.h"
#include "platform/DialogService.h"
#include "platform/PrinterPageSetup.h"
#include "platform/PrinterService.h"
#include "support/EditorDriving.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/PopupMenu.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PrintOffsetWindow.h"

namespace {

using testsupport::choose;
using testsupport::click;
using testsupport::key;
using testsupport::showActive;
using testsupport::tabAway;
using testsupport::typeInto;

// Each test starts with open databases, the print counter loaded from the log database and an
// active editor on a new process. Tests write the working record `::Setup` directly, act through
// the editor's controls, then read the record, the recorded dialogs or the databases back.
class EditorOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The databases come first: the counter is handed `App::BsLogDB` on the next line, and the
    // editor opens after both.
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
    PrintCounter::instance().setDatabase(App::BsLogDB.get());
    PrintCounter::instance().Load();
    editor = testsupport::openNewProcess();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(showActive(editor));
    dialogs.clear();
  }
  void TearDown() override {
    // The window is looked up again because `editor` would dangle if a test had closed it. Sending
    // the deferred deletions here destroys a cancelled window before `App::Reset()` runs.
    if (PreferencesWindow* e = PreferencesWindow::existing()) {
      QTest::mouseClick(e->CancelPrefsBtn(), Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    App::Reset();
  }

  platform::DialogRecorder dialogs;
  PreferencesWindow* editor = nullptr;
};

}  // namespace

TEST_F(EditorOutputs, CtrlTPrintsWithTheEditorsSettingsOrShowsTheHelpText) {
  if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || !platform::printerExists(QStringLiteral("PDF")))
    GTEST_SKIP() << "no private cupsd";
  // Not yet possible: the button's help text, no dialog.
  editor->PrintTestBtn()->setEnabled(false);
  // The shortcut has to answer even while its button is disabled, so the operator learns why
  // nothing prints.
  key(editor, Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.texts()[0], QStringLiteral("You need to setup your printer before printing a test."));

  // The editor's unsaved settings: a 6 x 4 size on "PDF".
  ::Setup.PaperWidth = 6;
  ::Setup.Paperheight = 4;
  ::Setup.PrinterName = QStringLiteral("PDF");
  // 288 x 432 is 4 x 6 inches at 72 units to the inch. The landscape flag turns that upright sheet
  // into the 6 x 4 size set above.
  platform::PrinterPageSetup page;
  page.printerName = QStringLiteral("PDF");
  page.paperWidth = 288;
  page.paperHeight = 432;
  page.landscape = true;
  ::Setup.PrinterSetupSettings = page.toBase64();
  editor->PrintTestBtn()->setEnabled(true);
  // The count and the time are taken before the key press, so the checks below measure this one
  // print.
  const QString before = PrintCounter::instance().count();
  const QDateTime since = QDateTime::currentDateTime();
  dialogs.clear();
  // The answer is queued ahead because the key press opens the file dialog and needs its path at
  // once.
  dialogs.queuePath(testsupport::fixturePath(QStringLiteral("testprint_landscape.jpg")));
  key(editor, Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(dialogs.count(), 1) << dialogs.texts().join('\n').toStdString();
  EXPECT_EQ(dialogs.requests()[0].kind, platform::DialogKind::OpenFile);
  EXPECT_EQ(::Setup.TestPrintItem, testsupport::fixturePath(QStringLiteral("testprint_landscape.jpg")));
  EXPECT_EQ(testengine::waitForPdfs(since, 1, 500).size(), 1);
  EXPECT_EQ(PrintCounter::instance().count(), QString::number(before.toInt() + 1));
  EXPECT_EQ(PreferencesWindow::existing(), editor);  // the editor stays open
}

TEST_F(EditorOutputs, OffsetButtonEditsTheWorkingRecord) {
  ::Setup.PrintMainTopOffset = 12;
  ::Setup.PrintMainLeftOffset = -3;
  ::Setup.PrintMainBleed = 0;
  click(editor->WebcamSettingsBtn1());
  PrintOffsetWindow* w = PrintOffsetWindow::current();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), editor);
  EXPECT_EQ(w->windowModality(), Qt::WindowModal);
  EXPECT_EQ(w->MainTopOffsetTxt->text(), QStringLiteral("12"));
  ASSERT_TRUE(showActive(w));
  // Typing alone leaves the focus in the field. Tabbing away ends the entry before the button is
  // pressed, as an operator would.
  ASSERT_TRUE(typeInto(w->MainBleedTxt, QStringLiteral("20")));
  tabAway(w);
  click(w->PushButton1);
  EXPECT_EQ(::Setup.PrintMainBleed, 20);
  // The offset nobody edited must survive the trip through the window, sign included.
  EXPECT_EQ(::Setup.PrintMainLeftOffset, -3);
  // The window may go away a little after the click, so its absence is polled for up to two
  // seconds.
  QTRY_COMPARE_WITH_TIMEOUT(PrintOffsetWindow::current(), nullptr, 2000);
}

TEST_F(EditorOutputs, AddRemoveOpensTheManagerAndItsOkRebuildsTheSizes) {
  PopupMenu* menu = editor->PrintSizePop();
  const int addRemove = menu->findText(QStringLiteral("Add/Remove..."));
  // A missing text gives -1 and the first row is 0, so this asks for the entry to exist below the
  // first row.
  ASSERT_GT(addRemove, 0);
  choose(menu, addRemove);
  PaperSizeDeleteWindow* m = PaperSizeDeleteWindow::current();
  ASSERT_NE(m, nullptr);
  // "Add/Remove..." is a command, not a size: the menu falls back to its first row instead of
  // keeping it selected.
  EXPECT_EQ(menu->currentIndex(), 0);
  // A preset stored meanwhile shows in the menu once "Ok" is pressed.
  platform::DatabaseRecord r;
  r.setColumn(QStringLiteral("Name"), QStringLiteral("Strip 2x6"));
  r.setColumn(QStringLiteral("PageHeight"), QStringLiteral("2"));
  r.setColumn(QStringLiteral("PageWidth"), QStringLiteral("6"));
  ASSERT_TRUE(App::PaperSizeDB->insertRecord(QStringLiteral("Paper"), r));
  // Writing to the database does not refresh the menu by itself; the rebuild comes with the button
  // pressed below.
  EXPECT_EQ(menu->findText(QStringLiteral("Strip 2x6")), -1);
  ASSERT_TRUE(showActive(m));
  click(m->deletecancelbtn);
  EXPECT_GT(menu->findText(QStringLiteral("Strip 2x6")), 0);
  EXPECT_EQ(menu->currentIndex(), 0);
  EXPECT_EQ(menu->itemText(menu->count() - 1), QStringLiteral("Add/Remove..."));
}
