#pragma once
// The small "Updating Preferences" window shown while a preferences file is
// migrated: an indeterminate bar, a status line and a fixed note. A 50 ms
// timer copies DBProgressVal and StatusInfo onto the bar and the line.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QTimer>

class DBUpdateWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, created (and shown) when none is open.
  static DBUpdateWindow* instance();
  static bool isOpen();

  int DBProgressVal = 0;
  QString StatusInfo;

  QProgressBar* ProgressBar1 = nullptr;
  QLabel* UpdateText = nullptr;
  QTimer* ProgressTimer = nullptr;
  QLabel* UpdateText1 = nullptr;

  void ProgressTimer_Action();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  DBUpdateWindow();
  ~DBUpdateWindow() override;
  bool closing_ = false;

 public:
  // Closes and releases the window (the migrations' Close).
  void closeWindow();
};
