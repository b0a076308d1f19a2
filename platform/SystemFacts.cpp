/*
 * Collects system name, memory size and processor data in one call, from Qt, sysconf and the text
 * of /proc/cpuinfo. A fact that cannot be read keeps its field's default, except the processor
 * brand, which falls back to the architecture name.
 */
#include "platform/SystemFacts.h"

#include <unistd.h>

#include <QFile>
#include <QSysInfo>
#include <QTextStream>

namespace platform {

SystemFacts systemFacts() {
  SystemFacts f;
  f.osVersion = QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion();
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure. Widening comes before the multiplication, so the product is
  // formed in 64 bits.
  if (pages > 0 && pageSize > 0) f.physicalMemory = static_cast<qint64>(pages) * pageSize;

  QFile cpu(QStringLiteral("/proc/cpuinfo"));
  if (cpu.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&cpu);
    // Stops as soon as both values are known; the file repeats them for each logical processor.
    while (!in.atEnd() && (f.processorBrand.isEmpty() || f.processorSpeed == 0)) {
      const QString line = in.readLine();
      const qsizetype colon = line.indexOf(QLatin1Char(':'));
      if (colon < 0) continue;
      const QString key = line.left(colon).trimmed();
      const QString value = line.mid(colon + 1).trimmed();
      if (f.processorBrand.isEmpty() && key == QLatin1String("model name")) f.processorBrand = value;
      // The fraction is cut off: 2399.998 gives 2399.
      if (f.processorSpeed == 0 && key == QLatin1String("cpu MHz"))
        f.processorSpeed = static_cast<qint64>(value.toDouble());
    }
  }
  if (f.processorBrand.isEmpty()) f.processorBrand = QSysInfo::currentCpuArchitecture();
  return f;
}

}  // namespace platform
