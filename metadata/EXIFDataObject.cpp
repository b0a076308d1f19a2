/*
 * Holds the rows that give the Exif tags their labels and types, and turns a stored tag value into
 * the text shown for it. The rows fill the base class's name and type caches through two
 * overrides. Event_handleStringValue tries its rules in a fixed order: tags with their own format,
 * tags with coded values, type 7 as hex, rationals, and last the plain text. A rule that finds
 * nothing leaves the text empty, and one shared fallback at the end turns that into "Unknown " and
 * the value's bytes in hex.
 */
#include "metadata/EXIFDataObject.h"

#include <QStringDecoder>
#include <cmath>

namespace {

// The key is the tag number in hex and the last column its type number. The same rows fill both
// caches, so a tag added here gets its label and type together; a tag whose value is a code also
// needs rows in kCodes.
const std::vector<TagTableRow> kTable = {
    {"9000", u"Exif Version", 7},
    {"A000", u"Flashpix Version", 7},
    {"A001", u"Color Space", 3},
    {"A002", u"Width", 4},
    {"A003", u"Height", 4},
    {"9101", u"Components Confirguration", 7},
    {"9102", u"Compressed Bits Per Pixel", 5},
    {"927C", u"Maker Note", 7},
    {"9286", u"User Comment", 7},
    {"A004", u"Related Sound File", 2},
    {"9003", u"Original Date", 2},
    {"9004", u"Digitized Date", 2},
    {"9290", u"Sub Seconds of Time", 2},
    {"9291", u"Original Sub Seconds of Time", 2},
    {"9292", u"Digitized Sub Seconds of Time", 2},
    {"829A", u"Exposure Time", 5},
    {"829D", u"F Number", 5},
    {"8822", u"Exposure Program", 3},
    {"8824", u"Spectral Sensitivity", 2},
    {"8827", u"ISO Speed Ratings", 3},
    {"8828", u"OECF", 7},
    {"9201", u"Shutter Speed", 10},
    {"9202", u"Aperture", 5},
    {"9203", u"Brightness", 10},
    {"9204", u"Exposure Bias", 10},
    {"9205", u"Max Aperture", 5},
    {"9206", u"Subject Distance", 5},
    {"9207", u"Metering Mode", 3},
    {"9208", u"Light Source", 3},
    {"9209", u"Flash", 3},
    {"9214", u"Subject Area", 3},
    {"920A", u"Focal Length", 5},
    {"A20B", u"Flash Energy", 5},
    {"A20C", u"Spatial Frequency Response", 7},
    {"A20E", u"Focal Plane X Resolution", 5},
    {"A20F", u"Focal Plane Y Resolution", 5},
    {"A210", u"Focal Plane Resolution Unit", 3},
    {"A214", u"Subject Location", 3},
    {"A215", u"Exposure Index", 5},
    {"A217", u"Sensing Method", 3},
    {"A300", u"File Source", 7},
    {"A301", u"Scene Type", 7},
    {"A302", u"CFA Pattern", 7},
    {"A401", u"Rendered", 3},
    {"A402", u"Exposure Mode", 3},
    {"A403", u"White Balance", 3},
    {"A404", u"Digital Zoom Ratio", 5},
    {"A405", u"35mm Focal Length", 3},
    {"A406", u"Scene Capture Type", 3},
    {"A407", u"Gain Control", 3},
    {"A408", u"Contrast", 3},
    {"A409", u"Saturation", 3},
    {"A40A", u"Sharpness", 3},
    {"A40B", u"Device Setting Description", 7},
    {"A40C", u"Subject Distance Range", 3},
    {"A420", u"Image Unique ID", 2},
    {"A005", u"Interoperability Offset", 4},
};

struct CodeText {
  const char* key;
  int32_t value;
  const char16_t* text;
};

// Meanings of coded values; a code not listed gives empty text (and so the
// "Unknown" form), except where a rule below says otherwise.
const CodeText kCodes[] = {
    {"8822", 0, u"Not Defined"},
    {"8822", 1, u"Manual"},
    {"8822", 2, u"Normal Program"},
    {"8822", 3, u"Aperture priority"},
    {"8822", 4, u"Shutter priority"},
    {"8822", 5, u"Creative program (biased toward depth of field)"},
    {"8822", 6, u"Action program (biased toward fast shutter speed)"},
    {"8822", 7, u"Portrait mode (for closeup photos with the background out of focus)"},
    {"8822", 8, u"Landscape mode (for landscape photos with the background in focus)"},
    {"9207", 0, u"Unknown"},
    {"9207", 1, u"Average"},
    {"9207", 2, u"Center Weighted Average"},
    {"9207", 3, u"Spot"},
    {"9207", 4, u"Multi Spot"},
    {"9207", 5, u"Pattern"},
    {"9207", 6, u"Partial"},
    {"9207", 255, u"Other"},
    {"9208", 0, u"Unknown"},
    {"9208", 1, u"Daylight"},
    {"9208", 2, u"Fluorescent"},
    {"9208", 3, u"Tungsten (incandescent light)"},
    {"9208", 4, u"Flash"},
    {"9208", 9, u"Fine Weather"},
    {"9208", 10, u"Cloudy Weather"},
    {"9208", 11, u"Shade"},
    {"9208", 12, u"Daylight Fluorescent (D 5700 - 7100K)"},
    {"9208", 13, u"Day white fluorescent (N 4600 - 5400K)"},
    {"9208", 14, u"Cool white fluorescent (W 3900 - 4500K)"},
    {"9208", 15, u"White fluorescent (WW 3200 \u2013 3700K)"},
    {"9208", 17, u"Standard Light A"},
    {"9208", 18, u"Standard Light B"},
    {"9208", 19, u"Standard Light C"},
    {"9208", 20, u"D55"},
    {"9208", 21, u"D65"},
    {"9208", 22, u"D75"},
    {"9208", 23, u"D50"},
    {"9208", 24, u"ISO studio tungsten"},
    {"9208", 255, u"other light source"},
    {"A217", 1, u"Not Defined"},
    {"A217", 2, u"One-chip color area sensor"},
    {"A217", 3, u"Two-chip color area sensor"},
    {"A217", 4, u"Three-chip color area sensor"},
    {"A217", 5, u"Color sequential area sensor"},
    {"A217", 7, u"Trilinear Sensor"},
    {"A217", 8, u"Color sequential linear sensor"},
    {"A401", 1, u"Custom process"},
    {"A401", 0, u"Normal Process"},
    {"A402", 0, u"Auto Exposure"},
    {"A402", 1, u"Manual Exposure"},
    {"A402", 2, u"Auto bracket"},
    {"A403", 0, u"Auto white balance"},
    {"A403", 1, u"Manual white balance"},
    {"A406", 0, u"Standard"},
    {"A406", 1, u"Landscape"},
    {"A406", 2, u"Portrait"},
    {"A406", 3, u"Night Scene"},
    {"A407", 0, u"none"},
    {"A407", 1, u"Low gain up"},
    {"A407", 2, u"High gain up"},
    {"A407", 3, u"Low gain down"},
    {"A407", 4, u"High gain down"},
    {"A408", 0, u"Normal"},
    {"A408", 1, u"Soft"},
    {"A408", 2, u"Hard"},
    {"A409", 0, u"Normal"},
    {"A409", 1, u"Low saturation"},
    {"A409", 2, u"High saturation"},
    {"A40A", 0, u"Normal"},
    {"A40A", 1, u"Soft"},
    {"A40A", 2, u"Hard"},
    {"A40C", 0, u"unknown"},
    {"A40C", 1, u"Macro"},
    {"A40C", 2, u"Close View"},
    {"A40C", 3, u"Distant View"},
};

// Asks about the tag alone, not the value. That way an unlisted code of a coded tag, such as 7 for
// 9207, ends in the "Unknown" form instead of being shown as a bare number.
bool hasCodes(const QString& key) {
  for (const CodeText& c : kCodes)
    if (isTagKey(key, c.key)) return true;
  return false;
}

// Empty means the pair is not listed, since every text in kCodes has characters.
QString codeText(const QString& key, int32_t value) {
  for (const CodeText& c : kCodes)
    if (c.value == value && isTagKey(key, c.key)) return QString::fromUtf16(c.text);
  return QString();
}

// A whole number in plain decimal digits (the numerator or denominator of a
// Rational read from a file).
QString plainNumber(double v) {
  // Below 9.0e15 a double holds whole numbers exactly (the limit is 2^53, about 9.007e15) and the
  // value fits a qint64, so the cast loses nothing: 250.0 gives "250".
  if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
    return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', 17);
}

// Takes the value apart by bits: 0 fired, 1 and 2 return light, 3 and 4 mode, 5 no flash function,
// 6 red-eye. For 25 (binary 0011001) bit 0 is set, the return field is 0 and the mode is 3, giving
// "Flash Fired, Auto Mode". A value of 0 gives no pieces, so the caller falls back to the
// "Unknown" form.
QString flashText(int32_t flash) {
  QStringList pieces;
  if (flash & 0x01) pieces << QStringLiteral("Flash Fired");
  switch ((flash >> 1) & 0x03) {
    case 2:
      pieces << QStringLiteral("Strobe return light not detected");
      break;
    case 3:
      pieces << QStringLiteral("Strobe return light detected");
      break;
    default:
      break;
  }
  switch ((flash >> 3) & 0x03) {
    case 1:
      pieces << QStringLiteral("Compulsory flash firing");
      break;
    case 2:
      pieces << QStringLiteral("Compulsory flash suppression");
      break;
    case 3:
      pieces << QStringLiteral("Auto Mode");
      break;
    default:
      break;
  }
  if (flash & 0x20) pieces << QStringLiteral("No flash function");
  if (flash & 0x40) pieces << QStringLiteral("Red-eye reduction supported");
  return pieces.join(QStringLiteral(", "));
}

QString userCommentText(const QByteArray& bytes) {
  // The first eight bytes say how the rest is encoded, and they pick the decoding below. Eight
  // bytes or fewer leave an empty comment.
  const QString code = TiffDataCoreClass::AsHex(bytes.left(8));
  const QByteArray comment = bytes.mid(8);
  if (code == QLatin1String("4153434949000000")) return TagString(comment, TextEncoding::ASCII).toQString();
  if (code == QLatin1String("4A49530000000000"))
    return TagString(comment, TextEncoding::ShiftJIS).toQString();
  if (code == QLatin1String("554E49434F444500")) return TagString(comment, TextEncoding::UTF8).toQString();
  if (code == QLatin1String("0000000000000000")) return TagString(comment, TextEncoding::None).toQString();
  // An unlisted code shows the hex of those eight bytes in place of the comment, whose encoding is
  // then not known.
  return code;
}

}  // namespace

