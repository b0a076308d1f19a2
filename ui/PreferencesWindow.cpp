#include "ui/PreferencesWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

#include "core/Setup.h"
#include "ui/WindowSignals.h"

namespace {
QPointer<PreferencesWindow>& theEditor() {
  static QPointer<PreferencesWindow> w;
  return w;
}
}  // namespace

PreferencesWindow* PreferencesWindow::instance() {
  if (!theEditor()) {
    theEditor() = new PreferencesWindow();
    theEditor()->Event_Open();
    theEditor()->show();
  }
  return theEditor();
}

bool PreferencesWindow::exists() { return !theEditor().isNull(); }

PreferencesWindow::PreferencesWindow() : QDialog(nullptr) {
  setObjectName("PreferencesWindow");
  setAttribute(Qt::WA_DeleteOnClose, true);
  resize(502, 435);
  OkPrefsBtn_ = new QPushButton("Save", this);
  OkPrefsBtn_->setObjectName("OkPrefsBtn");
  OkPrefsBtn_->setGeometry(400, 395, 80, 24);
  OkPrefsBtn_->setDefault(true);
  CancelPrefsBtn_ = new QPushButton("Cancel", this);
  CancelPrefsBtn_->setObjectName("CancelPrefsBtn");
  CancelPrefsBtn_->setGeometry(310, 395, 80, 24);
  connect(OkPrefsBtn_, &QPushButton::clicked, this, &PreferencesWindow::OkPrefsBtn_Action);
  connect(CancelPrefsBtn_, &QPushButton::clicked, this, &PreferencesWindow::CancelPrefsBtn_MouseUp);
}

void PreferencesWindow::Event_Open() {
  if (Setup.IsNewSetup) {
    setWindowTitle(QStringLiteral("Settings %1").arg(Setup.SettingsListCount + 1));
  } else {
    setWindowTitle(QStringLiteral("Settings"));
  }
  emit WindowSignals::instance().hideMainWindow();
  Setup.WindowChecker = 1;
}

void PreferencesWindow::finish() {
  if (finished_) return;
  finished_ = true;
  Setup.ClearSet();
  Setup.WindowChecker = 0;
  emit WindowSignals::instance().resumeProcessing();
  emit WindowSignals::instance().showMainWindow();
}

void PreferencesWindow::OkPrefsBtn_Action() {
  finish();
  close();
}

void PreferencesWindow::CancelPrefsBtn_MouseUp() {
  finish();
  close();
}

void PreferencesWindow::reject() { CancelPrefsBtn_MouseUp(); }

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  // Closed by the window manager: the same as Cancel.
  finish();
  Event_Close();
  event->accept();
}

void PreferencesWindow::Event_Close() { Setup.IsNewSetup = false; }
