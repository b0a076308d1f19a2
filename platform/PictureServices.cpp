#include "platform/PictureServices.h"

#include <turbojpeg.h>
#include <zlib.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/PixelBufferPool.h"
#include "platform/RowWorkers.h"

namespace platform {

// A 100-megapixel camera file decodes to 400 MB of RGB32; Qt's default limit
// (256 MB) would refuse it. Only ever raised, never lowered.
void raiseAllocationLimit() {
  if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < 1024)
    QImageReader::setAllocationLimit(1024);
}

namespace {

PicturePtr readWith(QImageReader& reader) {
  raiseAllocationLimit();
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return nullptr;
  return Picture::fromImage(image);
}

}  // namespace

// ---- codecs -------------------------------------------------------------------

PicturePtr decodePicture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return nullptr;
  QByteArray copy = bytes;  // QBuffer needs a non-const array; this is a shallow copy
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer);
  return readWith(reader);
}

PicturePtr loadPicture(const QString& path) {
  QImageReader reader(path);
  return readWith(reader);
}

bool isPicture(const QString& path) {
  raiseAllocationLimit();
  QImageReader reader(path);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return false;
  const QSize size = reader.size();
  return size.isValid() && size.width() > 0 && size.height() > 0;
}

PicturePtr decodeJpegAtScale(const QByteArray& bytes, const std::function<int(QSize)>& eighthsFor,
                             QSize* storedSize, bool* prematureEnd) {
  if (prematureEnd) *prematureEnd = false;
  if (bytes.isEmpty()) return nullptr;
  tjhandle tj = tjInitDecompress();
  if (!tj) return nullptr;
  const auto* buf = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  PicturePtr result;
  if (tjDecompressHeader3(tj, buf, size, &w, &h, &subsamp, &colorspace) == 0 && w > 0 && h > 0 &&
      colorspace != TJCS_CMYK && colorspace != TJCS_YCCK) {
    const tjscalingfactor chosen{std::clamp(eighthsFor(QSize(w, h)), 1, 8), 8};
    const int sw = TJSCALED(w, chosen), sh = TJSCALED(h, chosen);
    if (qint64(sw) * sh <= qint64(110) * 1000 * 1000) {
      QImage image(sw, sh, QImage::Format_RGB32);
      if (!image.isNull()) {
        const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRA : TJPF_ARGB;
        const int rc =
            tjDecompress2(tj, buf, size, image.bits(), sw, int(image.bytesPerLine()), sh, format, 0);
        // A warning (for example a few missing bytes at the end) still gives
        // a whole picture.
        if (rc == 0 || tjGetErrorCode(tj) == TJERR_WARNING) {
          result = std::make_shared<Picture>(std::move(image));
          if (storedSize) *storedSize = QSize(w, h);
          // libjpeg's warnings when the data ends before the picture does
          // ("Premature end of JPEG file", "... premature end of data
          // segment"); bytes after the end-of-image marker raise none.
          if (rc != 0 && prematureEnd)
            *prematureEnd = QByteArray(tjGetErrorStr2(tj)).toLower().contains("premature end");
        }
      }
    }
  }
  tjDestroy(tj);
  return result;
}

PicturePtr decodeJpegCovering(const QByteArray& bytes, int width, int height) {
  if (bytes.isEmpty()) return nullptr;
  // The scale at which the picture just covers the target.
  const auto covering = [width, height](QSize stored) {
    const int w = stored.width(), h = stored.height();
    const double need = std::max(double(width) / w, double(height) / h);
    for (const tjscalingfactor f :
         {tjscalingfactor{1, 8}, tjscalingfactor{1, 4}, tjscalingfactor{3, 8}, tjscalingfactor{1, 2}}) {
      const int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
      if (sw >= w * need && sh >= h * need) return 8 * f.num / f.denom;
    }
    return 8;
  };
  PicturePtr result = decodeJpegAtScale(bytes, covering);
  return result ? result : decodePicture(bytes);
}

