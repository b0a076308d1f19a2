/*
 * Supplies the interoperability tags to the shared tag store: one table feeds the name and type
 * caches, and a macro list generates the property accessors. Values are turned into text on
 * request, with a special form for the version tag.
 */
#include "metadata/InteroperabilityDataObject.h"

namespace {

const std::vector<TagTableRow> kTable = {
    {"0001", u"Index", 2},       {"0002", u"Version", 7},      {"1000", u"Image File Format", 2},
    {"1001", u"Image Width", 4}, {"1002", u"Image Length", 4},
};

}  // namespace

#define BRISOLA_INTEROP_DEFINE(Name, Key, Kind) \
  BRISOLA_DEFINE_TAG_PROPERTY_IN(InteroperabilityDataObject, Name, Key, Kind)
// A tag added to the list in the header gets its accessors here, but its label and type need a row
// in kTable.
BRISOLA_INTEROP_PROPERTIES(BRISOLA_INTEROP_DEFINE)
#undef BRISOLA_INTEROP_DEFINE

InteroperabilityDataObject::InteroperabilityDataObject() {
  // The type table must exist before the first AddData.
  TagType(QString());
}

const std::vector<TagTableRow>& InteroperabilityDataObject::table() { return kTable; }

void InteroperabilityDataObject::Event_CreateTagNameCache() { FillTagNameCache(kTable); }

void InteroperabilityDataObject::Event_CreateTagTypeCache() { FillTagTypeCache(kTable); }

QString InteroperabilityDataObject::Event_handleStringValue(const QString& key, const TagValue& value) {
  const QByteArray bytes = value.toBytes();
  QString text;
  if (isTagKey(key, "0002")) {
    // Version digits "0100" read as 01.00.
    const QByteArray version = bytes.left(2) + '.' + bytes.right(2);
    text = tagvalue::formatZeroPattern(tagvalue::leadingNumber(version), 2);
  } else if (RationalRef r = value.toRational()) {
    text = r->StringValue();
  } else {
    text = value.toQString();
  }
  // A value without any text is shown as its bytes in hexadecimal, not as a blank.
  if (text.isEmpty()) text = QStringLiteral("Unknown ") + AsHex(bytes);
  return text;
}
