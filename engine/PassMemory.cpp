/*
 * Checks and marks under one mutex, so two threads reporting the same printer or read failure
 * cannot both get true.
 */
#include "engine/PassMemory.h"

#include <QMutexLocker>

bool PassMemory::firstReportOfPrinter(const QString& key) {
  QMutexLocker lock(&mutex_);
  if (reportedPrinters_.contains(key)) return false;
  reportedPrinters_.insert(key);
  return true;
}

bool PassMemory::firstReadFailure() {
  QMutexLocker lock(&mutex_);
  const bool first = !readFailed_;
  readFailed_ = true;
  return first;
}

void PassMemory::readSucceeded() {
  QMutexLocker lock(&mutex_);
  readFailed_ = false;
}

void PassMemory::reset() {
  // scan_ lies outside the mutex, here as in scan().
  scan_.reset();
  QMutexLocker lock(&mutex_);
  reportedPrinters_.clear();
  readFailed_ = false;
}
