/*
 * Splits a segment at fixed offsets into a five-byte identifier, three big-endian 16-bit numbers
 * and one single byte, and keeps the data whole for writing back.
 */
#include "metadata/DCTProfileObject.h"

namespace {

int32_t word(const QByteArray& d, qsizetype p) {
  if (p + 2 > d.size()) return 0;
  return static_cast<int16_t>((static_cast<unsigned char>(d[p]) << 8) | static_cast<unsigned char>(d[p + 1]));
}

}  // namespace

void DCTProfileObject::fromRawData(const QByteArray& data) {
  if (data.isEmpty()) return;
  Kind = data.left(5);
  Version = word(data, 5);
  EncoderUsed = word(data, 7);
  Flags = word(data, 9);
  ColorTransformationCode = data.size() > 11 ? static_cast<unsigned char>(data[11]) : 0;
  rawData_ = data;
}
