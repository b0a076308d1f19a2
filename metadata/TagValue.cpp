/*
 * Converts tag values between the kinds a tag can hold and into text, numbers or dates. Most
 * conversions branch on the kind held in the variant; a Rational is asked for its own text or
 * quotient, and text read as a number goes through leadingNumber. Re-encoding is done in two
 * steps: toQString decodes by the mark, then convertedTo encodes the characters anew. The tagvalue
 * helpers at the end clamp numbers to 32 bits and write the two number patterns.
 */
#include "metadata/TagValue.h"

#include <QDate>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTime>
#include <cmath>
#include <limits>

#include "metadata/Rational.h"
#include "platform/NumberText.h"

namespace {

// The Stateless flag makes a sequence cut off at the end of the bytes count as an error too. One
// bad sequence sends the whole text to Latin-1, not just the damaged part: the lone byte E9 then
// reads as U+00E9.
QString decodeUtf8OrLatin1(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder(bytes);
  // The decoder does its work when its result is assigned to a QString, so the error flag has a
  // meaning only after the assignment above.
  if (decoder.hasError()) return QString::fromLatin1(bytes);
  return text;
}

// Writes the low byte of each unit first, whatever the byte order of the machine, and adds no byte
// order mark: U+20AC becomes AC 20.
QByteArray utf16le(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    out.append(static_cast<char>(u & 0xFF));
    out.append(static_cast<char>(u >> 8));
  }
  return out;
}

QString fromUtf16le(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size() / 2 + 1);
  const qsizetype pairs = bytes.size() / 2;
  for (qsizetype i = 0; i < pairs; ++i) {
    // The casts to unsigned char keep bytes from 80 upwards from being sign-extended, which would
    // fill the high half with ones. AC 20 gives 0xAC | (0x20 << 8) = 0x20AC.
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    text.append(QChar(static_cast<char16_t>(lo | (hi << 8))));
  }
  // An odd last byte stands alone as a character of its own.
  if (bytes.size() % 2) text.append(QChar(static_cast<unsigned char>(bytes.back())));
  // Unpaired surrogates become the replacement character on the way out.
  return QString::fromUtf8(text.toUtf8());
}

}  // namespace

// ---- TagString ----

QString TagString::toQString() const {
  switch (encoding_) {
    case TextEncoding::UTF16LE:
      return fromUtf16le(bytes_);
    case TextEncoding::ShiftJIS: {
      QStringDecoder decoder("Shift_JIS");
      // Whether Shift_JIS is available depends on the Qt build and the platform, hence the check.
      // Without it each byte is read as one Latin-1 character.
      if (decoder.isValid()) return decoder(bytes_);
      return QString::fromLatin1(bytes_);
    }
    case TextEncoding::ASCII:
    case TextEncoding::UTF8:
    case TextEncoding::None:
      break;
  }
  return decodeUtf8OrLatin1(bytes_);
}

TagString TagString::convertedTo(TextEncoding target) const {
  const QString text = toQString();
  switch (target) {
    case TextEncoding::ASCII: {
      QByteArray out;
      out.reserve(text.size());
      // Works on UTF-16 units, so a character stored as a surrogate pair turns into two question
      // marks.
      for (QChar c : text) out.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
      return TagString(out, TextEncoding::ASCII);
    }
    case TextEncoding::UTF16LE:
      return TagString(utf16le(text), TextEncoding::UTF16LE);
    case TextEncoding::ShiftJIS: {
      QStringEncoder encoder("Shift_JIS");
      if (encoder.isValid()) return TagString(encoder(text), TextEncoding::ShiftJIS);
      // Without a Shift_JIS encoder the result is UTF-8 and marked so. A caller has to read the
      // encoding from the result, not assume the one it asked for.
      return TagString(text.toUtf8(), TextEncoding::UTF8);
    }
    case TextEncoding::UTF8:
      return TagString(text.toUtf8(), TextEncoding::UTF8);
    case TextEncoding::None:
      break;
  }
  return TagString(text.toUtf8(), TextEncoding::None);
}

// ---- TagDate ----

