#pragma once
// Bounded reading of picture-file bytes. Every position and length is a
// 64-bit number and every read is checked against the data, so a file that
// lies about its sizes can never make us read outside it: bytes past the end
// read as zero, byte runs are cut at the end. The reader never owns the data.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(QByteArrayView data) : data_(data) {}

  qint64 size() const { return data_.size(); }
  qint64 pos() const { return pos_; }
  // Any position is accepted, also past the end; negative ones become 0.
  void seek(qint64 p) { pos_ = p < 0 ? 0 : p; }
  void skip(qint64 n) { seek(addClamped(pos_, n)); }
  bool atEnd() const { return pos_ >= size(); }
  qint64 remaining() const { return atEnd() ? 0 : size() - pos_; }

  bool littleEndian() const { return little_; }
  void setLittleEndian(bool on) { little_ = on; }

  // Fixed-size reads in the current byte order; missing bytes read as 0 and
  // the position always moves on by the size read.
  quint8 u8();
  quint16 u16();
  quint32 u32();
  qint16 s16() { return static_cast<qint16>(u16()); }
  qint32 s32() { return static_cast<qint32>(u32()); }

  // Up to n bytes from the position (fewer at the end, none for n <= 0);
  // the position moves on by n.
  QByteArray bytes(qint64 n);
  QByteArrayView view(qint64 n);
  // Bytes at an absolute position, without moving.
  QByteArrayView peek(qint64 at, qint64 n) const;

  // count bytes as upper-case hexadecimal text of their value in the
  // current byte order (two digits a byte, most significant first).
  QString hex(int count);

  // Sum of two positions or lengths that cannot overflow.
  static qint64 addClamped(qint64 a, qint64 b);

  QByteArrayView data() const { return data_; }

 private:
  QByteArrayView data_;
  qint64 pos_ = 0;
  bool little_ = false;
};

// Appends big-endian numbers to a byte string (everything we write is "MM").
namespace bytewrite {
inline void u8(QByteArray& out, quint32 v) { out.append(static_cast<char>(v & 0xFF)); }
inline void u16(QByteArray& out, quint32 v) {
  u8(out, v >> 8);
  u8(out, v);
}
inline void u32(QByteArray& out, quint32 v) {
  u16(out, v >> 16);
  u16(out, v);
}
}  // namespace bytewrite
