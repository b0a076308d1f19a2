#pragma once
// The small "Updating Preferences" window shown while a preferences file is
// migrated: an indeterminate bar, a status line and a fixed note. A 50 ms
// timer copies DBProgressVal and StatusInfo onto the bar and the line. The
// migrations in core/ drive it through their progress hook.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QTimer>

#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class DBUpdateWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, created (and shown) when none is open.
  static DBUpdateWindow* instance();
  static bool isOpen();

  // Installs this window as the migrations' progress (once, at start-up).
  static void attachToMigrations();

  int DBProgressVal = 0;
  QString StatusInfo;

  kit::Control<QProgressBar> ProgressBar1;
  kit::Control<QLabel> UpdateText;
  kit::Control<QTimer> ProgressTimer;
  kit::Control<QLabel> UpdateText1;

  void ProgressTimer_Action();

  // Closes and releases the window (the migrations' Close).
  void closeWindow();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  DBUpdateWindow();
  ~DBUpdateWindow() override;
  WindowAnchors anchors_{QSize(298, 91)};
  bool closing_ = false;
};