// Adds the class name to each row of the header's list, so a property declared there gets its
// definition here without a second list to keep in step.
#define BRISOLA_EXIF_DEFINE(Name, Key, Kind) BRISOLA_DEFINE_TAG_PROPERTY_IN(EXIFDataObject, Name, Key, Kind)
BRISOLA_EXIF_PROPERTIES(BRISOLA_EXIF_DEFINE)
#undef BRISOLA_EXIF_DEFINE

EXIFDataObject::EXIFDataObject() {
  // The type table must exist before the first AddData.
  TagType(QString());
}

const std::vector<TagTableRow>& EXIFDataObject::table() { return kTable; }

void EXIFDataObject::Event_CreateTagNameCache() { FillTagNameCache(kTable); }

void EXIFDataObject::Event_CreateTagTypeCache() { FillTagTypeCache(kTable); }

// The order of the branches matters: tags with a rule of their own come before the tests by code
// table and by type, which would otherwise take them. For example, 8822 also has rows in kCodes,
// and A300 is of type 7 in kTable.
QString EXIFDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  const QByteArray bytes = value.toBytes();
  const int32_t number = value.toInt32();
  QString text;
  if (isTagKey(key, "829A")) {
    // A stored 1/250 is shown as its decimal value followed by "(1/250)". A value that is no
    // rational leaves the text empty.
    if (RationalRef r = value.toRational()) {
      text = tagvalue::formatHashPattern(r->Value(), 5) + QStringLiteral(" (") + plainNumber(r->numerator) +
             QLatin1Char('/') + plainNumber(r->denominator) + QLatin1Char(')');
    }
  } else if (isTagKey(key, "9000") || isTagKey(key, "A000")) {
    // Puts a point in the middle of four digits: "0220" becomes "02.20", which reads as 2.2.
    const QByteArray version = bytes.left(2) + '.' + bytes.right(2);
    text = tagvalue::formatHashPattern(tagvalue::leadingNumber(version), 2);
  } else if (isTagKey(key, "A001")) {
    if (number == 1)
      text = QStringLiteral("sRGB");
    else if (number == 65535)
      text = QStringLiteral("Uncalibrated");
    else
      text = QStringLiteral("Other (%1)").arg(number);
  } else if (isTagKey(key, "9101")) {
    // Indexed by component code; 0 and codes above 6 are skipped, so 01 02 03 00 gives "YCbCr".
    static const char* const parts[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    for (char b : bytes) {
      const auto c = static_cast<unsigned char>(b);
      if (c >= 1 && c <= 6) text += QLatin1String(parts[c]);
    }
  } else if (isTagKey(key, "9286")) {
    text = userCommentText(bytes);
  } else if (isTagKey(key, "8822")) {
    text = codeText(key, number);
    // Set here so that an unlisted program code does not reach the "Unknown" form.
    if (text.isEmpty()) text = QStringLiteral("reserved");
  } else if (isTagKey(key, "9206")) {
    if (RationalRef r = value.toRational()) text = r->StringValue() + QStringLiteral(" meters");
  } else if (isTagKey(key, "9209")) {
    text = flashText(number);
  } else if (isTagKey(key, "920A")) {
    if (RationalRef r = value.toRational()) text = r->StringValue() + QStringLiteral(" mm");
  } else if (isTagKey(key, "A210")) {
    // 2 is inches; any other number is shown as cm.
    text = number == 2 ? QStringLiteral("Inch") : QStringLiteral("cm");
  } else if (isTagKey(key, "A300")) {
    if (!bytes.isEmpty() && bytes[0] == 3) text = QStringLiteral("DSC");
  } else if (isTagKey(key, "A301")) {
    if (!bytes.isEmpty() && bytes[0] == 1) text = QStringLiteral("Directly photographed image");
  } else if (hasCodes(key)) {
    text = codeText(key, number);
  } else if (TagType(key) == 7) {
    // Shows at most 30 bytes, or 60 hex digits, which keeps long data such as a maker note short.
    text = AsHex(bytes.left(30));
  } else if (RationalRef r = value.toRational()) {
    text = r->StringValue();
  } else {
    text = value.toQString();
  }
  // Unlike the type 7 branch, the hex here is not cut to 30 bytes.
  if (text.isEmpty()) text = QStringLiteral("Unknown ") + AsHex(bytes);
  return text;
}
