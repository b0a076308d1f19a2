/*
 * Turns the raw values of GPS tags into display text and gives the store its label and type
 * lookups. One table of key, label and type number feeds both caches, so a new tag needs a single
 * row there. Event_handleStringValue first matches the keys whose values are codes and translates
 * them. Any other key falls through to a display chosen by its type in the table, then by the form
 * of its value. A code without a known meaning gives an empty text, not the raw code.
 */
#include "metadata/GPSDataObject.h"

namespace {

const std::vector<TagTableRow> kTable = {
    {"0000", u"GPS Tag Version", 1},
    {"0001", u"North or South Latitude", 2},
    {"0002", u"Latitude", 5},
    {"0003", u"East or West Longitude", 2},
    {"0004", u"Longitude", 5},
    {"0005", u"Altitude Reference", 1},
    {"0006", u"Altitude", 5},
    {"0007", u"GPS time (atomic clock)", 5},
    {"0008", u"GPS satelites used for measurement", 2},
    {"0009", u"GPS receiver status", 2},
    {"000A", u"GPS measurement mode", 2},
    {"000B", u"Measurement precision", 5},
    {"000C", u"Speed Unit", 2},
    {"000D", u"Speed of GPS receiver", 5},
    {"000E", u"Reference for direction of movement", 2},
    {"000F", u"Direction of movement", 5},
    {"0010", u"Reference for direction of image", 2},
    {"0011", u"Direction of Image", 5},
    {"0012", u"Geodetic survey data used", 2},
    {"0013", u"Reference for latitude of destination", 2},
    {"0014", u"Latitude of destination", 5},
    {"0015", u"Reference for longitude of destination", 2},
    {"0016", u"Longitude of destination", 5},
    {"0017", u"Reference for bearing to destination", 2},
    {"0018", u"Bearing of destination", 5},
    {"0019", u"Reference for distance to destination", 2},
    {"001A", u"Distance to destination", 5},
    {"001B", u"Name of GPS processing method", 7},
    {"001C", u"Name of GPS area", 7},
    {"001D", u"GPS Date", 2},
    {"001E", u"GPS differential correction", 3},
};

// A letter code: the value's text without surrounding blanks, any case.
QString pick(const QString& code, std::initializer_list<std::pair<const char*, const char*>> choices) {
  // The first match wins. The choices hold Latin-1 literals, so a non-Latin label would need
  // another conversion here.
  for (const auto& [letter, text] : choices)
    if (code.compare(QLatin1String(letter), Qt::CaseInsensitive) == 0) return QString::fromLatin1(text);
  // A null string tells the caller that the letter is not in the list; it is returned as the
  // display text unchanged.
  return QString();
}

}  // namespace

GPSDataObject::GPSDataObject() {
  // The type table must exist before the first AddData.
  TagType(QString());
}

const std::vector<TagTableRow>& GPSDataObject::table() { return kTable; }

void GPSDataObject::Event_CreateTagNameCache() { FillTagNameCache(kTable); }

void GPSDataObject::Event_CreateTagTypeCache() { FillTagTypeCache(kTable); }

// The value is taken in two forms at once: raw bytes for tags whose bytes are numbers, and trimmed
// text for tags that hold a letter or digit.
QString GPSDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  const QByteArray bytes = value.toBytes();
  const QString code = value.toQString().trimmed();
  if (isTagKey(key, "0000")) {
    // Four version numbers; a missing byte shows as 0.
    QStringList parts;
    for (int i = 0; i < 4; ++i)
      parts << QString::number(i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0);
    return parts.join(QLatin1Char('.'));
  }
  if (isTagKey(key, "0005")) {
    // Indexing an empty array is not allowed, so this test must come before the two comparisons.
    if (bytes.isEmpty()) return QString();
    if (bytes[0] == 0) return QStringLiteral("Sea level");
    if (bytes[0] == 1) return QStringLiteral("Sea level reference (negative value)");
    return QString();
  }
  if (isTagKey(key, "0009"))
    return pick(code, {{"A", "Measurement in progress"}, {"V", "Measurement Interoperability"}});
  if (isTagKey(key, "000A")) {
    // The mode is held as text, so it is converted before it is compared with 2 and 3.
    const double mode = tagvalue::leadingNumber(code.toLatin1());
    if (mode == 2) return QStringLiteral("2-dimensional measurement");
    if (mode == 3) return QStringLiteral("3-dimensional measurement");
    return QString();
  }
  if (isTagKey(key, "000C"))
    return pick(code, {{"K", "Kilometers per hour"}, {"M", "Miles per hour"}, {"N", "Knots"}});
  if (isTagKey(key, "000E") || isTagKey(key, "0010"))
    return pick(code, {{"T", "True direction"}, {"M", "Magnetic direction"}});
  // These texts differ from the pair above in the capital of "Direction", so joining the branches
  // would change what is shown.
  if (isTagKey(key, "0017")) return pick(code, {{"T", "True Direction"}, {"M", "Magnetic Direction"}});
  if (isTagKey(key, "0019")) return pick(code, {{"K", "Kilometers"}, {"M", "Miles"}, {"N", "Knots"}});
  if (isTagKey(key, "001E")) {
    const int32_t n = value.toInt32();
    if (n == 0) return QStringLiteral("Measurement without differential correction");
    if (n == 1) return QStringLiteral("Differential correction applied");
    return QString();
  }
  // Type 7 data have no known text form and are shown as hexadecimal. This test comes before the
  // rational one, so the type in the table decides first.
  if (TagType(key) == 7) return AsHex(bytes);
  if (RationalRef r = value.toRational()) return r->StringValue();
  return value.toQString();
}
