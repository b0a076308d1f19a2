/*
 * Pins the rules of the tag store that the metadata objects are built on, together with its value
 * types. A store maps a key to a list of values and a type; adding appends, assigning removes and
 * appends, and the last removal takes the key away. Small subclasses open up protected helpers and
 * supply or count the event methods through which the base asks for texts, names, types and raw
 * bytes. The remaining tests cover rationals, number conversion and text encodings.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "TagTestSupport.h"
#include "metadata/Rational.h"
#include "metadata/TiffDataCoreClass.h"

namespace {

using tagtests::listOf;
using tagtests::texts;

// A store whose value texts are the values' own texts, with access to the
// protected helpers.
class PlainStore : public TiffDataCoreClass {
 public:
  using TiffDataCoreClass::Get;
  using TiffDataCoreClass::Set;
  using TiffDataCoreClass::stringToDate;
  // What the raw data event returns; while it is empty, asRawData falls back to the bytes last
  // read.
  QByteArray serialised;

 protected:
  QString Event_handleStringValue(const QString&, const TagValue& v) override { return v.toQString(); }
  QByteArray Event_GetDataAsRawData() override { return serialised; }
};

// Overrides no event, so it shows the defaults of the base class.
class SilentStore : public TiffDataCoreClass {};

}  // namespace

TEST(TagStore, AddDataAppendsItemsOfAListAndKeepsTheLastType) {
  PlainStore s;
  s.AddData("0102", 3, 1);
  s.AddData("0102", 4, listOf({2, 3}));
  EXPECT_EQ(texts(s, "0102"), (std::vector<QString>{"1", "2", "3"}));
  // The type belongs to the key, not to a single value: the second call changes it from 3 to 4 for
  // all three values.
  EXPECT_EQ(s.TagType("0102"), 4);

  // An empty list holds the key with no values, which reads as absent.
  s.AddData("0103", 3, listOf({}));
  EXPECT_TRUE(s.hasKey("0103"));
  EXPECT_EQ(s.ValueCount("0103"), 0);
  EXPECT_EQ(s.StringValue("0103"), "[]");
  EXPECT_THROW(s.Value("0103", 1), TagStoreError);
  // Lookup and Get treat the empty list as a missing key and return the default or nil, where
  // Value throws.
  EXPECT_EQ(s.Lookup("0103", 7, 1).toInt32(), 7);
  EXPECT_TRUE(s.Get("0103", 1).isNil());
  // The assigning form on an empty list appends.
  s.Value("0103", 1, 9);
  EXPECT_EQ(texts(s, "0103"), (std::vector<QString>{"9"}));
}

TEST(TagStore, AssigningValueRemovesThenAppends) {
  PlainStore s;
  s.AddData("K", 2, listOf({"a", "b", "c"}));
  s.Value("K", 2, "n");
  // Index 2 names the value to remove, not the place of the new one: "b" goes and "n" joins at the
  // end.
  EXPECT_EQ(texts(s, "K"), (std::vector<QString>{"a", "c", "n"}));
  s.Value("K", 1, "m");
  EXPECT_EQ(texts(s, "K"), (std::vector<QString>{"c", "n", "m"}));
  EXPECT_THROW(s.Value("K", 4, "x"), TagStoreError);
  // The failed call left the list alone, so the index is checked before anything is removed.
  EXPECT_EQ(s.ValueCount("K"), 3);

  s.Value("NEW", 5, "v");  // a key not held: the index is not looked at
  EXPECT_EQ(texts(s, "NEW"), (std::vector<QString>{"v"}));
  EXPECT_EQ(s.TagType("NEW"), 0);  // the assigning form records no type
}

TEST(TagStore, RemoveTakesTheKeyWithItsLastValue) {
  PlainStore s;
  s.AddData("0112", 3, 6);
  s.AddData("0100", 4, 640);
  ASSERT_EQ(s.Count(), 2);
  s.Remove("0112", 1);
  EXPECT_FALSE(s.hasKey("0112"));
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.ValueCount("0112"), 0);
  // Removing from a missing key and removing at an index past the end both throw, and neither
  // changes the store.
  EXPECT_THROW(s.Remove("0112", 1), TagStoreError);
  EXPECT_THROW(s.Remove("0100", 2), TagStoreError);
  EXPECT_EQ(s.Count(), 1);
}

TEST(TagStore, KeysIgnoreCaseAndComeInAscendingTagOrder) {
  PlainStore s;
  for (const char* k : {"8769", "0112", "A002", "00FE", "0110"}) s.AddData(k, 3, 1);
  s.AddData("a002", 3, 2);  // the same key as A002
  EXPECT_EQ(s.Count(), 5);
  EXPECT_EQ(s.ValueCount("A002"), 2);
  std::vector<QString> keys;
  // Key counts from 0, whereas the value indexes of Value and Remove count from 1.
  for (int i = 0; i < s.Count(); ++i) keys.push_back(s.Key(i));
  EXPECT_EQ(keys, (std::vector<QString>{"00FE", "0110", "0112", "8769", "A002"}));
  EXPECT_THROW(s.Key(5), TagStoreError);
  EXPECT_THROW(s.Key(-1), TagStoreError);

  PlainStore iptc;  // decimal dataset keys in numeric order
  for (const char* k : {"120", "25", "5", "0"}) iptc.AddData(k, 2, "x");
  std::vector<QString> dec;
  for (int i = 0; i < iptc.Count(); ++i) dec.push_back(iptc.Key(i));
  // Plain text order would give 0, 120, 25, 5; datasets have to be written by number.
  EXPECT_EQ(dec, (std::vector<QString>{"0", "5", "25", "120"}));
}

TEST(TagStore, LookupGetAndSet) {
  PlainStore s;
  EXPECT_EQ(s.Lookup("0112", 42, 0).toInt32(), 42);
  EXPECT_TRUE(s.Get("0112", 1).isNil());
  // Reading an absent key must not create it.
  EXPECT_FALSE(s.hasKey("0112"));

  s.AddData("K", 3, listOf({1, 2, 3}));
  s.Set("K", TagValue(), 2);  // nil removes the first value, whatever the index
  EXPECT_EQ(texts(s, "K"), (std::vector<QString>{"2", "3"}));
  // A value that is not nil goes the assigning way: the first value, 2, is removed and 7 is
  // appended.
  s.Set("K", 7, 1);
  EXPECT_EQ(texts(s, "K"), (std::vector<QString>{"3", "7"}));
  s.Set("ABSENT", TagValue(), 1);  // nothing to remove
  EXPECT_FALSE(s.hasKey("ABSENT"));
  s.Set("ZERO", 0, 1);  // only nil counts as no value
  EXPECT_TRUE(s.hasKey("ZERO"));
}

TEST(TagStore, StringValueForms) {
  PlainStore s;
  EXPECT_EQ(s.StringValue("K", "x"), "");  // key not held
  s.AddData("K", 2, "a");
  EXPECT_EQ(s.StringValue("K"), "a");
  s.AddData("K", 2, listOf({"b", "c"}));
  EXPECT_EQ(s.StringValue("K"), "[a, b, c]");
  // A value passed in is formatted in place of the stored ones; the key still has to be held.
  EXPECT_EQ(s.StringValue("K", "z"), "z");
  EXPECT_EQ(s.StringValue("K", listOf({"p", "q"})), "[p, q]");

  s.AddData("SIX", 3, listOf({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(s.StringValue("SIX"), "[1, 2, 3, 4, 5, 6]");
  s.AddData("EIGHT", 3, listOf({1, 2, 3, 4, 5, 6, 7, 8}));
  // At most six items are shown. Exactly six appear without dots, so the dots mean that something
  // was left out.
  EXPECT_EQ(s.StringValue("EIGHT"), "[1, 2, 3, 4, 5, 6...]");

  SilentStore silent;
  silent.AddData("K", 2, listOf({"a", "b", "c"}));
  // The default event gives empty texts, but the list still shows its three places.
  EXPECT_EQ(silent.StringValue("K"), "[, , ]");
}

namespace {
class NamedStore : public TiffDataCoreClass {
 public:
  int nameCacheBuilds = 0;
  int returnTypeCalls = 0;

 protected:
  void Event_CreateTagNameCache() override {
    ++nameCacheBuilds;
    // The cache is optional and has to be created before entries are put in.
    TagNameCache.emplace();
    (*TagNameCache)["0001"] = "One";
    (*TagNameCache)["0002"] = "";
  }
  QString Event_ReturnTagName(const QString& key) override { return key == "0002" ? "Two from event" : ""; }
  void Event_CreateTagTypeCache() override {
    TagTypeCache.emplace();
    (*TagTypeCache)["0003"] = 0;
  }
  int32_t Event_ReturnTagType(const QString&) override {
    ++returnTypeCalls;
    return 9;
  }
};
}  // namespace

TEST(TagStore, TagNameAndTagType) {
  NamedStore s;
  EXPECT_EQ(s.TagName("0001"), "One");
  EXPECT_EQ(s.TagName("0002"), "Two from event");  // empty cache entry falls through
  EXPECT_EQ(s.TagName("9999"), "unknown TagID: \"9999\"");
  // Three lookups, one build: the cache is filled on first use and then kept.
  EXPECT_EQ(s.nameCacheBuilds, 1);
  // A cached type of 0 counts as an answer, unlike an empty cached name, which leads on to the
  // event.
  EXPECT_EQ(s.TagType("0003"), 0);  // held as 0: no event
  EXPECT_EQ(s.returnTypeCalls, 0);
  EXPECT_EQ(s.TagType("0004"), 9);
  EXPECT_EQ(s.returnTypeCalls, 1);

  SilentStore silent;
  // The message repeats the key as the caller wrote it, without changing its case.
  EXPECT_EQ(silent.TagName("80ba"), "unknown TagID: \"80ba\"");
  EXPECT_EQ(silent.TagType("0112"), 0);
}

TEST(TagStore, HexBinDatesAndBlockSize) {
  EXPECT_EQ(TiffDataCoreClass::AsHex(QByteArray("\x00\xAB", 2)), "00AB");
  EXPECT_EQ(TiffDataCoreClass::AsHex(QByteArray()), "");
  EXPECT_EQ(TiffDataCoreClass::CharToBin("A"), "01000001");
  EXPECT_EQ(TiffDataCoreClass::StringToBin("AB"), "0100000101000010");
  // Code 256 needs nine binary digits; it is not cut down to a byte.
  EXPECT_EQ(TiffDataCoreClass::CharToBin(QString(QChar(0x100))), "100000000");

  const TagDate colons = PlainStore::stringToDate("2014:05:03 12:34:56");
  EXPECT_EQ(colons, (TagDate{2014, 5, 3, 12, 34, 56}));
  EXPECT_EQ(PlainStore::stringToDate("2014-05-03 12:34:56"), colons);
  // Each part is parsed by itself: the unreadable year becomes 0, the month is still 5, and
  // missing parts are 0.
  EXPECT_EQ(PlainStore::stringToDate("20xx:05"), (TagDate{0, 5, 0, 0, 0, 0}));

  PlainStore s;
  EXPECT_EQ(s.TIFFBlockSize(), 0);
  s.AddData("0112", 3, 1);
  EXPECT_EQ(s.TIFFBlockSize(), 12);
  PlainStore a;
  a.AddData("0131", 2, QByteArray(20, 'x'));
  // The sizes for held keys fit 8 plus the data, with at least 4 data bytes counted: 8 + 4 = 12, 8
  // + 20 = 28, and 8 + 16 = 24 for the rational.
  EXPECT_EQ(a.TIFFBlockSize(), 28);
  PlainStore r;
  r.AddData("011A", 5, Rational::make(300, 1));
  EXPECT_EQ(r.TIFFBlockSize(), 8 + 16);
  PlainStore e;  // an empty list counts as no values
  e.AddData("0131", 2, listOf({}));
  EXPECT_EQ(e.TIFFBlockSize(), 12);
}

TEST(TagStore, RawDataFallsBackToTheBytesLastRead) {
  PlainStore s;
  EXPECT_EQ(s.asRawData(), QByteArray());
  s.ReadRawData("abc");
  EXPECT_EQ(s.asRawData(), QByteArray("abc"));
  s.serialised = "xyz";
  EXPECT_EQ(s.asRawData(), QByteArray("xyz"));
}

TEST(TagStore, RationalIsSharedByReference) {
  PlainStore s;
  auto r = Rational::make(300, 1);
  s.AddData("011A", 5, r);
  // Changed after storing: the store holds the same object, so its text becomes "72" without
  // another call.
  r->numerator = 72;
  EXPECT_EQ(s.Value("011A", 1).toRational().get(), r.get());
  EXPECT_EQ(s.StringValue("011A"), "72");
}

// Texts have at most two decimals and no zero before the separator. Zero gives an empty text, and
// so does 1/250 = 0.004, which rounds to nothing.
TEST(Rational, ValuesAndTexts) {
  struct Case {
    double n, d;
    bool sign;
    const char* text;
  };
  for (const Case& c : {Case{300, 1, false, "300"}, Case{1, 4, false, ".25"}, Case{-1, 3, true, "-.33"},
                        Case{0, 5, false, ""}, Case{3, 2, false, "1.5"}, Case{-4, 3, true, "-1.33"},
                        Case{10, 3, false, "3.33"}, Case{1, 250, false, ""}, Case{5, 0, false, "INF"}}) {
    EXPECT_EQ(Rational(c.n, c.d, c.sign).StringValue(), c.text) << c.n << "/" << c.d;
  }
  EXPECT_EQ(Rational(1e308, 1, false).StringValue().size(), 309);  // whole, no overflow into INF
  EXPECT_TRUE(std::isinf(Rational(5, 0, false).Value()));
  EXPECT_TRUE(std::isnan(Rational(0, 0, false).Value()));
  // Conversion cuts towards zero: 3.5 becomes 3 and -3.5 becomes -3.
  EXPECT_EQ(Rational(7, 2, false).Operator_Convert(), 3);
  EXPECT_EQ(Rational(-7, 2, true).Operator_Convert(), -3);
  // Outside numbers saturate instead of overflowing.
  EXPECT_EQ(Rational(5, 0, false).Operator_Convert(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Rational(-5, 0, true).Operator_Convert(), std::numeric_limits<int32_t>::min());
  // 0/0 is not a number, which has no nearest integer, so it converts to 0.
  EXPECT_EQ(Rational(0, 0, false).Operator_Convert(), 0);
  EXPECT_EQ(Rational(4294967295.0, 1, false).Operator_Convert(), std::numeric_limits<int32_t>::max());
}

TEST(Rational, UsesTheLocaleDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(Rational(3, 2, false).StringValue(), "1,5");
  EXPECT_EQ(Rational(2, 1, false).StringValue(), "2");
  // The default locale applies to the whole process, so it is put back for the tests that expect a
  // point.
  QLocale::setDefault(QLocale::c());
}

TEST(TagValue, ConversionsNeverThrowAndSaturate) {
  EXPECT_EQ(TagValue(std::nan("")).toInt32(), 0);
  EXPECT_EQ(TagValue(1e20).toInt32(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(TagValue(-1e20).toInt32(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TagValue(4000000000u).toInt32(), std::numeric_limits<int32_t>::max());
  // The unsigned value is stored whole; the limit applies when it is converted to 32 bits.
  EXPECT_EQ(TagValue(4000000000u).toDouble(), 4000000000.0);
  EXPECT_EQ(TagValue::fromInt64(int64_t(1) << 40).toInt32(), std::numeric_limits<int32_t>::max());
  // Text is read as a number with a fraction, and text that is no number gives 0 instead of an
  // error.
  EXPECT_EQ(TagValue("2.0").toInt32(), 2);
  EXPECT_EQ(TagValue("abc").toInt32(), 0);
  EXPECT_EQ(TagValue(-12).toBytes(), QByteArray("-12"));
  EXPECT_EQ(TagValue(3000.0).toBytes(), QByteArray("3000"));
  EXPECT_FALSE(TagValue(5).toRational());
  EXPECT_TRUE(TagValue(RationalRef()).isNil());
}

TEST(TagValue, MarkingKeepsBytesConvertingReencodes) {
  const TagString utf8(QStringLiteral("\u00A9 x"));
  EXPECT_EQ(utf8.encoding(), TextEncoding::UTF8);
  const TagString marked = utf8.withEncoding(TextEncoding::ASCII);
  // Marking changes the label alone, so the bytes may no longer fit the encoding named;
  // convertedTo rewrites the bytes and keeps the text.
  EXPECT_EQ(marked.bytes(), utf8.bytes());
  EXPECT_EQ(marked.encoding(), TextEncoding::ASCII);
  const TagString wide = utf8.convertedTo(TextEncoding::UTF16LE);
  // The explicit 6 is needed because the literal contains zero bytes: three characters of two
  // bytes, low byte first.
  EXPECT_EQ(wide.bytes(), QByteArray("\xA9\x00 \x00x\x00", 6));
  EXPECT_EQ(wide.toQString(), QStringLiteral("\u00A9 x"));
  // One question mark for the sign, although it takes two bytes in UTF-8: replacement goes by
  // character.
  EXPECT_EQ(utf8.convertedTo(TextEncoding::ASCII).bytes(), QByteArray("? x"));
}
