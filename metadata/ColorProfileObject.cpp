/*
 * Turns the raw bytes of an ICC profile into header fields and stored tag values, and later turns
 * a stored value into readable text. ProcessColorProfile needs RawData to be filled first; it
 * reads the header at fixed offsets, adds two header entries, then walks the tag table and hands
 * each tag's data whole to AddData. Event_handleStringValue works on such stored bytes and picks
 * the layout by key, then by type, then by the four letters the data starts with. Numbers are read
 * big-endian throughout.
 */
#include "metadata/ColorProfileObject.h"

namespace {

const std::vector<TagTableRow> kNames = {
    {"A2B0", u"AToB0", 0},
    {"A2B1", u"AToB1", 0},
    {"A2B2", u"AToB2", 0},
    {"bXYZ", u"blueMatrixColumn", 0},
    {"bTRC", u"blueTRC", 0},
    {"B2A0", u"BToA0", 0},
    {"B2A1", u"BToA1", 0},
    {"B2A2", u"BToA2", 0},
    {"calt", u"calibrationDateTime", 0},
    {"targ", u"charTarget", 0},
    {"chad", u"chromaticAdaptation", 0},
    {"chrm", u"chromaticity", 0},
    {"clro", u"colorantOrderTag", 0},
    {"clrt", u"colorantTable", 0},
    {"clot", u"colorantTableOut", 0},
    {"cprt", u"copyright", 0},
    {"dmnd", u"deviceMfgDesc", 0},
    {"dmdd", u"deviceModelDesc", 0},
    {"gamt", u"gamut", 0},
    {"kTRC", u"grayTRC", 0},
    {"gXYZ", u"greenMatrixColumn", 0},
    {"gTRC", u"greenTRC", 0},
    {"lumi", u"luminance", 0},
    {"meas", u"measurement", 0},
    {"bkpt", u"mediaBlackPoint", 0},
    {"wtpt", u"mediaWhitePoint", 0},
    {"ncl2", u"namedColor2", 0},
    {"resp", u"outputResponse", 0},
    {"pre0", u"preview0", 0},
    {"pre1", u"preview1", 0},
    {"pre2", u"preview2", 0},
    {"desc", u"profileDescription", 0},
    {"pseq", u"profileSequenceDesc", 0},
    {"rXYZ", u"redmatrixColumn", 0},
    {"rTRC", u"redTRC", 0},
    {"tech", u"technology", 0},
    {"vued", u"viewingCondDesc", 0},
    {"view", u"ViewingConditions", 0},
};

struct SignatureText {
  const char* signature;
  const char* text;
};

const SignatureText kDeviceClasses[] = {
    {"scnr", "Input Device profile"},          {"mntr", "Display Device profile"},
    {"prtr", "Output Device profile"},         {"link", "DeviceLink profile"},
    {"spac", "ColorSpace Conversion profile"}, {"abst", "Abstract profile"},
    {"nmci", "Named color profile"},
};

const SignatureText kPlatforms[] = {
    {"APPL", "Apple Computer, Inc."},
    {"MSFT", "Microsoft Corporation"},
    {"SGI ", "Silicon Graphics, Inc."},
    {"SUNW", "Sun Microsystems, Inc."},
};

const SignatureText kTechnologies[] = {
    {"fscn", "Film Scanner"},
    {"dcam", "Digital Camera"},
    {"rscn", "Reflective Scanner"},
    {"ijet", "Ink Jet Printer"},
    {"twax", "Thermal Wax Printer"},
    {"epho", "Electrophotographic Printer"},
    {"esta", "Electrostatic Printer"},
    {"dsub", "Dye Sublimation Printer"},
    {"rpho", "Photographic Paper Printer"},
    {"fprn", "Film Writer"},
    {"vidm", "Video Monitor"},
    {"vidc", "Video Camera"},
    {"pjtv", "Projection Television"},
    {"CRT ", "Cathode Ray Tube Television"},
    {"PMD ", "Passive Matrix Display"},
    {"AMD ", "Active Matrix Display"},
    {"KPCD", "Photo CD"},
    {"imgs", "Phot Image Setter"},
    {"grav", "Gravure"},
    {"offs", "Offset Lithography"},
    {"silk", "Silkscreen"},
    {"flex", "Flexography"},
};

// The whole signature must match, including the padding space in "CRT " or "SGI ". An unlisted one
// gives an empty string, which the header reading takes as "leave the field alone".
template <size_t N>
QString signatureText(const SignatureText (&table)[N], const QByteArray& signature) {
  for (const SignatureText& row : table)
    if (signature == QByteArray(row.signature)) return QString::fromLatin1(row.text);
  return QString();
}

// Gives 0 when the four bytes are not all there, so callers can read first and test the length
// afterwards.
quint32 u32(const QByteArray& d, qsizetype p) {
  if (p < 0 || p + 4 > d.size()) return 0;
  return (quint32(static_cast<unsigned char>(d[p])) << 24) |
         (quint32(static_cast<unsigned char>(d[p + 1])) << 16) |
         (quint32(static_cast<unsigned char>(d[p + 2])) << 8) | quint32(static_cast<unsigned char>(d[p + 3]));
}

int32_t s32(const QByteArray& d, qsizetype p) { return static_cast<int32_t>(u32(d, p)); }

int16_t s16(const QByteArray& d, qsizetype p) {
  if (p + 2 > d.size()) return 0;
  return static_cast<int16_t>((static_cast<unsigned char>(d[p]) << 8) | static_cast<unsigned char>(d[p + 1]));
}

QString shownBytes(const QByteArray& bytes) { return TagString(bytes).toQString(); }

}  // namespace

