/*
 * Converts between an IIM block and a store of values keyed by decimal dataset number. Reading
 * walks the block record by record and adds each record 2 value to this store and, when there is
 * one, to the parent's. Writing goes through the held keys and emits one record per value,
 * converted as useEncoding says. The text properties are generated from one macro list and all end
 * in propText or UpdateValue, while the two repeatable datasets exchange whole lists.
 */
#include "metadata/IPTCDataObject.h"

#include "metadata/ImageMetaData.h"
#include "platform/Log.h"

namespace {

const std::vector<TagTableRow> kNames = {
    {"0", u"Record Version", 0},
    {"3", u"Object TypeReference", 0},
    {"4", u"Object Attribute Reference", 0},
    {"5", u"Object Name", 0},
    {"7", u"Edit Status", 0},
    {"8", u"Editorial Update", 0},
    {"10", u"Priority", 0},
    {"12", u"Subject Reference", 0},
    {"15", u"Category", 0},
    {"20", u"Supplemental Category", 0},
    {"22", u"Fixture Identifier", 0},
    {"25", u"Keywords", 0},
    {"26", u"Content Location Code", 0},
    {"27", u"Content Location Name", 0},
    {"30", u"Release Date", 0},
    {"35", u"Release Time", 0},
    {"37", u"Expiration Date", 0},
    {"38", u"Expiration Time", 0},
    {"40", u"Special Instructions", 0},
    {"42", u"Action Advised", 0},
    {"45", u"Reference Service", 0},
    {"47", u"Reference Date", 0},
    {"50", u"Reference Number", 0},
    {"55", u"Created Date", 0},
    {"60", u"Created Time", 0},
    {"62", u"Digital Creation Date", 0},
    {"63", u"Digital Creation Time", 0},
    {"65", u"Originating Program", 0},
    {"70", u"Program Version", 0},
    {"75", u"Object Cycle", 0},
    {"80", u"Byline", 0},
    {"85", u"Byline Title", 0},
    {"90", u"City", 0},
    {"92", u"Sub Location", 0},
    {"95", u"Province/State", 0},
    {"100", u"Country Code", 0},
    {"101", u"Country Name", 0},
    {"103", u"Original Transmission reference", 0},
    {"105", u"Headline", 0},
    {"110", u"Credit", 0},
    {"115", u"Source", 0},
    {"116", u"Copyright String", 0},
    {"118", u"Contact", 0},
    {"120", u"Caption", 0},
    {"121", u"Local Caption", 0},
    {"122", u"Caption Writer", 0},
    {"125", u"Rasterized Caption", 0},
    {"130", u"Image Type", 0},
    {"131", u"Image Orientation", 0},
    {"135", u"Language Identifier", 0},
    {"150", u"Content Preview", 0},
    {"151", u"Audio Sampling Rate", 0},
    {"152", u"Audio Sampling Resolution", 0},
    {"153", u"Audio Duration", 0},
    {"154", u"Audio Outcue", 0},
    {"184", u"Job ID", 0},
    {"185", u"Master Document ID", 0},
    {"186", u"Short Document ID", 0},
    {"187", u"Unique Document ID", 0},
    {"188", u"Owner ID", 0},
    {"200", u"Obj Data Preview File Format", 0},
    {"201", u"Obj Data Preview File Format Ver", 0},
    {"202", u"Obj Data Preview Data", 0},
    {"225", u"Classify State", 0},
    {"228", u"Similarity Index", 0},
    {"230", u"Document Notes", 0},
    {"231", u"Document History", 0},
    {"232", u"EXIF Camera Info", 0},
};

// Both p and p + 1 must lie inside the data; the callers' loop condition sees to that. The result
// is signed, so a length field with its top bit set comes out negative.
int16_t readInt16BE(const QByteArray& d, qsizetype p) {
  return static_cast<int16_t>((static_cast<unsigned char>(d[p]) << 8) | static_cast<unsigned char>(d[p + 1]));
}

// Texts read from a block: kept when they are UTF-8 already, read as
// Latin-1 otherwise; marked UTF-8 either way.
TagString blockText(const QByteArray& data) { return TagString(TagString(data).toQString()); }

// At most `limit` bytes, never cutting a UTF-8 sequence in two.
QByteArray cutOnCharacter(const QByteArray& bytes, qsizetype limit, bool utf8) {
  if (bytes.size() <= limit) return bytes;
  qsizetype end = limit;
  // Starts at the first byte left out and steps back while it continues a character. With the
  // bytes 61 62 C3 A9 and a limit of 3, A9 is a continuation byte, so the cut moves to 2 and "ab"
  // remains.
  if (utf8)
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  return bytes.left(end);
}

}  // namespace

// Expands to one getter and one setter for each entry of the property list in the header, so a new
// text property needs only an entry there.
#define BRISOLA_IPTC_DEFINE_TEXT(Name, Key)                                        \
  TagString IPTCDataObject::Name() const { return propText(QStringLiteral(Key)); } \
  void IPTCDataObject::set##Name(const TagString& v) { UpdateValue(QStringLiteral(Key), v); }
