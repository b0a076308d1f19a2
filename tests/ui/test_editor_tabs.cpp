// The settings editor's General, Text, Facebook and Email tabs, driven as
// the operator drives them: real databases in a fresh home, the dialog
// recorder, the private cupsd with its "PDF" queue and a recording
// lpoptions first on PATH.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PrinterPageSetup.h"
#include "platform/PrinterService.h"
#include "support/EditorDriving.h"
#include "support/EditorWiring.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/paper/PaperSizeDeleteWindow.h"

namespace {

using testsupport::choose;
using testsupport::click;
using testsupport::dropFiles;
using testsupport::key;
using testsupport::keys;
using testsupport::press;
using testsupport::release;
using testsupport::showTab;
using testsupport::slideTo;
using testsupport::tabAway;
using testsupport::tabTo;
using testsupport::type;
using testsupport::typeInto;
using testsupport::unboundRows;

class EditorTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
    e = testsupport::openNewProcess();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(testsupport::showActive(e));
    dialogs.clear();
  }
  void TearDown() override {
    FBPropertiesRecord::GetTokenHook = nullptr;
    if (PaperSizeDeleteWindow* m = PaperSizeDeleteWindow::current()) m->close();
    if (PreferencesWindow* p = PreferencesWindow::existing()) {
      QTest::mouseClick(p->CancelPrefsBtn(), Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    App::Reset();
  }

  // The alpha-bounded columns of the caption preview: [first, last].
  std::pair<int, int> stripColumns() const {
    const QImage img = e->TextPreviewCanvas()->backdrop();
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (qAlpha(img.pixel(x, y)) > 0) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }

  platform::DialogRecorder dialogs;
  PreferencesWindow* e = nullptr;
};

}  // namespace

TEST_F(EditorTabs, TheTabsHandlersAreAllBound) {
  // Rows of the other tabs may still wait for their handlers; none of these.
  const QStringList mine = {"ArchiveFolderCheckbox",
                            "PrintFolderText",
                            "SelectFolderBtn",
                            "PrintImagesCheckbox",
                            "PrintDuplicateCheckBox",
                            "PrintDuplicateField",
                            "CompositeSaveCheckbox",
                            "PrintDuplicateArrows",
                            "SuffixTextField",
                            "PrefixTextField",
                            "AppendFileNameCheckbox",
                            "AutoIncrementArrows",
                            "AutoIncrementTextField",
                            "AutoIncrementCheckBox",
                            "IncludeExtensionBox",
                            "PrintFileNameBox",
                            "YellowSlider",
                            "CyanSlider",
                            "MagentaSlider",
                            "RedField",
                            "GreenField",
                            "BlueField",
                            "TextColorCanvas",
                            "FontGroup",
                            "FontSizeField",
                            "FontSizeArrows",
                            "FontMenu",
                            "TextBackingCheck",
                            "ItalicBtn",
                            "UnderlineBtn",
                            "BoldBtn",
                            "AlignRightBtn",
                            "AlignCenterBtn",
                            "AlignLeftBtn",
                            "EmailSendCheckbox",
                            "PrintSizePop",
                            "PrinterPop",
                            "LandScapeCropCheckbox",
                            "PortraitCropCheckbox",
                            "WebcamSettingsBtn1",
                            "FBCheckBox",
                            "PageCheckbox",
                            "PageEditText",
                            "AlbumEditText",
                            "AlbumCheckbox",
                            "TokenReqText",
                            "accesstokentxt",
                            "StaticText37",
                            "PrintTestBtn",
                            "TokenTimer",
                            "batchpostBtn",
                            "OptOutCheckbox",
                            "SourceRestraintCheckbox",
                            "AdvDisclosure",
                            "PostToAcct",
                            "CustomTokenField",
                            "FBAppIDText",
                            "AdvancedStatic",
                            "FBSelectTimer",
                            "AlignLeftBtn1",
                            "AlignCenterBtn1",
                            "AlignRightBtn1",
                            "PrintSetupBtn",
                            "SettingsNameText"};
  for (const QString& row : unboundRows<PreferencesWindow>())
    EXPECT_FALSE(mine.contains(row.left(row.lastIndexOf(u'_')))) << row.toStdString();
}

