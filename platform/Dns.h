#pragma once
// Name look-up through the system's resolver.
#include <QString>

namespace platform {

// The first address that name resolves to, as text ("192.0.2.7", "::1");
// the empty text when it cannot be resolved. Blocks the calling thread.
QString resolveHostAddress(const QString& name);

}  // namespace platform
