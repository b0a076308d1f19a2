/*
 * Sets the window hooks before App::Event_Open() runs, because the open sequence may use them. A
 * false result stops before the Facebook wiring.
 */
#include "ui/Program.h"

#include <QApplication>

#include "core/App.h"
#include "ui/DBUpdateWindow.h"
#include "ui/MainWindow.h"
#include "ui/Splashscreen.h"
#include "ui/facebook/FacebookWiring.h"

namespace Program {

bool start() {
  App::OpenSplash = [] { Splashscreen::instance(); };
  MainWindow::attachToShell();
  DBUpdateWindow::attachToMigrations();
  bool started = false;
  try {
    started = App::Event_Open();
  } catch (...) {
    App::ReportCurrentException();
    throw;
  }
  if (!started) return false;
  FacebookWiring::install();
  QApplication::setQuitOnLastWindowClosed(true);
  // Static, so a repeated start() does not connect the close event twice.
  static bool connected = false;
  if (!connected) {
    connected = true;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { App::Event_Close(); });
  }
  return true;
}

}  // namespace Program
