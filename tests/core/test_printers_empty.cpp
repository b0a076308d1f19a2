/*
 * Checks the printer lists when the print system has no queue.
 */
#include <gtest/gtest.h>

#include "core/PrinterChanger.h"

// A cupsd without any queue.
TEST(PrinterList, NoQueueGivesTheEmptyText) {
  ASSERT_FALSE(qgetenv("CUPS_SERVER").isEmpty());
  // A leftover 5 shows that MacPrinters itself sets -1.
  PrinterChanger::PrinterCount = 5;
  EXPECT_EQ(PrinterChanger::MacPrinters(), "");
  EXPECT_EQ(PrinterChanger::PrinterCount, -1);
  EXPECT_EQ(PrinterChanger::WinPrinters(), "");
  EXPECT_TRUE(PrinterChanger::PrinterNames().isEmpty());
}
