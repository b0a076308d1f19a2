#pragma once

#include "platform/PrinterPageSetup.h"

namespace testengine {

// The 4 x 6 inch page of the "PDF" queue, as read back from a process's
// stored setup; printing asks for 300 dpi whatever resolution is stored.
inline platform::PrinterPageSetup sixByFour(bool landscape) {
  platform::PrinterPageSetup s;
  s.printerName = QStringLiteral("PDF");
  s.paperWidth = 288;
  s.paperHeight = 432;
  s.landscape = landscape;
  s.resolution = 72;
  s.parsed = true;
  return s;
}

}  // namespace testengine