namespace {

QByteArray encodeWith(const QImage& image, const char* format, int quality, int compression) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (compression >= 0) writer.setCompression(compression);
  if (!writer.write(image)) return {};
  return out;
}

bool saveBytes(const QByteArray& bytes, const QString& path) {
  if (bytes.isEmpty()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

QRect fitInto(QSize picture, QSize box) {
  const int W = picture.width(), H = picture.height();
  if (W < 1 || H < 1 || box.width() < 1 || box.height() < 1) return {};
  // The product first, in whole numbers, then one division: the ratio
  // taken first can fall a hair short of a whole result and lose a pixel.
  int w, h;
  if (H < W) {
    w = box.width();
    h = std::max(1, int(qint64(H) * box.width() / W));
  } else {
    w = std::max(1, int(qint64(W) * box.height() / H));
    h = box.height();
  }
  return QRect(int((box.width() - w) / 2.0), int((box.height() - h) / 2.0), w, h);
}

QByteArray encodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) return {};
  // RGB32 and RGB888 go to the writer as they are (the same bytes come out
  // for the same colours); grey, indexed and alpha formats as their colours.
  const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888;
  return encodeWith(direct ? image : image.convertToFormat(QImage::Format_RGB32), "jpeg",
                    std::clamp(quality, 0, 100), -1);
}

QByteArray encodeJpeg(const Picture& pic, int quality) { return encodeJpeg(pic.image(), quality); }

