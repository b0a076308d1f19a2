// The settings editor's General tab: the process folder, the output boxes
// and the count of prints, the print-size list's rules, the printer with its
// page setup, the crop boxes and the spare source-dimensions box.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PrinterPageSetup.h"
#include "platform/PrinterService.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace R = editor::rules;

// ---- the process folder -------------------------------------------------------

void PreferencesWindow::takeFolder(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return;
  Setup.PrintFolder = info.absoluteFilePath();
  Setup.PrintFolderName = QDir(Setup.PrintFolder).dirName();
  PrintFolderText()->setText(QDir(info.absoluteFilePath()).dirName());
  SavePrefsBtn()->setEnabled(true);
  SavePrefsBtn()->setDefault(true);
}

void PreferencesWindow::SetFolder() {
  platform::FileDialogOptions options;
  takeFolder(platform::selectFolderDialog(options));
}

void PreferencesWindow::PrintFolderText_DropObject(const QString& path) {
  // Only a folder is taken; anything else is ignored without a word.
  if (QFileInfo(path).isDir()) takeFolder(path);
}

bool PreferencesWindow::SelectFolderBtn_MouseDown(int, int) { return true; }

bool PreferencesWindow::SelectFolderBtn_MouseUp(int, int) {
  SetFolder();
  return false;
}

// ---- output boxes ------------------------------------------------------------------

R::OutputBoxes PreferencesWindow::outputBoxes() const {
  R::OutputBoxes b;
  b.printImages = PrintImagesCheckbox()->isChecked();
  b.saveComposites = CompositeSaveCheckbox()->isChecked();
  b.manualApproval = PrintInterruptCheckbox()->isChecked();
  b.duplicates = PrintDuplicateCheckBox()->isChecked();
  b.duplicatesEnabled = PrintDuplicateCheckBox()->isEnabled();
  return b;
}

void PreferencesWindow::setOutputBoxes(const R::OutputBoxes& b, bool duplicatesToo) {
  if (duplicatesToo) {
    // The duplicates box first: its own handler follows its value.
    PrintDuplicateCheckBox()->setChecked(b.duplicates);
    if (!b.duplicates) Setup.PrintDuplicate = false;
    for (QWidget* w : std::initializer_list<QWidget*>{PrintDuplicateCheckBox(), PrintDuplicateStatic(),
                                                      PrintDuplicateField(), PrintDuplicateArrows()})
      w->setEnabled(b.duplicatesEnabled);
    PrintInterruptCheckbox()->setChecked(b.manualApproval);
  }
  // The box being toggled keeps its value here; the toggle changes it next.
  if (b.saveComposites && !CompositeSaveCheckbox()->isChecked()) CompositeSaveCheckbox()->setChecked(true);
  if (b.printImages && !PrintImagesCheckbox()->isChecked()) PrintImagesCheckbox()->setChecked(true);
}

bool PreferencesWindow::PrintImagesCheckbox_MouseDown(int, int) {
  setOutputBoxes(R::onPrintImagesToggle(outputBoxes()), true);
  return false;
}

bool PreferencesWindow::CompositeSaveCheckbox_MouseDown(int, int) {
  setOutputBoxes(R::onSaveCompositesToggle(outputBoxes()), false);
  return false;
}

void PreferencesWindow::OutputSwitchesAfterOpening() {
  // The count row keeps following the duplicates box (its Action ran while
  // the box was filled); only the box itself waits for Print Images.
  if (PrintImagesCheckbox()->isChecked()) PrintDuplicateCheckBox()->setEnabled(true);
}

void PreferencesWindow::ArchiveFolderCheckbox_Action() {
  if (!ArchiveFolderCheckbox()->isChecked())
    platform::messageBox(QStringLiteral("Caution!\nYour images will be deleted once printed."),
                         platform::DialogIcon::Caution);
}

void PreferencesWindow::PrintDuplicateCheckBox_Action() {
  const bool on = PrintDuplicateCheckBox()->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{PrintDuplicateField(), PrintDuplicateStatic(), PrintDuplicateArrows()})
    w->setEnabled(on);
  Setup.PrintDuplicate = on;
  if (on && stupidprintnotification >= 1)
    platform::messageBox(QStringLiteral("Duplicates of each photo will be printed"),
                         platform::DialogIcon::Caution);
}

bool PreferencesWindow::PrintDuplicateCheckBox_MouseDown(int, int) { return false; }

void PreferencesWindow::PrintDuplicateField_LostFocus() {
  PrintDuplicateField()->setText(R::countOnLostFocus(PrintDuplicateField()->text()));
}

void PreferencesWindow::PrintDuplicateArrows_Up() {
  PrintDuplicateField()->setText(R::countUp(PrintDuplicateField()->text()));
}

