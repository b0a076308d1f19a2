/*
 * Checks the text layout of the daily log: one banner line, then a time line and a message line
 * for each entry. The tests write directly, from two threads, through the platform log's sink and
 * through App's exception handler, then read the day's file back split at line breaks. The fixed
 * line indexes hold only when the day's log is empty as a test begins.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <thread>

#include "CoreTestSupport.h"
#include "core/Setup.h"
#include "platform/Log.h"

TEST(DailyLog, FirstEntryCreatesFileWithBannerThenEntriesAppend) {
  ASSERT_TRUE(SetupRecord::LogFileWrite("first"));
  ASSERT_TRUE(::Setup.LogFileWrite(""));  // inside a test, ::Setup (gtest has a Setup())
  const QDate d = QDate::currentDate();
  const QString day = QString("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
  const QStringList lines = testsupport::todaysLog().split('\n');
  // The banner, two lines for each of the two entries, and the empty piece after the last line
  // break: 1 + 4 + 1.
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QString(29, '/') + "Brisola 1.5 Log " + day + QString(29, '/'));
  EXPECT_TRUE(QRegularExpression("\\d{1,2}:\\d\\d:\\d\\d").match(lines[1]).hasMatch())
      << lines[1].toStdString();
  EXPECT_EQ(lines[2], "first");
  EXPECT_EQ(lines[4], "");  // an empty message still has its line
  EXPECT_EQ(lines[5], "");
  EXPECT_FALSE(day.contains("-0"));
}

TEST(DailyLog, ConcurrentWritersNeverInterleave) {
  std::vector<std::thread> ts;
  for (int t = 0; t < 2; ++t) {
    ts.emplace_back([t] {
      for (int i = 0; i < 500; ++i) SetupRecord::LogFileWrite(QString("thread %1 entry %2").arg(t).arg(i));
    });
  }
  for (auto& t : ts) t.join();
  const QStringList lines = testsupport::todaysLog().split('\n');
  ASSERT_EQ(lines.size(), 1 + 2000 + 1);
  QSet<QString> seen;
  for (int i = 1; i < 2001; i += 2) {
    EXPECT_TRUE(QRegularExpression("^\\d{1,2}:\\d\\d:\\d\\d").match(lines[i]).hasMatch()) << i;
    EXPECT_TRUE(lines[i + 1].startsWith("thread ")) << i;
    seen.insert(lines[i + 1]);
  }
  // 2 threads times 500 entries: 1000 different messages mean that none was lost or written twice.
  EXPECT_EQ(seen.size(), 1000);
}

TEST(DailyLog, PlatformLogGoesToTheDailyLogOnceInstalled) {
  platform::setLogSink([](const QString& t) { SetupRecord::LogFileWrite(t); });
  platform::log("routed");
  // Takes the sink out again, so that platform messages of later tests stay out of the daily log.
  platform::setLogSink({});
  EXPECT_TRUE(testsupport::todaysLog().contains("\nrouted\n"));
}

TEST(CrashReport, UnhandledExceptionIsOneLogEntry) {
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    EXPECT_FALSE(App::Event_UnhandledException(std::current_exception()));
  }
  EXPECT_FALSE(App::Event_UnhandledException(nullptr));  // nothing written
  const QString log = testsupport::todaysLog();
  const QStringList lines = log.split('\n');
  ASSERT_GE(lines.size(), 12);
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(lines[2]).hasMatch())
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "std::runtime_error");
  EXPECT_TRUE(log.contains(" RAM: "));
  EXPECT_TRUE(log.endsWith("_________________________End_________________________\n" + App::VersionLine() +
                           "\n\n\n"));
  EXPECT_TRUE(App::VersionLine().startsWith("Brisola 1.5.0 Build "));
}