namespace {

void putBE32(QByteArray& out, uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(b, 4);
}

void putChunk(QByteArray& out, const char type[4], const QByteArray& data) {
  putBE32(out, uint32_t(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* p = reinterpret_cast<const Bytef*>(out.constData() + start);
  putBE32(out, uint32_t(crc32_z(0, p, size_t(out.size() - start))));
}

// A PNG without compression: no row filter, the pixels in stored deflate
// blocks. Several times faster to write and to read than a compressed one;
// for pictures that are decoded again at once.
QByteArray encodePngStored(const QImage& image, bool alpha) {
  const int w = image.width(), h = image.height();
  const int ch = alpha ? 4 : 3;
  const qsizetype rowLen = 1 + qsizetype(w) * ch;
  QByteArray raw(rowLen * h, Qt::Uninitialized);
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uchar*>(raw.data() + y * rowLen);
    const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    *d++ = 0;  // filter: none
    for (int x = 0; x < w; ++x) {
      *d++ = uchar(qRed(s[x]));
      *d++ = uchar(qGreen(s[x]));
      *d++ = uchar(qBlue(s[x]));
      if (alpha) *d++ = uchar(qAlpha(s[x]));
    }
  }
  QByteArray z;
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  z.append(char(0x78));
  z.append(char(0x01));
  qsizetype pos = 0;
  do {
    const qsizetype n = std::min<qsizetype>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    const char head[5] = {char(last ? 1 : 0), char(n & 0xff), char(n >> 8), char(~n & 0xff),
                          char((~n >> 8) & 0xff)};
    z.append(head, 5);
    z.append(raw.constData() + pos, n);
    pos += n;
  } while (pos < raw.size());
  putBE32(z, uint32_t(adler32_z(1, reinterpret_cast<const Bytef*>(raw.constData()), size_t(raw.size()))));

  QByteArray out;
  out.reserve(z.size() + 64);
  out.append("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  putBE32(ihdr, uint32_t(w));
  putBE32(ihdr, uint32_t(h));
  const char rest[5] = {8, char(alpha ? 6 : 2), 0, 0, 0};  // 8 bits, RGB(A), deflate, no filter, no interlace
  ihdr.append(rest, 5);
  putChunk(out, "IHDR", ihdr);
  putChunk(out, "IDAT", z);
  putChunk(out, "IEND", QByteArray());
  return out;
}

}  // namespace

QByteArray encodePng(const Picture& pic, int compression, bool keepMask) {
  if (pic.isNull()) return {};
  const bool alpha = keepMask && (pic.hasMask() || pic.transparentWhite());
  if (compression == 0) return encodePngStored(alpha ? pic.toArgb() : rgb32(pic), alpha);
  // Qt takes a quality and turns it into the zlib level (100 - q) x 9 / 91.
  const int quality = compression < 0 ? -1 : 100 - (std::clamp(compression, 0, 9) * 91 + 8) / 9;
  return encodeWith(alpha ? pic.toArgb() : pic.image(), "png", quality, -1);
}

bool saveJpeg(const Picture& pic, const QString& path, int quality) {
  return saveBytes(encodeJpeg(pic, quality), path);
}

bool savePng(const Picture& pic, const QString& path, int compression, bool keepMask) {
  return saveBytes(encodePng(pic, compression, keepMask), path);
}

// ---- geometry -------------------------------------------------------------------

PicturePtr rotateQuarterTurns(const Picture& pic, int quarterTurns) {
  if (pic.isNull()) return nullptr;
  const int q = ((quarterTurns % 4) + 4) % 4;
  auto turn = [q](const QImage& image) {
    return q == 0 ? image.copy() : image.transformed(QTransform().rotate(90.0 * q));
  };
  auto out = std::make_shared<Picture>(turn(pic.image()));
  if (pic.hasMask()) out->setMask(std::make_shared<Picture>(turn(pic.mask()->image())));
  out->setTransparentWhite(pic.transparentWhite());
  return out;
}

namespace {

// Source taps of each target pixel along one axis, weights in 1/16384.
struct Taps {
  std::vector<int> first, count, offset;
  std::vector<int32_t> weight;
};

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

Taps buildTaps(int srcLen, int scaledLen, int begin, int end) {
  Taps t;
  const double ratio = double(srcLen) / scaledLen;
  std::vector<double> ws;
  for (int i = begin; i < end; ++i) {
    ws.clear();
    int first = 0;
    if (scaledLen < srcLen) {
      // Area filter: the share of each source pixel inside [a, b).
      const double a = i * ratio, b = (i + 1) * ratio;
      first = std::clamp(int(std::floor(a)), 0, srcLen - 1);
      const int last = std::clamp(int(std::ceil(b)), first + 1, srcLen);
      for (int k = first; k < last; ++k)
        ws.push_back(std::max(0.0, std::min(b, k + 1.0) - std::max(a, double(k))));
    } else {
      // Linear interpolation between the two nearest source centres.
      const double c = (i + 0.5) * ratio - 0.5;
      int k = int(std::floor(c));
      double f = c - k;
      if (k < 0) {
        k = 0;
        f = 0;
      }
      if (k >= srcLen - 1) {
        k = srcLen - 1;
        f = 0;
      }
      first = k;
      ws.push_back(1.0 - f);
      if (f > 0) ws.push_back(f);
    }
    double total = 0;
    for (double w : ws) total += w;
    if (total <= 0) {
      ws.assign(1, 1.0);
      total = 1;
    }
    t.first.push_back(first);
    t.count.push_back(int(ws.size()));
    t.offset.push_back(int(t.weight.size()));
    int32_t sum = 0;
    size_t largest = 0;
    for (size_t j = 0; j < ws.size(); ++j) {
      const auto w = static_cast<int32_t>(std::lround(ws[j] / total * kWeightOne));
      t.weight.push_back(w);
      sum += w;
      if (ws[j] > ws[largest]) largest = j;
    }
    t.weight[t.offset.back() + largest] += kWeightOne - sum;
  }
  return t;
}

}  // namespace

void drawScaled(const QImage& srcIn, QImage& dst, int x, int y, int w, int h) {
  if (srcIn.isNull() || dst.isNull() || w < 1 || h < 1) return;
  if (dst.format() != QImage::Format_RGB32 && dst.format() != QImage::Format_ARGB32) return;
  const QImage src = (srcIn.format() == QImage::Format_RGB32 || srcIn.format() == QImage::Format_ARGB32)
                         ? srcIn
                         : srcIn.convertToFormat(QImage::Format_RGB32);
  // The visible part of the scaled picture, in its own coordinates.
  const int vx0 = std::max(0, -x), vy0 = std::max(0, -y);
  const int vx1 = std::min(w, dst.width() - x), vy1 = std::min(h, dst.height() - y);
  if (vx1 <= vx0 || vy1 <= vy0) return;
  const int visW = vx1 - vx0, visH = vy1 - vy0;
  if (qint64(w) * h <= qint64(visW) * visH * 2) {
    // Most of the scaled picture shows: Qt's area-averaging scaler (SIMD,
    // several threads) is the fastest way.
    QImage scaledImage = src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaledImage.format() != dst.format()) scaledImage = scaledImage.convertToFormat(dst.format());
    const qsizetype bytes = qsizetype(visW) * 4;
    const bool opaque = dst.format() == QImage::Format_RGB32;
    uchar* dstBits = dst.bits();  // detached once, before the slices share it
    const qsizetype dstStride = dst.bytesPerLine();
    parallelFor(visH, [&](int j0, int j1) {
      for (int j = j0; j < j1; ++j) {
        auto* d = reinterpret_cast<QRgb*>(dstBits + (y + vy0 + j) * dstStride + size_t(x + vx0) * 4);
        std::memcpy(d, scaledImage.constScanLine(vy0 + j) + size_t(vx0) * 4, size_t(bytes));
        if (opaque)
          for (int i = 0; i < visW; ++i) d[i] |= 0xff000000u;
      }
    });
    return;
  }
  // Only a small part shows: resample just that part.
  const Taps hx = buildTaps(src.width(), w, vx0, vx1);
  const Taps vy = buildTaps(src.height(), h, vy0, vy1);
  const int rowFirst = vy.first.front();
  int rowEnd = rowFirst;
  for (int j = 0; j < visH; ++j) rowEnd = std::max(rowEnd, vy.first[j] + vy.count[j]);
  const int nRows = rowEnd - rowFirst;

  // Horizontal pass over the source rows needed: 8 extra bits of precision.
  std::vector<uint16_t> tmp(size_t(nRows) * visW * 4);
  parallelFor(nRows, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const uchar* s = src.constScanLine(rowFirst + r);
      uint16_t* out = &tmp[size_t(r) * visW * 4];
      for (int i = 0; i < visW; ++i) {
        const int32_t* wt = &hx.weight[hx.offset[i]];
        const uchar* p = s + size_t(hx.first[i]) * 4;
        uint32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        const int n = hx.count[i];
        for (int k = 0; k < n; ++k, p += 4) {
          const uint32_t wk = uint32_t(wt[k]);
          a0 += p[0] * wk;
          a1 += p[1] * wk;
          a2 += p[2] * wk;
          a3 += p[3] * wk;
        }
        out[i * 4 + 0] = uint16_t((a0 + 32) >> 6);
        out[i * 4 + 1] = uint16_t((a1 + 32) >> 6);
        out[i * 4 + 2] = uint16_t((a2 + 32) >> 6);
        out[i * 4 + 3] = uint16_t((a3 + 32) >> 6);
      }
    }
  });
  // Vertical pass into the target rows.
  parallelFor(visH, [&](int j0, int j1) {
    std::vector<uint32_t> acc(size_t(visW) * 4);
    for (int j = j0; j < j1; ++j) {
      std::fill(acc.begin(), acc.end(), 0u);
      const int32_t* wt = &vy.weight[vy.offset[j]];
      for (int k = 0; k < vy.count[j]; ++k) {
        const uint16_t* row = &tmp[size_t(vy.first[j] + k - rowFirst) * visW * 4];
        const uint32_t wk = uint32_t(wt[k]);
        for (int i = 0; i < visW * 4; ++i) acc[i] += row[i] * wk;
      }
      uchar* d = dst.scanLine(y + vy0 + j) + size_t(x + vx0) * 4;
      for (int i = 0; i < visW * 4; ++i) d[i] = uchar(std::min<uint32_t>(255, (acc[i] + (1u << 21)) >> 22));
      auto* px = reinterpret_cast<QRgb*>(d);
      if (dst.format() == QImage::Format_RGB32)
        for (int i = 0; i < visW; ++i) px[i] |= 0xff000000u;
    }
  });
}

