/*
 * Passes a migration's status and its end to the installed callbacks, and does nothing where a
 * callback is empty.
 */
#include "core/MigrationProgress.h"

namespace MigrationProgress {

namespace {
Hooks& installed() {
  static Hooks hooks;
  return hooks;
}
}  // namespace

void install(Hooks hooks) { installed() = std::move(hooks); }

void show(const QString& status) {
  if (installed().show) installed().show(status);
}

void close() {
  if (installed().close) installed().close();
}

}  // namespace MigrationProgress
