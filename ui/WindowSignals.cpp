#include "ui/WindowSignals.h"

WindowSignals& WindowSignals::instance() {
  static WindowSignals* hub = new WindowSignals;  // lives as long as the program
  return *hub;
}
