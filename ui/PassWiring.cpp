#include "ui/PassWiring.h"

#include "engine/ImageAssembly.h"
#include "ui/InterruptWindow.h"

#include <QCoreApplication>

namespace PassWiring {

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InterruptWindow::attachToGate();
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { ImageAssembly::WaitForPass(); });
}

}  // namespace PassWiring