BRISOLA_IPTC_TEXT_PROPERTIES(BRISOLA_IPTC_DEFINE_TEXT)
#undef BRISOLA_IPTC_DEFINE_TEXT

ValueListRef IPTCDataObject::SupplimentalCategories() const { return valueList(QStringLiteral("20")); }

void IPTCDataObject::setSupplimentalCategories(const ValueListRef& list) {
  setList(QStringLiteral("20"), list);
}

ValueListRef IPTCDataObject::Keywords() const { return valueList(QStringLiteral("25")); }

void IPTCDataObject::setKeywords(const ValueListRef& list) { setList(QStringLiteral("25"), list); }

// The list is stored under the key in place of its former values, not added to them.
void IPTCDataObject::setList(const QString& key, const ValueListRef& list) {
  if (list)
    putValueList(key, list);
  else
    removeKey(key);
}

const std::vector<TagTableRow>& IPTCDataObject::nameTable() { return kNames; }

void IPTCDataObject::UpdateValue(const QString& key, const TagString& text) { setTextRemoving(key, text); }

void IPTCDataObject::Event_ProcessRawData(const QByteArray& data) {
  const qsizetype size = data.size();
  qsizetype p = 0;
  // A header takes five bytes and the condition asks for one more, so a bare header as the very
  // last bytes of the data is not read.
  while (p + 5 < size) {
    const int16_t marker = readInt16BE(data, p);
    const QString key = QString::number(static_cast<unsigned char>(data[p + 2]));
    int length = readInt16BE(data, p + 3);
    if (length < 0) length = 0;  // the extended form is not read
    // mid() stops at the end of the data, so a length that runs past the block gives a shorter
    // value instead of a read outside it.
    const TagString value = blockText(data.mid(p + 5, length));
    // A record with another marker is not stored, yet its length is still used to step over it.
    // The bytes 1C 02 05 00 03 followed by "Abc" store "Abc" under "5" and move p by 8.
    if (marker == 0x1C02) {
      if (parent) parent->AddData(key, 2, TagValue(value));
      // Dataset 0 is kept out of this store because the writer puts its own version record first;
      // holding it would write a second one.
      if (key != QLatin1String("0")) AddData(key, 2, TagValue(value));
    }
    p += 5 + length;
  }
}

QByteArray IPTCDataObject::Event_GetDataAsRawData() {
  // The version record: dataset 0 with length 2 and value 00 02. The size 7 must be given because
  // the literal contains zero bytes, at which a plain C string would end.
  QByteArray block("\x1C\x02\x00\x00\x02\x00\x02", 7);
  for (int i = 0; i < Count(); ++i) {
    const QString key = Key(i);
    bool numeric = false;
    // The dataset number is written as one byte, so a key outside 0 to 255 would turn into another
    // dataset if it were let through.
    const int dataset = key.toInt(&numeric);
    if (!numeric || dataset < 0 || dataset > 255) {
      platform::log(QStringLiteral("IPTC: dataset key \"%1\" is no dataset number; not written").arg(key));
      continue;
    }
    const ValueListRef list = valueList(key);
    // A repeated dataset becomes several records with the same number: three keywords give three
    // records that each start 1C 02 19.
    for (const TagValue& value : *list) {
      TagString text = value.toTagString();
      if (useEncoding == 0)
        text = text.convertedTo(TextEncoding::ASCII);
      else if (useEncoding == 1)
        text = text.convertedTo(TextEncoding::UTF8);
      QByteArray bytes = text.bytes();
      if (bytes.size() > kMaxDatasetBytes) {
        // Text without a stated encoding is cut as if it were UTF-8, so a character is not split
        // if it turns out to be that.
        const bool utf8 = text.encoding() == TextEncoding::UTF8 || text.encoding() == TextEncoding::None;
        bytes = cutOnCharacter(bytes, kMaxDatasetBytes, utf8);
        platform::log(
            QStringLiteral("IPTC: dataset %1 holds %2 bytes, more than a dataset can carry; cut to %3")
                .arg(dataset)
                .arg(text.bytes().size())
                .arg(bytes.size()));
      }
      block.append('\x1C');
      block.append('\x02');
      block.append(static_cast<char>(dataset & 0xFF));
      // The length goes high byte first: 300 bytes are written as 01 2C. The cut above keeps it at
      // 32767 or less, so the top bit stays clear, which the reader relies on.
      block.append(static_cast<char>((bytes.size() >> 8) & 0xFF));
      block.append(static_cast<char>(bytes.size() & 0xFF));
      block.append(bytes);
    }
  }
  return block;
}

// A nil value means the caller has only a key; the first stored value is then looked up, with an
// empty text as the default.
QString IPTCDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  if (!value.isNil()) return value.toQString();
  return Lookup(key, TagValue(""), 1).toQString();
}

void IPTCDataObject::Event_CreateTagNameCache() { FillTagNameCache(kNames); }
