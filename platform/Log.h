#pragma once
// One place every layer logs through. The application core installs the
// daily-log writer at start-up; until then (and in tests that install
// nothing) entries go to standard error.
#include <QString>
#include <functional>

namespace platform {

using LogSink = std::function<void(const QString&)>;

// Replaces the sink; an empty function restores the default.
void setLogSink(LogSink sink);
// Writes one entry. Safe from any thread; the sink serializes its entries.
void log(const QString& text);

}  // namespace platform
