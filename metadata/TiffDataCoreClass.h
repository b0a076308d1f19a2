#pragma once
// The tag store every metadata object rests on: values under text keys, each
// key an ordered list of values indexed from 1, a TIFF field type per key, and
// the hooks (Event_*) through which a subclass names its tags, types them,
// shows their values and reads or writes its raw block.
//
// Keys compare without regard to letter case and are kept in ascending tag
// order: shorter keys first, then by their upper-case text, so four-digit hex
// keys ("0112" < "8769") and decimal IPTC keys ("5" < "25" < "120") come in
// numeric order. The writer emits directory entries in this order.
//
// Errors: only programming errors raise (TagStoreError): Value, Remove and
// Key with a key or index the calling code got wrong. Everything that a
// file's content can cause (a key held with an empty list, a value of an
// unexpected kind) reads as absent.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "metadata/Rational.h"
#include "metadata/TagValue.h"

class ImageMetaData;

class TagStoreError : public std::runtime_error {
 public:
  enum class Kind { KeyNotFound, IndexOutOfRange };
  TagStoreError(Kind kind, const QString& what) : std::runtime_error(what.toStdString()), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Orders keys as the store does (see above); usable for the caches too.
struct TagKeyLess {
  bool operator()(const QString& a, const QString& b) const;
};

// True when `key` names the tag `k`; keys match in any case ("a40a" is
// "A40A").
bool isTagKey(const QString& key, const char* k);

struct TagTableRow;

class TiffDataCoreClass {
 public:
  TiffDataCoreClass() = default;
  virtual ~TiffDataCoreClass() = default;
  TiffDataCoreClass(const TiffDataCoreClass&) = delete;
  TiffDataCoreClass& operator=(const TiffDataCoreClass&) = delete;

  // The picture this store belongs to: a back reference, not owned.
  ImageMetaData* parent = nullptr;
  // The bytes last given to ReadRawData; absent until then.
  std::optional<QByteArray> myRawData;

  // Every byte as two upper-case hex digits, no separators.
  static QString AsHex(const QByteArray& bytes);

  // Appends a value (each item of a list value, one level) and records the
  // key's type, replacing the type held before. An empty list leaves the key
  // held with no values.
  void AddData(const QString& key, int32_t type, const TagValue& value);

  // The value at index (from 1). Raises on a key not held or an index out of
  // range: callers that cannot be sure use Lookup or Get.
  TagValue Value(const QString& key, int index) const;
  // Assigning form: removes the value at index and appends the new value at
  // the end (a, b, c assigned at 1 gives b, c, new). A key not held, or held
  // with an empty list, gets the new value appended whatever the index.
  // Raises on an index outside a non-empty list. The type is not touched.
  void Value(const QString& key, int index, const TagValue& newValue);

  // The i-th key in ascending tag order, i from 0 to Count() - 1.
  QString Key(int i) const;
  int Count() const { return static_cast<int>(data_.size()); }

  // Value(key, index) when that value exists, else the default.
  TagValue Lookup(const QString& key, const TagValue& defaultValue, int index) const;
  bool hasKey(const QString& key) const;

  // The display text of a key's values: one value alone, several as
  // "[a, b, c]" (at most six, then "..."), an empty list "[]". A list value
  // shows that list; any other value shows that value alone. A key not held
  // gives empty text.
  QString StringValue(const QString& key, const TagValue& value = TagValue());
  // The display name, or `unknown TagID: "KEY"`.
  QString TagName(const QString& key);
  // The TIFF field type: the recorded type first, then the subclass's table;
  // 0 when none is known.
  int32_t TagType(const QString& key);

  void ReadRawData(const QByteArray& data);
  // The subclass's serialisation, or the bytes last read when it gives none.
  QByteArray asRawData();

  int ValueCount(const QString& key) const;
  // Removes one value; the key goes with its last value. Raises on a key not
  // held or an index out of range.
  void Remove(const QString& key, int index);

  // An estimate of the bytes the tags take in a TIFF directory.
  double TIFFBlockSize();

  static QString CharToBin(const QString& text);
  static QString StringToBin(const QString& text);

