/*
 * Every read ends in one of two bounds checks: the numbers are put together from single u8 calls,
 * and byte runs are cut by peek.
 */
#include "metadata/ByteReader.h"

#include <limits>

qint64 ByteReader::addClamped(qint64 a, qint64 b) {
  // Compares before adding, because a signed sum past the limit would be undefined behaviour.
  if (b > 0 && a > std::numeric_limits<qint64>::max() - b) return std::numeric_limits<qint64>::max();
  if (b < 0 && a < std::numeric_limits<qint64>::min() - b) return std::numeric_limits<qint64>::min();
  return a + b;
}

quint8 ByteReader::u8() {
  quint8 v = 0;
  if (pos_ >= 0 && pos_ < size()) v = static_cast<quint8>(data_[pos_]);
  pos_ = addClamped(pos_, 1);
  return v;
}

quint16 ByteReader::u16() {
  // Separate statements fix the reading order, which two calls within one expression would leave
  // open.
  const quint16 a = u8();
  const quint16 b = u8();
  return little_ ? static_cast<quint16>(a | (b << 8)) : static_cast<quint16>((a << 8) | b);
}

quint32 ByteReader::u32() {
  const quint32 a = u16();
  const quint32 b = u16();
  return little_ ? (a | (b << 16)) : ((a << 16) | b);
}

QByteArrayView ByteReader::peek(qint64 at, qint64 n) const {
  if (n <= 0 || at < 0 || at >= size()) return {};
  const qint64 len = std::min(n, size() - at);
  return data_.sliced(at, len);
}

QByteArrayView ByteReader::view(qint64 n) {
  QByteArrayView v = peek(pos_, n);
  if (n > 0) pos_ = addClamped(pos_, n);
  return v;
}

QByteArray ByteReader::bytes(qint64 n) { return view(n).toByteArray(); }

QString ByteReader::hex(int count) {
  QString text;
  for (int i = 0; i < count; ++i) {
    const QString digits = QStringLiteral("%1").arg(u8(), 2, 16, QLatin1Char('0')).toUpper();
    // Little-endian bytes 01 02 give "0201", because each later byte is the more significant one.
    if (little_)
      text.prepend(digits);
    else
      text.append(digits);
  }
  return text;
}
