/*
 * Pins how a set of metadata tags, keyed by four hex digits, is named, stored, shown as text and
 * removed. Values go in through AddData, which records a type, or through the named setters, after
 * which the static table supplies the type. Getters read the same store and must leave an absent
 * tag absent. The setters fall into families that treat an empty value differently, depending on
 * whether the tag is already there, so the order of calls within a block matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TagTestSupport.h"
#include "metadata/TIFFDataObject.h"

namespace {

using tagtests::listOf;

// The display text of one value, added with the type a file would give.
QString shown(const QString& key, const TagValue& v, int type = 3) {
  // A new object per call keeps one value under the key; a second value would turn the text into a
  // bracketed list.
  TIFFDataObject fresh;
  fresh.AddData(key, type, v);
  return fresh.StringValue(key);
}
}  // namespace

// Type 0 means the table names the tag but gives it no type. An unknown or empty key also gives 0,
// and its name echoes the key in quotes.
TEST(TIFFDataObject, NamesAndTypesByKeyWithoutRegardToCase) {
  struct Case {
    const char* key;
    const char* name;
    int type;
  };
  TIFFDataObject t;
  for (const Case& c : {Case{"920D", "Noise", 0},
                        Case{"920F", "Focal Plane Y Resolution", 0},
                        Case{"C61A", "BlackLevel", 3},
                        Case{"C620", "DefaultCropSize", 3},
                        Case{"80ba", "Region Track Point", 0},
                        Case{"80BA", "Region Track Point", 0},
                        Case{"c4a5", "Print IM Data", 0},
                        Case{"0112", "Orientation", 3},
                        Case{"0107", "Threshholding", 3},
                        Case{"C618", "LinerizationTable", 3},
                        Case{"C630", "lensInfo", 5},
                        Case{"C62A", "BaselineExposure", 10},
                        Case{"0111", "Strip OffSets", 4},
                        Case{"0203", "JPEG Restat Interval", 3},
                        Case{"83BB", "IPTC/NAA", 1},
                        Case{"8773", "ICC Profile", 7},
                        Case{"9C9F", "Windows\u00AE Subject", 1},
                        Case{"014A", "SubIFDs", 0},
                        Case{"9999", "unknown TagID: \"9999\"", 0},
                        Case{"", "unknown TagID: \"\"", 0}}) {
    EXPECT_EQ(t.TagName(c.key), QString::fromUtf8(c.name)) << c.key;
    EXPECT_EQ(t.TagType(c.key), c.type) << c.key;
  }
  // Both totals change when a row is added or gains a type, so a table edit must update them
  // together.
  EXPECT_EQ(TIFFDataObject::nameTypeTable().size(), 207u);
  int typed = 0;
  for (const TagTableRow& row : TIFFDataObject::nameTypeTable()) typed += row.type != 0;
  EXPECT_EQ(typed, 132);
}

TEST(TIFFDataObject, ValueTexts) {
  struct Case {
    const char* key;
    TagValue value;
    int type;
    const char* text;
  };
  const char* orientation[] = {"Normal (0 deg)",      "Mirrored",           "Upsidedown",
                               "Upsidedown Mirrored", "90 deg CW Mirrored", "90 deg CCW",
                               "90 deg CCW Mirrored", "90 deg CW"};
  // The stored values start at 1 and the array at 0, so value 6 is compared with orientation[5],
  // "90 deg CCW".
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(shown("0112", v), orientation[v - 1]) << v;
  // Forty bytes would make 80 hex digits, but the text stops at 60 digits, which is 30 bytes.
  const QByteArray forty(40, '\x11');
  // An unlisted number falls back to "Unknown " and the hex of its decimal characters: 9 is the
  // character 0x39, hence "Unknown 39". Byte values give two digits per byte, as in 030405. Arrays
  // holding zero bytes need an explicit length, or they would end at the first zero.
  for (const Case& c : {
           Case{"0112", 0, 3, "Unknown 30"},
           Case{"0112", 9, 3, "Unknown 39"},
           Case{"0103", 7, 3, "JPEG"},
           Case{"0103", 32773, 3, "PackBits compression, a simple byte-oriented run length scheme."},
           Case{"0103", 99, 3, "Unknown compression (99)"},
           Case{"0106", 32803, 3, "CFA (Color Filter Array)."},
           Case{"0122", 2, 3, "Number represents hundreths of a unit"},
           Case{"00FE", 1, 4, "Low Resolution Version"},
           Case{"C619", 1, 3, "BlackLevelRepeatCols"},
           Case{"C635", 2, 3, "Unknown 32"},
           Case{"828E", QByteArray("\x00\x01\x01\x02", 4), 1, "RGGB"},
           Case{"828E", QByteArray("\x03\x04\x05", 3), 1, "Unknown 030405"},
           Case{"02BC", QByteArray(), 7, "True"},
           Case{"9C9F", QByteArray("a\0b\0c\0", 6), 1, "abc"},
           Case{"C68C", forty, 7, "111111111111111111111111111111111111111111111111111111111111"},
           Case{"C68C", QByteArray(), 7, "Unknown "},
           Case{"011A", Rational::make(300, 1), 5, "300"},
           Case{"0131", "Camera Firmware 1.0", 2, "Camera Firmware 1.0"},
           Case{"0110", 4, 7, "34"},  // the recorded type answers before the table
       }) {
    EXPECT_EQ(shown(c.key, c.value, c.type), QString::fromUtf8(c.text)) << c.key;
  }
  // A setter records no type: the table's type decides the hex rule.
  TIFFDataObject h;
  h.setOriginalRawFileData(TagString(forty));
  EXPECT_EQ(h.StringValue("C68C").size(), 60);

  // Several values are translated one by one and joined inside brackets, while a single value
  // stands bare.
  TIFFDataObject two;
  two.AddData("0112", 3, listOf({6, 8}));
  EXPECT_EQ(two.StringValue("0112"), "[90 deg CCW, 90 deg CW]");
}

// Type 4 given to AddData overrides the table's 3 for this tag, yet the orientation wording still
// applies. After a setter, TagType falls back to the table's 3.
TEST(TIFFDataObject, TypeRecordedWhileReadingAnswersFirst) {
  TIFFDataObject t;
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.StringValue("0112"), "");
  t.AddData("0112", 4, 6);
  EXPECT_EQ(t.TagType("0112"), 4);
  EXPECT_EQ(t.StringValue("0112"), "90 deg CCW");

  TIFFDataObject s;
  s.setOrientation(8);
  EXPECT_EQ(s.StringValue("0112"), "90 deg CW");
  EXPECT_EQ(s.TagType("0112"), 3);
}

TEST(TIFFDataObject, AbsentTagsReadAsEmptyAndAreNotCreated) {
  TIFFDataObject t;
  EXPECT_EQ(t.Orientation(), 0);
  EXPECT_EQ(t.ImageLength(), 0.0);
  EXPECT_TRUE(t.Make().isEmpty());
  // Two reads must give two separate 0/0 objects. A shared default would let a change made through
  // one caller show up in another's read.
  RationalRef a = t.XResolution(), b = t.XResolution();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->numerator, 0);
  EXPECT_EQ(a->denominator, 0);
  EXPECT_FALSE(a->isSigned);
  EXPECT_FALSE(t.DateTime());
  EXPECT_FALSE(t.BlackLevelDeltaH());  // the DNG family reads null
  EXPECT_TRUE(t.DNGVersion().isEmpty());
  EXPECT_TRUE(t.WindowsTitle().isEmpty());
  // The count is taken after the reads above, so a getter that inserted its default would show
  // here.
  EXPECT_EQ(t.Count(), 0);
}

// For several setters an empty value removes a present tag but is stored on an absent one, so
// calling them twice toggles the key. The page name and page number setters do not toggle.
TEST(TIFFDataObject, RemovingAndPlainSetters) {
  TIFFDataObject t;
  t.setOrientation(6);
  EXPECT_EQ(t.Orientation(), 6);
  t.setOrientation(0);
  EXPECT_FALSE(t.hasKey("0112"));
  t.setOrientation(0);  // the empty value on an absent tag is stored
  EXPECT_TRUE(t.hasKey("0112"));

  t.setMake(TagString("Canon"));
  t.setMake(TagString());
  EXPECT_FALSE(t.hasKey("010F"));
  t.setMake(TagString());
  EXPECT_TRUE(t.hasKey("010F"));

  t.setPageName(TagString("p"));
  t.setPageName(TagString());
  EXPECT_TRUE(t.hasKey("011D"));
  t.setPageNumber(0);
  t.setPageNumber(0);
  EXPECT_TRUE(t.hasKey("0129"));

  // Value counts from 1. The getter reads the first entry while the setter replaces the last: 8,
  // 8, 8 becomes 8, 8, 16 and still reads as 8. Setting 0 then drops that last entry and leaves
  // two.
  t.AddData("0102", 3, listOf({8, 8, 8}));
  EXPECT_EQ(t.BitsPerSample(), 8);
  t.setBitsPerSample(16);
  EXPECT_EQ(t.ValueCount("0102"), 3);
  EXPECT_EQ(t.Value("0102", 3).toInt32(), 16);
  EXPECT_EQ(t.BitsPerSample(), 8);
  t.setBitsPerSample(0);
  EXPECT_EQ(t.ValueCount("0102"), 2);

  t.setImageLength(3000);
  t.setImageLength(0.0);
  EXPECT_FALSE(t.hasKey("0101"));
  // NaN compares unequal to zero, so it counts as a real value and is stored, where 0.0 would have
  // removed the tag.
  t.setImageLength(std::nan(""));
  EXPECT_TRUE(std::isnan(t.ImageLength()));

  // Width follows the toggle: the first 0 is stored on the absent tag, the second removes it.
  t.setImageWidth(0);
  EXPECT_TRUE(t.hasKey("0100"));
  EXPECT_EQ(t.ImageWidth(), 0);
  t.setImageWidth(0);
  EXPECT_FALSE(t.hasKey("0100"));
  t.setImageWidth(3000);
  EXPECT_EQ(t.ImageWidth(), 3000);

  t.setDescription(TagString());
  EXPECT_TRUE(t.hasKey("010E"));
  EXPECT_TRUE(t.ImageDescription().isEmpty());
}

// The setter keeps the reference, not a copy, so changing r afterwards changes what the tag reads.
// Callers must not reuse a rational for another value once it is set.
TEST(TIFFDataObject, RationalsAreSharedAndNullRemoves) {
  TIFFDataObject t;
  auto r = Rational::make(300, 1);
  t.setXResolution(r);
  r->numerator = 72;
  EXPECT_EQ(t.XResolution()->numerator, 72);
  EXPECT_EQ(t.XResolution().get(), r.get());
  t.setXResolution(nullptr);
  EXPECT_FALSE(t.hasKey("011A"));
  t.setXResolution(nullptr);  // stored as a nil value on an absent tag
  EXPECT_TRUE(t.hasKey("011A"));
  // A stored nil reads as null, unlike a missing tag, which reads as a 0/0 object.
  EXPECT_FALSE(t.XResolution());

  // A file that stored a rational tag with an integer type reads as absent.
  TIFFDataObject f;
  f.AddData("011B", 4, 300);
  ASSERT_TRUE(f.YResolution());
  EXPECT_EQ(f.YResolution()->denominator, 0);
  // The same mismatch on this tag gives null instead of 0/0, so callers must test the pointer
  // before using it.
  f.AddData("C61B", 3, 5);
  EXPECT_FALSE(f.BlackLevelDeltaH());

  auto d = Rational::make(1, 2, true);
  f.setBlackLevelDeltaV(d);
  EXPECT_EQ(f.BlackLevelDeltaV().get(), d.get());
  f.setBlackLevelDeltaV(nullptr);
  EXPECT_FALSE(f.hasKey("C61C"));
  f.setBlackLevelDeltaV(nullptr);  // nothing to remove
  EXPECT_FALSE(f.hasKey("C61C"));
}

TEST(TIFFDataObject, EmptyValueListsReadAsAbsent) {
  TIFFDataObject t;
  // The key is given a list without values, so getters must check for a first value before reading
  // it.
  for (const char* key : {"0112", "011A", "0132", "010F", "C61B"}) t.AddData(key, 3, listOf({}));
  EXPECT_EQ(t.Orientation(), 0);
  EXPECT_EQ(t.XResolution()->denominator, 0);
  EXPECT_FALSE(t.DateTime());
  EXPECT_TRUE(t.Make().isEmpty());
  EXPECT_FALSE(t.BlackLevelDeltaH());
  t.setOrientation(0);  // appends
  EXPECT_EQ(t.ValueCount("0112"), 1);
  t.setDateTime(std::nullopt);
  EXPECT_EQ(t.ValueCount("0132"), 0);
}

TEST(TIFFDataObject, DatesSoftwareAndWindowsTexts) {
  TIFFDataObject t;
  // Single digits are padded with zeros, so the text has a fixed width of 19 characters and parses
  // back to an equal date.
  t.setDateTime(TagDate{2014, 7, 5, 9, 8, 7});
  EXPECT_EQ(t.Value("0132", 1).toBytes(), QByteArray("2014:07:05 09:08:07"));
  EXPECT_EQ(*t.DateTime(), (TagDate{2014, 7, 5, 9, 8, 7}));
  t.setDateTime(std::nullopt);
  EXPECT_FALSE(t.hasKey("0132"));
  t.setDateTime(std::nullopt);  // no date on an absent tag stores nothing
  EXPECT_FALSE(t.hasKey("0132"));

  // The bytes beyond ASCII must survive unchanged although the text reads back marked as ASCII.
  // Plain bytes come back without a mark.
  const TagString marked(QStringLiteral("Brisola \u00A9"));
  t.setSoftware(marked);
  EXPECT_EQ(t.Software().bytes(), marked.bytes());
  EXPECT_EQ(t.Software().encoding(), TextEncoding::ASCII);
  t.setSoftware(TagString(QByteArray("raw")));
  EXPECT_EQ(t.Software().encoding(), TextEncoding::None);
  t.setSoftware(TagString());
  EXPECT_FALSE(t.hasKey("0131"));

  // A marked text is widened to two bytes per character, low byte first, so three letters become
  // six bytes.
  t.setWindowsTitle(TagString("Abc"));
  EXPECT_EQ(t.Value("9C9B", 1).toBytes(), QByteArray("A\0b\0c\0", 6));
  EXPECT_EQ(t.WindowsTitle().toQString(), "Abc");
  t.setWindowsComment(TagString(QByteArray("x\0y\0", 4)));  // no mark: UTF-16 already
  EXPECT_EQ(t.WindowsComment().toQString(), "xy");
  TIFFDataObject f;
  // Four bytes are two UTF-16 units, and the closing zero unit is kept as a character, not
  // trimmed.
  f.AddData("9C9C", 1, QByteArray("A\0\0\0", 4));
  EXPECT_EQ(f.WindowsComment().toQString(), QString("A") + QChar(0));

  TIFFDataObject dng;
  dng.AddData("C612", 1, QByteArray("\x01\x04\x00\x00", 4));
  EXPECT_EQ(dng.DNGVersion().size(), 4);
}

// Reading one tag between the two writes shows that neither setter nor getter reaches the other's
// key; the count of 2 rules out a stray third.
TEST(TIFFDataObject, EverySetterTouchesOnlyItsOwnKey) {
  TIFFDataObject t;
  t.setBlackLevel(5);
  EXPECT_EQ(t.DefaultCropSize(), 0);
  t.setDefaultCropSize(7);
  EXPECT_EQ(t.BlackLevel(), 5);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_TRUE(t.hasKey("C61A"));
  EXPECT_TRUE(t.hasKey("C620"));
}
