#pragma once
// What the HTTP and SMTP transports share on libcurl: global start-up,
// certificate checks, time-outs and cancelling. Internal to platform/.
#include <atomic>

typedef void CURL;

namespace platform::net {

// Initialises libcurl once for the process (thread-safe).
void ensureCurl();

// Applies the settings every transfer gets: peer and host name always
// verified, the system's trusted certificates plus the extra CA file, a
// connect time-out and a stall time-out of timeoutSeconds, no signals, and
// an abort as soon as *cancel becomes true (cancel may be null).
void applyCommon(CURL* curl, int timeoutSeconds, const std::atomic<bool>* cancel);

}  // namespace platform::net
