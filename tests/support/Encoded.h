#pragma once
// A picture as the bytes of a file of the given format, the way tests and
// benchmarks make stored pictures and camera files. Header-only, so that
// the benchmarks, which have no test main, use it too.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testsupport {

// quality -1: the writer's default.
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

}  // namespace testsupport
