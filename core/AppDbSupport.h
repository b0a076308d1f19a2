#pragma once
// Steps the database loaders and creators of App share.
#include "core/App.h"

namespace appdb {

enum class Opened { Existing, Missing, Failed };

// Puts a new connection into `slot`, pointed at the file of the preferences
// folder, and connects when the file exists. A file that cannot be opened
// shows the error box (the Facebook one when `facebookBox`) and the
// loader's message, and gives Failed.
Opened openInto(DatabasePtr& slot, const QString& fileName, const QString& problemMessage, bool facebookBox);
// Creates the file; on failure "Database Error\n\n<creatorText>", false.
bool createFile(platform::Database& db, const QString& creatorText);
// Inserts the one Version row; a failure shows the error box with rollback
// and "something went wrong. No items added". Commits either way.
void insertVersion(platform::Database& db, const QString& version, bool facebookBox);

}  // namespace appdb