void PreferencesWindow::PrintDuplicateArrows_Down() {
  PrintDuplicateField()->setText(R::countDown(PrintDuplicateField()->text()));
}

// The arrows take no keyboard focus: keys step nothing.
bool PreferencesWindow::PrintDuplicateArrows_KeyDown(const QString&) { return false; }
void PreferencesWindow::PrintDuplicateArrows_KeyUp(const QString&) {}

// ---- print size ------------------------------------------------------------------------

void PreferencesWindow::PrintSizeRules() {
  PopupMenu* menu = PrintSizePop();
  const QString printer = PrinterPop()->currentText();
  if (menu->currentText() != R::kSelectSize) {
    LandScapeCropCheckbox()->setEnabled(true);
    PortraitCropCheckbox()->setEnabled(true);
    if (R::okAvailable(menu->currentText(), printer, PrintFolderText()->text())) {
      SavePrefsBtn()->setEnabled(true);
      QPalette pal = StaticText16()->palette();
      pal.setColor(QPalette::WindowText, Qt::black);
      StaticText16()->setPalette(pal);
    }
  } else {
    LandScapeCropCheckbox()->setEnabled(false);
    PortraitCropCheckbox()->setEnabled(false);
  }
  const QString size = menu->currentText();
  if (size != R::kSelectSize && size != R::kAddRemove && App::PaperSizeDB) {
    // The name is a bound parameter. A preset that no longer exists keeps
    // the previous page size.
    platform::RecordSet rs = App::PaperSizeDB->select(
        QStringLiteral("SELECT PageWidth, PageHeight FROM Paper WHERE Name = ?"), {size});
    if (rs.isValid() && !rs.eof()) {
      Setup.PaperWidth = platform::numberValue(rs.text(QStringLiteral("PageWidth")));
      Setup.Paperheight = platform::numberValue(rs.text(QStringLiteral("PageHeight")));
      Setup.PrintSize = size;
    }
  }
  const R::TestPrintState test =
      R::testPrintState(menu->currentText(), PrinterPop()->currentText(), Setup.PrinterSetupSettings);
  PrintTestBtn()->setEnabled(test.enabled);
  PrintTestBtn()->setToolTip(test.help);
}

// ---- printer and page setup ------------------------------------------------------------------

bool PreferencesWindow::PrinterPop_MouseDown(int, int) {
  ShowPrinterPop = true;
  return false;
}

void PreferencesWindow::PrinterPop_Change() {
  PopupMenu* menu = PrinterPop();
  if (Setup.TruePrintSelect || ShowPrinterPop) {
    const int row = menu->currentIndex();
    if (row >= 0) {
      Setup.PrinterName = menu->currentText();
      Setup.WinPrintID = QString::number(row);
      PrinterSelect();
    }
    if (menu->currentText() != R::kSelectPrinter && !PrinterSettingsDialog()) {
      SavePrefsBtn()->setEnabled(false);
      // Back to the placeholder: this runs again for it.
      menu->setCurrentIndex(0);
    }
  }
  if (R::okAfterPrinterChange(PrintFolderText()->text(), menu->currentText(),
                              PrintImagesCheckbox()->isChecked()))
    SavePrefsBtn()->setEnabled(true);
}

void PreferencesWindow::PrinterSelect() {
  // Its failure (the placeholder names no printer) is not reported.
  platform::setDefaultPrinter(Setup.PrinterName);
}

bool PreferencesWindow::PrinterSettingsDialog() { return editPageSetup(true); }

bool PreferencesWindow::editPageSetup(bool at300dpi) {
  const platform::PrinterPageSetup current =
      platform::PrinterPageSetup::fromBase64(Setup.PrinterSetupSettings);
  std::optional<platform::PrinterPageSetup> chosen = platform::pageSetupDialog(Setup.PrinterName, current);
  if (!chosen) return false;
  if (at300dpi) chosen->resolution = 300;
  Setup.PrinterSetupSettings = chosen->toBase64();
  return true;
}

bool PreferencesWindow::PrintSetupBtn_MouseDown(int, int) { return true; }

bool PreferencesWindow::PrintSetupBtn_MouseUp(int, int) {
  editPageSetup(false);
  return false;
}

QString PreferencesWindow::PrintStringReplacement(const QString& text) {
  return R::PrintStringReplacement(text);
}

// ---- the test print's release and the spare box
// -------------------------------------------------------------

bool PreferencesWindow::PrintTestBtn_MouseUp(int, int) { return false; }

void PreferencesWindow::SourceRestraintCheckbox_Action() {
  Setup.UseSourceDimensions = SourceRestraintCheckbox()->isChecked();
}
