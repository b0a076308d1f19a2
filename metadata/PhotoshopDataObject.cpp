/*
 * Holds Photoshop image resources under hex ID keys and turns them into typed properties, display
 * text and "8BIM" blocks. The values live in the base class; the methods here read and write them
 * as byte arrays through Value, Lookup, Get and Set. The quality decoder serves both the property
 * and the display text, so the two agree on a code. Value indexes count from 1, whereas the key
 * positions walked by the block writer count from 0.
 */
#include "metadata/PhotoshopDataObject.h"

#include "platform/Log.h"

namespace {

// Names are not unique: 0409 and 040C share one, and so do 03FC, 03FF and 0403, so only the key
// identifies a resource. The type column is 0 in every row.
const std::vector<TagTableRow> kNames = {
    {"03E8", u"Picture Information", 0},
    {"03E9", u"Macintosh print manager", 0},
    {"03EA", u"com.apple.print.PageFormatTicket", 0},
    {"03EB", u"Indexed color table", 0},
    {"03ED", u"Resolution Info", 0},
    {"03EE", u"Alpha Channel Names", 0},
    {"03EF", u"Display Info", 0},
    {"03F0", u"Caption", 0},
    {"03F1", u"Border information", 0},
    {"03F2", u"Background Color", 0},
    {"03F3", u"Print Flags", 0},
    {"03F4", u"Grayscale and multichannel halftoning information", 0},
    {"03F5", u"Color halftoning information", 0},
    {"03F6", u"Duotone halftoning information", 0},
    {"03F7", u"Grayscale and multichannel transfer function", 0},
    {"03F8", u"Color transfer functions", 0},
    {"03F9", u"Duotone transfer functions", 0},
    {"03FA", u"Duotone image information", 0},
    {"03FB", u"Black and white values", 0},
    {"03FC", u"Obsolete", 0},
    {"03FD", u"EPS options", 0},
    {"03FE", u"Quick Mask", 0},
    {"03FF", u"Obsolete", 0},
    {"0400", u"Layer state information", 0},
    {"0401", u"Working path", 0},
    {"0402", u"Layers group information", 0},
    {"0403", u"Obsolete", 0},
    {"0404", u"IPTC-NAA", 0},
    {"0405", u"Image mode for raw format files", 0},
    {"0406", u"JPEG quality", 0},
    {"0408", u"Grid and guides information", 0},
    {"0409", u"Thumbnail resource", 0},
    {"040A", u"Copyright", 0},
    {"040B", u"URL", 0},
    {"040C", u"Thumbnail resource", 0},
    {"040D", u"Global Angle", 0},
    {"040E", u"Color samplers resource", 0},
    {"040F", u"ICC Profile", 0},
    {"0410", u"Watermark", 0},
    {"0411", u"ICC Untagged", 0},
    {"0412", u"Effects visible", 0},
    {"0413", u"Spot Halftone", 0},
    {"0414", u"Document specific IDs, layer IDs", 0},
    {"0415", u"Unicode Alpha Names", 0},
    {"0416", u"Indexed Color Table Count", 0},
    {"0417", u"Tansparent Index", 0},
    {"0419", u"Global Altitude", 0},
    {"041A", u"Slices", 0},
    {"041B", u"Workflow URL", 0},
    {"041C", u"Jump To XPEP", 0},
    {"041D", u"Alpha Identifiers", 0},
    {"041E", u"URL List", 0},
    {"0421", u"Version Info", 0},
    {"0BB7", u"Name of clipping path", 0},
    {"2710", u"Print flags information", 0},
};

// The size test matters: empty data or two zero bytes do not count as false.
bool isFalseFlag(const QByteArray& data) { return data.size() == 1 && data[0] == 0; }

}  // namespace

const std::vector<TagTableRow>& PhotoshopDataObject::nameTable() { return kNames; }

// An absent resource must be caught first, because isFalseFlag would not recognise empty data as
// false.
bool PhotoshopDataObject::flag(const QString& key) const {
  if (ValueCount(key) == 0) return false;
  return !isFalseFlag(Value(key, 1).toBytes());
}

bool PhotoshopDataObject::Copyright() const { return flag(QStringLiteral("040A")); }

void PhotoshopDataObject::setCopyright(bool v) {
  Value(QStringLiteral("040A"), 1, TagValue(QByteArray(1, v ? '\x01' : '\x00')));
}

bool PhotoshopDataObject::Watermark() const { return flag(QStringLiteral("0410")); }

void PhotoshopDataObject::setWatermark(bool v) {
  Value(QStringLiteral("0410"), 1, TagValue(QByteArray(1, v ? '\x01' : '\x00')));
}