PicturePtr scaled(const Picture& src, int w, int h) {
  if (src.isNull() || w < 1 || h < 1) return nullptr;
  auto out = Picture::create(w, h);
  if (out->isNull()) return nullptr;
  drawScaled(rgb32(src), out->image(), 0, 0, w, h);
  return out;
}

// ---- filters --------------------------------------------------------------------

namespace {

// Box blur of an interleaved picture of NCH bytes per pixel, every byte a
// channel. Horizontal running sums of each row go into a ring of rows; a
// running column sum slides down over them. Reading and writing the same
// buffer is safe: a row is written only after every row that needs it was
// read.
template <int NCH, typename Acc>
void blurInterleaved(const uchar* src, qsizetype sstride, uchar* dst, qsizetype dstride, int w, int h,
                     int r) {
  const int ring = std::min(2 * r + 2, h);
  const size_t rowLen = size_t(w) * NCH;
  std::vector<Acc> rows(size_t(ring) * rowLen);
  std::vector<Acc> col(rowLen);
  const int rw = std::min(r, w - 1);
  const Acc tailW = Acc(r - rw);  // how often the last column repeats beyond the edge
  auto hrow = [&](int y) {
    Acc* out = &rows[size_t(y % ring) * rowLen];
    const uchar* p = src + y * sstride;
    for (int c = 0; c < NCH; ++c) {
      Acc sum = Acc(r + 1) * p[c];
      for (int i = 1; i <= rw; ++i) sum += p[size_t(i) * NCH + c];
      sum += tailW * p[size_t(w - 1) * NCH + c];
      for (int x = 0; x < w; ++x) {
        out[size_t(x) * NCH + c] = sum;
        sum += p[size_t(std::min(x + r + 1, w - 1)) * NCH + c];
        sum -= p[size_t(std::max(x - r, 0)) * NCH + c];
      }
    }
  };
  auto slot = [&](int y) { return &rows[size_t(y % ring) * rowLen]; };

  const int rh = std::min(r, h - 1);
  for (int y = 0; y <= rh; ++y) hrow(y);
  int next = rh + 1;
  {
    const Acc* first = slot(0);
    const Acc* last = slot(h - 1 <= rh ? h - 1 : rh);  // only read when rows repeat past the edge
    for (size_t i = 0; i < rowLen; ++i) col[i] = Acc(r + 1) * first[i];
    for (int y = 1; y <= rh; ++y) {
      const Acc* s = slot(y);
      for (size_t i = 0; i < rowLen; ++i) col[i] += s[i];
    }
    const Acc tailH = Acc(r - rh);
    if (tailH)
      for (size_t i = 0; i < rowLen; ++i) col[i] += tailH * last[i];
  }
  const double area = double(2 * r + 1) * double(2 * r + 1);
  const double inv = 1.0 / area;
  const Acc areaI = Acc(2 * r + 1) * Acc(2 * r + 1);
  // Rounding through the reciprocal is exact while the error stays far below
  // the distance of a mean from a half (area is odd, never an exact half).
  const bool viaReciprocal = r <= 500;
  for (int y = 0; y < h; ++y) {
    uchar* d = dst + y * dstride;
    if (viaReciprocal) {
      for (size_t i = 0; i < rowLen; ++i) d[i] = uchar(double(col[i]) * inv + 0.5);
    } else {
      for (size_t i = 0; i < rowLen; ++i) d[i] = uchar((col[i] + areaI / 2) / areaI);
    }
    if (y + 1 == h) break;
    const int enter = std::min(y + r + 1, h - 1);
    const int leave = std::max(y - r, 0);
    if (enter >= next) {
      hrow(enter);
      next = enter + 1;
    }
    const Acc* e = slot(enter);
    const Acc* l = slot(leave);
    for (size_t i = 0; i < rowLen; ++i) col[i] = col[i] + e[i] - l[i];
  }
}

template <int NCH>
void blurDispatch(const uchar* src, qsizetype sstride, uchar* dst, qsizetype dstride, int w, int h, int r) {
  // 255 x (2r + 1)^2 fits 32 bits up to r = 2047.
  if (r <= 2000)
    blurInterleaved<NCH, uint32_t>(src, sstride, dst, dstride, w, h, r);
  else
    blurInterleaved<NCH, uint64_t>(src, sstride, dst, dstride, w, h, r);
}

}  // namespace

