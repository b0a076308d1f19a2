/*
 * Compares PrinterChanger's lists with what lpstat reports, while a second queue is added and
 * removed through the CUPS command line tools.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/PrinterChanger.h"
#include "support/TestSupport.h"

namespace {
int lpadmin(const QStringList& args) {
  // Starts at -1 so that an exit code never filled in cannot pass for success.
  int rc = -1;
  testsupport::runProgram("lpadmin", args, &rc);
  return rc;
}
QStringList lpstatNames() {
  int rc = -1;
  const QString out = QString::fromUtf8(testsupport::runProgram("lpstat", QStringList() << "-e", &rc));
  // Skipping empty parts drops the piece after the last line end.
  return out.split('\n', Qt::SkipEmptyParts);
}
}  // namespace

// Against the private cupsd: its queue "PDF" and a second one added here.
TEST(PrinterList, NamesInTheSystemsOrderWithTrailingCommas) {
  // Without a private server named here, lpadmin would change the machine's own queues.
  ASSERT_FALSE(qgetenv("CUPS_SERVER").isEmpty());
  ASSERT_EQ(lpadmin(QStringList() << "-p"
                                  << "Second_Printer"
                                  << "-E"
                                  << "-v"
                                  << "file:///dev/null"),
            0);
  const QStringList system = lpstatNames();
  ASSERT_EQ(system.size(), 2) << system.join(",").toStdString();

  EXPECT_EQ(PrinterChanger::PrinterNames(), system);
  EXPECT_EQ(PrinterChanger::MacPrinters(), system.join(",") + ",");
  // Holds the last index, not the number of printers: two names give 1, one gives 0.
  EXPECT_EQ(PrinterChanger::PrinterCount, 1);
  EXPECT_EQ(PrinterChanger::MacPrinters(), PrinterChanger::MacPrinters());  // asked afresh, same answer
  EXPECT_EQ(PrinterChanger::WinPrinters(), system.join(",") + ",");

  EXPECT_EQ(lpadmin(QStringList() << "-x"
                                  << "Second_Printer"),
            0);
  EXPECT_EQ(PrinterChanger::MacPrinters(), "PDF,");  // not cached: the removal shows
  EXPECT_EQ(PrinterChanger::PrinterCount, 0);
}
