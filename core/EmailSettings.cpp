/*
 * Ties each column of the e-mail settings table to a field of SetupRecord, so that the generic
 * settings code can load, clear, copy and save a row without naming its fields. EmailPassword is
 * the one column marked as a secret, and ID and ProcessID have no field behind them.
 */
#include "core/EmailSettings.h"

namespace {

using K = SettingsColumnKind;
using R = SetupRecord;

// clang-format off
const EmailSettingsColumn kColumns[] = {
    {"ID", "integer NOT NULL PRIMARY KEY", K::Key, {}, false, nullptr, false},
    {"ToField", "varchar", K::Text, &R::EmailToField, false, nullptr, true},
    {"FromField", "varchar", K::Text, &R::EmailFromField, false, nullptr, true},
    {"TheSubject", "varchar", K::Text, &R::EmailSubject, false, nullptr, true},
    {"TheBody", "varchar", K::Text, &R::EmailBody, false, nullptr, true},
    {"EmailSSL", "varchar", K::Boolean, &R::EmailSSL, false, nullptr, true},
    {"EmailUserName", "varchar", K::Text, &R::EmailUserName, false, nullptr, true},
    {"EmailPassword", "varchar", K::Text, &R::EmailPassword, true, nullptr, true},
    {"EmailSMTPServer", "varchar", K::Text, &R::EmailSMTPServer, false, nullptr, true},
    {"EmailSMTPPort", "varchar", K::Text, &R::EmailSMTPPort, false, nullptr, true},
    {"ProcessID", "varchar", K::ProcessID, {}, false, nullptr, false},
};
// clang-format on

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const EmailSettingsColumn> emailSettingsColumns() { return kColumns; }