PicturePtr boxBlur(const Picture& pic, int radius) {
  if (pic.isNull()) return nullptr;
  auto out = std::make_shared<Picture>(pic.image().copy());
  out->setMask(pic.mask());
  out->setTransparentWhite(pic.transparentWhite());
  if (radius < 1) return out;
  QImage& im = out->image();
  if (out->depth() == 24)
    blurDispatch<3>(im.constBits(), im.bytesPerLine(), im.bits(), im.bytesPerLine(), im.width(), im.height(),
                    radius);
  else
    blurDispatch<4>(im.constBits(), im.bytesPerLine(), im.bits(), im.bytesPerLine(), im.width(), im.height(),
                    radius);
  return out;
}

void boxBlurPlane(uchar* plane, int width, int height, qsizetype stride, int radius) {
  if (!plane || width < 1 || height < 1 || radius < 1) return;
  // A large plane is worked in bands of rows on several threads. Each band
  // is blurred from a copy of its rows and the radius's rows around it, all
  // copied before any band is written, so every row comes out as the blur of
  // the whole plane gives it.
  const int bands = std::min(8, height / std::max(64, 4 * radius));
  if (qint64(width) * height < (qint64(1) << 20) || bands < 2) {
    blurDispatch<1>(plane, stride, plane, stride, width, height, radius);
    return;
  }
  struct Band {
    int y0, y1, from, to;
    std::vector<uchar> rows;
  };
  std::vector<Band> band(static_cast<size_t>(bands));
  for (int k = 0; k < bands; ++k) {
    Band& b = band[size_t(k)];
    b.y0 = int(qint64(height) * k / bands);
    b.y1 = int(qint64(height) * (k + 1) / bands);
    b.from = std::max(0, b.y0 - radius);
    b.to = std::min(height, b.y1 + radius);
  }
  parallelFor(
      bands,
      [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
          Band& b = band[size_t(k)];
          b.rows.resize(size_t(b.to - b.from) * size_t(width));
          for (int y = b.from; y < b.to; ++y)
            std::memcpy(&b.rows[size_t(y - b.from) * size_t(width)], plane + y * stride, size_t(width));
        }
      },
      1);
  parallelFor(
      bands,
      [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
          Band& b = band[size_t(k)];
          blurDispatch<1>(b.rows.data(), width, b.rows.data(), width, width, b.to - b.from, radius);
          for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(plane + y * stride, &b.rows[size_t(y - b.from) * size_t(width)], size_t(width));
        }
      },
      1);
}