const std::vector<TagTableRow>& ColorProfileObject::nameTable() { return kNames; }

void ColorProfileObject::ProcessColorProfile() {
  if (RawData.size() <= 128) return;
  // A working copy one zero byte longer than the profile.
  const QByteArray w = RawData + QByteArray(1, '\0');
  // Counts the added zero byte, so the checks below bound reads of w, not of RawData.
  const qint64 length = w.size();

  PreferredCMMType = w.mid(4, 4);
  // Byte 8 is the whole part and the upper half of byte 9 the tenths: 02 40 gives 2.4.
  ProfileVersion = static_cast<unsigned char>(w[8]) + (static_cast<unsigned char>(w[9]) >> 4) / 10.0;
  const QString device = signatureText(kDeviceClasses, w.mid(12, 4));
  if (!device.isEmpty()) ProfileDevice = device;
  ColorSpace = w.mid(16, 4);
  PCS = w.mid(20, 4);
  CreatedDate = TagDate{s16(w, 24), s16(w, 26), s16(w, 28), s16(w, 30), s16(w, 32), s16(w, 34)};
  AddData(QStringLiteral("dmnd"), 2, TagValue(w.mid(48, 4)));
  AddData(QStringLiteral("dmdd"), 2, TagValue(w.mid(52, 4)));
  const QString platform = signatureText(kPlatforms, w.mid(40, 4));
  if (!platform.isEmpty()) PrimaryPlatform = platform;

  // A profile too short to hold the whole tag count has no tag table.
  if (length < 132) return;
  const quint32 count = u32(w, 128);
  // The count comes from the file and may be huge; the first row that does not fit ends the loop.
  for (quint32 i = 0; i < count; ++i) {
    // A row is 12 bytes: signature, offset, size. Row 2 starts at 132 + 24 = 156.
    const qint64 p = 132 + 12 * qint64(i);
    if (p + 12 > length) break;
    const QByteArray signature = w.mid(p, 4);
    const qint64 offset = u32(w, p + 4);
    const qint64 size = u32(w, p + 8);
    // Both numbers are held in 64 bits, so two values near 4 GB cannot wrap round and pass the
    // test.
    if (offset > length || offset + size > length) break;
    AddData(QString::fromLatin1(signature), 2, TagValue(w.mid(offset, size)));
  }
}

QString ColorProfileObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  const QByteArray bytes = value.toBytes();
  if (isTagKey(key, "0000")) {
    QStringList parts;
    for (int i = 0; i < 4; ++i)
      parts << QString::number(i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0);
    return parts.join(QLatin1Char('.'));
  }
  // The technology signature follows eight leading bytes of the tag's data.
  if (isTagKey(key, "tech")) return signatureText(kTechnologies, bytes.mid(8, 4));
  if (TagType(key) == 7) return AsHex(bytes);
  if (RationalRef r = value.toRational()) return r->StringValue();
  // Drops the eight leading bytes and the last byte. With nothing after the eight, chopped must
  // get 0, as it may not cut more than there is.
  if (bytes.startsWith("text")) return shownBytes(bytes.mid(8).chopped(bytes.size() > 8 ? 1 : 0));
  if (bytes.startsWith("desc")) {
    const int32_t count = s32(bytes, 8);
    if (bytes.size() < 12 || count <= 0) return QString();
    // The stored count includes a closing byte that is not shown: a count of 5 gives four
    // characters from offset 12. A count that runs past the data is cut by mid.
    return shownBytes(bytes.mid(12, count - 1));
  }
  if (bytes.startsWith("mluc")) {
    // Only the first record's size and offset are read, so a text in several languages shows its
    // first entry. The offset counts from the start of the tag's data.
    const int32_t size = s32(bytes, 20);
    const int32_t offset = s32(bytes, 24);
    if (bytes.size() < 28 || size <= 0 || offset < 0 || qint64(offset) + size > bytes.size())
      return QString();
    // The UTF-16 big-endian characters, as the raw bytes.
    return shownBytes(bytes.mid(offset, size));
  }
  return shownBytes(bytes.left(30));
}

void ColorProfileObject::Event_CreateTagNameCache() { FillTagNameCache(kNames); }
