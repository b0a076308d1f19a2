/*
 * Attaches InterruptWindow to its gate once; a static flag makes repeated calls do nothing.
 */
#include "ui/PassWiring.h"

#include <QCoreApplication>

#include "ui/InterruptWindow.h"

namespace PassWiring {

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InterruptWindow::attachToGate();
}

}  // namespace PassWiring