// The cast to int16_t restores the sign before the range test: bytes FF FD become -3 and give 1,
// 00 08 gives 12, and 00 09 falls outside the range and gives 0.
int32_t PhotoshopDataObject::convertQualityToInteger(const QByteArray& data) {
  if (data.size() < 2) return 0;
  const auto code =
      static_cast<int16_t>((static_cast<unsigned char>(data[0]) << 8) | static_cast<unsigned char>(data[1]));
  return code >= -3 && code <= 8 ? code + 4 : 0;
}

int32_t PhotoshopDataObject::JPEGQuality() const {
  return convertQualityToInteger(Lookup(QStringLiteral("0406"), TagValue(""), 1).toBytes());
}

void PhotoshopDataObject::setJPEGQuality(int32_t v) {
  if (v < 1 || v > 12) return;
  const QString key = QStringLiteral("0406");
  // The inverse of convertQualityToInteger: quality 1 becomes -3, stored as FF FD, and 12 becomes
  // 8, stored as 00 08.
  const auto code = static_cast<int16_t>(v - 4);
  QByteArray data;
  data.append(static_cast<char>((code >> 8) & 0xFF));
  data.append(static_cast<char>(code & 0xFF));
  // Only the two code bytes are replaced. The last three bytes of a present value are carried
  // over, and a new resource gets 00 00 01 in their place.
  if (ValueCount(key) > 0)
    data.append(Value(key, 1).toBytes().right(3));
  else
    data.append(QByteArray("\x00\x00\x01", 3));
  Value(key, 1, TagValue(data));
}

TagString PhotoshopDataObject::URL() const { return Get(QStringLiteral("040B"), 1).toTagString(); }

// Set takes the value before the index, the reverse of Value.
void PhotoshopDataObject::setURL(const TagString& v) { Set(QStringLiteral("040B"), TagValue(v), 1); }

QString PhotoshopDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  const QByteArray bytes = value.toBytes();
  if (isTagKey(key, "040A") || isTagKey(key, "0410") || isTagKey(key, "0411"))
    return isFalseFlag(bytes) ? QStringLiteral("False") : QStringLiteral("True");
  if (isTagKey(key, "040B")) return value.toQString();
  if (isTagKey(key, "0406")) {
    const int32_t q = convertQualityToInteger(bytes);
    QString text = QString::number(q);
    // Tested from the top down, so each step needs only a lower bound: 10 to 12 are Maximum, 8 and
    // 9 High, 5 to 7 Medium, 1 to 4 Low. An unknown code shows a bare "0".
    if (q > 9)
      text += QStringLiteral(" (Maximum)");
    else if (q > 7)
      text += QStringLiteral(" (High)");
    else if (q > 4)
      text += QStringLiteral(" (Medium)");
    else if (q > 0)
      text += QStringLiteral(" (Low)");
    return text;
  }
  if (isTagKey(key, "03EA")) return QStringLiteral("plist data");
  return AsHex(bytes.left(30));
}

QByteArray PhotoshopDataObject::Event_GetDataAsRawData() {
  QByteArray out;
  for (int i = 0; i < Count(); ++i) {
    const QString key = Key(i);
    bool ok = false;
    const uint id = key.toUInt(&ok, 16);
    // The block has two bytes for the ID, so a larger number cannot be stored; such a key is
    // logged and skipped while the others are still written.
    if (!ok || id > 0xFFFF) {
      platform::log(
          QStringLiteral("Photoshop resources: key \"%1\" is no resource ID; not written").arg(key));
      continue;
    }
    // Only the first value of a key is written.
    const QByteArray data = Lookup(key, TagValue(""), 1).toBytes();
    const auto n = static_cast<quint32>(data.size());
    out.append("8BIM", 4);
    out.append(static_cast<char>((id >> 8) & 0xFF));
    out.append(static_cast<char>(id & 0xFF));
    out.append('\0');  // empty name, padded to an even size
    out.append('\0');
    out.append(static_cast<char>((n >> 24) & 0xFF));
    out.append(static_cast<char>((n >> 16) & 0xFF));
    out.append(static_cast<char>((n >> 8) & 0xFF));
    out.append(static_cast<char>(n & 0xFF));
    out.append(data);
    // Pads the data to an even size without counting the extra byte in the length field. Five data
    // bytes give a length of 5 and a block of 4 + 2 + 2 + 4 + 5 + 1 = 18 bytes.
    if (n % 2) out.append('\0');
  }
  return out;
}

void PhotoshopDataObject::Event_CreateTagNameCache() { FillTagNameCache(kNames); }
