#pragma once
// A process's row of the e-mail settings database (table Settings, one row
// per process, keyed by ProcessID): the editor loads it into the record in
// hand, a pass into its own copy.
#include <QString>

#include "platform/Database.h"

struct SetupRecord;

// Selects the e-mail columns of process `processID`'s row.
platform::RecordSet SelectEmailSettingsRow(platform::Database& db, const QString& processID);

// Reads the current row of that selection into the record's e-mail fields;
// the password's keyring reference is resolved to its secret (an old row's
// plain value is read as it is). Past the last row (no row for the process)
// every e-mail field becomes empty.
void ReadEmailSettingsRow(const platform::RecordSet& rs, SetupRecord& into);
