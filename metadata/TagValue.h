#pragma once
// The values a tag store holds: texts (bytes with an optional encoding mark),
// 32-bit integers, floating numbers, shared Rationals, shared value lists and
// dates. Every conversion here is total: a value of an unexpected kind, NaN,
// infinities or numbers beyond 32 bits never throw, they saturate or read as
// empty.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class Rational;
using RationalRef = std::shared_ptr<Rational>;

// The character encoding a text declares. Marking a text (withEncoding) keeps
// its bytes; converting it (convertedTo) re-encodes the characters.
enum class TextEncoding { None, ASCII, UTF8, UTF16LE, ShiftJIS };

class TagString {
 public:
  TagString() = default;
  TagString(const QByteArray& bytes, TextEncoding encoding = TextEncoding::None)
      : bytes_(bytes), encoding_(encoding) {}
  // Program texts are UTF-8 and are marked so.
  TagString(const char* utf8) : bytes_(utf8), encoding_(TextEncoding::UTF8) {}
  TagString(const QString& text) : bytes_(text.toUtf8()), encoding_(TextEncoding::UTF8) {}

  const QByteArray& bytes() const { return bytes_; }
  TextEncoding encoding() const { return encoding_; }
  bool isEmpty() const { return bytes_.isEmpty(); }
  qsizetype size() const { return bytes_.size(); }

  // Same bytes, another mark.
  TagString withEncoding(TextEncoding encoding) const { return TagString(bytes_, encoding); }
  // Same characters, re-encoded (ASCII drops what has no ASCII form). A text
  // without a mark is read as UTF-8 when it is valid UTF-8, else as Latin-1.
  TagString convertedTo(TextEncoding encoding) const;
  // The characters, decoded by the mark.
  QString toQString() const;

  bool operator==(const TagString& other) const {
    return bytes_ == other.bytes_ && encoding_ == other.encoding_;
  }

 private:
  QByteArray bytes_;
  TextEncoding encoding_ = TextEncoding::None;
};

// A date and time as six numbers, kept exactly as read (a camera's
// "0000:00:00 00:00:00" survives a round trip).
struct TagDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  static TagDate fromQDateTime(const QDateTime& dt);
  // Local time; invalid when the numbers name no real date.
  QDateTime toQDateTime() const;
  // YYYY:MM:DD HH:MM:SS (the year in four digits, every other field in two).
  QByteArray toTiffText() const;
  bool operator==(const TagDate& o) const = default;
};

class TagValue;
using ValueList = std::vector<TagValue>;
using ValueListRef = std::shared_ptr<ValueList>;

class TagValue {
 public:
  enum class Kind { Nil, Text, Int, UInt, Double, Rational, List, Date };

  TagValue() = default;
  TagValue(std::nullptr_t) {}
  TagValue(int v) : v_(static_cast<int32_t>(v)) {}
  TagValue(unsigned v) : v_(static_cast<uint32_t>(v)) {}
  TagValue(double v) : v_(v) {}
  TagValue(const TagString& s) : v_(s) {}
  TagValue(const QByteArray& bytes, TextEncoding e = TextEncoding::None) : v_(TagString(bytes, e)) {}
  TagValue(const char* utf8) : v_(TagString(utf8)) {}
  TagValue(const QString& text) : v_(TagString(text)) {}
  // A null reference is the nil value.
  TagValue(const RationalRef& r);
  TagValue(const ValueListRef& list);
  TagValue(const TagDate& d) : v_(d) {}

  // Numbers from outside (64-bit sizes, file fields) saturate into 32 bits.
  static TagValue fromInt64(int64_t v);
  static TagValue fromUInt64(uint64_t v);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNil() const { return kind() == Kind::Nil; }
  bool isRational() const { return kind() == Kind::Rational; }
  bool isList() const { return kind() == Kind::List; }
  bool isText() const { return kind() == Kind::Text; }
  bool isNumber() const;

  // The value's text: a text unchanged, a whole number in decimal digits, a
  // floating number in its shortest exact form, a Rational as its display
  // text, a date as TIFF date-time text, nil and lists as empty text.
  TagString toTagString() const;
  QByteArray toBytes() const { return toTagString().bytes(); }
  QString toQString() const { return toTagString().toQString(); }
  // As a signed 32-bit integer: fraction dropped towards zero, saturating;
  // NaN, nil, lists and texts without a leading number give 0.
  int32_t toInt32() const;
  // As a 64-bit float; a Rational gives its quotient, a text its leading number.
  double toDouble() const;
  // The shared Rational itself; null for any other kind.
  RationalRef toRational() const;
  // The shared list itself; null for any other kind.
  ValueListRef toList() const;
  std::optional<TagDate> toDate() const;

 private:
  std::variant<std::monostate, TagString, int32_t, uint32_t, double, RationalRef, ValueListRef, TagDate> v_;
};

namespace tagvalue {

// Saturating conversions of outside numbers.
int32_t saturateToInt32(double v);
int32_t saturateToInt32(int64_t v);

// Reads the leading decimal number of a text by the program's one rule
// (platform::numberValue): blanks skipped, optional sign, digits, fraction,
// exponent; 0 when there is none.
double leadingNumber(const QByteArray& text);

// Number pattern "-#.##" and its kin: at most `decimals` decimals, rounded
// half away from zero, no trailing zeros, no leading zero before the
// separator, the separator always written, a minus sign only before a
// negative result. The separator is the locale's. Infinities give INF/-INF,
// not-a-number NAN.
QString formatHashPattern(double v, int decimals);
// Pattern "-0.00": at least one integer digit and exactly `decimals` decimals.
QString formatZeroPattern(double v, int decimals);
// The locale's decimal separator.
QString decimalSeparator();

}  // namespace tagvalue