TagDate TagDate::fromQDateTime(const QDateTime& dt) {
  const QDate d = dt.date();
  const QTime t = dt.time();
  return TagDate{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

QDateTime TagDate::toQDateTime() const {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The widths are minimums, so 2024, 5, 7 gives "2024:05:07" and a longer number is not cut.
// TiffDataCoreClass::stringToDate reads the fields back by position, so the layout here and the
// offsets there must change together.
QByteArray TagDate::toTiffText() const {
  return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second)
      .toLatin1();
}

// ---- TagValue ----

TagValue::TagValue(const RationalRef& r) {
  // A null reference leaves v_ at its nil state. A value of kind Rational built here therefore
  // holds a real pointer, which the conversions below dereference without a check.
  if (r) v_ = r;
}

TagValue::TagValue(const ValueListRef& list) {
  if (list) v_ = list;
}

TagValue TagValue::fromInt64(int64_t v) { return TagValue(static_cast<int>(tagvalue::saturateToInt32(v))); }

TagValue TagValue::fromUInt64(uint64_t v) {
  return TagValue(static_cast<unsigned>(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max())));
}

bool TagValue::isNumber() const {
  const Kind k = kind();
  return k == Kind::Int || k == Kind::UInt || k == Kind::Double;
}

TagString TagValue::toTagString() const {
  switch (kind()) {
    case Kind::Nil:
    case Kind::List:
      return TagString();
    case Kind::Text:
      return std::get<TagString>(v_);
    case Kind::Int:
      return TagString(QByteArray::number(std::get<int32_t>(v_)), TextEncoding::ASCII);
    case Kind::UInt:
      return TagString(QByteArray::number(std::get<uint32_t>(v_)), TextEncoding::ASCII);
    case Kind::Double: {
      const double d = std::get<double>(v_);
      // The texts for NaN and the infinities are built from const char* and so carry the UTF-8
      // mark, while finite numbers are marked ASCII. TagString's equality compares the marks as
      // well as the bytes.
      if (std::isnan(d)) return TagString("NAN");
      if (std::isinf(d)) return TagString(d > 0 ? "INF" : "-INF");
      return TagString(QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1(),
                       TextEncoding::ASCII);
    }
    case Kind::Rational:
      return TagString(std::get<RationalRef>(v_)->StringValue());
    case Kind::Date:
      return TagString(std::get<TagDate>(v_).toTiffText(), TextEncoding::ASCII);
  }
  return TagString();
}

int32_t TagValue::toInt32() const {
  switch (kind()) {
    case Kind::Int:
      return std::get<int32_t>(v_);
    case Kind::UInt:
      // The cast widens the number and picks the int64_t overload, so the clamp sees the true
      // value: 3000000000 reads as 2147483647 instead of wrapping to a negative number.
      return tagvalue::saturateToInt32(static_cast<int64_t>(std::get<uint32_t>(v_)));
    case Kind::Double:
      return tagvalue::saturateToInt32(std::get<double>(v_));
    case Kind::Rational:
      return std::get<RationalRef>(v_)->Operator_Convert();
    case Kind::Text:
      return tagvalue::saturateToInt32(tagvalue::leadingNumber(std::get<TagString>(v_).bytes()));
    default:
      return 0;
  }
}

double TagValue::toDouble() const {
  switch (kind()) {
    case Kind::Int:
      return std::get<int32_t>(v_);
    case Kind::UInt:
      return std::get<uint32_t>(v_);
    case Kind::Double:
      return std::get<double>(v_);
    case Kind::Rational:
      return std::get<RationalRef>(v_)->Value();
    case Kind::Text:
      return tagvalue::leadingNumber(std::get<TagString>(v_).bytes());
    default:
      return 0;
  }
}

RationalRef TagValue::toRational() const {
  return kind() == Kind::Rational ? std::get<RationalRef>(v_) : RationalRef();
}

ValueListRef TagValue::toList() const {
  return kind() == Kind::List ? std::get<ValueListRef>(v_) : ValueListRef();
}

// Text that spells a date gives no date here; the tag store parses such text itself in propDate.
std::optional<TagDate> TagValue::toDate() const {
  if (kind() == Kind::Date) return std::get<TagDate>(v_);
  return std::nullopt;
}

// ---- helpers ----

namespace tagvalue {

int32_t saturateToInt32(double v) { return platform::wholeNumber(v); }

int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

double leadingNumber(const QByteArray& text) { return platform::numberValue(QString::fromLatin1(text)); }

QString decimalSeparator() { return QLocale().decimalPoint(); }

// Rounds the scaled magnitude and puts the sign back at the end. With 2 decimals 0.125 scales to
// 12.5, rounds to 13, prints as "0.13" and loses its leading zero to give ".13". With a point as
// separator, 3 gives "3." and 0 gives "." alone.
QString formatHashPattern(double v, int decimals) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(std::fabs(v) * scale);  // half away from zero
  // The sign is judged after rounding: -0.004 with 2 decimals scales to 0 and is written without a
  // minus.
  const bool negative = v < 0 && scaled != 0;
  // Numbers too large for decimals to matter are written whole.
  QString digits = std::isfinite(scaled) ? QString::number(scaled / scale, 'f', decimals)
                                         : QString::number(std::fabs(v), 'f', 0);
  QString intPart = digits, fracPart;
  const qsizetype dot = digits.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    intPart = digits.left(dot);
    fracPart = digits.mid(dot + 1);
  }
  while (fracPart.endsWith(QLatin1Char('0'))) fracPart.chop(1);
  if (intPart == QLatin1String("0")) intPart.clear();
  return (negative ? QStringLiteral("-") : QString()) + intPart + decimalSeparator() + fracPart;
}

// Rounds as formatHashPattern does but keeps the zeros: 2.5 with 2 decimals scales to 250 and
// gives "2.50", and 0.5 keeps its leading zero.
QString formatZeroPattern(double v, int decimals) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::round(std::fabs(v) * scale);
  const bool negative = v < 0 && scaled != 0;
  QString digits = std::isfinite(scaled) ? QString::number(scaled / scale, 'f', decimals)
                                         : QString::number(std::fabs(v), 'f', decimals);
  // QString::number writes a point in every locale, so the separator is exchanged afterwards. With
  // no decimals there is no point to exchange.
  if (decimals > 0) digits.replace(QLatin1Char('.'), decimalSeparator());
  return (negative ? QStringLiteral("-") : QString()) + digits;
}

}  // namespace tagvalue
