// The print counter service against a real log database.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <thread>
#include <vector>

#include "core/PrintCounter.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "support/TestSupport.h"

namespace {

// Checks the print counter's caption, its stored row and its error dialogs against a real
// database. A fixture creates a numbered database file in the test home folder with an empty
// one-column table, and reads the rows back past the counter. The tests seed or break that table,
// call the counter, then compare what it shows with what is stored. The dialog recorder is created
// before the counter acts, so that its messages can be counted and read.
struct LogDb {
  platform::Database db;
  static int next() {
    static int n = 0;
    return ++n;
  }
  LogDb() : db(QDir(testsupport::homeDir()).filePath(QStringLiteral("Brisola Log %1.db").arg(next()))) {
    EXPECT_TRUE(db.createDatabaseFile());
    EXPECT_TRUE(db.execute("create table Counter (Counting varchar)"));
  }
  QStringList rows() {
    QStringList out;
    platform::RecordSet rs = db.select("SELECT Counting FROM Counter");
    // Columns are numbered from 1, so text(1) is the single selected column.
    for (; !rs.eof(); rs.moveNext()) out << rs.text(1);
    return out;
  }
};

}  // namespace

TEST(PrintCounter, EmptyTableShowsZeroAndResetInsertsOneRow) {
  LogDb log;
  platform::DialogRecorder dialogs;
  PrintCounter counter(&log.db);
  QSignalSpy shown(&counter, &PrintCounter::countChanged);
  counter.Load();
  EXPECT_EQ(counter.count(), "0");
  EXPECT_TRUE(log.rows().isEmpty());  // showing writes nothing
  counter.Reset();
  EXPECT_EQ(log.rows(), QStringList({"0"}));
  counter.CountPrint();
  EXPECT_EQ(counter.count(), "1");
  EXPECT_EQ(log.rows(), QStringList({"1"}));
  EXPECT_EQ(shown.last().at(0).toString(), "1");
  EXPECT_EQ(dialogs.count(), 0);
}

TEST(PrintCounter, StoredCountShownAsStoredAndResetUpdatesTheRow) {
  LogDb log;
  platform::DialogRecorder dialogs;
  // The column holds text: Load passes "0042" through untouched, while counting reads it as the
  // number 42 and stores 43 without the zeros.
  ASSERT_TRUE(log.db.execute("INSERT INTO Counter (Counting) VALUES (?)", {QString("0042")}));
  PrintCounter counter(&log.db);
  counter.Load();
  EXPECT_EQ(counter.count(), "0042");
  counter.CountPrint();
  EXPECT_EQ(counter.count(), "43");
  counter.Reset();
  EXPECT_EQ(counter.count(), "0");
  EXPECT_EQ(log.rows(), QStringList({"0"}));
  EXPECT_EQ(dialogs.count(), 0);
}

TEST(PrintCounter, FailedWritesShowTheDatabaseErrorAndTheMessage) {
  platform::DialogRecorder dialogs;
  {
    LogDb log;  // insert refused
    ASSERT_TRUE(
        log.db.execute("CREATE TRIGGER no_insert BEFORE INSERT ON Counter "
                       "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    PrintCounter counter(&log.db);
    counter.Reset();
    EXPECT_EQ(counter.count(), "0");  // the caption keeps the new value
    const QStringList texts = dialogs.texts();
    // The order matters: the database's own error comes first, then the counter's message.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("Database Error: ")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("\n\ndisk says no")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], "Something went wrong. Print Count Failed.");
    EXPECT_TRUE(log.rows().isEmpty());
  }
  dialogs.clear();
  {
    LogDb log;  // update refused
    ASSERT_TRUE(log.db.execute("INSERT INTO Counter (Counting) VALUES ('7')"));
    ASSERT_TRUE(
        log.db.execute("CREATE TRIGGER no_update BEFORE UPDATE ON Counter "
                       "BEGIN SELECT RAISE(ABORT, 'read only'); END"));
    PrintCounter counter(&log.db);
    counter.Load();
    counter.CountPrint();
    // The caption moves on to 8 although the refused update leaves 7 in the table.
    EXPECT_EQ(counter.count(), "8");
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains("read only"));
    EXPECT_EQ(texts[1], "Something went wrong. Print Count could not update.");
    EXPECT_EQ(log.rows(), QStringList({"7"}));
  }
  dialogs.clear();
  {
    LogDb log;  // no table at all: shown as "0", reported
    ASSERT_TRUE(log.db.execute("DROP TABLE Counter"));
    PrintCounter counter(&log.db);
    counter.Load();
    EXPECT_EQ(counter.count(), "0");
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.texts()[1], "Something went wrong. Print Count could not update.");
  }
}

// Two threads of 50 prints must give exactly 100. A lost increment would end lower, and two
// threads both finding the table empty and inserting would leave a second row.
TEST(PrintCounter, PrintsCountedFromTwoThreadsAreAllKeptInOneRow) {
  LogDb log;
  platform::DialogRecorder dialogs;
  PrintCounter counter(&log.db);
  counter.Load();
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 50; ++i) counter.CountPrint();
    });
  // The threads hold the counter by reference, so they must end before it is read or destroyed.
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter.count(), "100");
  EXPECT_EQ(log.rows(), QStringList({"100"}));
  EXPECT_EQ(dialogs.count(), 0);
}