  // The whole value list of a key, shared (null when the key is not held).
  ValueListRef valueList(const QString& key) const;

 protected:
  // Hooks raised by the store; unimplemented ones give empty text or 0.
  virtual QString Event_handleStringValue(const QString& key, const TagValue& value);
  virtual void Event_CreateTagNameCache() {}
  virtual void Event_CreateTagTypeCache() {}
  virtual void Event_ProcessRawData(const QByteArray& data);
  virtual QByteArray Event_GetDataAsRawData() { return QByteArray(); }
  virtual QString Event_ReturnTagName(const QString& key);
  virtual int32_t Event_ReturnTagType(const QString& key);

  // Value(key, index) when that value exists, else nil.
  TagValue Get(const QString& key, int index) const;
  // Nil removes the key's first value (whatever the index; nothing when the
  // key is not held); any other value goes through the assigning Value.
  void Set(const QString& key, const TagValue& value, int index);
  // Six numbers from fixed positions (1-4, 6-7, 9-10, 12-13, 15-16, 18-19);
  // a piece that is not a number counts as 0.
  static TagDate stringToDate(const QByteArray& text);

  // Direct access to the key -> list dictionary, for subclasses that keep a
  // whole list under a key (the IPTC keyword lists).
  void putValueList(const QString& key, const ValueListRef& list);
  // Takes a key away with all its values (nothing when it is not held).
  void removeKey(const QString& key) { eraseKey(key); }

  // The caches; absent (nullopt) until built.
  using NameCache = std::map<QString, QString, TagKeyLess>;
  using TypeCache = std::map<QString, int32_t, TagKeyLess>;
  std::optional<NameCache> TagNameCache;
  std::optional<TypeCache> TagTypeCache;
  // Builds a cache from a table of keys, names and types (for the
  // Event_CreateTag...Cache hooks).
  void FillTagNameCache(const std::vector<TagTableRow>& table);
  void FillTagTypeCache(const std::vector<TagTableRow>& table);

  // Shared accessor patterns of the typed tag properties. "Removing" setters
  // take a present first value away when given their empty value and store
  // everything else (the empty value too, on an absent key).
  int32_t propInt32(const QString& key) const { return Lookup(key, TagValue(0), 1).toInt32(); }
  double propDouble(const QString& key) const { return Lookup(key, TagValue(0), 1).toDouble(); }
  TagString propText(const QString& key) const { return Lookup(key, TagValue(), 1).toTagString(); }
  // Absent, or a value that is not a Rational: a new 0/0 Rational; a nil value
  // stored on purpose: null.
  RationalRef propRationalOrZero(const QString& key) const;
  // The stored Rational itself; null when absent or not a Rational.
  RationalRef propRationalOrNil(const QString& key) const { return Get(key, 1).toRational(); }
  std::optional<TagDate> propDate(const QString& key) const;

  void setRemoving(const QString& key, const TagValue& value, bool isEmpty);
  void setInt32Removing(const QString& key, int32_t v) {
    setRemoving(key, TagValue(static_cast<int>(v)), v == 0);
  }
  void setDoubleRemoving(const QString& key, double v) { setRemoving(key, TagValue(v), v == 0.0); }
  void setTextRemoving(const QString& key, const TagString& v) { setRemoving(key, TagValue(v), v.isEmpty()); }
  void setRationalRemoving(const QString& key, const RationalRef& v) { setRemoving(key, TagValue(v), !v); }
  // No date removes a present first value; no date on an absent key stores
  // nothing.
  void setDateRemoving(const QString& key, const std::optional<TagDate>& v);
  // Always assigns value 1, the empty value included.
  void setPlain(const QString& key, const TagValue& v) { Value(key, 1, v); }

 private:
  using Entry = std::pair<QString, ValueListRef>;
  std::vector<Entry>::const_iterator find(const QString& key) const;
  std::vector<Entry>::iterator find(const QString& key);
  ValueListRef& listOrCreate(const QString& key);
  void eraseKey(const QString& key);

  // The tags held, sorted by TagKeyLess ("AllData").
  std::vector<Entry> data_;
};
