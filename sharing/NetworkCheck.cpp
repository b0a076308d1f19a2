/*
 * Looks up two host names, opens or closes the network gate by the result and notes the time, from
 * which RecheckIfDue and SecondsUntilRecheck work out when the next look-up is due. Start does
 * this on a thread of its own, Check on the caller's.
 */
#include "sharing/NetworkCheck.h"

#include <QElapsedTimer>
#include <atomic>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/Dns.h"
#include "platform/NetSettings.h"
#include "sharing/MediaQueueModule.h"

namespace {

constexpr qint64 kRecheckMs = 60 * 1000;
std::atomic<qint64> lastCheckMs{-1};  // monotonic time of the last check; -1 none

qint64 nowMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

}  // namespace

NetworkCheck::NetworkCheck(QObject* parent) : QThread(parent) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void NetworkCheck::Start() { (new NetworkCheck)->start(); }

void NetworkCheck::run() {
  try {
    Event_Run();
  } catch (...) {
    App::ReportCurrentException();
  }
}

void NetworkCheck::Event_Run() { Check(); }

bool NetworkCheck::Check() {
  const QStringList hosts = platform::netCheckHosts();
  const QString first = platform::resolveHostAddress(hosts.value(0));
  const QString second = platform::resolveHostAddress(hosts.value(1));
  const bool available = !first.isEmpty() && !second.isEmpty() && first != second;
  const bool was = Setup.IsNetworkAvailable;
  Setup.IsNetworkAvailable = available;
  // Taken after the look-ups, so the minute runs from the end of a slow check.
  lastCheckMs = nowMs();
  // Mail that waited for the network goes now, not at the end of a pause.
  if (available && !was) MediaQueueModule::NetworkBack();
  return available;
}

bool NetworkCheck::RecheckIfDue() {
  if (Setup.IsNetworkAvailable) return true;
  if (SecondsUntilRecheck() > 0) return false;
  return Check();
}

void NetworkCheck::Reset() {
  lastCheckMs = -1;
  Setup.IsNetworkAvailable = false;
}

int NetworkCheck::SecondsUntilRecheck() {
  const qint64 last = lastCheckMs;
  if (last < 0) return 0;
  const qint64 due = last + kRecheckMs - nowMs();
  // Rounded up so that a wait of this length does not end early: 1500 ms left gives (1500 + 999) /
  // 1000 = 2 seconds.
  return due <= 0 ? 0 : static_cast<int>((due + 999) / 1000);
}
