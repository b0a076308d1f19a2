// The settings editor against the program's real databases in a fresh home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/MenuBar1.h"
#include "ui/editor/PreferencesLayout.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<platform::MemoryCredentialStore>();
    platform::setCredentialStore(store_);
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
  }
  void TearDown() override {
    if (PreferencesWindow* e = PreferencesWindow::existing()) {
      QTest::mouseClick(e->CancelPrefsBtn(), Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  int addProcess(const QString& name) {
    SetupRecord r;
    r.ClearSet();
    r.SettingsName = name;
    r.Enabled = "True";
    r.PrintSize = "4x6";
    EXPECT_TRUE(App::BsSettingsDB->insertRecord("Setup", r.toRow()));
    return static_cast<int>(App::BsSettingsDB->lastInsertRowId());
  }

  PreferencesWindow* openNew() {
    MainWindow* w = MainWindow::instance();
    w->searchdb();
    QTest::mousePress(w->AddPrinterBtn(), Qt::LeftButton);
    QTest::mouseRelease(w->AddPrinterBtn(), Qt::LeftButton);
    return PreferencesWindow::existing();
  }

  platform::DialogRecorder dialogs;
  std::shared_ptr<platform::MemoryCredentialStore> store_;
};

bool outside(const QWidget* w, QWidget* window) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return r.left() >= 502 || r.bottom() < 0 || r.top() >= 501 || r.right() < 0;
}

}  // namespace

TEST_F(EditorTest, NewProcessOpensBuiltFromTheTables) {
  for (const char* name : {"Settings 1", "Settings 2", "Settings 3"}) addProcess(name);
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle(), QString::fromUtf8("Brisola\u2122 Preferences"));
  EXPECT_EQ(e->size(), QSize(502, 435));
  EXPECT_EQ(e->TabPanel1()->value(), 0);
  EXPECT_EQ(e->SettingsNameText()->text(), "Settings 4");
  EXPECT_FALSE(MainWindow::instance()->isVisible());
  EXPECT_EQ(::Setup.WindowChecker, 1);

  // Every object of the table, found by its name, of its kind.
  int found = 0, offFrame = 0;
  for (const kit::ControlRow& row : editor::controlRows()) {
    QObject* o = e->findChild<QObject*>(QString::fromUtf8(row.name));
    ASSERT_NE(o, nullptr) << row.name;
    ++found;
    if (auto* w = qobject_cast<QWidget*>(o)) offFrame += outside(w, e) ? 1 : 0;
  }
  EXPECT_EQ(found, 249);
  EXPECT_EQ(offFrame, 62);
  const std::pair<QTimer*, int> timers[] = {{e->Timer1(), 1000},
                                            {e->Timer2(), 100},
                                            {e->Timer3(), 100},
                                            {e->TokenTimer(), 1000},
                                            {e->FBSelectTimer(), 100}};
  for (auto [t, ms] : timers) {
    EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    EXPECT_EQ(t->interval(), ms);
  }
  EXPECT_EQ(e->GroupBox2()->title(), " Borders  ");
  EXPECT_EQ(e->ChromaSampleCanvas()->size(), QSize(261, 202));
  QStringList levels, formats;
  for (int i = 0; i < e->CorrectionLevel()->count(); ++i) levels << e->CorrectionLevel()->itemText(i);
  for (int i = 0; i < e->FormatVal()->count(); ++i) formats << e->FormatVal()->itemText(i);
  EXPECT_EQ(levels, QStringList({"M", "Q", "H"}));
  EXPECT_EQ(formats.size(), 40);
  EXPECT_EQ(formats.first(), "1");
  EXPECT_EQ(formats.last(), "40");
  EXPECT_EQ(e->PasswordField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(e->SMTPPortField()->text(), "465");
  EXPECT_TRUE(e->SSLCHeckbox()->isChecked());
  EXPECT_EQ(e->PrintSizePop()->currentText(), "Select Size...");
  EXPECT_EQ(e->PrinterPop()->itemText(0), "Select a Printer...");
  EXPECT_EQ(e->FontMenu()->currentText(), "Select Font...");
  EXPECT_EQ(e->FontSizeField()->text(), "22");
  EXPECT_TRUE(e->AlignCenterBtn()->isChecked());
  // The new process got the chroma defaults, in their shortest form.
  EXPECT_EQ(platform::numberText(::Setup.ChromaColorMin), "0.1775956284153005");
  EXPECT_EQ(::Setup.ChromaSaturationMax, 1);
  EXPECT_EQ(::Setup.ChromaDropOff, -1);

  // Tabs: the window's height per tab, Ok and Cancel 40 above its bottom.
  const int heights[] = {435, 435, 483, 501, 501, 268, 435, 288};
  for (int tab : {7, 2, 0, 1, 3, 4, 5, 6}) {
    e->TabPanel1()->setValue(tab);
    EXPECT_EQ(e->size(), QSize(502, heights[tab])) << tab;
    EXPECT_EQ(e->SavePrefsBtn()->geometry().topLeft(), QPoint(391, heights[tab] - 40)) << tab;
    EXPECT_EQ(e->CancelPrefsBtn()->geometry().topLeft(), QPoint(291, heights[tab] - 40)) << tab;
  }
  e->TabPanel1()->setValue(7);
  EXPECT_FALSE(e->Canvas1()->isHidden());
  e->TabPanel1()->setValue(2);
  EXPECT_FALSE(e->Canvas1()->isHidden());
  e->TabPanel1()->setValue(0);
  EXPECT_TRUE(e->Canvas1()->isHidden());
  e->TabPanel1()->setValue(2);
  EXPECT_TRUE(e->Canvas1()->isHidden());
}
