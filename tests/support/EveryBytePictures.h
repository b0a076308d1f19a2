#pragma once
// Picture files whose bytes take every value from 0x00 to 0xFF: zero bytes
// and sequences that are no UTF-8 among them, as the pictures older settings
// files keep in text columns. Real PNG and JPEG files, made by Qt's writers.
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <bitset>

#include "support/Encoded.h"

namespace testsupport {

inline bool holdsEveryByte(const QByteArray& bytes) {
  std::bitset<256> seen;
  for (char c : bytes) seen.set(static_cast<unsigned char>(c));
  return seen.all();
}

// `img` written in `format` ("PNG", "JPG") with opaque noise in a block at
// its bottom-right corner, grown until the file holds every byte value.
inline QByteArray everyBytePicture(QImage img, const char* format) {
  QRandomGenerator random(20261218);
  for (int side = 16;; side *= 2) {
    const int w = qMin(side, img.width());
    const int h = qMin(side, img.height());
    for (int y = img.height() - h; y < img.height(); ++y)
      for (int x = img.width() - w; x < img.width(); ++x) img.setPixel(x, y, 0xff000000u | random.generate());
    const QByteArray out = encoded(img, format);
    if (holdsEveryByte(out) || (w == img.width() && h == img.height())) return out;
  }
}

}  // namespace testsupport
