#pragma once
// The special folders the program works in.
#include <QString>

namespace platform {

// The user's preferences folder (XDG config home).
QString preferencesFolder();
// The user's documents folder.
QString documentsFolder();
// The user's desktop folder.
QString desktopFolder();
// The folder that holds the program (BRISOLA_APPLICATION_DIR overrides it).
QString applicationFolder();

}  // namespace platform
