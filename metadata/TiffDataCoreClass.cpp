/*
 * Stores tags as a vector of key and value-list pairs kept sorted by TagKeyLess, so that lookups
 * can use a binary search. Reads and writes go through find or listOrCreate, and the property
 * helpers at the end build on Value, Remove and ValueCount. Names and types come from caches that
 * are filled on first use, with subclass events as the fallback. The lists are shared pointers, so
 * a list handed out or taken in stays connected to the store. Value indexes count from 1.
 */
#include "metadata/TiffDataCoreClass.h"

#include <algorithm>

#include "metadata/TagProperties.h"

namespace {

QString keyError(const QString& key) { return QStringLiteral("tag key not found: \"%1\"").arg(key); }

QString indexError(const QString& key, int index, qsizetype size) {
  return QStringLiteral("index %1 out of range for tag \"%2\" holding %3 values")
      .arg(index)
      .arg(key)
      .arg(size);
}

// Anything that is not a number reads as 0 rather than failing, while blanks around the digits are
// accepted: " 5" gives 5.
int pieceAt(const QByteArray& text, int from, int length) {
  // Positions count from 1; a piece beyond the end or not a number is 0.
  const QByteArray piece = text.mid(from - 1, length);
  if (piece.isEmpty()) return 0;
  bool ok = false;
  const int v = piece.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

// Shorter keys sort first, and keys of equal length compare without regard to case: "FF" comes
// before "010F", and "010f" and "010F" are the same key. The entries in data_ must stay in this
// order, or the binary searches miss them.
bool TagKeyLess::operator()(const QString& a, const QString& b) const {
  if (a.size() != b.size()) return a.size() < b.size();
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

// ---- lookup of entries ----

std::vector<TiffDataCoreClass::Entry>::const_iterator TiffDataCoreClass::find(const QString& key) const {
  auto it = std::lower_bound(data_.begin(), data_.end(), key,
                             [](const Entry& e, const QString& k) { return TagKeyLess()(e.first, k); });
  // lower_bound stops at the first entry not less than the key. It is a match only when the key is
  // not less than that entry either; otherwise the key is absent.
  if (it != data_.end() && !TagKeyLess()(key, it->first)) return it;
  return data_.end();
}

std::vector<TiffDataCoreClass::Entry>::iterator TiffDataCoreClass::find(const QString& key) {
  auto it = std::lower_bound(data_.begin(), data_.end(), key,
                             [](const Entry& e, const QString& k) { return TagKeyLess()(e.first, k); });
  if (it != data_.end() && !TagKeyLess()(key, it->first)) return it;
  return data_.end();
}

// A new entry goes in at the lower_bound position, which keeps data_ sorted. The reference
// returned points into data_, so it must not be used after another entry is inserted or erased.
ValueListRef& TiffDataCoreClass::listOrCreate(const QString& key) {
  auto it = std::lower_bound(data_.begin(), data_.end(), key,
                             [](const Entry& e, const QString& k) { return TagKeyLess()(e.first, k); });
  if (it == data_.end() || TagKeyLess()(key, it->first)) {
    it = data_.insert(it, Entry(key, std::make_shared<ValueList>()));
  }
  if (!it->second) it->second = std::make_shared<ValueList>();
  return it->second;
}

void TiffDataCoreClass::eraseKey(const QString& key) {
  auto it = find(key);
  if (it != data_.end()) data_.erase(it);
}

// Hands out the stored list itself, not a copy, so changes made through it show in the store. An
// absent key gives null, while a key with no values gives an empty list.
ValueListRef TiffDataCoreClass::valueList(const QString& key) const {
  auto it = find(key);
  return it == data_.end() ? ValueListRef() : it->second;
}

// Keeps the caller's list rather than copying it. Null becomes an empty list because the readers
// dereference the pointer without a check.
void TiffDataCoreClass::putValueList(const QString& key, const ValueListRef& list) {
  listOrCreate(key) = list ? list : std::make_shared<ValueList>();
}

// ---- public operations ----

QString TiffDataCoreClass::AsHex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

void TiffDataCoreClass::AddData(const QString& key, int32_t type, const TagValue& value) {
  ValueListRef& list = listOrCreate(key);
  // A list is appended value by value and not nested: a list of three added to a key holding two
  // leaves five values.
  if (ValueListRef items = value.toList()) {
    // A copy first: the list given may be this very list.
    const ValueList copy = *items;
    list->insert(list->end(), copy.begin(), copy.end());
  } else {
    list->push_back(value);
  }
  if (!TagTypeCache) TagTypeCache.emplace();
  (*TagTypeCache)[key] = type;
}

TagValue TiffDataCoreClass::Value(const QString& key, int index) const {
  auto it = find(key);
  if (it == data_.end()) throw TagStoreError(TagStoreError::Kind::KeyNotFound, keyError(key));
  const ValueList& list = *it->second;
  if (index < 1 || index > static_cast<qsizetype>(list.size()))
    throw TagStoreError(TagStoreError::Kind::IndexOutOfRange, indexError(key, index, list.size()));
  return list[index - 1];
}

// An absent key is created and an empty list is filled without a look at the index. Otherwise the
// range is checked before anything is erased, so a throw leaves the list as it was.
void TiffDataCoreClass::Value(const QString& key, int index, const TagValue& newValue) {
  auto it = find(key);
  if (it == data_.end()) {
    listOrCreate(key)->push_back(newValue);
    return;
  }
  ValueList& list = *it->second;
  if (!list.empty()) {
    if (index < 1 || index > static_cast<qsizetype>(list.size()))
      throw TagStoreError(TagStoreError::Kind::IndexOutOfRange, indexError(key, index, list.size()));
    list.erase(list.begin() + (index - 1));
  }
  list.push_back(newValue);
}

// Counts from 0, unlike value indexes, and follows the sorted order, so the position of a key can
// shift when another is added or removed.
QString TiffDataCoreClass::Key(int i) const {
  if (i < 0 || i >= Count())
    throw TagStoreError(TagStoreError::Kind::IndexOutOfRange,
                        QStringLiteral("key index %1 out of range 0..%2").arg(i).arg(Count() - 1));
  return data_[i].first;
}

// Reads like Value, but gives the default where Value would throw. A stored nil is returned as it
// is and does not turn into the default.
TagValue TiffDataCoreClass::Lookup(const QString& key, const TagValue& defaultValue, int index) const {
  auto it = find(key);
  if (it == data_.end()) return defaultValue;
  const ValueList& list = *it->second;
  if (index < 1 || index > static_cast<qsizetype>(list.size())) return defaultValue;
  return list[index - 1];
}

bool TiffDataCoreClass::hasKey(const QString& key) const { return find(key) != data_.end(); }

// A nil value asks for the stored values, a list is shown in their place, and a single value goes
// straight to the handler. An absent key gives empty text even when a value is passed.
QString TiffDataCoreClass::StringValue(const QString& key, const TagValue& value) {
  auto it = find(key);
  if (it == data_.end()) return QString();
  ValueListRef shown;
  if (value.isNil()) {
    shown = it->second;
  } else if (ValueListRef items = value.toList()) {
    shown = items;
  } else {
    return Event_handleStringValue(key, value);
  }
  // A copy: a handler may change the store.
  const ValueList list = *shown;
  if (list.size() == 1) return Event_handleStringValue(key, list.front());
  QString text = QStringLiteral("[");
  // At most six values are written out: eight values give "[a, b, c, d, e, f...]", exactly six
  // have no dots, and an empty list gives "[]".
  const size_t shownCount = std::min<size_t>(list.size(), 6);
  for (size_t i = 0; i < shownCount; ++i) {
    if (i) text += QStringLiteral(", ");
    text += Event_handleStringValue(key, list[i]);
  }
  if (list.size() > 6) text += QStringLiteral("...");
  text += QLatin1Char(']');
  return text;
}

// The cache is tried first, then the subclass event, then a text naming the key, so the result is
// not empty. An empty name in the cache counts as missing. The second check of the cache is needed
// because the event may leave it unfilled.
QString TiffDataCoreClass::TagName(const QString& key) {
  if (!TagNameCache) Event_CreateTagNameCache();
  QString name;
  if (TagNameCache) {
    auto it = TagNameCache->find(key);
    if (it != TagNameCache->end()) name = it->second;
  }
  if (name.isEmpty()) name = Event_ReturnTagName(key);
  if (name.isEmpty()) name = QStringLiteral("unknown TagID: \"%1\"").arg(key);
  return name;
}

bool isTagKey(const QString& key, const char* k) {
  return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
}

// Starts from an empty cache, so earlier names are dropped; when a key appears twice in the table,
// the later row wins.
void TiffDataCoreClass::FillTagNameCache(const std::vector<TagTableRow>& table) {
  TagNameCache.emplace();
  for (const TagTableRow& row : table)
    (*TagNameCache)[QString::fromLatin1(row.key)] = QString::fromUtf16(row.name);
}

void TiffDataCoreClass::FillTagTypeCache(const std::vector<TagTableRow>& table) {
  TagTypeCache.emplace();
  for (const TagTableRow& row : table) (*TagTypeCache)[QString::fromLatin1(row.key)] = row.type;
}

// An entry in the cache is final even when its type is 0; the event is asked only for keys the
// cache lacks.
int32_t TiffDataCoreClass::TagType(const QString& key) {
  if (!TagTypeCache) Event_CreateTagTypeCache();
  if (TagTypeCache) {
    auto it = TagTypeCache->find(key);
    if (it != TagTypeCache->end()) return it->second;
  }
  return Event_ReturnTagType(key);
}

// The bytes are kept before they are processed, so asRawData can give them back when the subclass
// produces none of its own.
void TiffDataCoreClass::ReadRawData(const QByteArray& data) {
  myRawData = data;
  Event_ProcessRawData(data);
}

QByteArray TiffDataCoreClass::asRawData() {
  QByteArray raw = Event_GetDataAsRawData();
  if (raw.isEmpty() && myRawData) raw = *myRawData;
  return raw;
}

int TiffDataCoreClass::ValueCount(const QString& key) const {
  auto it = find(key);
  return it == data_.end() ? 0 : static_cast<int>(it->second->size());
}

// A key goes away with its last value, so removing from a list of one also makes hasKey false.
// Callers that accept an absent tag ask ValueCount first, because a missing key throws.
void TiffDataCoreClass::Remove(const QString& key, int index) {
  auto it = find(key);
  if (it == data_.end()) throw TagStoreError(TagStoreError::Kind::KeyNotFound, keyError(key));
  ValueList& list = *it->second;
  if (index < 1 || index > static_cast<qsizetype>(list.size()))
    throw TagStoreError(TagStoreError::Kind::IndexOutOfRange, indexError(key, index, list.size()));
  list.erase(list.begin() + (index - 1));
  if (list.empty()) data_.erase(it);
}

double TiffDataCoreClass::TIFFBlockSize() {
  double total = 0;
  // Keys first: TagType may raise a subclass event.
  std::vector<QString> keys;
  keys.reserve(data_.size());
  for (const Entry& e : data_) keys.push_back(e.first);
  for (const QString& key : keys) {
    const int32_t type = TagType(key);
    const double v = ValueCount(key);
    double s = 0;
    switch (type) {
      case 2:
      case 7:
        // Text and raw bytes are measured by the first value alone, and Lookup's nil default makes
        // a tag without values count as 0 bytes.
        s = static_cast<double>(Lookup(key, TagValue(), 1).toBytes().size());
        break;
      case 3:
      case 8:
        s = (v + 1) * 2;
        break;
      case 4:
      case 9:
      case 11:
        s = (v + 1) * 4;
        break;
      case 5:
      case 10:
        s = (v + 1) * 8;
        break;
      default:
        s = v + 1;
        break;
    }
    // Data takes up at least 4 bytes, and 8 more are added per tag. One value of a type not listed
    // above gives 1 + 1 = 2, raised to 4, so the tag adds 12.
    if (s < 4) s = 4;
    total += 8 + s;
  }
  return total;
}

// Looks at the first UTF-16 unit only and pads to 8 digits: "A" is 65, so "1000001" becomes
// "01000001". A unit above 255 gives more than 8 digits, so the pieces StringToBin joins are not
// all of one width.
QString TiffDataCoreClass::CharToBin(const QString& text) {
  if (text.isEmpty()) return QString();
  const uint code = text.at(0).unicode();
  QString bits = QString::number(code, 2);
  while (bits.size() < 8) bits.prepend(QLatin1Char('0'));
  return bits;
}

QString TiffDataCoreClass::StringToBin(const QString& text) {
  QString out;
  for (QChar c : text) out += CharToBin(QString(c));
  return out;
}

// ---- events' defaults ----

QString TiffDataCoreClass::Event_handleStringValue(const QString&, const TagValue&) { return QString(); }

void TiffDataCoreClass::Event_ProcessRawData(const QByteArray&) {}

QString TiffDataCoreClass::Event_ReturnTagName(const QString&) { return QString(); }

int32_t TiffDataCoreClass::Event_ReturnTagType(const QString&) { return 0; }

// ---- protected helpers ----

TagValue TiffDataCoreClass::Get(const QString& key, int index) const {
  return Lookup(key, TagValue(), index);
}

void TiffDataCoreClass::Set(const QString& key, const TagValue& value, int index) {
  if (value.isNil()) {
    // Remove throws for an absent key or an empty list, so the count is asked first and clearing a
    // missing tag does nothing.
    if (ValueCount(key) > 0) Remove(key, 1);
    return;
  }
  Value(key, index, value);
}

// Reads by fixed position and does not look at the separators. "2024:05:17 08:09:10" gives 2024
// from position 1, 5 from 6, 17 from 9, 8 from 12, 9 from 15 and 10 from 18. A text with the date
// alone leaves the time at 0.
TagDate TiffDataCoreClass::stringToDate(const QByteArray& text) {
  return TagDate{pieceAt(text, 1, 4),  pieceAt(text, 6, 2),  pieceAt(text, 9, 2),
                 pieceAt(text, 12, 2), pieceAt(text, 15, 2), pieceAt(text, 18, 2)};
}

// An absent tag or a value of another kind gives a new 0/0 Rational, which is not put in the
// store, so changing it does not set the tag. A stored nil gives null, which callers must expect.
RationalRef TiffDataCoreClass::propRationalOrZero(const QString& key) const {
  if (ValueCount(key) == 0) return Rational::make(0, 0, false);
  const TagValue v = Value(key, 1);
  if (v.isNil()) return RationalRef();
  if (RationalRef r = v.toRational()) return r;
  return Rational::make(0, 0, false);
}

// Goes through the value's text, so a stored date and a text in the same layout both work. Text
// that cannot be read gives a date of zeros; no date means that the tag has no values.
std::optional<TagDate> TiffDataCoreClass::propDate(const QString& key) const {
  if (ValueCount(key) == 0) return std::nullopt;
  return stringToDate(Value(key, 1).toBytes());
}

// The empty value removes something only when there is something to remove. On an absent tag it
// falls through and is stored, so setting an empty value twice on a tag with one value first
// removes the tag and then creates it again.
void TiffDataCoreClass::setRemoving(const QString& key, const TagValue& value, bool isEmpty) {
  if (isEmpty && ValueCount(key) > 0) {
    Remove(key, 1);
    return;
  }
  Value(key, 1, value);
}

void TiffDataCoreClass::setDateRemoving(const QString& key, const std::optional<TagDate>& v) {
  if (!v) {
    if (ValueCount(key) > 0) Remove(key, 1);
    return;
  }
  // The date is stored as ASCII text, not as a value of kind Date, so toDate on the stored value
  // gives nothing and propDate has to parse it.
  Value(key, 1, TagValue(v->toTiffText(), TextEncoding::ASCII));
}
