#include "ui/PassWiring.h"

#include "core/App.h"
#include "core/PrintCounter.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "ui/InterruptWindow.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

// Reloads the window's list of processes where the window has one.
template <typename W>
void reloadProcesses(W* w) {
  if constexpr (requires { w->searchdb(); }) w->searchdb();
}

// Waits for the first event of the main window, which comes when it is
// created and long before its timer first fires.
class Installer : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent*) override {
    if (auto* w = qobject_cast<MainWindow*>(watched)) {
      qApp->removeEventFilter(this);
      PassWiring::attach(*w);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

namespace PassWiring {

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InterruptWindow::attachToGate();
  // Passes count their prints in the log database whether or not a window
  // shows the count.
  PrintCounter::instance().setDatabase(App::BsLogDB.get());
  PrintCounter::instance().Load();
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { ImageAssembly::WaitForPass(); });
  if (MainWindow::exists()) {
    attach(*MainWindow::instance());
    return;
  }
  qApp->installEventFilter(new Installer);
}

void attach(MainWindow& window) {
  QPointer<MainWindow> w(&window);
  window.controller().setPassStarter([w](const PassHooks& hooks) {
    PassReporter report;
    report.busy = hooks.busy;
    report.processesChanged = [w] {
      QMetaObject::invokeMethod(
          qApp,
          [w] {
            if (w) reloadProcesses(w.data());
          },
          Qt::QueuedConnection);
    };
    ImageAssembly::StartPass(report, hooks.began, hooks.ended);
  });
}

}  // namespace PassWiring
