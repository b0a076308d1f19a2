/*
 * Feeds hand-built byte blocks to the metadata segment objects and compares the values, display
 * texts and written bytes that come back. The IPTC, Photoshop and colour profile objects keep
 * their values in a store keyed by tag text, so most checks go through Value, StringValue and
 * hasKey. Small helpers assemble datasets and whole profiles, which lets a test damage a single
 * length or count and see where reading stops. Some objects depend on what is set before the call:
 * an IPTC store passes values on to its parent, and a thumbnail needs its parent's file bytes and
 * offsets. Expected bytes are spelled out because their order and lengths are the contract.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TagTestSupport.h"
#include "metadata/ImageMetaData.h"
#include "platform/Log.h"
#include "support/Encoded.h"

namespace {

using tagtests::listOf;
using tagtests::texts;

// Takes ints so that values such as 0xFF and computed length bytes can stand in one braced list
// without narrowing errors; each int is reduced to its low byte.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// Puts a five-byte header before the data: marker, record, dataset number and a two-byte length,
// high byte first. dataset(5, "ABC") gives 1C 02 05 00 03 41 42 43.
QByteArray dataset(int number, const QByteArray& data, int record = 2) {
  return bytes({0x1C, record, number, (int(data.size()) >> 8) & 0xFF, int(data.size()) & 0xFF}) + data;
}

}  // namespace

TEST(IPTCDataObject, ReadsRecordTwoDatasetsIntoStoreAndOwner) {
  ImageMetaData owner;
  IPTCDataObject iptc;
  // Set before reading, because values reach the owner while the block is being read.
  iptc.parent = &owner;
  // Dataset 55 (0x37) has no data bytes, so the next header follows it directly. Were 0x80 0x04
  // taken as length 4, the reader would swallow 1C 02 65 00 and lose "Land".
  const QByteArray block =
      bytes({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02})                           // record version
      + dataset(5, "ABC") + dataset(90, "Paris", 1)                               // record 1: passed over
      + dataset(25, "a") + dataset(25, "b") + dataset(25, "c") + dataset(80, "")  // empty, then more
      + dataset(120, "Cap") + bytes({0x1C, 0x02, 0x37, 0x80, 0x04})               // top bit set: length 0
      + dataset(101, "Land");
  iptc.ReadRawData(block);
  EXPECT_EQ(texts(iptc, "5"), (std::vector<QString>{"ABC"}));
  EXPECT_EQ(iptc.TagType("5"), 2);
  EXPECT_EQ(iptc.TagName("5"), "Object Name");
  EXPECT_EQ(iptc.TagName("0"), "Record Version");
  EXPECT_EQ(iptc.TagName("7777"), "unknown TagID: \"7777\"");
  EXPECT_EQ(texts(owner, "5"), (std::vector<QString>{"ABC"}));
  // The record version goes to the owner alone; the IPTC store does not hold it, although its name
  // is known.
  EXPECT_FALSE(iptc.hasKey("0"));
  EXPECT_TRUE(owner.hasKey("0"));
  // "Paris" has the number of the city dataset but belongs to record 1, so the record byte must be
  // tested before the number is used as a key.
  EXPECT_FALSE(iptc.hasKey("90"));
  EXPECT_EQ(texts(iptc, "25"), (std::vector<QString>{"a", "b", "c"}));
  // A dataset of length 0 still adds one empty value, which keeps "present but empty" apart from
  // "absent".
  EXPECT_EQ(texts(iptc, "80"), (std::vector<QString>{""}));
  EXPECT_EQ(texts(iptc, "55"), (std::vector<QString>{""}));
  EXPECT_EQ(texts(iptc, "101"), (std::vector<QString>{"Land"}));
  EXPECT_EQ(iptc.Caption().toQString(), "Cap");
  ASSERT_TRUE(iptc.Keywords());
  EXPECT_EQ(iptc.Keywords()->size(), 3u);

  // A second block appends; a length running past the end is cut there.
  iptc.ReadRawData(dataset(5, "DEF") + bytes({0x1C, 0x02, 0x0A, 0x00, 0x64}) + QByteArray(10, 'x'));
  EXPECT_EQ(texts(iptc, "5"), (std::vector<QString>{"ABC", "DEF"}));
  // The header announces 0x64 = 100 bytes but ten remain, so the value is those ten.
  EXPECT_EQ(texts(iptc, "10"), (std::vector<QString>{QString(10, 'x')}));

  IPTCDataObject tail;  // exactly five bytes left: not a dataset
  // Dataset 7 is a complete header with length 0, yet it is ignored because nothing follows it.
  // The empty dataset 80 in the first block was read because more data came after its header.
  tail.ReadRawData(dataset(5, "A") + bytes({0x1C, 0x02, 0x07, 0x00, 0x00}));
  EXPECT_FALSE(tail.hasKey("7"));
  EXPECT_TRUE(tail.hasKey("5"));
  IPTCDataObject tiny;
  tiny.ReadRawData(bytes({0x1C, 0x02, 0x05, 0x00, 0x00}));
  tiny.ReadRawData(QByteArray());
  EXPECT_EQ(tiny.Count(), 0);
}

// Writing starts with a seven-byte record version dataset, even for an empty store, so the later
// checks skip seven bytes to reach the first real value.
TEST(IPTCDataObject, WritesTheBlock) {
  IPTCDataObject empty;
  EXPECT_EQ(empty.asRawData(), bytes({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02}));

  IPTCDataObject s;
  s.setObjectName(TagString("ABC"));
  s.setKeywords(listOf({"a", "b"}));
  // Datasets come out in ascending number, 5 before 25 (0x19), and each keyword gets a header of
  // its own rather than one joined value.
  EXPECT_EQ(s.asRawData(),
            bytes({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02, 0x1C, 0x02, 0x05, 0x00, 0x03, 0x41, 0x42,
                   0x43, 0x1C, 0x02, 0x19, 0x00, 0x01, 0x61, 0x1C, 0x02, 0x19, 0x00, 0x01, 0x62}));

  IPTCDataObject u;
  u.useEncoding = 1;
  u.setCity(TagString(QStringLiteral("K\u00F6lner")));
  // The name has six characters, but the umlaut takes two bytes in UTF-8, hence length 7.
  EXPECT_EQ(u.asRawData().mid(7, 5), bytes({0x1C, 0x02, 90, 0x00, 0x07}));
  // The flag takes effect when the block is written: the same stored city now comes out with a
  // question mark for the character that does not fit, and six bytes long.
  u.useEncoding = 0;
  EXPECT_EQ(u.asRawData().mid(7), dataset(90, "K?lner"));

  // Round trip through a new store with an owner.
  ImageMetaData owner;
  IPTCDataObject back;
  back.parent = &owner;
  back.ReadRawData(s.asRawData());
  EXPECT_EQ(texts(back, "5"), (std::vector<QString>{"ABC"}));
  EXPECT_EQ(texts(back, "25"), (std::vector<QString>{"a", "b"}));
}

// The top bit of a length is reserved, so 32767 is the largest length that can be written. The cut
// must also not split a character, and it happens in the writer, not in the setter.
TEST(IPTCDataObject, OverlongValuesAreCutOnACharacterAndLogged) {
  QStringList logged;
  platform::setLogSink([&](const QString& t) { logged << t; });
  IPTCDataObject s;
  s.useEncoding = 1;
  // 16383 two-byte characters and one more: 32768 bytes.
  s.setCaption(TagString(QString(16384, QChar(0x00E9))));
  EXPECT_EQ(s.Caption().size(), 32768);  // stored whole
  const QByteArray raw = s.asRawData();
  // 16384 characters of two bytes make 32768, one byte too many. Cutting at 32767 would leave half
  // a character, so 32766 bytes stay, which is 0x7FFE in the header.
  ASSERT_EQ(raw.size(), 7 + 5 + 32766);
  EXPECT_EQ(raw.mid(7, 5), bytes({0x1C, 0x02, 120, 0x7F, 0xFE}));
  EXPECT_EQ(QString::fromUtf8(raw.mid(12)), QString(16383, QChar(0x00E9)));
  platform::setLogSink({});
  // One message for the one shortened value, and it carries the dataset number so that the loss
  // can be traced.
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains("120"));

  IPTCDataObject three;
  three.setCaption(TagString(QByteArray(3000, 'c')));
  // 3000 bytes pass uncut: the length field sets the bound here, not a smaller limit for captions.
  EXPECT_EQ(three.asRawData().size(), 7 + 5 + 3000);
}

TEST(IPTCDataObject, Properties) {
  IPTCDataObject s;
  EXPECT_TRUE(s.ObjectName().isEmpty());
  EXPECT_FALSE(s.Keywords());
  EXPECT_FALSE(s.SupplimentalCategories());

  // Two values under one dataset: the property reads the first, and setting it acts on the first
  // as well.
  s.AddData("80", 2, listOf({"first", "second"}));
  EXPECT_EQ(s.Byline().toQString(), "first");
  // An empty string on a held dataset removes its first value, so "second" moves up. The next call
  // removes the last value and the key with it.
  s.setByline(TagString());
  EXPECT_EQ(s.Byline().toQString(), "second");
  s.setByline(TagString());
  EXPECT_FALSE(s.hasKey("80"));

  s.setCity(TagString());  // empty on an absent dataset is stored
  EXPECT_TRUE(s.hasKey("90"));
  EXPECT_EQ(s.asRawData().right(5), bytes({0x1C, 0x02, 90, 0x00, 0x00}));

  s.AddData("100", 2, listOf({"a", "b"}));
  // Setting replaces the first value by removing it and appending the new one, so [a, b] becomes
  // [b, c] and not [c, b].
  s.setCountryCode(TagString("c"));
  EXPECT_EQ(texts(s, "100"), (std::vector<QString>{"b", "c"}));

  auto words = listOf({"x", "y", "z"});
  s.setKeywords(words);
  // The store keeps the caller's list itself, not a copy. The push_back below therefore changes
  // the stored keywords too, giving four values.
  EXPECT_EQ(s.Keywords().get(), words.get());
  words->push_back(TagValue("w"));
  EXPECT_EQ(s.ValueCount("25"), 4);
  // Keywords and supplemental categories are separate list properties; setting one must not create
  // the other's dataset.
  EXPECT_FALSE(s.hasKey("20"));
  // An empty list keeps the key but writes no dataset, whereas a null list removes the key.
  s.setKeywords(listOf({}));
  ASSERT_TRUE(s.Keywords());
  EXPECT_TRUE(s.Keywords()->empty());
  EXPECT_FALSE(s.asRawData().contains(bytes({0x1C, 0x02, 25})));
  s.setKeywords(nullptr);
  EXPECT_FALSE(s.hasKey("25"));

  EXPECT_EQ(s.StringValue("100"), "[b, c]");
  // With a nil value the text comes from the dataset's first stored value; for a dataset that is
  // not held it is empty.
  EXPECT_EQ(s.Event_handleStringValue("100", TagValue()), "b");
  EXPECT_EQ(s.Event_handleStringValue("999", TagValue()), "");
  EXPECT_EQ(IPTCDataObject::nameTable().size(), 68u);
}

// The quality is held as a signed 16-bit number, high byte first, four below the figure shown: FF
// FF is -1 and reads as 3, 00 08 reads as 12. The last two cases give 0 and a text without a
// label.
TEST(PhotoshopDataObject, ResourcesQualityFlagsAndBlocks) {
  struct Case {
    QByteArray data;
    const char* text;
    int quality;
  };
  for (const Case& c : {Case{bytes({0xFF, 0xFF, 0, 0, 0, 1}), "3 (Low)", 3},
                        Case{bytes({0x00, 0x08, 0, 0, 0, 1}), "12 (Maximum)", 12},
                        Case{bytes({0x00, 0x04, 0, 0, 0, 1}), "8 (High)", 8},
                        Case{bytes({0x00, 0x01, 0, 0, 0, 1}), "5 (Medium)", 5},
                        Case{bytes({0x00, 0x09, 0, 0}), "0", 0}, Case{bytes({0x00}), "0", 0}}) {
    PhotoshopDataObject p;
    p.AddData("0406", 0, c.data);
    EXPECT_EQ(p.StringValue("0406"), c.text);
    EXPECT_EQ(p.JPEGQuality(), c.quality);
  }

  PhotoshopDataObject q;
  q.AddData("0406", 0, bytes({0xFF, 0xFF, 0, 0, 0, 1}));
  q.setJPEGQuality(10);
  // 10 - 4 = 6 is stored as 00 06, followed by three fixed bytes. The old six-byte value is
  // replaced, so the new one is found at index 1.
  EXPECT_EQ(q.Value("0406", 1).toBytes(), bytes({0x00, 0x06, 0x00, 0x00, 0x01}));
  PhotoshopDataObject fresh;
  fresh.setJPEGQuality(10);
  EXPECT_EQ(fresh.Value("0406", 1).toBytes(), bytes({0x00, 0x06, 0x00, 0x00, 0x01}));
  fresh.setJPEGQuality(1);
  // Qualities below 4 become negative: 1 - 4 = -3, stored as FF FD.
  EXPECT_EQ(fresh.Value("0406", 1).toBytes(), bytes({0xFF, 0xFD, 0x00, 0x00, 0x01}));

  PhotoshopDataObject f;
  EXPECT_FALSE(f.Copyright());
  f.setCopyright(true);
  // The flag is a single byte, and its text is "True" or "False" rather than the number.
  EXPECT_EQ(f.Value("040A", 1).toBytes(), bytes({1}));
  EXPECT_EQ(f.StringValue("040A"), "True");
  EXPECT_TRUE(f.Copyright());
  f.setCopyright(false);
  EXPECT_EQ(f.StringValue("040A"), "False");
  EXPECT_FALSE(f.Copyright());
  f.AddData("0410", 0, QByteArray());
  // Resource 0410 reads "True" even without data, so its presence is what counts.
  EXPECT_EQ(f.StringValue("0410"), "True");
  f.setURL(TagString("http://x"));
  EXPECT_EQ(f.URL().toQString(), "http://x");
  EXPECT_EQ(f.StringValue("040B"), "http://x");

  PhotoshopDataObject t;
  t.AddData("03EA", 0, "anything");
  t.AddData("0BB7", 0, QByteArray(40, '\x01'));
  // This text is fixed for the resource and does not depend on the data.
  EXPECT_EQ(t.StringValue("03EA"), "plist data");
  // Binary data is shown as hex and limited to 30 bytes: 40 bytes in, 60 hex digits out.
  EXPECT_EQ(t.StringValue("0BB7"), QString("01").repeated(30));
  EXPECT_EQ(t.TagName("0407"), "unknown TagID: \"0407\"");
  EXPECT_EQ(t.TagName("040C"), "Thumbnail resource");
  EXPECT_EQ(t.TagName("0417"), "Tansparent Index");
  EXPECT_EQ(PhotoshopDataObject::nameTable().size(), 55u);

  PhotoshopDataObject blocks;
  // Without resources nothing is written, unlike the IPTC block with its record version.
  EXPECT_EQ(blocks.asRawData(), QByteArray());
  blocks.AddData("03ED", 0, QByteArray(16, 'r'));
  blocks.AddData("0404", 0, QByteArray(7, 'i'));
  blocks.AddData("0404", 0, QByteArray("second"));  // only the first value is written
  const QByteArray raw = blocks.asRawData();
  // Each block has a twelve-byte header: signature, two id bytes, two for an empty name and four
  // for the length. 12 + 16 = 28, then 12 + 7 and one padding byte = 20, together 48.
  ASSERT_EQ(raw.size(), 48);
  EXPECT_EQ(raw.left(12), QByteArray("8BIM") + bytes({0x03, 0xED, 0, 0, 0, 0, 0, 16}));
  // The length says 7, not 8: the padding byte that makes the data even is not counted.
  EXPECT_EQ(raw.mid(28, 12), QByteArray("8BIM") + bytes({0x04, 0x04, 0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(raw.right(1), bytes({0}));
}

namespace {

// Overwrites four bytes in place, high byte first, as ICC profiles store their numbers.
void put32(QByteArray& d, int at, quint32 v) {
  d[at] = char(v >> 24), d[at + 1] = char(v >> 16), d[at + 2] = char(v >> 8), d[at + 3] = char(v);
}
void put16(QByteArray& d, int at, int v) { d[at] = char(v >> 8), d[at + 1] = char(v); }

// A profile header with `tags` (signature, data) laid out after the table.
QByteArray profile(const std::vector<std::pair<QByteArray, QByteArray>>& tags) {
  // 128 header bytes and a four-byte tag count, then twelve bytes for each table entry: signature,
  // offset and size.
  QByteArray d(132 + 12 * int(tags.size()), '\0');
  d.replace(4, 4, "lcms");
  d[8] = 2, d[9] = 0x10;
  d.replace(12, 4, "mntr");
  d.replace(16, 4, "RGB ");
  d.replace(20, 4, "XYZ ");
  const int date[] = {2009, 3, 27, 21, 36, 31};
  for (int i = 0; i < 6; ++i) put16(d, 24 + 2 * i, date[i]);
  d.replace(40, 4, "APPL");
  d.replace(48, 4, "MAKR");
  d.replace(52, 4, "MODL");
  put32(d, 128, quint32(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    const int p = 132 + 12 * int(i);
    d.replace(p, 4, tags[i].first);
    // The current size of the array is where this tag's data will start, so the offset has to be
    // written before the data is appended.
    put32(d, p + 4, quint32(d.size()));
    put32(d, p + 8, quint32(tags[i].second.size()));
    d.append(tags[i].second);
  }
  // Written last, because the total is known only after all tag data has been appended.
  put32(d, 0, quint32(d.size()));
  return d;
}

}  // namespace

TEST(ColorProfileObject, ReadsHeaderAndTagTable) {
  // Type signature, four reserved bytes, then a length of 6 that includes the closing zero. The
  // text read back is "sRGB!" without it.
  const QByteArray desc =
      QByteArray("desc") + bytes({0, 0, 0, 0, 0, 0, 0, 6}) + "sRGB!" + QByteArray(1, '\0');
  const QByteArray tech = QByteArray("sig ") + QByteArray(4, '\0') + "dcam";
  const QByteArray text = QByteArray("text") + QByteArray(4, '\0') + "note" + QByteArray(1, '\0');
  ColorProfileObject c;
  c.RawData = profile(
      {{"desc", desc}, {"tech", tech}, {"cprt", text}, {"dmnd", "DMND"}, {"A2B0", QByteArray(100, 'q')}});
  c.ProcessColorProfile();
  EXPECT_EQ(c.PreferredCMMType, QByteArray("lcms"));
  // The version bytes 2 and 0x10 hold the major number and, in the high half of the second byte,
  // the minor one: 2.1.
  EXPECT_DOUBLE_EQ(c.ProfileVersion, 2.1);
  EXPECT_EQ(c.ProfileDevice, "Display Device profile");
  EXPECT_EQ(c.ColorSpace, QByteArray("RGB "));
  EXPECT_EQ(c.PCS, QByteArray("XYZ "));
  EXPECT_EQ(c.PrimaryPlatform, "Apple Computer, Inc.");
  ASSERT_TRUE(c.CreatedDate);
  EXPECT_EQ(*c.CreatedDate, (TagDate{2009, 3, 27, 21, 36, 31}));
  EXPECT_EQ(c.StringValue("desc"), "sRGB!");
  EXPECT_EQ(c.StringValue("tech"), "Digital Camera");
  EXPECT_EQ(c.StringValue("cprt"), "note");
  // The key gets two values: the maker field of the header first, then the data of the tag with
  // the same signature.
  EXPECT_EQ(c.ValueCount("dmnd"), 2);
  EXPECT_EQ(c.Value("dmnd", 1).toBytes(), QByteArray("MAKR"));
  // Data without a text form of its own is cut to 30 characters for display; the stored value is
  // not affected by this.
  EXPECT_EQ(c.StringValue("A2B0"), QString(30, 'q'));
  EXPECT_EQ(c.TagType("desc"), 2);
  EXPECT_EQ(c.TagName("desc"), "profileDescription");
  EXPECT_EQ(c.TagName("rXYZ"), "redmatrixColumn");
  EXPECT_EQ(c.TagName("zzzz"), "unknown TagID: \"zzzz\"");
  EXPECT_EQ(ColorProfileObject::nameTable().size(), 38u);
  EXPECT_EQ(c.asRawData(), c.RawData);
  // A technology signature that is not in the table gives an empty text rather than the raw four
  // letters.
  EXPECT_EQ(c.Event_handleStringValue("tech", QByteArray("sig ") + QByteArray(4, '\0') + "zzzz"), "");
  EXPECT_EQ(c.Event_handleStringValue("0000", bytes({2, 16, 0, 0})), "2.16.0.0");
}

TEST(ColorProfileObject, ShortAndOverrunningProfiles) {
  ColorProfileObject small;
  // 128 bytes are a header without a tag count. Nothing is taken from it, not even the header
  // fields, yet the bytes are still written back unchanged.
  small.RawData = QByteArray(128, 'x');
  small.ProcessColorProfile();
  EXPECT_EQ(small.Count(), 0);
  EXPECT_TRUE(small.ColorSpace.isEmpty());
  EXPECT_EQ(small.asRawData(), QByteArray(128, 'x'));

  ColorProfileObject none;
  none.RawData = profile({});
  none.RawData.replace(12, 4, "????");
  none.RawData.replace(40, 4, QByteArray(4, '\0'));
  none.ProcessColorProfile();
  // The maker and model come from the header, so they are stored even when the tag table is empty.
  EXPECT_EQ(none.Count(), 2);  // dmnd and dmdd
  EXPECT_TRUE(none.ProfileDevice.isEmpty());
  EXPECT_TRUE(none.PrimaryPlatform.isEmpty());

  // The third tag's data ends two bytes beyond the profile: the walk stops.
  QByteArray p = profile({{"cprt", "aaaa"}, {"wtpt", "bbbb"}, {"bkpt", "cccc"}});
  // The third entry starts at 132 + 24 and its size field lies 8 bytes in. Raising 4 to 6 runs
  // past the end because this data is the last in the profile.
  put32(p, 132 + 24 + 8, 6);
  ColorProfileObject over;
  over.RawData = p;
  over.ProcessColorProfile();
  // Tags read before the bad entry are kept; stopping does not undo them.
  EXPECT_TRUE(over.hasKey("cprt"));
  EXPECT_TRUE(over.hasKey("wtpt"));
  EXPECT_FALSE(over.hasKey("bkpt"));

  // Ending exactly one byte beyond: stored with a final zero.
  QByteArray q = profile({{"bkpt", "cccc"}});
  put32(q, 132 + 8, 5);
  ColorProfileObject edge;
  edge.RawData = q;
  edge.ProcessColorProfile();
  EXPECT_EQ(edge.Value("bkpt", 1).toBytes(), QByteArray("cccc") + QByteArray(1, '\0'));

  // A tag count far beyond the data ends at the data's end.
  QByteArray huge = profile({});
  put32(huge, 128, 0xFFFFFFFF);
  ColorProfileObject h;
  h.RawData = huge;
  h.ProcessColorProfile();
  // This profile ends right after the count, at 132 bytes, so no table entry fits and just the two
  // header values remain.
  EXPECT_EQ(h.Count(), 2);
}

TEST(JFIFAndDCT, SegmentFields) {
  DCTProfileObject d;
  // An object that has read nothing, or an empty segment, writes nothing rather than a segment of
  // default values.
  EXPECT_EQ(d.asRawData(), QByteArray());
  d.fromRawData(QByteArray());
  EXPECT_EQ(d.asRawData(), QByteArray());
  const QByteArray adobe =
      bytes({0x41, 0x64, 0x6F, 0x62, 0x65, 0x00, 0x64, 0x80, 0x00, 0x00, 0x00, 0x01, 0xAA, 0xBB});
  d.fromRawData(adobe);
  EXPECT_EQ(d.Kind, QByteArray("Adobe"));
  // The numbers are 16 bits wide, high byte first: 00 64 is 100. They are signed, so 80 00 reads
  // as -32768.
  EXPECT_EQ(d.Version, 100);
  EXPECT_EQ(d.EncoderUsed, -32768);
  EXPECT_EQ(d.Flags, 0);
  EXPECT_EQ(d.ColorTransformationCode, 1);
  // AA BB lie behind the last known field, so writing has to carry unknown trailing bytes through.
  EXPECT_EQ(d.asRawData(), adobe);
  DCTProfileObject shortOne;
  shortOne.fromRawData("Ado");
  EXPECT_EQ(shortOne.Kind, QByteArray("Ado"));
  // With three bytes the name takes what there is and the missing fields stay 0.
  EXPECT_EQ(shortOne.Version, 0);

  JFIFDataObject j;
  const char* texts[] = {"no units", "dpi (Dots Per Inch)", "dpc (Dots per Centimeter)", ""};
  // Unit 3 lies outside the known codes and gives an empty text.
  for (int u = 0; u < 4; ++u) {
    j.units = u;
    EXPECT_EQ(j.unitsText(), texts[u]);
  }
}

namespace {
QByteArray jpegOf(const QImage& image) { return testsupport::encoded(image, "JPEG", 100); }
}  // namespace

TEST(ThumbnailHolder, FetchesByLocationFromTheParentsCopy) {
  ImageMetaData meta;
  meta.TIFFHeaderOffSet = 12;
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(qRgb(250, 0, 0));
  const QByteArray jpeg = jpegOf(red);
  // Thumbnail offsets count from the TIFF header: 12 + 100 = 112, so the JPEG must start after 112
  // filler bytes. The tail shows that the length ends the read.
  meta.MyFileData = QByteArray(112, 'h') + jpeg + QByteArray(20, 't');

  ThumbnailHolder t;
  t.Parent = &meta;
  t.TIFFData = std::make_shared<TIFFDataObject>();
  EXPECT_EQ(t.PictureData(), QByteArray());  // no location yet
  EXPECT_TRUE(t.PIcture().isNull());
  t.TIFFData->setJPEGInterchangeFormat(100);
  EXPECT_EQ(t.PictureData(), QByteArray());  // length absent
  t.TIFFData->setJPEGInterchangeFormatLength(jpeg.size());
  EXPECT_EQ(t.PictureData(), jpeg);
  t.TIFFData = std::make_shared<TIFFDataObject>();
  // The new TIFF data has no location, so these bytes can only come from the first fetch.
  EXPECT_EQ(t.PictureData(), jpeg);  // kept once fetched
  const QImage decoded = t.PIcture();
  ASSERT_FALSE(decoded.isNull());
  // A threshold instead of 250, because JPEG does not keep colours exactly.
  EXPECT_GT(qRed(decoded.pixel(4, 4)), 200);
  EXPECT_EQ(t.Format(), 0);

  // A location beyond the camera file's bytes reads nothing.
  ThumbnailHolder past;
  past.Parent = &meta;
  past.TIFFData = std::make_shared<TIFFDataObject>();
  past.TIFFData->setJPEGInterchangeFormat(100);
  past.TIFFData->setJPEGInterchangeFormatLength(1e9);
  // A range that does not fit gives nothing at all, not the part that is there.
  EXPECT_EQ(past.PictureData(), QByteArray());
  EXPECT_TRUE(past.PIcture().isNull());

  ThumbnailHolder again;  // setting empty bytes fetches by location again
  again.Parent = &meta;
  // This is the object emptied of its location above, shared by pointer, so offset and length have
  // to be set again.
  again.TIFFData = t.TIFFData;
  again.TIFFData->setJPEGInterchangeFormat(100);
  again.TIFFData->setJPEGInterchangeFormatLength(jpeg.size());
  again.setPictureData(QByteArray());
  EXPECT_EQ(again.PictureData(), jpeg);
}

TEST(ThumbnailHolder, EncodesAndDecodesInMemory) {
  // A private temporary folder, to see that nothing is left in it.
  const QString tmp = QDir::homePath() + "/tmp";
  ASSERT_TRUE(QDir().mkpath(tmp));
  // On Unix QDir::tempPath follows TMPDIR; the next check confirms this, as otherwise the
  // emptiness check below would look in the wrong folder.
  qputenv("TMPDIR", tmp.toLocal8Bit());
  ASSERT_EQ(QDir::tempPath(), tmp);
  QImage blue(16, 10, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 250));
  ThumbnailHolder t;
  t.TIFFData = std::make_shared<TIFFDataObject>();
  t.setPIcture(blue);
  // Setting a picture drops the TIFF data, so a stale location cannot supply the bytes instead of
  // the new picture.
  EXPECT_FALSE(t.TIFFData);
  const QByteArray bytes = t.PictureData();
  ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
  EXPECT_EQ(QImage::fromData(bytes).size(), QSize(16, 10));
  EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

  ThumbnailHolder ps4;  // resource 0409 holds red and blue exchanged
  // Set before the picture is first requested, since the channels are exchanged while decoding.
  // The blue source therefore comes out red.
  ps4.PhotoShop4Thumbnail = true;
  ps4.setPictureData(bytes);
  const QImage fixed = ps4.PIcture();
  ASSERT_FALSE(fixed.isNull());
  EXPECT_GT(qRed(fixed.pixel(8, 5)), 200);
  EXPECT_LT(qBlue(fixed.pixel(8, 5)), 50);

  const QImage decoded = ps4.PIcture();
  ps4.setPIcture(QImage());  // the decoded picture stays
  EXPECT_EQ(ps4.PictureData(), QByteArray());
  // Equal cache keys show that this is the same decoded image, although the encoded bytes are now
  // gone.
  EXPECT_EQ(ps4.PIcture().cacheKey(), decoded.cacheKey());

  QImage one(1, 1, QImage::Format_RGB32);
  one.setPixel(0, 0, qRgb(10, 20, 30));
  EXPECT_EQ(ThumbnailHolder::FixPhotoShop4Preview(one).pixel(0, 0), qRgb(30, 20, 10));
  // The exchange works on a copy, so the caller's image keeps its colours.
  EXPECT_EQ(one.pixel(0, 0), qRgb(10, 20, 30));
}

// The ratio is matched approximately, not reduced exactly: 1920x1200 is 8:5 but yields "3:2", and
// 2000x1000 yields "14:7" rather than "2:1". Callers may rely on these texts, so they are pinned
// together with very small and zero sizes.
TEST(ImageSummaryObject, MegapixelAspectRatioAndGreyScale) {
  struct Case {
    int w, h;
    const char* ratio;
  };
  for (const Case& c :
       {Case{6000, 4000, "3:2"}, Case{4000, 6000, "2:3"}, Case{4000, 3000, "4:3"}, Case{1280, 1024, "5:4"},
        Case{1920, 1080, "16:9"}, Case{1920, 1200, "3:2"}, Case{2000, 1000, "14:7"}, Case{500, 500, "1:1"},
        Case{10, 5, "1:1"}, Case{0, 700, "1:7"}}) {
    ImageSummaryObject s;
    s.Width = c.w;
    s.Height = c.h;
    EXPECT_EQ(s.AspectRatio(), c.ratio) << c.w << "x" << c.h;
  }
  ImageSummaryObject s;
  EXPECT_EQ(s.Megapixel(), 0);
  s.Width = 1920, s.Height = 1080;
  EXPECT_DOUBLE_EQ(s.Megapixel(), 2.0736);
  // The product is 10^10, so the multiplication must not be done in 32-bit integers; divided by a
  // million it gives 10000.
  s.Width = 100000, s.Height = 100000;  // beyond 32 bits
  EXPECT_DOUBLE_EQ(s.Megapixel(), 10000.0);

  EXPECT_FALSE(s.isGreyScale());
  s.ColorSpace = "gRaYsCaLe";
  EXPECT_TRUE(s.isGreyScale());
  // Setting false leaves the colour space as it is, because no other name could be inferred.
  // Setting true below does write "Grayscale".
  s.setisGreyScale(false);
  EXPECT_TRUE(s.isGreyScale());
  s.ColorSpace = ImageSummaryObject::ColorSpaceBlackWhite();
  EXPECT_FALSE(s.isGreyScale());
  s.setisGreyScale(true);
  EXPECT_EQ(s.ColorSpace, "Grayscale");
  EXPECT_EQ(ImageSummaryObject::ColorSpaceUnknown(), "Unknown");
  EXPECT_EQ(ImageSummaryObject::ColorSpaceLab(), "Lab");
}