TEST_F(EditorTabs, OutputBoxesFollowEachOtherByMouseAndKey) {
  // "Print Images" ticked with duplicates on, "Save Composites" off.
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(e->PrintDuplicateCheckBox()->isEnabled());
  EXPECT_TRUE(e->PrintDuplicateStatic()->isEnabled());
  click(e->PrintDuplicateCheckBox());
  ASSERT_TRUE(e->PrintDuplicateCheckBox()->isChecked());
  ASSERT_EQ(dialogs.texts(), QStringList({"Duplicates of each photo will be printed"}));
  click(e->PrintInterruptCheckbox());
  ASSERT_TRUE(e->PrintInterruptCheckbox()->isChecked());
  click(e->CompositeSaveCheckbox());
  ASSERT_FALSE(e->CompositeSaveCheckbox()->isChecked());
  ASSERT_TRUE(::Setup.PrintDuplicate);

  // Unticked by the space key, the focus brought by Tab: "Save Composites"
  // comes back on.
  ASSERT_TRUE(tabTo(e, e->PrintImagesCheckbox()));
  key(e, Qt::Key_Space);
  EXPECT_FALSE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(e->CompositeSaveCheckbox()->isChecked());
  EXPECT_FALSE(e->PrintDuplicateCheckBox()->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{e->PrintDuplicateCheckBox(), e->PrintDuplicateStatic(),
                                                    e->PrintDuplicateField(), e->PrintDuplicateArrows()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(e->PrintInterruptCheckbox()->isChecked());
  EXPECT_TRUE(e->PrintInterruptCheckbox()->isEnabled());
  EXPECT_FALSE(::Setup.PrintDuplicate);

  // Unticking "Save Composites" with "Print Images" off ticks "Print Images".
  click(e->CompositeSaveCheckbox());
  EXPECT_FALSE(e->CompositeSaveCheckbox()->isChecked());
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());

  // A press released outside the box does nothing.
  press(e->PrintImagesCheckbox());
  release(e->PrintImagesCheckbox(), QPoint(-20, -20));
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_FALSE(e->CompositeSaveCheckbox()->isChecked());

  // Unticking the archive box warns.
  dialogs.clear();
  click(e->ArchiveFolderCheckbox());
  EXPECT_EQ(dialogs.texts(), QStringList({"Caution!\nYour images will be deleted once printed."}));
}

TEST_F(EditorTabs, CountOfPrintsAndTheFolder) {
  // The count row opens with "Print Duplicates".
  click(e->PrintImagesCheckbox());
  click(e->PrintDuplicateCheckBox());
  QLineEdit* count = e->PrintDuplicateField();
  ASSERT_TRUE(count->isEnabled());
  ASSERT_TRUE(e->PrintDuplicateArrows()->isEnabled());
  for (auto [typed, shown] : {std::pair{"5000", "1000"}, {"1", "2"}, {"abc", "2"}, {"7", "7"}}) {
    type(count, typed);
    EXPECT_EQ(count->text(), shown) << typed;
  }
  // The arrows take no focus: they step the text as it stands in the field.
  auto* up = e->PrintDuplicateArrows()->upButton();
  auto* down = e->PrintDuplicateArrows()->downButton();
  typeInto(count, "999");
  click(up);
  EXPECT_EQ(count->text(), "1000");
  click(up);
  EXPECT_EQ(count->text(), "1000");
  typeInto(count, "abc");
  click(up);
  EXPECT_EQ(count->text(), "1");
  EXPECT_EQ(QApplication::focusWidget(), count);
  typeInto(count, "3");
  click(down);
  EXPECT_EQ(count->text(), "2");
  click(down);
  EXPECT_EQ(count->text(), "2");

  // A dropped file changes nothing; a dropped folder shows its name.
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("Booth Photos");
  QFile file(dir.filePath("a.jpg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  e->SavePrefsBtn()->setEnabled(false);
  EXPECT_FALSE(dropFiles(e->PrintFolderText(), {file.fileName()}));
  EXPECT_EQ(e->PrintFolderText()->text(), "Not Selected");
  EXPECT_FALSE(e->SavePrefsBtn()->isEnabled());
  EXPECT_TRUE(dropFiles(e->PrintFolderText(), {dir.filePath("Booth Photos")}));
  EXPECT_EQ(e->PrintFolderText()->text(), "Booth Photos");
  EXPECT_EQ(::Setup.PrintFolder, QDir(dir.filePath("Booth Photos")).absolutePath());
  EXPECT_TRUE(e->SavePrefsBtn()->isEnabled());
  EXPECT_EQ(e->acceptedDropTypes("PrintFolderText"), QStringList({"special/folder"}));

  // "Select Folder": a cancelled dialog keeps the folder.
  dialogs.clear();
  click(e->SelectFolderBtn());
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, platform::DialogKind::SelectFolder);
  EXPECT_EQ(e->PrintFolderText()->text(), "Booth Photos");
  dialogs.queuePath(dir.path());
  click(e->SelectFolderBtn());
  EXPECT_EQ(e->PrintFolderText()->text(), QDir(dir.path()).dirName());
}

TEST_F(EditorTabs, PrintSizeSetsThePageAndTheButtons) {
  PopupMenu* size = e->PrintSizePop();
  ASSERT_EQ(size->currentText(), "Select Size...");
  EXPECT_FALSE(e->LandScapeCropCheckbox()->isEnabled());
  const int preset = size->findText("4x6 (4R)");
  ASSERT_GT(preset, 0);
  choose(size, preset);
  EXPECT_TRUE(e->LandScapeCropCheckbox()->isEnabled());
  EXPECT_TRUE(e->PortraitCropCheckbox()->isEnabled());
  EXPECT_EQ(::Setup.PaperWidth, 6);
  EXPECT_EQ(::Setup.Paperheight, 4);
  EXPECT_EQ(::Setup.PrintSize, "4x6 (4R)");
  // No printer yet: no test print.
  EXPECT_FALSE(e->PrintTestBtn()->isEnabled());
  EXPECT_EQ(e->PrintTestBtn()->toolTip(), "You need to setup your printer before printing a test.");

  // With a printer and a page setup the test print is possible: a printer
  // chosen, its page setup confirmed.
  e->PrinterPop()->addItem("Office");
  dialogs.queuePageSetup(platform::PrinterPageSetup());
  choose(e->PrinterPop(), e->PrinterPop()->count() - 1);
  ASSERT_EQ(e->PrinterPop()->currentText(), "Office");
  ASSERT_FALSE(::Setup.PrinterSetupSettings.isEmpty());
  choose(size, "5x7 (5R)");
  EXPECT_TRUE(e->PrintTestBtn()->isEnabled());
  EXPECT_EQ(e->PrintTestBtn()->toolTip(), "Edit your printer preferences.");

  choose(size, 0);
  EXPECT_FALSE(e->LandScapeCropCheckbox()->isEnabled());
  EXPECT_FALSE(e->PrintTestBtn()->isEnabled());
  EXPECT_EQ(::Setup.PrintSize, "5x7 (5R)");  // the last choice stays

  // "Add/Remove..." opens the manager and returns to the first row.
  choose(size, preset);
  choose(size, "Add/Remove...");
  EXPECT_EQ(size->currentIndex(), 0);
  EXPECT_EQ(size->currentText(), "Select Size...");
  EXPECT_FALSE(e->LandScapeCropCheckbox()->isEnabled());
  EXPECT_NE(PaperSizeDeleteWindow::current(), nullptr);
}

TEST_F(EditorTabs, PrinterChoiceRunsLpoptionsAndThePageSetup) {
  // A recording lpoptions first on PATH; it hands on to the real one.
  QTemporaryDir bin;
  const QString log = bin.filePath("argv.log");
  QFile script(bin.filePath("lpoptions"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                              "echo --- >> '%1'\nexec /usr/bin/lpoptions \"$@\"\n")
                   .arg(log)
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.path().toUtf8() + ":" + path);
  auto calls = [&] {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return QStringList();
    QStringList out = QString::fromUtf8(f.readAll()).split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    for (QString& c : out) c.chop(1);
    return out;
  };

  const QString stored = platform::PrinterPageSetup().toBase64();
  ::Setup.PrinterSetupSettings = stored;
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  ASSERT_TRUE(e->SavePrefsBtn()->isEnabled());
  PopupMenu* printers = e->PrinterPop();
  printers->addItem("Office \"A\" 2");
  const int office = printers->count() - 1;

  // Cancelled page setup: back to the placeholder, Ok off, setup kept.
  choose(printers, office);
  ASSERT_FALSE(calls().isEmpty());
  EXPECT_EQ(calls()[0], QStringLiteral("-d\nOffice \"A\" 2"));
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, platform::DialogKind::PageSetup);
  EXPECT_EQ(dialogs.requests()[0].pageSetup, platform::PrinterPageSetup::fromBase64(stored));
  EXPECT_EQ(printers->currentText(), "Select a Printer...");
  EXPECT_EQ(::Setup.PrinterName, "Select a Printer...");
  EXPECT_EQ(::Setup.WinPrintID, "0");
  EXPECT_EQ(::Setup.PrinterSetupSettings, stored);
  EXPECT_FALSE(e->SavePrefsBtn()->isEnabled());

  // Confirmed: one line of Base64 of a 300 dpi setup.
  platform::PrinterPageSetup chosen;
  chosen.printerName = "Office \"A\" 2";
  chosen.landscape = true;
  chosen.resolution = 600;
  dialogs.queuePageSetup(chosen);
  choose(printers, office);
  EXPECT_EQ(printers->currentText(), "Office \"A\" 2");
  EXPECT_EQ(::Setup.WinPrintID, QString::number(office));
  EXPECT_FALSE(::Setup.PrinterSetupSettings.contains(u'\n'));
  const platform::PrinterPageSetup saved =
      platform::PrinterPageSetup::fromBase64(::Setup.PrinterSetupSettings);
  EXPECT_TRUE(saved.parsed);
  EXPECT_TRUE(saved.landscape);
  EXPECT_EQ(saved.resolution, 300);

  // On the cupsd peer the chosen printer becomes the default.
  const int pdf = printers->findText("PDF");
  if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || pdf < 0) {
    qputenv("PATH", path);
    GTEST_SKIP() << "no private cupsd";
  }
  dialogs.queuePageSetup(platform::PrinterPageSetup());
  choose(printers, pdf);
  qputenv("PATH", path);
  QProcess lpstat;
  lpstat.start("lpstat", {"-d"});
  ASSERT_TRUE(lpstat.waitForFinished(20000));
  EXPECT_TRUE(QString::fromLocal8Bit(lpstat.readAll()).trimmed().endsWith(": PDF"));
}

