#pragma once
// The bytes of one TIFF image file directory ("MM" order): entry count, the
// 12-byte entries in ascending tag order, the next-directory link, then the
// data area with every value that does not fit its entry, each followed by
// one zero byte. Offsets count from the TIFF header's byte-order mark.
#include <QByteArray>
#include <vector>

namespace tiffbytes {

struct Entry {
  quint16 tag = 0;
  quint16 type = 0;
  quint32 count = 0;
  QByteArray encoded;  // the values, already big-endian
};

// Size of one value of a TIFF type, 0 for types we do not know.
int typeSize(int type);

// The whole directory placed at dirOffset with the given link.
QByteArray directory(std::vector<Entry> entries, quint32 dirOffset, quint32 next);
// Its length, which depends on neither offset.
qint64 directorySize(const std::vector<Entry>& entries);

// Conversions of stored numbers into their 32-bit fields: out-of-range
// values and NaN saturate instead of wrapping.
quint32 toU32(double v);
qint32 toS32(double v);
QByteArray rational(double numerator, double denominator, bool isSigned);

}  // namespace tiffbytes
