#pragma once
// The fields of an Adobe APP14 segment, kept with the segment's data so that
// a rewrite gives it back byte for byte.
#include <QByteArray>
#include <cstdint>

class DCTProfileObject {
 public:
  int32_t Version = 0;
  int32_t EncoderUsed = 0;
  int32_t Flags = 0;
  int32_t ColorTransformationCode = 0;
  // The segment's five-byte identifier, normally "Adobe".
  QByteArray Kind;

  // Reads the segment data (the bytes after the length field). Empty data
  // changes nothing; a field whose bytes lie beyond a short segment's end
  // reads 0 (Kind: the bytes there are).
  void fromRawData(const QByteArray& data);
  // The data last given to fromRawData, whole.
  QByteArray asRawData() const { return rawData_; }

 private:
  QByteArray rawData_;
};