// Automatic levels, defined here once: each of red, green and blue is
// stretched on its own. Of the channel's histogram, the darkest 0.1 % and the
// brightest 0.1 % of the pixels are clipped; the lowest remaining level `lo`
// becomes 0 and the highest `hi` becomes 255, with the levels in between
// mapped linearly (rounded to nearest). A channel with hi <= lo (a flat
// channel) is left as it is. The copy keeps the picture's mask.
namespace {

// One channel byte of every pixel of a row counted into its histogram; the
// pixel size a constant, so the loop is unrolled.
// Pixels alternate between two sets of counts, so that a run of equal
// values does not wait on its own count's last increment.
template <int BPP>
void countRow(const uchar* p, int w, const int (&offs)[3], uint32_t (&part)[2][3][256]) {
  const int r = offs[0], g = offs[1], b = offs[2];
  int x = 0;
  for (; x + 1 < w; x += 2, p += 2 * BPP) {
    ++part[0][0][p[r]];
    ++part[0][1][p[g]];
    ++part[0][2][p[b]];
    ++part[1][0][p[BPP + r]];
    ++part[1][1][p[BPP + g]];
    ++part[1][2][p[BPP + b]];
  }
  if (x < w) {
    ++part[0][0][p[r]];
    ++part[0][1][p[g]];
    ++part[0][2][p[b]];
  }
}

template <int BPP>
void mapRow(uchar* p, int w, const int (&offs)[3], const ChannelTables& tables) {
  const uchar* lut[3] = {tables.red, tables.green, tables.blue};
  for (int x = 0; x < w; ++x, p += BPP)
    for (int c = 0; c < 3; ++c) p[offs[c]] = lut[c][p[offs[c]]];
}

}  // namespace

