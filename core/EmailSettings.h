#pragma once
// A process's row of the e-mail settings database "EmailSettings" (table
// Settings, one row per process, keyed by ProcessID). Its values live in the
// settings record's e-mail fields: the editor loads them into the record in
// hand, a pass into its own copy.
#include <span>

#include "core/SettingsTable.h"

using EmailSettingsColumn = SettingsColumn<SetupRecord>;

// The columns of table Settings of "EmailSettings", in order; every column
// is written on every save.
std::span<const EmailSettingsColumn> emailSettingsColumns();
