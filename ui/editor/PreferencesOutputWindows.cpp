// The editor's doors to the test print, the print offset window and the
// paper preset manager, and Ctrl+T, the keyboard's way to "Print Test"
// (the button itself lies outside the window's visible area).
#include <QKeySequence>
#include <QShortcut>

#include "engine/PrintTest.h"
#include "platform/DialogService.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/PopupMenu.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PrintOffsetWindow.h"

bool PreferencesWindow::PrintTestBtn_MouseDown(int, int) {
  PrintTest::Run(Setup);
  return false;
}

bool PreferencesWindow::WebcamSettingsBtn1_MouseDown(int, int) { return true; }

void PreferencesWindow::WebcamSettingsBtn1_MouseUp(int, int) {
  PrintOffsetWindow::instance(Setup, this)->show();
}

void PreferencesWindow::PrintSizePop_Change() {
  PopupMenu* menu = PrintSizePop();
  if (!menu) return;
  // The crop boxes, "Ok", the page size and the test-print button.
  PrintSizeRules();
  if (menu->currentText() != editor::rules::kAddRemove) return;
  const bool opening = PaperSizeDeleteWindow::current() == nullptr;
  PaperSizeDeleteWindow* manager = PaperSizeDeleteWindow::instance(this);
  if (opening) connect(manager, &PaperSizeDeleteWindow::closedWithOk, this, [this] { PopulatePaperSize(); });
  // "Add/Remove..." never becomes the size: back to the first row.
  menu->setCurrentIndex(0);
}

void PreferencesWindow::PrintTestKey() {
  if (PrintTestBtn()->isEnabled())
    PrintTestBtn_MouseDown(0, 0);
  else
    platform::messageBox(PrintTestBtn()->toolTip());
}

void PreferencesWindow::BindPrintTestKey() {
  auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
  key->setContext(Qt::WindowShortcut);
  connect(key, &QShortcut::activated, this, [this] { PrintTestKey(); });
}
