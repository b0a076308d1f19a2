#pragma once
// Typed tag properties generated from tables. A tag set lists its properties
// once as X(Name, "KEY", Kind) and expands the list with
// BRISOLA_DECLARE_TAG_PROPERTY in its class and BRISOLA_DEFINE_TAG_PROPERTY
// in its source. Every property addresses value 1 of its key; the getter is
// named after the property, the setter is set<Name>.
//
// Kinds:
//   Int32Removing, DoubleRemoving, TextRemoving, RationalRemoving,
//   DateRemoving   - an absent tag reads 0, 0.0, empty text, a new 0/0
//                    Rational or no date; the empty value (0, zero, empty
//                    text, null, no date) removes a present first value and
//                    is otherwise stored.
//   Int32Plain, TextPlain, DoublePlain
//                  - the same getters; the setter always assigns value 1.
//   RationalFamily - reads the stored Rational itself, null when absent (or
//                    not a Rational); null removes a present first value.
#include <optional>

#include "metadata/TiffDataCoreClass.h"

#define BRISOLA_TAGPROP_TYPE_Int32Removing int32_t
#define BRISOLA_TAGPROP_TYPE_Int32Plain int32_t
#define BRISOLA_TAGPROP_TYPE_DoubleRemoving double
#define BRISOLA_TAGPROP_TYPE_DoublePlain double
#define BRISOLA_TAGPROP_TYPE_TextRemoving TagString
#define BRISOLA_TAGPROP_TYPE_TextPlain TagString
#define BRISOLA_TAGPROP_TYPE_RationalRemoving RationalRef
#define BRISOLA_TAGPROP_TYPE_RationalFamily RationalRef
#define BRISOLA_TAGPROP_TYPE_DateRemoving std::optional<TagDate>

#define BRISOLA_TAGPROP_GET_Int32Removing(key) return propInt32(key)
#define BRISOLA_TAGPROP_GET_Int32Plain(key) return propInt32(key)
#define BRISOLA_TAGPROP_GET_DoubleRemoving(key) return propDouble(key)
#define BRISOLA_TAGPROP_GET_DoublePlain(key) return propDouble(key)
#define BRISOLA_TAGPROP_GET_TextRemoving(key) return propText(key)
#define BRISOLA_TAGPROP_GET_TextPlain(key) return propText(key)
#define BRISOLA_TAGPROP_GET_RationalRemoving(key) return propRationalOrZero(key)
#define BRISOLA_TAGPROP_GET_RationalFamily(key) return propRationalOrNil(key)
#define BRISOLA_TAGPROP_GET_DateRemoving(key) return propDate(key)

#define BRISOLA_TAGPROP_SET_Int32Removing(key, v) setInt32Removing(key, v)
#define BRISOLA_TAGPROP_SET_Int32Plain(key, v) setPlain(key, TagValue(static_cast<int>(v)))
#define BRISOLA_TAGPROP_SET_DoubleRemoving(key, v) setDoubleRemoving(key, v)
#define BRISOLA_TAGPROP_SET_DoublePlain(key, v) setPlain(key, TagValue(v))
#define BRISOLA_TAGPROP_SET_TextRemoving(key, v) setTextRemoving(key, v)
#define BRISOLA_TAGPROP_SET_TextPlain(key, v) setPlain(key, TagValue(v))
#define BRISOLA_TAGPROP_SET_RationalRemoving(key, v) setRationalRemoving(key, v)
#define BRISOLA_TAGPROP_SET_RationalFamily(key, v) Set(key, TagValue(v), 1)
#define BRISOLA_TAGPROP_SET_DateRemoving(key, v) setDateRemoving(key, v)

#define BRISOLA_DECLARE_TAG_PROPERTY(Name, Key, Kind) \
  BRISOLA_TAGPROP_TYPE_##Kind Name() const;           \
  void set##Name(const BRISOLA_TAGPROP_TYPE_##Kind& v);

#define BRISOLA_DEFINE_TAG_PROPERTY_IN(Class, Name, Key, Kind)                                         \
  BRISOLA_TAGPROP_TYPE_##Kind Class::Name() const { BRISOLA_TAGPROP_GET_##Kind(QStringLiteral(Key)); } \
  void Class::set##Name(const BRISOLA_TAGPROP_TYPE_##Kind& v) {                                        \
    BRISOLA_TAGPROP_SET_##Kind(QStringLiteral(Key), v);                                                \
  }

// A table row of key, name and type.
struct TagTableRow {
  const char* key;
  const char16_t* name;
  int32_t type;
};
