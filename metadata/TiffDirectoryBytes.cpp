/*
 * Builds a directory in two growing buffers, the entries and the area behind them, and joins them
 * at the end. Callers bring values already encoded, with toU32, toS32 and rational turning stored
 * doubles into 32-bit fields.
 */
#include "metadata/TiffDirectoryBytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "metadata/ByteReader.h"

namespace tiffbytes {

int typeSize(int type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 0;
  }
}

quint32 toU32(double v) {
  // The bounds are tested first because casting an out-of-range double to an integer is undefined;
  // in-range fractions are cut off, so 2.9 gives 2.
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<quint32>::max();
  return static_cast<quint32>(v);
}

qint32 toS32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return std::numeric_limits<qint32>::min();
  if (v >= 2147483647.0) return std::numeric_limits<qint32>::max();
  return static_cast<qint32>(v);
}

QByteArray rational(double numerator, double denominator, bool isSigned) {
  QByteArray out;
  if (isSigned) {
    // The cast keeps the two's complement bits: -1 is written as FF FF FF FF.
    bytewrite::u32(out, static_cast<quint32>(toS32(numerator)));
    bytewrite::u32(out, static_cast<quint32>(toS32(denominator)));
  } else {
    bytewrite::u32(out, toU32(numerator));
    bytewrite::u32(out, toU32(denominator));
  }
  return out;
}

qint64 directorySize(const std::vector<Entry>& entries) {
  qint64 size = 2 + 12 * static_cast<qint64>(entries.size()) + 4;
  for (const Entry& e : entries)
    if (e.encoded.size() > 4) size += e.encoded.size() + 1;
  return size;
}

QByteArray directory(std::vector<Entry> entries, quint32 dirOffset, quint32 next) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  const quint32 n = static_cast<quint32>(std::min<size_t>(entries.size(), 0xFFFF));
  QByteArray head;
  QByteArray tail;
  head.reserve(2 + 12 * n);
  bytewrite::u16(head, n);
  bytewrite::u32(tail, next);
  // The tail already holds the 4-byte link, so its size gives the right offset: with dirOffset 8
  // and one entry, base is 22 and the first value lands at 26.
  const quint32 base = dirOffset + 2 + 12 * n;
  for (quint32 i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    bytewrite::u16(head, e.tag);
    bytewrite::u16(head, e.type);
    bytewrite::u32(head, e.count);
    if (e.encoded.size() > 4) {
      bytewrite::u32(head, base + static_cast<quint32>(tail.size()));
      tail.append(e.encoded);
      tail.append('\0');
    } else {
      // Short values sit at the left of the field: 00 01 becomes 00 01 00 00.
      QByteArray field = e.encoded;
      field.resize(4, '\0');
      head.append(field);
    }
  }
  return head + tail;
}

}  // namespace tiffbytes