ChannelCounts channelCounts(const Picture& pic) {
  ChannelCounts counts{};
  const QImage& src = pic.image();
  if (pic.isNull()) return counts;
  const int bpp = pic.bytesPerPixel() == 4 ? 4 : 3;
  const int offs[3] = {pic.redOffset(), pic.greenOffset(), pic.blueOffset()};
  const int w = src.width(), h = src.height();
  // Counted in slices of rows, each into its own histogram, then summed: the
  // same counts in any order.
  std::mutex lock;
  // Slices of at most 2^24 pixels, so that no count of 32 bits overflows.
  const int rowsPerSlice = std::max(1, int((1 << 24) / std::max(1, w)));
  parallelFor(h, [&](int begin, int end) {
    for (int s0 = begin; s0 < end; s0 += rowsPerSlice) {
      uint32_t part[2][3][256] = {};
      for (int y = s0; y < std::min(end, s0 + rowsPerSlice); ++y) {
        const uchar* p = src.constScanLine(y);
        if (bpp == 4)
          countRow<4>(p, w, offs, part);
        else
          countRow<3>(p, w, offs, part);
      }
      std::lock_guard guard(lock);
      for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) counts.of(c)[v] += uint64_t(part[0][c][v]) + part[1][c][v];
    }
  });
  return counts;
}

ChannelTables autoLevelsTables(const ChannelCounts& counts) {
  ChannelTables tables;
  for (int c = 0; c < 3; ++c) {
    const uint64_t* hist = counts.of(c);
    uint64_t pixels = 0;
    for (int v = 0; v < 256; ++v) pixels += hist[v];
    const uint64_t clip = pixels / 1000;
    int lo = 0, hi = 255;
    uint64_t seen = 0;
    while (lo < 255 && (seen += hist[lo]) <= clip) ++lo;
    seen = 0;
    while (hi > 0 && (seen += hist[hi]) <= clip) --hi;
    uchar* lut = tables.of(c);
    for (int v = 0; v < 256; ++v) {
      if (hi <= lo) {
        lut[v] = uchar(v);
      } else {
        const double s = std::round((v - lo) * 255.0 / (hi - lo));
        lut[v] = uchar(std::clamp(s, 0.0, 255.0));
      }
    }
  }
  return tables;
}

