/*
 * Supplies names, types, readable values and property accessors for the tags of a TIFF directory.
 * Two static tables drive the display side: one gives a key its name and type and is searched
 * through an index built on first use, the other gives the meaning of coded numbers and is scanned
 * row by row. The accessors are generated from the macro lists in the header, except for the
 * software text, which is written by hand. Tag values stay in the base class, so the functions
 * here share only constant data and can be called in any order.
 */
#include "metadata/TIFFDataObject.h"

#include <map>

namespace {

// Name and type of every TIFF tag key; type 0 where none is known.
const std::vector<TagTableRow> kNameTypeTable = {
    {"013B", u"Artist", 2},
    {"0102", u"Bits Per Sample", 3},
    {"0109", u"Cell Length", 3},
    {"0108", u"Cell Width", 3},
    {"0140", u"Color Map", 3},
    {"0103", u"Compression", 3},
    {"8298", u"Copyright", 2},
    {"0132", u"Date & Time", 2},
    {"0152", u"Extra Samples", 1},
    {"010A", u"Fill Order", 3},
    {"0121", u"Free Byte Counts", 4},
    {"0120", u"Free Offsets", 4},
    {"0123", u"Gray Response Curve", 3},
    {"0122", u"Gray Response Unit", 3},
    {"013C", u"Host Computer", 2},
    {"010E", u"Description", 2},
    {"0101", u"Image Height", 4},
    {"0100", u"Image Width", 4},
    {"010F", u"Device Make", 2},
    {"0119", u"Max Sample Value", 3},
    {"0118", u"Min Sample Value", 3},
    {"0110", u"Device Model", 2},
    {"00FE", u"New Subfile Type", 4},
    {"0112", u"Orientation", 3},
    {"0106", u"Photometric Interpretation", 3},
    {"011C", u"Planar Configuration", 3},
    {"0128", u"Resolution Unit", 3},
    {"0116", u"Rows Per Strip", 4},
    {"0115", u"Samples Per Pixel", 3},
    {"0131", u"Software", 2},
    {"0117", u"Strip Byte Counts", 4},
    {"0111", u"Strip OffSets", 4},
    {"00FF", u"Sub File Type", 3},
    {"0107", u"Threshholding", 3},
    {"011A", u"X Resolution", 5},
    {"011B", u"Y Resolution", 5},
    {"010D", u"Document Name", 2},
    {"011D", u"Page Name", 2},
    {"0129", u"Page Number", 3},
    {"011E", u"X Position", 5},
    {"011F", u"Y Position", 5},
    {"013D", u"Predictor", 3},
    {"0142", u"Tile Width", 4},
    {"0143", u"Tile Length", 4},
    {"0144", u"Tile Offsets", 4},
    {"0145", u"Tile Byte Counts", 4},
    {"014C", u"Ink Set", 3},
    {"014E", u"Number Of Inks", 3},
    {"014D", u"Ink Names", 2},
    {"0150", u"Dot Range", 3},
    {"0151", u"Target Printer", 2},
    {"0141", u"Halftone Hints", 3},
    {"0153", u"Sample Format", 3},
    {"0154", u"SMin Sample Value", 2},
    {"0155", u"SMax Sample Value", 2},
    {"013E", u"White Point", 5},
    {"013F", u"Primary Chromaticities", 5},
    {"012D", u"Transfer Function", 3},
    {"0156", u"Transfer Range", 3},
    {"0214", u"Reference Black White", 4},
    {"0211", u"YCBCR Coefficients", 5},
    {"0212", u"YCBCR SubSampling", 3},
    {"0213", u"YCBCR Positioning", 3},
    {"0200", u"JPEG Proc", 3},
    {"0201", u"JPEG Interchange Format", 4},
    {"0202", u"JPEG Interchange Format Length", 4},
    {"0203", u"JPEG Restat Interval", 3},
    {"0205", u"JPEG Lossless Predictors", 3},
    {"0206", u"JPEG Point Transforms", 3},
    {"0207", u"JPEG Q Tables", 4},
    {"0208", u"JPEG DC Tables", 4},
    {"0209", u"JPEG AC Tables", 4},
    {"02BC", u"XMP", 7},
    {"8769", u"Exif IFD Pointer", 4},
    {"8825", u"GPS IFD Pointer", 4},
    {"800D", u"Image ID", 0},
    {"80B9", u"Ref Pts", 0},
    {"80BA", u"Region Track Point", 0},
    {"80BB", u"Region Warp Corners", 0},
    {"80BC", u"Region Affine", 0},
    {"80E3", u"Matteing", 0},
    {"80E4", u"Data Type", 0},
    {"80E5", u"Image Depth", 0},
    {"80E6", u"Tile Depth", 0},
    {"8214", u"Image Full Width", 0},
    {"8215", u"Image Full Length", 0},
    {"8217", u"Wrap Modes", 0},
    {"8218", u"FovCot", 0},
    {"8219", u"Matrix World To Screen", 0},
    {"821A", u"Matrix World To Camera", 0},
    {"827A", u"Writer Serial Number", 0},
    {"828D", u"CFA Repeat Pattern Dim", 0},
    {"828E", u"CFA Pattern", 0},
    {"828F", u"Battery Level", 0},
    {"830E", u"Model Pixel Scale Tag", 0},
    {"83BB", u"IPTC/NAA", 1},
    {"8480", u"Intergraph Matrix Tag", 0},
    {"8482", u"Model Tiepoint Tag", 0},
    {"84E0", u"Site", 0},
    {"84E1", u"Color Sequence", 0},
    {"84E2", u"IT8 Header", 0},
    {"84E3", u"Raster Padding", 0},
    {"84E4", u"Bits Per Run length", 0},
    {"84E5", u"Bits Per Extended Run Length", 0},
    {"84E6", u"Color Table", 0},
    {"84E7", u"Image Color Indicator", 0},
    {"84E8", u"Background Color Indicator", 0},
    {"84E9", u"Image Color Value", 0},
    {"84EA", u"Background Color Value", 0},
    {"84EB", u"Pixel Intensity Range", 0},
    {"84EC", u"Transparency Indicator", 0},
    {"84ED", u"Color Characterization", 0},
    {"84EE", u"HC Usage", 0},
    {"84EF", u"Trap Indicator", 0},
    {"84F0", u"CMYK Equivalent", 0},
    {"84F1", u"Reserved_TIFF_IT_1", 0},
    {"84F2", u"Reserved_TIFF_IT_2", 0},
    {"84F3", u"Reserved_TIFF_IT_3", 0},
    {"85B8", u"Frame Count", 0},
    {"85D8", u"Model Transformation Tag", 0},
    {"8649", u"Photoshop Image Resources", 0},
    {"8773", u"ICC Profile", 7},
    {"87AF", u"Geo Key Directory Tag", 0},
    {"87B0", u"Geo Double Params Tag", 0},
    {"87B1", u"Geo ASCII Params Tag", 0},
    {"87BE", u"JBIG Options", 0},
    {"8829", u"Interlace", 0},
    {"882A", u"Time Zone Offset", 0},
    {"882B", u"Self Timer Mode", 0},
    {"885C", u"Fax Rec Params", 0},
    {"885D", u"Fax Sub Address", 0},
    {"885E", u"Fax Recv Time", 0},
    {"8871", u"FedEx EDR", 0},
    {"920B", u"Flash Energy", 0},
    {"920C", u"Spatial Frequency Response", 0},
    {"920D", u"Noise", 0},
    {"920E", u"Focal Plane X Resolution", 0},
    {"920F", u"Focal Plane Y Resolution", 0},
    {"9210", u"Focal Plane Resolution Unit", 0},
    {"9211", u"Image Number", 0},
    {"9212", u"Security Classification", 0},
    {"9213", u"Image History", 0},
    {"9215", u"Exposure Index", 0},
    {"9216", u"TIFF/EPS Standard ID", 0},
    {"9217", u"Sensing Method", 0},
    {"923F", u"StoNits", 0},
    {"935C", u"Image Source Data", 0},
    {"C4A5", u"Print IM Data", 0},
    {"C44F", u"Photoshop Annotations", 0},
    {"EDED", u"Originating URL", 0},
    {"FFFF", u"DCS Hue Shift Values", 0},
    {"C612", u"DNGVersion", 1},
    {"C613", u"DNGBackwardVersion", 1},
    {"C614", u"UniqueCameraModel", 2},
    {"C615", u"LocalizedCameraModel", 2},
    {"C616", u"CFAPlaneColor", 1},
    {"C617", u"CFALayout", 3},
    {"C618", u"LinerizationTable", 3},
    {"C619", u"BlackLevelRepeatDim", 3},
    {"C61A", u"BlackLevel", 3},
    {"C61B", u"BlackLevelDeltaH", 10},
    {"C61C", u"BlackLevelDeltaV", 10},
    {"C61D", u"WhiteLevel", 3},
    {"C61E", u"DefaultScale", 5},
    {"C65C", u"BestQualityScale", 5},
    {"C61F", u"DefaultCropOrigin", 3},
    {"C620", u"DefaultCropSize", 3},
    {"C65A", u"CalibrationIlluminant1", 3},
    {"C65B", u"CalibrationIlluminant2", 3},
    {"C621", u"ColorMatrix1", 10},
    {"C622", u"ColorMatrix2", 10},
    {"C623", u"CameraCalibration1", 10},
    {"C624", u"CameraCalibration2", 10},
    {"C625", u"ReductionMatrix1", 10},
    {"C626", u"ReductionMatrix2", 10},
    {"C627", u"AnalogBalance", 5},
    {"C628", u"AsShotNeutral", 3},
    {"C629", u"AsShotWhiteXY", 5},
    {"C62A", u"BaselineExposure", 10},
    {"C62B", u"BaselineNoise", 5},
    {"C62C", u"BaselineSharpness", 5},
    {"C62D", u"BayerGreenSplit", 4},
    {"C62E", u"LinearResponseLimit", 5},
    {"C62F", u"CameraSerialNumber", 2},
    {"C630", u"lensInfo", 5},
    {"C631", u"ChromaBlurRadius", 5},
    {"C632", u"AntiAliasStrength", 5},
    {"C634", u"DNGPrivateData", 1},
    {"C635", u"MakerNoteSafety", 3},
    {"C633", u"ShadowScale", 5},
    {"C65D", u"RawDataUniqueID", 1},
    {"C68B", u"OriginalRawFileName", 2},
    {"C68C", u"OriginalRawFileData", 7},
    {"C68D", u"ActiveArea", 3},
    {"C68E", u"MaskedAreas", 3},
    {"C68F", u"AsShotICCProfile", 7},
    {"C690", u"AsShotPreProfileMatrix", 10},
    {"C691", u"CurrentICCProfile", 7},
    {"C692", u"CurrentPreProfileMatrix", 10},
    {"4746", u"Windows® Rating", 1},
    {"4747", u"Microsoft® Digital Image Pro Tags", 1},
    {"9C9B", u"Windows® Title", 1},
    {"9C9C", u"Windows® Comment", 1},
    {"9C9D", u"Windows® Author", 1},
    {"9C9E", u"Windows® Keywords", 1},
    {"9C9F", u"Windows® Subject", 1},
    {"014A", u"SubIFDs", 0},
};

// One meaning of one number under one key; a key has as many rows as it has known numbers. The
// value is 32 bits wide because codes such as 32773 and 34892 do not fit a signed 16-bit field.
struct ValueTextRow {
  const char* key;
  int32_t value;
  const char16_t* text;
};

// Meanings of coded values.
const ValueTextRow kValueTexts[] = {
    {"0103", 1, u"No compression"},
    {"0103", 2, u"CCITT Group 3 1-Dimensional Modified Huffman run length encoding."},
    {"0103", 3, u"T4-encoding: CCITT T.4 bi-level encoding."},
    {"0103", 4, u"T6-encoding: CCITT T.6 bi-level encoding."},
    {"0103", 5, u"LZW"},
    {"0103", 6, u"JPEG"},
    {"0103", 7, u"JPEG"},
    {"0103", 32773, u"PackBits compression, a simple byte-oriented run length scheme."},
    {"0112", 1, u"Normal (0 deg)"},
    {"0112", 2, u"Mirrored"},
    {"0112", 3, u"Upsidedown"},
    {"0112", 4, u"Upsidedown Mirrored"},
    {"0112", 5, u"90 deg CW Mirrored"},
    {"0112", 6, u"90 deg CCW"},
    {"0112", 7, u"90 deg CCW Mirrored"},
    {"0112", 8, u"90 deg CW"},
    {"0152", 0, u"Unspecified Data"},
    {"0152", 1, u"Associated alpha data (with pre-multiplied color)"},
    {"0152", 2, u"Unassociated alpha data"},
    {"010A", 1, u"High-order"},
    {"010A", 2, u"Low-order"},
    {"0106", 0, u"White is Zero"},
    {"0106", 1, u"Black is Zero"},
    {"0106", 2, u"RGB"},
    {"0106", 3, u"RGB Palette Color"},
    {"0106", 4, u"Transparency Mask"},
    {"0106", 5, u"CMYK"},
    {"0106", 6, u"YCbCr"},
    {"0106", 8, u"1976 CIE L*a*b*"},
    {"0106", 32803, u"CFA (Color Filter Array)."},
    {"0106", 34892, u"LinearRaw"},
    {"0122", 1, u"Number represents tenths of a unit"},
    {"0122", 2, u"Number represents hundreths of a unit"},
    {"0122", 3, u"Number represents thousandths of a unit"},
    {"0122", 4, u"Number represents ten-thousandths of a unit"},
    {"0122", 5, u"Number represents hundred-thousandths of a unit"},
    {"0128", 1, u"No absolute unit"},
    {"0128", 2, u"Inch"},
    {"0128", 3, u"Centimeter"},
    {"00FF", 1, u"Full-Resolution Image"},
    {"00FF", 2, u"Reduced-resolution Image"},
    {"00FF", 3, u"A single page of a multi-page image"},
    {"0107", 1, u"No dithering"},
    {"0107", 2, u"An Ordered dither or halftone"},
    {"0107", 3, u"A randomized process"},
    {"014C", 1, u"CMYK"},
    {"014C", 2, u"not CMYK"},
    {"0153", 1, u"unsigned integer data"},
    {"0153", 2, u"two's complement signed integer data"},
    {"0153", 3, u"IEEE floating point data (IEEE)"},
    {"0153", 4, u"undefined data format"},
    {"0213", 1, u"centered"},
    {"0213", 2, u"cosited"},
    {"0200", 1, u"Baseline sequential process"},
    {"0200", 14, u"Lossless process with Huffman coding"},
    {"C617", 1, u"Rectangular (or square) layout"},
    {"C617", 2, u"Staggered layout A"},
    {"C617", 3, u"Staggered layout B"},
    {"C617", 4, u"Staggered layout C"},
    {"C617", 5, u"Staggered layout D"},
    {"C619", 0, u"BlackLevelRepeatRows"},
    {"C619", 1, u"BlackLevelRepeatCols"},
    {"C635", 0, u"Unsafe"},
    {"C635", 1, u"Safe"},
    {"00FE", 0, u"High Resolution Version"},
    {"00FE", 1, u"Low Resolution Version"},
};

// Built once, on the first call, and kept for the life of the program. That call must come after
// kNameTypeTable has been constructed, so it must not be made from the initializer of a global in
// another source file. The map points at the table's rows instead of copying them, which holds
// only while the vector is never changed; it is const for that reason too.
const std::map<QString, const TagTableRow*, TagKeyLess>& nameTypeIndex() {
  static const std::map<QString, const TagTableRow*, TagKeyLess> index = [] {
    std::map<QString, const TagTableRow*, TagKeyLess> m;
    // emplace leaves an existing entry alone, so if a key were listed twice the first row would
    // win.
    for (const TagTableRow& row : kNameTypeTable) m.emplace(QString::fromLatin1(row.key), &row);
    return m;
  }();
  return index;
}

// Tells whether a key is coded at all, apart from whether a given number has a meaning. The
// display code needs the difference: orientation 9 has no text, yet it must not be shown as a
// plain value.
bool hasValueTexts(const QString& key) {
  for (const ValueTextRow& row : kValueTexts)
    if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Gives a null string when the pair is not listed, which the caller takes as the sign to fall
// back. Keys compare without regard to case, so "010a" with 1 finds "High-order" just as "010A"
// does.
QString valueText(const QString& key, int32_t value) {
  for (const ValueTextRow& row : kValueTexts)
    if (row.value == value && key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
      return QString::fromUtf16(row.text);
  return QString();
}

}  // namespace

// Adds the class name to the three columns of a property row, so that the list in the header also
// produces the definitions. Declarations and definitions therefore come from the same rows and
// cannot drift apart.
#define BRISOLA_TIFF_DEFINE(Name, Key, Kind) BRISOLA_DEFINE_TAG_PROPERTY_IN(TIFFDataObject, Name, Key, Kind)
BRISOLA_TIFF_PROPERTIES(BRISOLA_TIFF_DEFINE)
#undef BRISOLA_TIFF_DEFINE

#define BRISOLA_TIFF_DEFINE_WINDOWS_TEXT(Name, Key)                                   \
  TagString TIFFDataObject::Name() const { return windowsText(QStringLiteral(Key)); } \
  void TIFFDataObject::set##Name(const TagString& v) { setWindowsText(QStringLiteral(Key), v); }
BRISOLA_TIFF_WINDOWS_TEXTS(BRISOLA_TIFF_DEFINE_WINDOWS_TEXT)
#undef BRISOLA_TIFF_DEFINE_WINDOWS_TEXT

const std::vector<TagTableRow>& TIFFDataObject::nameTypeTable() { return kNameTypeTable; }

// The stored bytes are first marked as UTF-16 little-endian, then decoded through QString and
// wrapped again, so callers get ordinary text and not the two-byte form held in the tag.
TagString TIFFDataObject::windowsText(const QString& key) const {
  const QByteArray bytes = Get(key, 1).toBytes();
  return TagString(TagString(bytes, TextEncoding::UTF16LE).toQString());
}

// Marked text is converted, so "A" becomes 41 00. Unmarked text keeps its bytes and only gains the
// mark: the two bytes 41 42 would read back as the single character U+4241, not as "AB". Callers
// holding ordinary text must therefore pass it with its encoding.
void TIFFDataObject::setWindowsText(const QString& key, const TagString& v) {
  // A text without an encoding mark is taken as UTF-16 bytes already.
  const TagString wide = v.encoding() == TextEncoding::None ? v.withEncoding(TextEncoding::UTF16LE)
                                                            : v.convertedTo(TextEncoding::UTF16LE);
  Set(key, TagValue(wide), 1);
}

TagString TIFFDataObject::Software() const { return propText(QStringLiteral("0131")); }

void TIFFDataObject::setSoftware(const TagString& v) {
  const QString key = QStringLiteral("0131");
  // Remove is reached only when the key holds a value; an empty text for an absent key goes on to
  // the store below.
  if (v.isEmpty() && ValueCount(key) > 0) {
    Remove(key, 1);
    return;
  }
  // Both unmarked and ASCII text are stored unchanged. For other encodings withEncoding swaps the
  // mark and converts nothing, so a UTF-8 "é" stays the two bytes C3 A9.
  const bool plain = v.encoding() == TextEncoding::None || v.encoding() == TextEncoding::ASCII;
  Value(key, 1, TagValue(plain ? v : v.withEncoding(TextEncoding::ASCII)));
}

// A key outside the table gives a null string, not an error.
QString TIFFDataObject::Event_ReturnTagName(const QString& key) {
  const auto& index = nameTypeIndex();
  auto it = index.find(key);
  return it == index.end() ? QString() : QString::fromUtf16(it->second->name);
}

// A result of 0 covers two cases that the caller cannot tell apart here: a key outside the table,
// and a listed key whose type is not known, such as 8649.
int32_t TIFFDataObject::Event_ReturnTagType(const QString& key) {
  const auto& index = nameTypeIndex();
  auto it = index.find(key);
  return it == index.end() ? 0 : it->second->type;
}

// Picks the text by key first and by type last, and the order matters. Extra Samples, XMP and the
// Windows texts have type 1 or 7 in the table, so testing the type first would show them as hex
// bytes.
QString TIFFDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  QString text;
  if (hasValueTexts(key)) {
    const int32_t n = value.toInt32();
    text = valueText(key, n);
    // Compression names its unknown numbers in decimal, so 99 shows "Unknown compression (99)".
    // Other coded tags leave the text empty here and reach the hex fallback at the end.
    if (text.isEmpty() && isTagKey(key, "0103")) text = QStringLiteral("Unknown compression (%1)").arg(n);
  } else if (isTagKey(key, "828E")) {
    // One letter per byte, so 00 01 01 02 shows "RGGB". Bytes above 2 add nothing, and if no byte
    // is recognised the text stays empty for the fallback.
    for (char b : value.toBytes()) {
      if (b == 0)
        text += QLatin1Char('R');
      else if (b == 1)
        text += QLatin1Char('G');
      else if (b == 2)
        text += QLatin1Char('B');
    }
  } else if (isTagKey(key, "02BC")) {
    // Reports only that the tag is there; the packet itself is not decoded or shown.
    text = QStringLiteral("True");
  } else if (isTagKey(key, "4747") || isTagKey(key, "9C9B") || isTagKey(key, "9C9C") ||
             isTagKey(key, "9C9D") || isTagKey(key, "9C9E") || isTagKey(key, "9C9F")) {
    // Decodes here without windowsText because the value to show is passed in and need not be the
    // first one stored under the key.
    text = TagString(value.toBytes(), TextEncoding::UTF16LE).toQString();
  } else {
    // Byte data is cut to its first 30 bytes to keep the text short. Other types are shown as a
    // fraction if the value yields one, otherwise as text. The null test on the reference makes
    // that choice, so r is used only when it is set.
    const int32_t type = TagType(key);
    if (type == 7 || type == 1) {
      text = AsHex(value.toBytes().left(30));
    } else if (RationalRef r = value.toRational()) {
      text = r->StringValue();
    } else {
      text = value.toQString();
    }
  }
  // Catches each branch that found nothing to show, such as orientation 9, so the result is never
  // empty. Unlike the hex form above, this one covers all the bytes of the value.
  if (text.isEmpty()) text = QStringLiteral("Unknown ") + AsHex(value.toBytes());
  return text;
}
