#include "ui/PassWiring.h"

#include <QCoreApplication>

#include "engine/ImageAssembly.h"
#include "ui/InterruptWindow.h"

namespace PassWiring {

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InterruptWindow::attachToGate();
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { ImageAssembly::WaitForPass(); });
}

}  // namespace PassWiring
