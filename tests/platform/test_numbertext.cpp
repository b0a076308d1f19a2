/*
 * Checks the conversions between numbers and text through tables of cases: exact text for storage,
 * lenient reading, whole numbers held to 32 bits, and rounded decimals for display. The last test
 * repeats the main ones under a German locale and through a database, since stored numbers must
 * not depend on the locale.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"

using platform::numberText;
using platform::numberValue;

// The text is the shortest that reads back as the same double. 0.1 + 0.2 is not the double nearest
// to 0.3, so it needs all 17 digits.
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

// Leading spaces are skipped and reading stops at the first character that cannot continue the
// number. "2e" has no exponent digits and gives 2; "1,5" stops at the comma and gives 1.
TEST(NumberText, ReadsLeadingNumberLeniently) {
  struct Case {
    const char* text;
    double v;
  } cases[] = {{"1.8", 1.8},  {"  -3.5x", -3.5}, {"", 0},    {"abc", 0}, {"7", 7},
               {"1e3", 1000}, {"2e", 2},         {".5", .5}, {"1,5", 1}, {"+4", 4}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numberValue(c.text), c.v) << c.text;
  // The fraction is cut towards zero, so -12.9 gives -12 and not -13.
  EXPECT_EQ(platform::integerValue("12.9"), 12);
  EXPECT_EQ(platform::integerValue("-12.9"), -12);
}

// Whole numbers: the fraction dropped, then held to 32 bits; junk is 0 and
// nothing overflows on the way (a cast of 1e300 to int would be undefined).
TEST(NumberText, WholeNumbersSaturateAndJunkIsZero) {
  // Each text is checked twice: as a double, where overflow stops at the largest finite value, and
  // as a 32-bit whole number. The lowest one is written as -2147483647 - 1 because 2147483648 does
  // not fit an int.
  struct Case {
    const char* text;
    double real;
    qint32 whole;
  } cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"  x12", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"e5", 0, 0},
      {"nan", 0, 0},
      {"inf", 0, 0},
      {"12abc", 12, 12},
      {" 55.9%", 55.9, 55},
      {"-55.9", -55.9, -55},
      {"-0", -0.0, 0},
      {"-0.7", -0.7, 0},
      {"2147483647", 2147483647.0, 2147483647},
      {"2147483648", 2147483648.0, 2147483647},
      {"-2147483648", -2147483648.0, -2147483647 - 1},
      {"-2147483649", -2147483649.0, -2147483647 - 1},
      {"99999999999999999999", 1e20, 2147483647},
      {"1e12", 1e12, 2147483647},
      {"-1e12", -1e12, -2147483647 - 1},
      {"1e999", std::numeric_limits<double>::max(), 2147483647},
      {"-1e999", -std::numeric_limits<double>::max(), -2147483647 - 1},
      {"1e-999", 0, 0},
      {"-0.0001e-999", -0.0, 0},
      {"0.001e999", std::numeric_limits<double>::max(), 2147483647},
      {"1e99999999999999999999", std::numeric_limits<double>::max(), 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(numberValue(c.text), c.real) << c.text;
    EXPECT_EQ(platform::wholeNumberValue(c.text), c.whole) << c.text;
  }
  // NaN compares false with everything, so limit checks alone would not catch it.
  EXPECT_EQ(platform::wholeNumber(std::nan("")), 0);
  EXPECT_EQ(platform::wholeNumber(-1e300), -2147483647 - 1);
  // Cut, not rounded: rounding would give 2147483647.
  EXPECT_EQ(platform::wholeNumber(2147483646.9), 2147483646);
}

// At most six decimals, without trailing zeros, exponent or minus sign on zero. 0.0000006 rounds
// up to 0.000001, while 0.0000004 vanishes.
TEST(NumberText, DisplayNumbersArePlainDecimals) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {90, "90"},
      {0.3, "0.3"},
      {(6 - 90 * 6 * 0.01) / 2, "0.3"},  // a frame width in inches: 0.29999999999999982
      {29 * 0.01, "0.29"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {-2.5, "-2.5"},
      {0, "0"},
      {-0.0, "0"},
      {-0.0000001, "0"},
      {0.0000004, "0"},
      {0.0000006, "0.000001"},
      {1e20, "100000000000000000000"},
      {-123456.5, "-123456.5"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::displayNumber(c.v), QString(c.text)) << c.text;
}

// Under a German locale (decimal comma) the stored text still has points.
TEST(NumberText, GermanLocaleKeepsDecimalPoints) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char buf[32];
  // snprintf follows the C locale, so the comma proves the switch worked; otherwise the checks
  // below would prove nothing.
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  ASSERT_STREQ(buf, "1,5") << "the German locale did not take effect";

  EXPECT_EQ(numberText(2.5), "2.5");
  EXPECT_DOUBLE_EQ(numberValue("2.5"), 2.5);
  EXPECT_EQ(platform::displayNumber(2.5), "2.5");
  EXPECT_EQ(platform::wholeNumberValue("2,5"), 2);

  platform::Database db(testsupport::homeDir() + "/n.db");
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (v varchar, r real)"));
  // The varchar column turns the number into text, while the real column keeps a number that
  // becomes text on reading. Both ways must give a point.
  ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?)", {QVariant(3.25), QVariant(0.5)}));
  auto rs = db.select("SELECT v, r, typeof(v) FROM t");
  EXPECT_EQ(rs.text(1), "3.25");
  EXPECT_EQ(rs.text(2), "0.5");
  EXPECT_EQ(rs.text(3), "text");
  std::setlocale(LC_ALL, "C");
}
