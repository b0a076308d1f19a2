/*
 * Checks the EXIF, GPS and interoperability tag stores against tables of key, value and expected
 * text. A store takes a key's type from its own table until a value is added, and then from the
 * type recorded with the value. The table-driven cases build a new store for each call and share
 * nothing. The property tests keep one store through a run of setters, so their order matters: a
 * key left by one step decides what the next setter does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TagTestSupport.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/GPSDataObject.h"
#include "metadata/InteroperabilityDataObject.h"

namespace {

using tagtests::listOf;

// Shows one value through a new store. With type left at -1 the store is asked before anything is
// added, so the table's type is used; a type of 0 or more is recorded as given.
template <class Store>
QString shown(const QString& key, const TagValue& v, int type = -1) {
  Store s;
  s.AddData(key, type < 0 ? s.TagType(key) : type, v);
  return s.StringValue(key);
}

struct NameType {
  const char* key;
  const char* name;
  int type;
};

template <class Store>
void expectNamesAndTypes(std::initializer_list<NameType> cases) {
  Store s;
  for (const NameType& c : cases) {
    EXPECT_EQ(s.TagType(c.key), c.type) << c.key;
    EXPECT_EQ(s.TagName(c.key), QString::fromUtf8(c.name)) << c.key;
  }
}

}  // namespace

TEST(EXIFDataObject, NamesAndTypes) {
  // The lower-case a405 must be found like the others. 8769 and 0112 are not in this table, so
  // they give type 0 and a name that quotes the key.
  expectNamesAndTypes<EXIFDataObject>({{"A002", "Width", 4},
                                       {"9286", "User Comment", 7},
                                       {"829A", "Exposure Time", 5},
                                       {"9204", "Exposure Bias", 10},
                                       {"A005", "Interoperability Offset", 4},
                                       {"9101", "Components Confirguration", 7},
                                       {"A401", "Rendered", 3},
                                       {"a405", "35mm Focal Length", 3},
                                       {"8769", "unknown TagID: \"8769\"", 0},
                                       {"0112", "unknown TagID: \"0112\"", 0},
                                       {"", "unknown TagID: \"\"", 0}});
  EXPECT_EQ(EXIFDataObject::table().size(), 57u);

  EXIFDataObject e;
  // The state belongs to the object: table() has already run above, yet a new store reports no
  // name table until it has been used.
  EXPECT_FALSE(e.hasNameTable());
  e.AddData("A002", 3, 640);
  EXPECT_EQ(e.TagType("A002"), 3);
  EXPECT_EQ(e.TagType("A003"), 4);
  e.AddData("FFFF", 9, 1);  // known only to AddData: typed, not named
  EXPECT_EQ(e.TagType("FFFF"), 9);
  EXPECT_EQ(e.TagName("FFFF"), "unknown TagID: \"FFFF\"");
  EXPECT_TRUE(e.hasNameTable());
}

// A user comment needs its eight-byte code and some text behind it. The ASCII code alone is
// Unknown, and an unrecognised code shows as the hex of those eight bytes without the rest.
TEST(EXIFDataObject, ValueTexts) {
  struct Case {
    const char* key;
    TagValue value;
    const char* text;
  };
  // The length is given because a plain C string would end at the first of the three zeros.
  const QByteArray ascii("ASCII\0\0\0", 8);
  // A value that no rule accepts shows as Unknown and the hex of its text: 16 under 9208 gives
  // 3136, the characters 1 and 6. Exposure 1/250 shows the quotient without a leading zero, then
  // the fraction. Versions lose trailing zeros but keep the point, so 0100 ends in it. Flash is
  // read by bits: 25 is 1 + 8 + 16, fired in auto mode, and 281 adds 256 without changing the
  // text. The 100 bytes of 927C are cut short.
  for (const Case& c : {
           Case{"829A", Rational::make(1, 250), ".004 (1/250)"},
           Case{"829A", Rational::make(2, 1), "2. (2/1)"},
           Case{"829A", 5, "Unknown 35"},
           Case{"9000", QByteArray("0220"), "2.2"},
           Case{"9000", QByteArray("0221"), "2.21"},
           Case{"A000", QByteArray("0100"), "1."},
           Case{"A001", 1, "sRGB"},
           Case{"A001", 65535, "Uncalibrated"},
           Case{"A001", 2, "Other (2)"},
           Case{"9101", QByteArray("\x01\x02\x03\x00", 4), "YCbCr"},
           Case{"9101", QByteArray("\x04\x05\x06\x00", 4), "RGB"},
           Case{"9101", QByteArray(4, '\0'), "Unknown 00000000"},
           Case{"9286", ascii + "Hello", "Hello"},
           Case{"9286", ascii, "Unknown 4153434949000000"},
           Case{"9286", QByteArray("ABCDEFGHxyz"), "4142434445464748"},
           Case{"9209", 1, "Flash Fired"},
           Case{"9209", 7, "Flash Fired, Strobe return light detected"},
           Case{"9209", 16, "Compulsory flash suppression"},
           Case{"9209", 24, "Auto Mode"},
           Case{"9209", 25, "Flash Fired, Auto Mode"},
           Case{"9209", 65, "Flash Fired, Red-eye reduction supported"},
           Case{"9209", 281, "Flash Fired, Auto Mode"},
           Case{"9209", 0, "Unknown 30"},
           Case{"9208", 16, "Unknown 3136"},
           Case{"9208", 15, "White fluorescent (WW 3200 \u2013 3700K)"},
           Case{"9208", 12, "Daylight Fluorescent (D 5700 - 7100K)"},
           Case{"9207", 7, "Unknown 37"},
           Case{"A217", 6, "Unknown 36"},
           Case{"8822", 9, "reserved"},
           Case{"8822", 3, "Aperture priority"},
           Case{"A210", 1, "cm"},
           Case{"A210", 3, "cm"},
           Case{"A210", 2, "Inch"},
           Case{"920A", Rational::make(50, 1), "50 mm"},
           Case{"9206", Rational::make(5, 2), "2.5 meters"},
           Case{"A300", QByteArray("\x03", 1), "DSC"},
           Case{"A301", QByteArray("\x01", 1), "Directly photographed image"},
           Case{"A401", 0, "Normal Process"},
           Case{"A40C", 3, "Distant View"},
           Case{"927C", QByteArray(100, '\xAB'),
                "ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB"},
           Case{"A40B", QByteArray(), "Unknown "},
           Case{"9999", "abc", "abc"},
       }) {
    EXPECT_EQ(shown<EXIFDataObject>(c.key, c.value), QString::fromUtf8(c.text)) << c.key;
  }
}

TEST(EXIFDataObject, PropertiesOfEveryKind) {
  EXIFDataObject e;
  EXPECT_TRUE(e.UserComment().isEmpty());
  EXPECT_EQ(e.ColorSpace(), 0);
  EXPECT_EQ(e.PixelXDimension(), 0.0);
  EXPECT_FALSE(e.DateTimeOriginal());
  // A missing rational reads as a new object on each call, so changing one result cannot alter
  // another. The count of 0 below shows that reading adds no key.
  RationalRef a = e.ShutterSpeedValue(), b = e.ShutterSpeedValue();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(a->isSigned);
  EXPECT_EQ(e.Count(), 0);

  // What the composite writer sets.
  const QByteArray comment = QByteArray("ASCII\0\0\0", 8) + "Party" + QByteArray(62, '\0');
  e.setUserComment(TagString(comment));
  EXPECT_EQ(e.UserComment().bytes(), comment);
  e.AddData("A002", 3, 640);
  e.setPixelXDimension(1800);
  EXPECT_EQ(e.PixelXDimension(), 1800);
  EXPECT_EQ(e.TagType("A002"), 3);  // the recorded type stays

  e.AddData("A214", 3, listOf({10, 20}));
  // With two values stored, setting 5 does not overwrite the first in place: the property then
  // gives 20, and 5 is at index 2. Setting 0, which counts as empty, leaves a single value.
  e.setSubjectLocation(5);
  EXPECT_EQ(e.SubjectLocation(), 20);
  EXPECT_EQ(e.Value("A214", 2).toInt32(), 5);
  e.setSubjectLocation(0);
  EXPECT_EQ(e.ValueCount("A214"), 1);

  e.setDateTimeOriginal(TagDate{2026, 12, 17, 8, 5, 3});
  const QByteArray stored = e.Value("9003", 1).toBytes();
  EXPECT_EQ(stored, QByteArray("2026:12:17 08:05:03"));
  // This three-argument Value writes. Dashes, a T and dots are read as well as the colons and
  // space that the setter stores.
  e.Value("9004", 1, "2026-12-17T08.05.03");
  EXPECT_EQ(*e.DateTimeDigitized(), (TagDate{2026, 12, 17, 8, 5, 3}));

  auto f = Rational::make(28, 10);
  // The store keeps this same Rational and not a copy, so the numerator changed afterwards is what
  // the getter gives.
  e.setFNumber(f);
  f->numerator = 56;
  EXPECT_EQ(e.FNumber()->numerator, 56);
  // What an empty value does depends on the key: the first null removes 829D, the second finds no
  // key and stores one holding null. That reads back as null, while a missing key gives a new
  // object.
  e.setFNumber(nullptr);
  EXPECT_FALSE(e.hasKey("829D"));
  e.setFNumber(nullptr);
  EXPECT_TRUE(e.hasKey("829D"));
  EXPECT_FALSE(e.FNumber());

  e.setFileSource(TagString(QByteArray("\x03", 1)));
  EXPECT_EQ(e.FileSource().bytes(), QByteArray("\x03", 1));
  e.setPixelYDimension(-0.0);  // negative zero is empty
  EXPECT_TRUE(e.hasKey("A003"));
  e.setPixelYDimension(-0.0);
  EXPECT_FALSE(e.hasKey("A003"));
}

TEST(GPSDataObject, NamesTypesAndValueTexts) {
  expectNamesAndTypes<GPSDataObject>({{"0000", "GPS Tag Version", 1},
                                      {"0002", "Latitude", 5},
                                      {"001B", "Name of GPS processing method", 7},
                                      {"001E", "GPS differential correction", 3},
                                      {"0008", "GPS satelites used for measurement", 2},
                                      {"001F", "unknown TagID: \"001F\"", 0},
                                      {"", "unknown TagID: \"\"", 0}});
  // 31 matches the keys 0000 to 001E, hex 1E being 30.
  EXPECT_EQ(GPSDataObject::table().size(), 31u);

  struct Case {
    const char* key;
    TagValue value;
    const char* text;
  };
  // Values of 0005, 000A and 001E outside the known codes show as an empty string, not as Unknown.
  // 0005 goes by the byte itself, so the character 1, byte 31 hex, has no text. Letters are
  // trimmed and matched in either case, and their meaning depends on the key: M is a speed in 000C
  // and a distance in 0019.
  for (const Case& c : {
           Case{"0000", QByteArray("\x02\x02\x00\x00", 4), "2.2.0.0"},
           Case{"0005", QByteArray("\x00", 1), "Sea level"},
           Case{"0005", QByteArray("\x01", 1), "Sea level reference (negative value)"},
           Case{"0005", QByteArray("1"), ""},
           Case{"0009", " a ", "Measurement in progress"},
           Case{"000C", "M", "Miles per hour"},
           Case{"0019", "M", "Miles"},
           Case{"000E", "T", "True direction"},
           Case{"0010", "t", "True direction"},
           Case{"0017", "T", "True Direction"},
           Case{"000A", "2.0", "2-dimensional measurement"},
           Case{"000A", "4", ""},
           Case{"001E", 2, ""},
           Case{"001E", 1, "Differential correction applied"},
           Case{"001B", QByteArray("ASCII\0\0\0GPS", 11), "4153434949000000475053"},
           Case{"0001", "N", "N"},
           Case{"001F", "x", "x"},
       }) {
    EXPECT_EQ(shown<GPSDataObject>(c.key, c.value), QString::fromUtf8(c.text)) << c.key;
  }
  EXPECT_EQ(shown<GPSDataObject>("001B", "abc", 2), "abc");  // a file's type decides

  GPSDataObject g;
  g.AddData("0002", 5, listOf({Rational::make(52, 1), Rational::make(30, 1), Rational::make(1, 4)}));
  EXPECT_EQ(g.StringValue("0002"), "[52, 30, .25]");
}

TEST(InteroperabilityDataObject, NamesTypesTextsAndProperties) {
  expectNamesAndTypes<InteroperabilityDataObject>({{"0001", "Index", 2},
                                                   {"0002", "Version", 7},
                                                   {"1000", "Image File Format", 2},
                                                   {"1001", "Image Width", 4},
                                                   {"1002", "Image Length", 4},
                                                   {"", "unknown TagID: \"\"", 0}});
  struct Case {
    const char* key;
    TagValue value;
    const char* text;
  };
  // These versions keep their last two digits, 0100 giving 1.00, where the EXIF ones drop trailing
  // zeros.
  for (const Case& c : {Case{"0002", QByteArray("0100"), "1.00"}, Case{"0002", QByteArray("0220"), "2.20"},
                        Case{"0002", QByteArray("1"), "1.10"}, Case{"0001", "", "Unknown "},
                        Case{"0001", "R98", "R98"}, Case{"1001", 640, "640"}}) {
    EXPECT_EQ(shown<InteroperabilityDataObject>(c.key, c.value), QString::fromUtf8(c.text)) << c.key;
  }

  InteroperabilityDataObject i;
  i.AddData("1001", 3, 640);
  EXPECT_EQ(i.RelatedImageWidth(), 640);
  EXPECT_EQ(i.TagType("1001"), 3);
  i.setRelatedImageWidth(0);
  EXPECT_FALSE(i.hasKey("1001"));
  i.setRelatedImageWidth(0);
  EXPECT_TRUE(i.hasKey("1001"));
  // An empty string on a missing key is stored, so hasKey tells that a key exists and not that its
  // property has content.
  i.setInteroperabilityIndex(TagString());
  EXPECT_TRUE(i.hasKey("0001"));
  EXPECT_TRUE(i.InteroperabilityIndex().isEmpty());
}
