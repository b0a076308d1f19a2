/*
 * Reads the system's printer names afresh on each call and returns them as a list or as
 * comma-terminated text, the text forms also setting PrinterCount.
 */
#include "core/PrinterChanger.h"

#include <QPrinterInfo>

namespace PrinterChanger {

std::atomic<int> PrinterCount{0};

namespace {
std::atomic<bool> session{false};

QStringList systemList() { return QPrinterInfo::availablePrinterNames(); }
}  // namespace

void CreateSession() { session = true; }
bool HasSession() { return session; }

QStringList PrinterNames() {
  QStringList names;
  for (const QString& n : systemList()) {
    if (!n.isEmpty()) names << n;
  }
  return names;
}

// For the names A, an empty one and B this gives "A,B," while WinPrinters gives "A,,B,"; both set
// PrinterCount to 2.
QString MacPrinters() {
  const QStringList all = systemList();
  QString text;
  for (const QString& n : all) {
    if (!n.isEmpty()) text += n + QLatin1Char(',');
  }
  PrinterCount = static_cast<int>(all.size()) - 1;
  return text;
}

QString WinPrinters() {
  const QStringList all = systemList();
  QString text;
  for (const QString& n : all) text += n + QLatin1Char(',');
  PrinterCount = static_cast<int>(all.size()) - 1;
  return text;
}

}  // namespace PrinterChanger
