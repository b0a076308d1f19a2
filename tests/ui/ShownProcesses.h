#pragma once
// The three processes that the main window's pictures show in its list.
#include "core/App.h"
#include "core/Setup.h"

// Stores them in the settings database the program opened; false when one
// could not be stored.
inline bool storeShownProcesses() {
  for (const char* name : {"Wedding 4x6", "Corporate <Strip>", "Prom Night"}) {
    SetupRecord r;
    r.ClearSet();
    r.SettingsName = QString::fromUtf8(name);
    r.Enabled = "True";
    r.PrintSize = "4x6";
    r.PrintFolderName = "Camera A";
    if (!App::BsSettingsDB->insertRecord("Setup", r.toRow())) return false;
  }
  return true;
}
