/*
 * Passes each log entry to a replaceable sink or, when none is set, to standard error.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s;
  return s;
}

}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(s);
}

void log(const QString& text) {
  LogSink s;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    // Copied so that the sink runs without the lock and may itself call setLogSink() without a
    // deadlock.
    s = sink();
  }
  if (s) {
    s(text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

}  // namespace platform