// A stored printer that was removed from CUPS after the process was saved:
// the menu shows the placeholder (not the row its stored number points at)
// and no page setup is asked for; the stored name stays unless the
// operator chooses anew. A new process with the placeholder and printing
// on is refused at Ok with "You must select a Printer".
TEST_F(EditorTabs, AStoredPrinterThatIsGoneShowsThePlaceholderAndItsNameIsKept) {
  if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || !platform::printerExists(QStringLiteral("PDF")))
    GTEST_SKIP() << "no private cupsd";
  // The new process of the fixture: printing on, no printer chosen.
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  ASSERT_EQ(e->PrinterPop()->currentText(), "Select a Printer...");
  ASSERT_TRUE(e->SavePrefsBtn()->isEnabled());
  click(e->SavePrefsBtn());
  EXPECT_EQ(PreferencesWindow::existing(), e);
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.texts()[0], "You must select a Printer");
  EXPECT_EQ(dialogs.requests()[0].icon, platform::DialogIcon::Caution);
  EXPECT_EQ(e->Printerstatic()->palette().color(QPalette::WindowText), QColor(240, 2, 2));
  click(e->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(PreferencesWindow::exists());

  const QString gone = QStringLiteral("Gone%1").arg(QCoreApplication::applicationPid());
  int rc = -1;
  testsupport::runProgram(
      QStringLiteral("lpadmin"),
      {"-p", gone, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"}, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(platform::printerExists(gone));
  // The stored row number points at "PDF" in the list as it is now.
  const int pdfRow = static_cast<int>(platform::printerNames().indexOf(QStringLiteral("PDF"))) + 1;
  ASSERT_GT(pdfRow, 0);

  QTemporaryDir folder;
  SetupRecord r = testsupport::processIn(QStringLiteral("Gone printer"), folder.path());
  r.PrinterName = gone;
  r.WinPrintID = QString::number(pdfRow);
  platform::PrinterPageSetup setup;
  setup.printerName = gone;
  r.PrinterSetupSettings = setup.toBase64();
  r.PrintImage = true;
  r.ArchiveFolder = true;  // no deletion caution while it opens
  qint32 id = 0;
  ASSERT_TRUE(ProcessStore::insertProcess(r, &id).ok());

  testsupport::runProgram(QStringLiteral("lpadmin"), {"-x", gone}, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_FALSE(platform::printerExists(gone));

  ::Setup.ClearSet();
  ASSERT_TRUE(ProcessStore::load(id, ::Setup, FBProperties).ok());
  ::Setup.IsNewSetup = false;
  dialogs.clear();
  PreferencesWindow* p = PreferencesWindow::instance();
  ASSERT_TRUE(testsupport::showActive(p));
  EXPECT_EQ(p->PrinterPop()->currentText(), "Select a Printer...");
  EXPECT_EQ(p->PrinterPop()->currentIndex(), 0);
  EXPECT_EQ(::Setup.PrinterName, gone);
  EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join(" | ").toStdString();
  // Nothing on offer prints on a printer the menu does not show.
  EXPECT_FALSE(p->PrintTestBtn()->isEnabled());

  // Left as it was, Ok keeps the stored name.
  ASSERT_TRUE(p->SavePrefsBtn()->isEnabled());
  click(p->SavePrefsBtn());
  ASSERT_TRUE(testsupport::waitFor([] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !PreferencesWindow::exists();
  })) << dialogs.texts().join(" | ").toStdString();
  SetupRecord saved;
  FBPropertiesRecord fb;
  ASSERT_TRUE(ProcessStore::load(id, saved, fb).ok());
  EXPECT_EQ(saved.PrinterName, gone);
}

TEST_F(EditorTabs, FileNamingFields) {
  showTab(e, 1);
  click(e->AutoIncrementCheckBox());
  ASSERT_TRUE(e->AutoIncrementCheckBox()->isChecked());
  EXPECT_TRUE(e->AutoIncrementTextField()->isEnabled());
  EXPECT_TRUE(::Setup.AutoIncrement);
  QLineEdit* start = e->AutoIncrementTextField();
  auto* up = e->AutoIncrementArrows()->upButton();
  auto* down = e->AutoIncrementArrows()->downButton();
  // Typed and stepped while the field keeps the focus.
  for (auto [from, to] : {std::pair{"0009", "0010"}, {"0999", "1000"}, {"", "0001"}, {"x12", "0013"}}) {
    typeInto(start, from);
    click(up);
    EXPECT_EQ(start->text(), to) << from;
  }
  for (auto [from, to] : {std::pair{"1000", "0999"}, {"0001", "0001"}}) {
    typeInto(start, from);
    click(down);
    EXPECT_EQ(start->text(), to) << from;
  }
  for (auto [typed, shown] : {std::pair{"7", "0007"}, {"#42", "0042"}, {"0", "0"}, {"1234abc", "1234abc"}}) {
    type(start, typed);
    EXPECT_EQ(start->text(), shown) << typed;
    EXPECT_EQ(::Setup.Autoincrementstartvalue, shown);
  }

  // Prefix and suffix follow "Append File Name", their texts kept.
  click(e->AppendFileNameCheckbox());
  EXPECT_TRUE(e->PrefixTextField()->isEnabled());
  EXPECT_TRUE(::Setup.FileNameAppend);
  typeInto(e->PrefixTextField(), "pre");
  EXPECT_EQ(::Setup.FilePrefix, "pre");
  click(e->AppendFileNameCheckbox());
  EXPECT_FALSE(e->PrefixTextField()->isEnabled());
  EXPECT_FALSE(e->SuffixStatic()->isEnabled());
  EXPECT_EQ(e->PrefixTextField()->text(), "pre");
  EXPECT_FALSE(::Setup.FileNameAppend);

  // The caption switch carries "Exclude Extension".
  click(e->PrintFileNameBox());
  ASSERT_TRUE(e->IncludeExtensionBox()->isEnabled());
  EXPECT_TRUE(e->FontGroup()->isEnabled());
  click(e->IncludeExtensionBox());
  ASSERT_TRUE(e->IncludeExtensionBox()->isChecked());
  EXPECT_TRUE(::Setup.IncludeExtension);
  click(e->PrintFileNameBox());
  EXPECT_FALSE(e->IncludeExtensionBox()->isChecked());
  EXPECT_FALSE(e->IncludeExtensionBox()->isEnabled());
  EXPECT_FALSE(::Setup.IncludeExtension);
  EXPECT_FALSE(e->ColorGroup()->isEnabled());
}

TEST_F(EditorTabs, EmailControlsFollowSendEmail) {
  const std::initializer_list<QWidget*> ten = {
      e->ToFieldText(),        e->FromFieldText(), e->SubjectFieldText(),
      e->BodyFieldText(),      e->totxt(),         e->fromtxt(),
      e->subjecttxt(),         e->bodytxt(),       e->MailServertxt(),
      e->ServerSettingsGroup()};
  for (QWidget* w : ten) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  showTab(e, 6);
  click(e->EmailSendCheckbox());
  for (QWidget* w : ten) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  type(e->ToFieldText(), "guest@example.org");
  type(e->SMTPServerField(), "smtp.example.org");
  click(e->EmailSendCheckbox());
  for (QWidget* w : ten) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(e->SMTPServerField()->isEnabled());
  EXPECT_EQ(e->ToFieldText()->text(), "guest@example.org");
  EXPECT_EQ(e->SMTPServerField()->text(), "smtp.example.org");
}

TEST_F(EditorTabs, CaptionColourFieldsSwatchAndPreview) {
  showTab(e, 1);
  click(e->PrintFileNameBox());
  // A colour number above 255 warns and leaves the slider.
  slideTo(e->MagentaSlider(), 30);
  type(e->GreenField(), "300");
  EXPECT_EQ(dialogs.texts(), QStringList({"A value between 0 and 255 is expected."}));
  EXPECT_EQ(e->GreenField()->text(), "255");
  EXPECT_EQ(e->MagentaSlider()->value(), 30);
  dialogs.clear();
  type(e->GreenField(), "-3");
  EXPECT_EQ(e->GreenField()->text(), "0");
  EXPECT_TRUE(dialogs.texts().isEmpty());
  EXPECT_EQ(e->MagentaSlider()->value(), 30);
  type(e->GreenField(), "0");
  EXPECT_EQ(::Setup.MagentaVal, 0);

  // Return applies at once.
  typeInto(e->RedField(), "100");
  key(e, Qt::Key_Return);
  EXPECT_TRUE(PreferencesWindow::exists());  // the field took the key, not Ok
  EXPECT_EQ(e->CyanSlider()->value(), 100);
  EXPECT_EQ(::Setup.CyanVal, 100);
  EXPECT_EQ(e->RedField()->text(), "100");
  EXPECT_EQ(e->TextColorCanvas()->backdrop().pixelColor(5, 5), QColor(0, 255, 255));
  slideTo(e->CyanSlider(), 0);
  EXPECT_EQ(e->TextColorCanvas()->backdrop().pixelColor(5, 5), QColor(255, 255, 255));

  // Alignment: right edge, left edge, centred when no button is down.
  const int w = e->TextPreviewCanvas()->width();
  ASSERT_EQ(w, 233);
  type(e->FontSizeField(), "12");
  click(e->AlignRightBtn());
  EXPECT_EQ(::Setup.TextAlign, "Right");
  EXPECT_FALSE(e->AlignCenterBtn()->isChecked());
  EXPECT_EQ(stripColumns().second, w - 1);
  click(e->AlignLeftBtn());
  EXPECT_FALSE(e->AlignRightBtn()->isChecked());
  EXPECT_EQ(stripColumns().first, 0);
  click(e->AlignLeftBtn());  // released: all three up
  EXPECT_FALSE(e->AlignLeftBtn()->isChecked() || e->AlignCenterBtn()->isChecked() ||
               e->AlignRightBtn()->isChecked());
  EXPECT_EQ(::Setup.TextAlign, "Left");
  const auto [first, last] = stripColumns();
  EXPECT_GT(first, 0);
  EXPECT_NEAR(first, w - 1 - last, 1);

  // Size arrows compare the text; a size too large draws no strip.
  typeInto(e->FontSizeField(), "300");
  click(e->FontSizeArrows()->upButton());
  EXPECT_EQ(e->FontSizeField()->text(), "300");
  typeInto(e->FontSizeField(), "5");
  click(e->FontSizeArrows()->downButton());
  EXPECT_EQ(e->FontSizeField()->text(), "5");
  typeInto(e->FontSizeField(), "301");
  click(e->FontSizeArrows()->upButton());
  EXPECT_EQ(e->FontSizeField()->text(), "302");
  EXPECT_EQ(::Setup.FontSize, "302");
  type(e->FontSizeField(), "99999");
  EXPECT_EQ(stripColumns().first, -1);
  EXPECT_EQ(e->TextColorCanvas()->backdrop().pixelColor(5, 5), QColor(255, 255, 255));

  // Style buttons store their state and show its picture.
  click(e->BoldBtn());
  EXPECT_TRUE(::Setup.BoldVal);
  EXPECT_EQ(e->BoldBtn()->property("iconName").toString(), "bold_on_icon");
  click(e->BoldBtn());
  EXPECT_FALSE(::Setup.BoldVal);
  EXPECT_EQ(e->BoldBtn()->property("iconName").toString(), "bold_off_icon");
}

TEST_F(EditorTabs, FacebookPostingTokenAndAdvancedSection) {
  int signIns = 0;
  FBPropertiesRecord::GetTokenHook = [&] { ++signIns; };
  FBProperties.Token = "a-token";
  showTab(e, 5);
  click(e->FBCheckBox());
  EXPECT_FALSE(e->FacebookGroup()->isEnabled());  // not yet: 100 ms later
  QTest::qWait(300);
  EXPECT_TRUE(e->FacebookGroup()->isEnabled());
  EXPECT_TRUE(::Setup.FBPost);
  EXPECT_EQ(signIns, 0);
  EXPECT_TRUE(e->isVisible());
  click(e->FBCheckBox());
  QTest::qWait(300);
  EXPECT_FALSE(e->FacebookGroup()->isEnabled());
  EXPECT_FALSE(::Setup.FBPost);

  // Without a token the editor hides and the sign-in opens.
  FBProperties.Token.clear();
  click(e->FBCheckBox());
  QTest::qWait(300);
  EXPECT_EQ(signIns, 1);
  EXPECT_FALSE(e->isVisible());
  EXPECT_TRUE(::Setup.FBPost);
  // The sign-in (not opened here) shows the editor again when it closes.
  ASSERT_TRUE(testsupport::showActive(e));

  // The custom token reaches FBProperties a second after the last key. The
  // advanced section lies right of the window's edge, where no click
  // reaches: its triangle is opened and its field given the focus by code,
  // the keys come from the keyboard.
  e->AdvDisclosure()->setValue(true);
  int shown = 0;
  for (QWidget* w : e->advancedFacebookControls()) shown += w->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 9);
  e->AlbumCheckbox()->setEnabled(false);
  e->CustomTokenField()->setFocus();
  keys(e, "tok");
  QTest::qWait(700);
  keys(e, "en");
  QTest::qWait(500);
  EXPECT_TRUE(FBProperties.Token.isEmpty());  // 1.2 s after the first key, 0.5 s after the last
  testsupport::waitFor([] { return !FBProperties.Token.isEmpty(); }, 2000);
  EXPECT_EQ(FBProperties.Token, "token");
  EXPECT_TRUE(e->AlbumCheckbox()->isEnabled());

  // "Advanced Settings" flips the triangle; the same nine hide (the label,
  // beside the triangle, is as far out of reach: clicked directly).
  QTest::mouseClick(e->AdvancedStatic(), Qt::LeftButton);
  EXPECT_FALSE(e->AdvDisclosure()->value());
  for (QWidget* w : e->advancedFacebookControls())
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  const int height = e->height();
  QTest::mouseClick(e->AdvancedStatic(), Qt::LeftButton);
  EXPECT_TRUE(e->AdvDisclosure()->value());
  EXPECT_EQ(e->height(), height);

  e->OptOutCheckbox()->setChecked(true);  // out of reach as well
  EXPECT_TRUE(FBProperties.FBAskToPost);
}

// The start value as Ok stores it for a stored process, Ok given by the
// Return key in the field: the field's focus-loss rule runs first, then
// the save's own rule on what that left.
TEST_F(EditorTabs, StartValueAtSaveOfAStoredProcess) {
  click(e->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(PreferencesWindow::exists());
  QTemporaryDir folder;
  SetupRecord r = testsupport::processIn(QStringLiteral("Numbered"), folder.path());
  r.AutoIncrement = true;
  r.PrintImage = false;
  r.CompositeSave = true;
  r.ArchiveFolder = true;  // no deletion caution while it opens
  qint32 id = 0;
  ASSERT_TRUE(ProcessStore::insertProcess(r, &id).ok());
  for (auto [typed, saved] : {std::pair{"250000", "100000"},
                              {"99999", "99999"},
                              {"", "0001"},
                              {"abc", "0001"},
                              {"-5", "0005"},  // the minus goes as the focus leaves
                              {"07", "0007"},
                              {"01234", "01234"}}) {
    PreferencesWindow* p = testsupport::openStored(id);
    ASSERT_TRUE(testsupport::showActive(p));
    showTab(p, 1);
    ASSERT_TRUE(p->AutoIncrementTextField()->isEnabled());
    typeInto(p->AutoIncrementTextField(), typed);
    key(p, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitFor([] {
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !PreferencesWindow::exists();
    })) << typed
        << ": " << dialogs.texts().join(" | ").toStdString();
    SetupRecord stored;
    FBPropertiesRecord fb;
    ASSERT_TRUE(ProcessStore::load(id, stored, fb).ok());
    EXPECT_EQ(stored.Autoincrementstartvalue, saved) << typed;
  }
}

TEST_F(EditorTabs, ScreensOfTheTabsAfterEdits) {
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  auto shoot = [&](int tab, const char* name) {
    showTab(e, tab);
    QApplication::processEvents();
    const QImage shot = e->grab().toImage();
    EXPECT_EQ(shot.size(), e->size());
    EXPECT_TRUE(shot.save(dir + "/editor-tabs-" + name + ".png"));
  };
  click(e->PrintImagesCheckbox());
  choose(e->PrintSizePop(), "4x6 (4R)");
  shoot(0, "general");
  showTab(e, 1);
  click(e->PrintFileNameBox());
  slideTo(e->CyanSlider(), 60);
  type(e->FontSizeField(), "30");
  click(e->AlignRightBtn());
  EXPECT_GT(stripColumns().first, 0);
  shoot(1, "text");
  FBProperties.Token = "a-token";
  showTab(e, 5);
  click(e->FBCheckBox());
  QTest::qWait(300);
  shoot(5, "facebook");
  showTab(e, 6);
  click(e->EmailSendCheckbox());
  type(e->ToFieldText(), "guest@example.org");
  shoot(6, "email");
}
