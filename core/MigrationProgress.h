#pragma once
// What a preferences migration tells whoever shows its progress. core/ has
// no windows: the user interface installs its progress window here at
// start-up; with nothing installed a migration runs unseen. GUI thread only
// (migrations run while the program starts).
#include <QString>
#include <functional>

namespace MigrationProgress {

struct Hooks {
  std::function<void(const QString& status)> show;  // open (or keep) the window with this status
  std::function<void()> close;                      // the migration is over
};

void install(Hooks hooks);

void show(const QString& status);
void close();

}  // namespace MigrationProgress