PicturePtr mappedChannels(const Picture& pic, const ChannelTables& tables) {
  const QImage& src = pic.image();
  const QImage::Format format = src.format();
  if (pic.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_RGB888)) return nullptr;
  auto out = std::make_shared<Picture>(uninitializedImage(src.width(), src.height(), format));
  if (out->isNull()) return nullptr;
  if (pic.hasMask()) out->setMask(pic.mask());
  QImage& im = out->image();
  const int w = im.width();
  uchar* bits = im.bits();  // detached once, before the slices share it
  const qsizetype stride = im.bytesPerLine();
  if (format == QImage::Format_RGB32) {
    // Whole pixels: the 4th byte opaque, as a new picture's.
    parallelFor(im.height(), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = 0; x < w; ++x) d[x] = tables.map(s[x]);
      }
    });
  } else {
    const int offs[3] = {out->redOffset(), out->greenOffset(), out->blueOffset()};
    parallelFor(im.height(), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        const uchar* s = src.constScanLine(y);
        uchar* d = bits + y * stride;
        for (int x = 0; x < w; ++x, s += 3, d += 3)
          for (int c = 0; c < 3; ++c) d[offs[c]] = tables.of(c)[s[offs[c]]];
      }
    });
  }
  return out;
}

PicturePtr autoLevels(const Picture& pic) {
  if (pic.isNull()) return nullptr;
  // A picture's own formats get a new image written row by row on the
  // threads below (the rows copied, then mapped), not a copy first: a
  // full-size copy on one thread costs more than the levels.
  const bool direct =
      pic.image().format() == QImage::Format_RGB32 || pic.image().format() == QImage::Format_RGB888;
  QImage dst = direct ? QImage(pic.image().size(), pic.image().format()) : pic.image().copy();
  if (dst.isNull()) return nullptr;
  if (direct) {
    const QImage& from = pic.image();
    dst.setDotsPerMeterX(from.dotsPerMeterX());
    dst.setDotsPerMeterY(from.dotsPerMeterY());
    dst.setOffset(from.offset());
    dst.setColorSpace(from.colorSpace());
    for (const QString& key : from.textKeys()) dst.setText(key, from.text(key));
  }
  auto out = std::make_shared<Picture>(std::move(dst));
  const QImage& src = direct ? pic.image() : out->image();
  out->setMask(pic.mask());
  out->setTransparentWhite(pic.transparentWhite());
  QImage& im = out->image();
  const int bpp = out->bytesPerPixel();
  const int offs[3] = {out->redOffset(), out->greenOffset(), out->blueOffset()};
  const int w = im.width(), h = im.height();
  // The counts of the picture as it will be mapped (a copy of another
  // format is counted in its own layout).
  const ChannelTables tables = autoLevelsTables(channelCounts(direct ? pic : *out));
  uchar* bits = im.bits();  // detached once, before the slices share it
  const qsizetype stride = im.bytesPerLine();
  const size_t rowBytes = size_t(std::min(stride, src.bytesPerLine()));
  parallelFor(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      uchar* p = bits + y * stride;
      if (direct) std::memcpy(p, src.constScanLine(y), rowBytes);
      if (bpp == 4)
        mapRow<4>(p, w, offs, tables);
      else
        mapRow<3>(p, w, offs, tables);
    }
  });
  return out;
}

// ---- helpers ----------------------------------------------------------------------

QImage rgb32(const Picture& pic) {
  if (pic.image().format() == QImage::Format_RGB32) return pic.image();
  return pic.image().convertToFormat(QImage::Format_RGB32);
}

QImage flattenedOnWhite(const Picture& pic) {
  if (!pic.hasMask() && !pic.transparentWhite()) return rgb32(pic);
  QImage out(pic.width(), pic.height(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, pic.toArgb());
  p.end();
  return out;
}

void fill(QImage& image, const QColor& colour) {
  if (image.isNull()) return;
  // One row filled by QImage itself gives the pixel's bytes in any format.
  QImage row(image.width(), 1, image.format());
  if (row.isNull() || image.height() < 2) {
    image.fill(colour);
    return;
  }
  row.fill(colour);
  const uchar* pattern = row.constBits();
  const size_t used = size_t(image.width()) * size_t(image.depth()) / 8;
  uchar* bits = image.bits();  // detached once, before the slices share it
  const qsizetype stride = image.bytesPerLine();
  parallelFor(image.height(), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) std::memcpy(bits + y * stride, pattern, used);
  });
}

}  // namespace platform
