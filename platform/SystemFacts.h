#pragma once
// Facts about the machine for a crash report.
#include <QString>

namespace platform {

struct SystemFacts {
  QString osVersion;          // e.g. "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64"
  qint64 physicalMemory = 0;  // bytes
  QString processorBrand;     // e.g. "Intel(R) Xeon(R) CPU ..."
  qint64 processorSpeed = 0;  // MHz, 0 when unknown
};

SystemFacts systemFacts();

}  // namespace platform
