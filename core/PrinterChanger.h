#pragma once
// The names of the printers the system knows (CUPS; CUPS_SERVER chooses the
// server), in the system's order.
#include <QString>
#include <QStringList>
#include <atomic>

namespace PrinterChanger {

// Created once by the open sequence; on CUPS there is nothing to hold, so
// the session only records that the open sequence set it up.
void CreateSession();
bool HasSession();

// The printer names as a list, in the system's order (empty names left out).
QStringList PrinterNames();

// The names, each followed by "," (the last one too); empty names are left
// out of the text but counted. Sets PrinterCount to the list's upper bound
// (-1 when empty). The list itself is the way to pick a printer: a name
// may contain a comma.
QString MacPrinters();
// The same list, keeping empty names as empty fields.
QString WinPrinters();

// Upper bound of the last list (count - 1).
extern std::atomic<int> PrinterCount;

}  // namespace PrinterChanger
