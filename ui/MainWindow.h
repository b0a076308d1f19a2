#pragma once
// The main window, for now only its processing timer: the window that the
// splash hands over to. The control panel itself comes with the main
// window's own work.
#include <QMainWindow>

#include "ui/ProcessingController.h"

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The one main window, created (visible) on first use.
  static MainWindow* instance();
  static bool exists();
  ~MainWindow() override;

  QTimer* PrintTimer() { return controller_.PrintTimer(); }
  ProcessingController& controller() { return controller_; }
  // Arms PrintTimer: single shot, 250 ms.
  void armPrintTimer() { controller_.arm(); }

 private:
  MainWindow();
  ProcessingController controller_;
};
