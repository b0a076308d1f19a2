#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdio>

#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"

using platform::numberText;
using platform::numberValue;

TEST(NumberText, WritesShortestCLocaleText) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{1.8, "1.8"},
               {300, "300"},
               {-0.25, "-0.25"},
               {0, "0"},
               {2.5, "2.5"},
               {11.7, "11.7"},
               {0.1 + 0.2, "0.30000000000000004"},
               {1e20, "1e+20"},
               {123456789, "123456789"}};
  for (const auto& c : cases) EXPECT_EQ(numberText(c.v), QString(c.text)) << c.text;
  EXPECT_EQ(numberText(qint64(-42)), "-42");
}

TEST(NumberText, ReadsLeadingNumberLeniently) {
  struct Case {
    const char* text;
    double v;
  } cases[] = {{"1.8", 1.8},  {"  -3.5x", -3.5}, {"", 0},    {"abc", 0}, {"7", 7},
               {"1e3", 1000}, {"2e", 2},         {".5", .5}, {"1,5", 1}, {"+4", 4}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numberValue(c.text), c.v) << c.text;
  EXPECT_EQ(platform::integerValue("12.9"), 12);
  EXPECT_EQ(platform::integerValue("-12.9"), -12);
}

// Under a German locale (decimal comma) the stored text still has points.
TEST(NumberText, GermanLocaleKeepsDecimalPoints) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5") << "the German locale did not take effect";

  EXPECT_EQ(numberText(2.5), "2.5");
  EXPECT_DOUBLE_EQ(numberValue("2.5"), 2.5);

  platform::Database db(testsupport::homeDir() + "/n.db");
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (v varchar, r real)"));
  ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {QVariant(3.25), QVariant(0.5)}));
  auto rs = db.select("SELECT v, r, typeof(v) FROM t");
  EXPECT_EQ(rs.text(1), "3.25");
  EXPECT_EQ(rs.text(2), "0.5");
  EXPECT_EQ(rs.text(3), "text");
  std::setlocale(LC_ALL, "C");
}
