#include "engine/ChromaKeyModule.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/DialogService.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"
#include "platform/PixelBufferPool.h"
#include "platform/RowWorkers.h"

namespace ChromaKeyModule {

PicturePtr ChromaBG;

namespace {

// The preview's loops run over at most 585 rows: a thread for every 128
// rows, four at the most. More threads finish a preview on an idle machine
// a little sooner but cost more processor time in all (each thread reads
// rows that another wrote), and on a busy machine that time is what the
// preview waits for.
constexpr int kPreviewRowsPerThread = 128;

// Hue on 0..1 (0 red, 1/3 green, 2/3 blue); 0 for greys. It is computed
// from the leading channel, the spread d = max - min and the difference n
// of the other two: kind 0 red leads with n = g - b >= 0, 1 red leads with
// n < 0, 2 green leads (n = b - r), 3 blue leads (n = r - g).
inline double hueFrom(int kind, int n, int spread) {
  const double d = spread;
  double h;
  if (kind <= 1) {
    h = n / d;
    if (h < 0) h += 6.0;
  } else if (kind == 2) {
    h = n / d + 2.0;
  } else {
    h = n / d + 4.0;
  }
  return h / 6.0;
}

// The kind and difference of hueFrom for a pixel whose spread is not 0.
inline void hueKind(int r, int g, int b, int mx, int& kind, int& n) {
  if (mx == r) {
    n = g - b;
    kind = n < 0 ? 1 : 0;
  } else if (mx == g) {
    n = b - r;
    kind = 2;
  } else {
    n = r - g;
    kind = 3;
  }
}

// The first whole number in [first, last] for which `pass` holds, last + 1
// when none; `pass` must hold from some point on.
template <typename Pass>
int firstPassing(int first, int last, Pass pass) {
  int lo = first, hi = last + 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (pass(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The closed ranges of hue, saturation and value, tested on whole-number
// channels without a division per pixel. With the leading channel and the
// spread fixed, the hue grows with the difference n (each step of hueFrom
// keeps the order), so the differences whose hue lies in the range form an
// interval, found once per spread with hueFrom itself; likewise the
// saturation d / max grows with d for a fixed max. The answers are those
// of computing each pixel's hue, saturation and value and comparing.
class HueRange {
 public:
  HueRange(double lo, double hi) : grey_(0.0 >= lo && 0.0 <= hi) {
    for (int kind = 0; kind < 4; ++kind) {
      from_[kind][0] = 1;
      to_[kind][0] = 0;
      for (int d = 1; d <= 255; ++d) {
        const int nMin = kind == 0 ? 0 : -d, nMax = kind == 1 ? -1 : d;
        from_[kind][d] = int16_t(firstPassing(nMin, nMax, [&](int n) { return hueFrom(kind, n, d) >= lo; }));
        to_[kind][d] =
            int16_t(firstPassing(nMin, nMax, [&](int n) { return !(hueFrom(kind, n, d) <= hi); }) - 1);
      }
    }
  }
  bool contains(int r, int g, int b) const {
    return contains(r, g, b, std::max({r, g, b}), std::min({r, g, b}));
  }
  // The same, given the largest and the smallest channel.
  bool contains(int r, int g, int b, int mx, int mn) const {
    if (mx == mn) return grey_;
    int kind, n;
    hueKind(r, g, b, mx, kind, n);
    const int d = mx - mn;
    return n >= from_[kind][d] && n <= to_[kind][d];
  }

 private:
  int16_t from_[4][256], to_[4][256];
  bool grey_;
};

// The hue ranges of the last few calls on this thread: a preview that
// follows a slider asks for the same ranges run after run, and tabulating
// one costs as much as a tenth of a preview's pixel work.
std::shared_ptr<const HueRange> hueRangeFor(double lo, double hi) {
  struct Entry {
    double lo, hi;
    std::shared_ptr<const HueRange> range;
  };
  thread_local std::vector<Entry> recent;
  for (const Entry& e : recent)
    if (e.lo == lo && e.hi == hi) return e.range;
  auto range = std::make_shared<const HueRange>(lo, hi);
  if (recent.size() >= 4) recent.erase(recent.begin());
  recent.push_back({lo, hi, range});
  return range;
}

class HsvRange {
 public:
  HsvRange(double hueMin, double hueMax, double saturationMin, double saturationMax, double valueMin,
           double valueMax)
      : hue_(hueRangeFor(hueMin, hueMax)) {
    for (int mx = 0; mx <= 255; ++mx) {
      const double v = mx / 255.0;
      if (mx == 0) {  // black: saturation 0
        satFrom_[0] = 0.0 >= saturationMin && 0.0 <= saturationMax ? 0 : 1;
        satTo_[0] = 0;
      } else {
        satFrom_[mx] = int16_t(firstPassing(0, mx, [&](int d) { return double(d) / mx >= saturationMin; }));
        satTo_[mx] =
            int16_t(firstPassing(0, mx, [&](int d) { return !(double(d) / mx <= saturationMax); }) - 1);
      }
      // A value outside its range admits no spread.
      if (!(v >= valueMin && v <= valueMax)) {
        satFrom_[mx] = 1;
        satTo_[mx] = 0;
      }
    }
  }
  bool contains(int r, int g, int b) const {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int d = mx - mn;
    return d >= satFrom_[mx] && d <= satTo_[mx] && hue_->contains(r, g, b, mx, mn);
  }

 private:
  std::shared_ptr<const HueRange> hue_;
  int16_t satFrom_[256], satTo_[256];
};

// n bytes of `over` blended onto `under` at 128/255 into `out` (which may
// be `under`): (under x 127 + over x 128 + 127) / 255 on every byte; the
// sum stays below 65280, where (v + 1 + (v >> 8)) >> 8 is v / 255.
void blendHalfBytes(uint8_t* out, const uint8_t* under, const uint8_t* over, int n) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), w127 = _mm_set1_epi16(127), w128 = _mm_set1_epi16(128),
                one = _mm_set1_epi16(1);
  auto half = [&](__m128i u, __m128i o) {
    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(u, w127), _mm_mullo_epi16(o, w128)), w127);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  for (; k + 16 <= n; k += 16) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + k));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + k));
    const __m128i lo = half(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(o, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(o, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; k < n; ++k) {
    const uint32_t v = uint32_t(under[k]) * 127u + uint32_t(over[k]) * 128u + 127u;
    out[k] = uint8_t((v + 1u + (v >> 8)) >> 8);
  }
}

// One row of blendHalf: `pixels` pixels of `over` (which does not overlap
// `under`) blended onto `under` at 128/255 and made opaque.
void blendHalfRow(uint8_t* d, const uint8_t* s, int pixels) {
  blendHalfBytes(d, d, s, pixels * 4);
  QRgb* px = reinterpret_cast<QRgb*>(d);
  for (int p = 0; p < pixels; ++p) px[p] |= 0xff000000u;
}

// Blends src over dst at the opacity of the half-opacity layer's grey 127,
// that is 128/255, with src's pixel (x - dx, y - dy) landing on dst's (x, y).
// Every pixel is blended from the pixels as they were before the call, also
// when src is dst. The rows are blended in bands on the row workers; each
// band walks its rows so that a row it reads of its own is read before it
// is written (bottom-up when it reads the rows above), and the rows it reads
// of other bands are copied before any band starts.
void blendHalf(QImage& dst, const QImage& src, int dx, int dy) {
  const int x0 = std::max(0, dx), y0 = std::max(0, dy);
  const int x1 = std::min(dst.width(), src.width() + dx), y1 = std::min(dst.height(), src.height() + dy);
  if (x0 >= x1 || y0 >= y1) return;
  const int pixels = x1 - x0;
  const size_t n = size_t(pixels) * 4;
  uchar* dBits = dst.bits();  // detached first: src is dst only if it still shares these bytes
  const qsizetype dStride = dst.bytesPerLine();
  const bool same = src.constBits() == dBits;
  const uchar* sBits = same ? dBits : src.constBits();
  const qsizetype sStride = same ? dStride : src.bytesPerLine();
  const auto sourceRow = [&](int y) { return sBits + (y - dy) * sStride + size_t(x0 - dx) * 4; };

  const int rows = y1 - y0;
  const int bands = std::clamp(rows / 32, 1, 2 * platform::rowThreadLimit());
  struct Band {
    int first, end;              // rows written
    int savedFirst, savedEnd;    // source rows of other bands, copied before
    std::vector<uint8_t> saved;  // those rows as they were
  };
  std::vector<Band> band(static_cast<size_t>(bands));
  for (int k = 0; k < bands; ++k) {
    Band& b = band[size_t(k)];
    b.first = y0 + int(qint64(rows) * k / bands);
    b.end = y0 + int(qint64(rows) * (k + 1) / bands);
    // Rows this band reads that another band writes.
    b.savedFirst = b.savedEnd = 0;
    if (!same || dy == 0) continue;
    b.savedFirst = dy > 0 ? std::max(b.first - dy, y0) : std::max(b.end, b.first - dy);
    b.savedEnd = dy > 0 ? std::min(b.first, b.end - dy) : std::min(b.end - dy, y1);
    if (b.savedEnd <= b.savedFirst) continue;
    b.saved.resize(size_t(b.savedEnd - b.savedFirst) * n);
    for (int y = b.savedFirst; y < b.savedEnd; ++y)
      std::memcpy(&b.saved[size_t(y - b.savedFirst) * n], sBits + y * sStride + size_t(x0 - dx) * 4, n);
  }
  platform::parallelFor(
      bands,
      [&](int kb, int ke) {
        std::vector<uint8_t> row(same && dy == 0 ? n : 0);
        for (int k = kb; k < ke; ++k) {
          const Band& b = band[size_t(k)];
          for (int i = 0; i < b.end - b.first; ++i) {
            const int y = dy > 0 ? b.end - 1 - i : b.first + i;
            const int from = y - dy;
            const uint8_t* s = from >= b.savedFirst && from < b.savedEnd
                                   ? &b.saved[size_t(from - b.savedFirst) * n]
                                   : sourceRow(y);
            if (same && dy == 0) {  // a row shifted sideways onto itself: through a copy
              std::memcpy(row.data(), s, n);
              s = row.data();
            }
            blendHalfRow(dBits + y * dStride + size_t(x0) * 4, s, pixels);
          }
        }
      },
      1);
}

// The edge desaturation of one pixel: a colour whose hue lies in [hueMin,
// hueMax] (inside true) or outside it (inside false) moves toward its grey,
// C + trunc(f x (C - L)) with L = trunc(0.3 R + 0.59 G + 0.11 B), clamped.
class EdgeDesaturation {
 public:
  EdgeDesaturation(double hueMin, double hueMax, bool inside, double dropOff)
      : range_(hueRangeFor(hueMin, hueMax)), inside_(inside) {
    for (int i = 0; i <= 510; ++i) table_[i] = int(dropOff * (i - 255));
    // Each weighted channel as the same Double as multiplying per pixel.
    for (int v = 0; v < 256; ++v) {
      wr_[v] = 0.3 * v;
      wg_[v] = 0.59 * v;
      wb_[v] = 0.11 * v;
    }
  }
  // Changes r, g, b and says so, or leaves them and returns false.
  bool apply(int& r, int& g, int& b) const {
    if (range_->contains(r, g, b) != inside_) return false;
    const int L = int((wr_[r] + wg_[g]) + wb_[b]);  // (0.3 R + 0.59 G) + 0.11 B
    r = std::clamp(r + table_[r - L + 255], 0, 255);
    g = std::clamp(g + table_[g - L + 255], 0, 255);
    b = std::clamp(b + table_[b - L + 255], 0, 255);
    return true;
  }

 private:
  int table_[511];
  double wr_[256], wg_[256], wb_[256];
  std::shared_ptr<const HueRange> range_;
  bool inside_;
};

// c x a / 255 as the painter rounds it.
inline uint32_t mulDiv255(uint32_t c, uint32_t a) {
  const uint32_t t = c * a;
  return (t + (t >> 8) + 0x80u) >> 8;
}

// `over` drawn on `under` at opacity 0..255, exactly as the painter draws a
// non-premultiplied pixel over an opaque one: premultiplied source plus the
// destination times the rest.
inline QRgb drawnOver(QRgb under, QRgb over, uint32_t alpha) {
  if (alpha == 255) return over | 0xff000000u;
  if (alpha == 0) return under;
  const uint32_t rest = 255 - alpha;
  return 0xff000000u | ((mulDiv255(qRed(over), alpha) + mulDiv255(qRed(under), rest)) << 16) |
         ((mulDiv255(qGreen(over), alpha) + mulDiv255(qGreen(under), rest)) << 8) |
         (mulDiv255(qBlue(over), alpha) + mulDiv255(qBlue(under), rest));
}

// A picture as drawing it lays it on another: its pixels at the opacity of
// its mask (and of transparent white), as Picture::toArgb gives them, read
// in place instead of converted.
class DrawnPicture {
 public:
  explicit DrawnPicture(const Picture& pic)
      : pixels_(platform::rgb32(pic)), transparentWhite_(pic.transparentWhite()) {
    if (pic.hasMask()) {
      mask_ = pic.mask()->image();
      if (mask_.size() != pixels_.size()) mask_ = mask_.scaled(pixels_.size());
      if (mask_.format() != QImage::Format_RGB32) mask_ = mask_.convertToFormat(QImage::Format_RGB32);
    }
  }
  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(pixels_.constScanLine(y)); }
  const QRgb* maskRow(int y) const {
    return mask_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(mask_.constScanLine(y));
  }
  uint32_t alpha(const QRgb* maskRow, const QRgb* row, int x) const {
    if (hidden(row, x)) return 0;
    return maskRow ? 255u - uint32_t(qGray(maskRow[x])) : 255u;
  }
  // Pure white not drawn.
  bool hidden(const QRgb* row, int x) const {
    return transparentWhite_ && (row[x] & 0x00ffffffu) == 0x00ffffffu;
  }

 private:
  QImage pixels_;
  QImage mask_;
  bool transparentWhite_;
};

PicturePtr copyOf(const PicturePtr& picture) {
  return std::make_shared<Picture>(platform::rgb32(*picture).copy());
}

PicturePtr scaledDraw(const PicturePtr& picture, int w, int h) { return platform::scaled(*picture, w, h); }

}  // namespace

PicturePtr ChromaKeyHSV(const PicturePtr& picture, double hueMin, double hueMax, double saturationMin,
                        double saturationMax, double valueMin, double valueMax) {
  if (!picture || picture->isNull()) return nullptr;
  const QImage src = platform::rgb32(*picture);
  auto key = Picture::create(src.width(), src.height());
  if (key->isNull()) return nullptr;
  QImage& k = key->image();
  const int w = src.width();
  const HsvRange range(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax);
  platform::parallelFor(src.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      QRgb* out = reinterpret_cast<QRgb*>(k.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const bool screen = range.contains(qRed(s[x]), qGreen(s[x]), qBlue(s[x]));
        if (!screen) out[x] = 0xff000000u;  // black; the new picture is white already
      }
    }
  });
  return key;
}

void SelectiveLuminance(const PicturePtr& picture, double hueMin, double hueMax, bool inside,
                        double dropOff) {
  if (!picture || picture->isNull()) return;
  const EdgeDesaturation edge(hueMin, hueMax, inside, dropOff);
  QImage& im = picture->image();
  const int bpp = picture->bytesPerPixel();
  const int ro = picture->redOffset(), go = picture->greenOffset(), bo = picture->blueOffset();
  const int w = im.width();
  platform::parallelFor(im.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uchar* p = im.scanLine(y);
      for (int x = 0; x < w; ++x, p += bpp) {
        int r = p[ro], g = p[go], b = p[bo];
        if (!edge.apply(r, g, b)) continue;
        p[ro] = uchar(r);
        p[go] = uchar(g);
        p[bo] = uchar(b);
      }
    }
  });
}

PicturePtr Blur(const PicturePtr& picture, double x, int mode, int direction, bool overlay, bool expand) {
  if (!picture) return nullptr;
  if (x == 0) return picture;
  const int W = picture->width(), H = picture->height();
  PicturePtr F;
  int A = 0;
  if (!expand) {
    F = copyOf(picture);
  } else {
    A = std::max(0, int(3.3 * x));
    F = Picture::create(W + 2 * A, H + 2 * A);
    QPainter p(&F->image());
    p.drawImage(A, A, platform::flattenedOnWhite(*picture));
  }
  const int workW = F->width(), workH = F->height();

  if ((mode == 1 || mode == 2) && x > 1) {
    const double q = 0.4 * x;
    const int s = int(x - std::round(q));
    if (mode == 2 && x > 5) {
      F = Resize(F, 25.0);
      F = Blur(F, s * 0.5, 0, direction, false, false);
      F = Resize(F, 200.0);
      F = Blur(F, std::max(q, 1.0), 0, direction, false, false);
      F = Resize(F, workW, workH, 0);
    } else {
      F = Resize(F, 50.0);
      F = Blur(F, s, 0, direction, false, false);
      F = Resize(F, workW, workH, 0);
      if (mode == 1) F = Blur(F, 1, 0, direction, false, false);
    }
    if (F && overlay) blendHalf(F->image(), platform::flattenedOnWhite(*picture), A, A);
    return F;
  }

  // Direct path: for each step n, four shifted half-and-half redraws of F
  // over itself; the strip a shifted copy does not reach keeps its value.
  for (int n = int(std::fabs(x)); n >= 1; --n) {
    const int d[4][2] = {{-n, -n}, {-n, n}, {n, n}, {n, -n}};
    const int hv[4][2] = {{-n, 0}, {n, 0}, {0, -n}, {0, n}};
    for (int i = 0; i < 4; ++i) {
      const int dx = direction == 0 ? d[i][0] : hv[i][0];
      const int dy = direction == 0 ? d[i][1] : hv[i][1];
      blendHalf(F->image(), F->image(), dx, dy);
    }
  }
  if (overlay) blendHalf(F->image(), platform::flattenedOnWhite(*picture), A, A);
  return F;
}

GreyPlane ChromaKeyPlane(const PicturePtr& picture, double hueMin, double hueMax, double saturationMin,
                         double saturationMax, double valueMin, double valueMax) {
  if (!picture || picture->isNull()) return {};
  const QImage src = platform::rgb32(*picture);
  GreyPlane key = GreyPlane::sized(src.width(), src.height());
  const HsvRange range(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax);
  platform::parallelFor(
      key.height,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
          uint8_t* out = key.row(y);
          for (int x = 0; x < key.width; ++x)
            out[x] = range.contains(qRed(s[x]), qGreen(s[x]), qBlue(s[x])) ? 255 : 0;
        }
      },
      kPreviewRowsPerThread);
  return key;
}

namespace {

// An opaque grey pixel of value v.
inline QRgb greyPixel(uint8_t v) { return 0xff000000u | (uint32_t(v) * 0x010101u); }

// A row of grey bytes as opaque grey pixels, and back (the blue byte).
void expandGreyRow(const uint8_t* s, QRgb* d, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(int32_t(0xff000000u));
  for (; x + 16 <= n; x += 16) {
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i lo = _mm_unpacklo_epi8(g, g), hi = _mm_unpackhi_epi8(g, g);
    auto* out = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi16(lo, lo), opaque));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi16(lo, lo), opaque));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_unpacklo_epi16(hi, hi), opaque));
    _mm_storeu_si128(out + 3, _mm_or_si128(_mm_unpackhi_epi16(hi, hi), opaque));
  }
#endif
  for (; x < n; ++x) d[x] = greyPixel(s[x]);
}

void blueOfRow(const QRgb* s, uint8_t* d, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xff);
  for (; x + 16 <= n; x += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(s + x);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(in), low),
                  b = _mm_and_si128(_mm_loadu_si128(in + 1), low);
    const __m128i c = _mm_and_si128(_mm_loadu_si128(in + 2), low),
                  e = _mm_and_si128(_mm_loadu_si128(in + 3), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                     _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, e)));
  }
#endif
  for (; x < n; ++x) d[x] = uint8_t(qBlue(s[x]));
}

QImage greyImage(const GreyPlane& plane) {
  QImage im = platform::uninitializedImage(plane.width, plane.height, QImage::Format_RGB32);
  if (im.isNull()) return im;
  for (int y = 0; y < plane.height; ++y)
    expandGreyRow(plane.row(y), reinterpret_cast<QRgb*>(im.scanLine(y)), plane.width);
  return im;
}

GreyPlane planeOfImage(const QImage& rgb) {
  GreyPlane plane = GreyPlane::sized(rgb.width(), rgb.height());
  for (int y = 0; y < plane.height; ++y)
    blueOfRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), plane.row(y), plane.width);
  return plane;
}

}  // namespace

PicturePtr PictureOf(const GreyPlane& plane) { return std::make_shared<Picture>(greyImage(plane)); }

GreyPlane PlaneOf(const Picture& grey) { return planeOfImage(platform::rgb32(grey)); }

namespace {

// blendHalf of a plane over itself, from `from` into `to` (of its size).
void blendHalfPlane(const GreyPlane& from, GreyPlane& to, int dx, int dy) {
  const int w = from.width, h = from.height;
  const int x0 = std::max(0, dx), x1 = std::min(w, w + dx);
  const int y0 = std::max(0, dy), y1 = std::min(h, h + dy);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = from.row(y);
    uint8_t* d = to.row(y);
    if (y < y0 || y >= y1 || x0 >= x1) {
      std::memcpy(d, s, size_t(w));
      continue;
    }
    std::memcpy(d, s, size_t(x0));
    blendHalfBytes(d + x0, s + x0, from.row(y - dy) + (x0 - dx), x1 - x0);
    std::memcpy(d + x1, s + x1, size_t(w - x1));
  }
}

// The direct path of Blur (diagonal shifts) on a plane.
void blurPlaneDirect(GreyPlane& plane, double x) {
  GreyPlane other = plane;
  for (int n = int(std::fabs(x)); n >= 1; --n) {
    const int d[4][2] = {{-n, -n}, {-n, n}, {n, n}, {n, -n}};
    for (const auto& shift : d) {
      blendHalfPlane(plane, other, shift[0], shift[1]);
      std::swap(plane.pixels, other.pixels);
    }
  }
}

// The plane resized as Blur resizes its picture: Resize by percent and to
// a size both end in the smooth scaled draw of the whole picture (so the
// plane is scaled as its grey picture is); a percent whose size comes out
// below a pixel leaves the picture as it is, a size below a pixel gives no
// picture.
void scalePlane(GreyPlane& plane, int w, int h) { plane = ScaledPlane(plane, w, h); }

void scalePlaneByPercent(GreyPlane& plane, double p) {
  if (p == 100) return;
  const double f = p / 100;
  const int nw = int(f * plane.width), nh = int(f * plane.height);
  if (nw < 1 || nh < 1) return;
  scalePlane(plane, nw, nh);
}

bool scalePlaneTo(GreyPlane& plane, int w, int h) {
  if (w == 0 && h == 0) return true;
  if (w < 1 || h < 1) return false;
  scalePlane(plane, w, h);
  return true;
}

}  // namespace

namespace {

// Where each target column or row of an enlargement reads: the source
// position of its centre in 16.16 fixed point, from half a source step
// less half a pixel, the whole part clamped at 0; the fraction (0..255) the
// next source pixel weighs, 0 at the edges.
struct Enlargement {
  std::vector<int> first, weight;
  Enlargement(int s, int d) : first(size_t(d)), weight(size_t(d)) {
    int64_t val = 0x8000 * s / d - 0x8000;
    const int64_t inc = (int64_t(s) << 16) / d;
    for (int i = 0; i < d; ++i) {
      const int pos = int(val >> 16);
      first[size_t(i)] = std::max(0, pos);
      weight[size_t(i)] = pos < 0 || pos >= s - 1 ? 0 : int((val >> 8) & 0xff);
      val += inc;
    }
  }
};

// (a x (256 - w) + b x w) / 256, truncated.
inline int between(int a, int b, int w) { return (a * (256 - w) + b * w) >> 8; }

// Where each target column or row of a reduction reads, and how: its first
// source pixel (16.16 steps from 0) and, in 14-bit fixed point, the weight
// of that first pixel and the weight of each further one it covers.
struct Reduction {
  std::vector<int> first, firstWeight;
  int each;  // the same for every target pixel
  Reduction(int s, int d) : first(size_t(d)), firstWeight(size_t(d)), each(((d << 14) + s - 1) / s) {
    const int64_t inc = (int64_t(s) << 16) / d;
    int64_t val = 0;
    for (int i = 0; i < d; ++i) {
      first[size_t(i)] = int(std::max<int64_t>(0, val >> 16));
      firstWeight[size_t(i)] = int(((0x10000 - (val & 0xffff)) * each) >> 16);
      val += inc;
    }
  }
};

// The weighted sum of the pixels one target pixel covers along a row: the
// first at its weight, the next ones at the full weight while what is left
// exceeds it, the last at what is left.
inline int covered(const uint8_t* p, int firstWeight, int weight) {
  int sum = p[0] * firstWeight;
  int left = (1 << 14) - firstWeight;
  for (; left > weight; left -= weight) sum += *++p * weight;
  return sum + *++p * left;
}

}  // namespace

GreyPlane ScaledPlane(const GreyPlane& plane, int w, int h) {
  const bool usable = !plane.pixels.empty() && w >= 1 && h >= 1;
  if (usable && w < plane.width && h < plane.height) {
    // Smaller on both sides: each target pixel the mean of the source area
    // it covers, across each covered row, then down the rows.
    const Reduction across(plane.width, w), down(plane.height, h);
    GreyPlane out = GreyPlane::sized(w, h);
    const ptrdiff_t stride = plane.width;
    platform::parallelFor(
        h,
        [&](int y0, int y1) {
          for (int y = y0; y < y1; ++y) {
            const size_t yi = size_t(y);
            const int fy = down.firstWeight[yi];
            uint8_t* d = out.row(y);
            for (int x = 0; x < w; ++x) {
              const size_t xi = size_t(x);
              const int fx = across.firstWeight[xi];
              const uint8_t* p = plane.row(down.first[yi]) + across.first[xi];
              // A full area of 255 sums to 255 << 24, past a signed int:
              // the sum is kept modulo 2^32, as the scaled draw keeps it,
              // and its top byte is the pixel.
              const int cx = across.each, cy = down.each;
              uint32_t sum = uint32_t(covered(p, fx, cx) >> 4) * uint32_t(fy);
              int left = (1 << 14) - fy;
              for (; left > cy; left -= cy) {
                p += stride;
                sum += uint32_t(covered(p, fx, cx) >> 4) * uint32_t(cy);
              }
              p += stride;
              sum += uint32_t(covered(p, fx, cx) >> 4) * uint32_t(left);
              d[x] = uint8_t(sum >> 24);
            }
          }
        },
        kPreviewRowsPerThread);
    return out;
  }
  if (!usable || w < plane.width || h < plane.height) {
    // Smaller on one side only: on the grey picture.
    return planeOfImage(greyImage(plane).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  // Larger on both sides: each target pixel between the four source pixels
  // around its centre, down first, then across.
  const Enlargement across(plane.width, w), down(plane.height, h);
  GreyPlane out = GreyPlane::sized(w, h);
  // A weight of 0 takes the first pixel alone: (a x 256) / 256 is a. So
  // every row is the two source rows blended down (its column list one
  // longer, the last repeated, for the weightless right edge), then across.
  const int sw = plane.width;
  platform::parallelFor(
      h,
      [&](int y0, int y1) {
        std::vector<uint16_t> column(size_t(sw) + 1);
        for (int y = y0; y < y1; ++y) {
          const uint8_t* top = plane.row(down.first[size_t(y)]);
          const int wy = down.weight[size_t(y)];
          const uint8_t* bottom = wy > 0 ? top + sw : top;
          for (int i = 0; i < sw; ++i) column[size_t(i)] = uint16_t(between(top[i], bottom[i], wy));
          column[size_t(sw)] = column[size_t(sw) - 1];
          uint8_t* d = out.row(y);
          for (int x = 0; x < w; ++x) {
            const size_t sx = size_t(across.first[size_t(x)]);
            d[x] = uint8_t(between(column[sx], column[sx + 1], across.weight[size_t(x)]));
          }
        }
      },
      kPreviewRowsPerThread);
  return out;
}

bool BlurPlane(GreyPlane& plane, double x, int mode) {
  if (x == 0) return true;
  const int workW = plane.width, workH = plane.height;
  if ((mode == 1 || mode == 2) && x > 1) {
    const double q = 0.4 * x;
    const int s = int(x - std::round(q));
    if (mode == 2 && x > 5) {
      scalePlaneByPercent(plane, 25.0);
      BlurPlane(plane, s * 0.5, 0);
      scalePlaneByPercent(plane, 200.0);
      BlurPlane(plane, std::max(q, 1.0), 0);
      if (!scalePlaneTo(plane, workW, workH)) return false;
    } else {
      scalePlaneByPercent(plane, 50.0);
      BlurPlane(plane, s, 0);
      if (!scalePlaneTo(plane, workW, workH)) return false;
      if (mode == 1) BlurPlane(plane, 1, 0);
    }
    return true;
  }
  blurPlaneDirect(plane, x);
  return true;
}

PicturePtr Blur(const PicturePtr& picture, double amount, int mode, int direction, bool overlay) {
  return Blur(picture, amount, mode, direction, overlay, false);
}

PicturePtr Blur(const PicturePtr& picture, double amount, int mode) {
  return Blur(picture, amount, mode, 0, false, false);
}

PicturePtr Resize(const PicturePtr& picture, double p, int mode, bool inPlace) {
  if (!picture || p == 100) return picture;
  const int W = picture->width(), H = picture->height();
  const double f = p / 100;
  const double wr = f * W, hr = f * H;
  const int nw = int(wr), nh = int(hr);
  if (nw < 1 || nh < 1) return picture;  // nothing to make a picture of
  if (p < 100) inPlace = false;
  if (mode == 2) {
    PicturePtr S = ScalePicture(picture, nw, nh);
    if (!S || !inPlace) return S;
    QPainter painter(&picture->image());
    painter.drawImage((W - S->width()) / 2, (H - S->height()) / 2, S->image());
    return picture;
  }
  if (mode == 1) mode = f < 0.11 ? 4 : (f < 0.5 ? 3 : 0);
  if (inPlace) {
    auto out = Picture::create(W, H);
    platform::drawScaled(platform::flattenedOnWhite(*picture), out->image(), int(W - wr) / 2, int(H - hr) / 2,
                         nw, nh);
    return out;
  }
  const QImage src = platform::flattenedOnWhite(*picture);
  auto out = Picture::create(nw, nh);
  QImage& dst = out->image();
  if (mode == 3) {
    for (int i = 0; i <= hr && i < nh; ++i) {
      const int row = int((double(H) / nh) * i);
      if (row >= H) break;
      platform::drawScaled(src.copy(0, row, W, 1), dst, 0, i, nw, 1);
    }
  } else if (mode == 4) {
    std::vector<int> cols(nw);
    for (int k = 0; k < nw; ++k) cols[k] = std::min(W - 1, int((double(W) / nw) * k));
    for (int j = 0; j < nh; ++j) {
      const int row = std::min(H - 1, int((double(H) / nh) * j));
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(row));
      QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(j));
      for (int k = 0; k < nw; ++k) d[k] = s[cols[k]] | 0xff000000u;
    }
  } else {
    platform::drawScaled(src, dst, 0, 0, nw, nh);
  }
  return out;
}

PicturePtr Resize(const PicturePtr& picture, double percent) { return Resize(picture, percent, 0, false); }

PicturePtr Resize(const PicturePtr& picture, int width, int height, int mode) {
  if (!picture) return nullptr;
  const int W = picture->width(), H = picture->height();
  int c = 0, d = 0;
  switch (mode) {
    case 0:
      c = width;
      d = height;
      break;
    case 1:
      c = int(W * (width / 100.0));
      d = int(H * (height / 100.0));
      break;
    case 2:
      c = W;
      d = H;
      // Fit within; bounded, since a target below 1 pixel never fits.
      for (int guard = 0; guard < 64 && (width < c || height < d); ++guard) {
        const double f = width < c ? double(width) / c : double(height) / d;
        c = int(c * f);
        d = int(f * d);
      }
      break;
    case 4:
      if (qApp && QThread::currentThread() == qApp->thread()) QApplication::beep();
      platform::messageBox(QStringLiteral("kResizeModeRestrictToPercent not implemented."));
      return nullptr;
    default:
      break;
  }
  if (c == 0 && d == 0) return picture;
  if (c < 1 || d < 1) return nullptr;
  return scaledDraw(picture, c, d);
}

PicturePtr ScalePicture(const PicturePtr& picture, int w, int h) {
  if (!picture || picture->isNull() || w < 1 || h < 1) return nullptr;
  const QImage src = platform::rgb32(*picture);
  const int W = src.width(), H = src.height();
  auto out = Picture::create(w, h);
  if (out->isNull()) return nullptr;
  auto stepOf = [](double r, double& step, double& offset) {
    if (r > 0.5) {
      step = 0.5;
      offset = 0.45;
    } else if (r < 0.5) {
      step = 2;
      offset = 0.75;
    } else {
      step = 1;
      offset = 0;
    }
  };
  double sx, ox, sy, oy;
  stepOf(double(w) / W, sx, ox);
  stepOf(double(h) / H, sy, oy);
  // Source columns once per call, clamped to the picture.
  std::vector<int> c0(w), c1(w);
  for (int j = 0; j < w; ++j) {
    const double xj = (double(W) / w) * j - ox;
    c0[j] = std::clamp(int(xj), 0, W - 1);
    c1[j] = std::clamp(int(xj + sx), 0, W - 1);
  }
  QImage& dst = out->image();
  platform::parallelFor(h, [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i) {
      const double yi = (double(H) / h) * i - oy;
      const QRgb* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(int(yi), 0, H - 1)));
      const QRgb* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(int(yi + sy), 0, H - 1)));
      QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(i));
      for (int j = 0; j < w; ++j) {
        const QRgb a = r0[c0[j]], b = r0[c1[j]], c = r1[c0[j]], e = r1[c1[j]];
        const int red = (qRed(a) + qRed(b) + qRed(c) + qRed(e)) / 4;
        const int green = (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(e)) / 4;
        const int blue = (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(e)) / 4;
        d[j] = qRgb(red, green, blue);
      }
    }
  });
  return out;
}

PicturePtr ChromaPrefThumbResize(const PicturePtr& picture, int w, int h) {
  if (!picture || picture->isNull()) return nullptr;
  const QRect fit = platform::fitInto(QSize(picture->width(), picture->height()), QSize(w, h));
  if (fit.isEmpty()) return nullptr;
  const int tw = fit.width(), th = fit.height();
  auto T = Picture::create(tw, th);
  platform::drawScaled(platform::rgb32(*picture), T->image(), 0, 0, tw, th);
  auto mask = T->ensureMask();
  if (picture->hasMask())
    platform::drawScaled(platform::rgb32(*picture->mask()), mask->image(), 0, 0, tw, th);
  return T;
}

// The steps draw whole pictures one over another: the key into the keyed
// sample K and its mask, the sample over K, the background over white, K
// over it (the first composite C, with the background's mask), C over the
// background again (the soft composite D, with the softened key as its
// mask), and at the end the colour-adjusted D over the background (F). Each
// pixel of those drawings depends only on the same pixel of the layers, so
// they are made in two passes over the pixels, with the painter's own
// arithmetic, instead of a picture per layer. The key is grey throughout, so
// it is keyed and blurred on a plane of one byte per pixel; the colour steps
// after the tone step are tables, looked up in the second pass.
PicturePtr ChromaPreview(const PicturePtr& S, const PicturePtr& B, const ImageAssembly::ChromaKeyValues& v,
                         const std::optional<ImageAssembly::ColorSettings>& colour) {
  if (!B || B->isNull()) return nullptr;
  const bool haveSample = S && !S->isNull();
  const int W = B->width(), H = B->height();

  GreyPlane key;
  if (haveSample) {
    key = ChromaKeyPlane(S, v.ChromaColorMin, v.ChromaColorMax, v.ChromaSaturationMin, v.ChromaSaturationMax,
                         v.ChromaBrightnessMin, v.ChromaBrightnessMax);
    if (!BlurPlane(key, 1, 2)) return nullptr;
  }

  // C's mask is the background's mask drawn on black: opaque where that
  // mask does not reach.
  const PicturePtr bMaskPic = B->hasMask() ? B->mask() : nullptr;
  const QImage bMask = bMaskPic ? platform::rgb32(*bMaskPic) : QImage();
  const int bMaskW = bMask.isNull() ? 0 : bMask.width(), bMaskH = bMask.isNull() ? 0 : bMask.height();
  const bool sameMask = bMaskW == W && bMaskH == H;  // the mask the background is drawn through
  const DrawnPicture back(*B);
  std::optional<DrawnPicture> sample;
  int kw = 0, kh = 0;  // where the keyed sample reaches into the background
  if (haveSample) {
    sample.emplace(*S);
    kw = std::min({W, S->width(), key.width});
    kh = std::min({H, S->height(), key.height});
  }
  const EdgeDesaturation edge(v.ChromaLuminanceMin, v.ChromaLuminanceMax, true, v.ChromaDropOff);

  // First pass: F starts as the background over white; D is the first
  // composite over that.
  auto F = std::make_shared<Picture>(platform::uninitializedImage(W, H, QImage::Format_RGB32));
  auto D = std::make_shared<Picture>(platform::uninitializedImage(W, H, QImage::Format_RGB32));
  if (F->isNull() || D->isNull()) return nullptr;
  QImage& fImage = F->image();
  QImage& dImage = D->image();
  platform::parallelFor(
      H,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const QRgb* b = back.row(y);
          const QRgb* bm = back.maskRow(y);
          const QRgb* cm = y < bMaskH ? reinterpret_cast<const QRgb*>(bMask.constScanLine(y)) : nullptr;
          const int cmw = cm ? bMaskW : 0;
          const bool keyed = y < kh;
          const QRgb* s = keyed ? sample->row(y) : nullptr;
          const QRgb* sm = keyed ? sample->maskRow(y) : nullptr;
          const uint8_t* k = keyed ? key.row(y) : nullptr;
          QRgb* f = reinterpret_cast<QRgb*>(fImage.scanLine(y));
          QRgb* d = reinterpret_cast<QRgb*>(dImage.scanLine(y));
          for (int x = 0; x < W; ++x) {
            // C drawn through the background's mask: where that is white, D is
            // the background alone and C is not needed. The background is drawn
            // through the same mask (read once when it has the background's size).
            const uint32_t cAlpha = x < cmw ? 255u - uint32_t(qGray(cm[x])) : 255u;
            const uint32_t bAlpha = sameMask ? (back.hidden(b, x) ? 0u : cAlpha) : back.alpha(bm, b, x);
            const QRgb bw = drawnOver(0xffffffffu, b[x], bAlpha);
            f[x] = bw;
            if (cAlpha == 0) {
              d[x] = bw;
              continue;
            }
            QRgb c = bw;
            const uint32_t keyAlpha = x < kw && keyed ? 255u - k[x] : 0u;
            if (keyAlpha != 0) {
              // K: the key, the sample over it through the sample's mask, its
              // edge hues toward grey; drawn through the key as its mask (where
              // the key is white, K is not drawn at all).
              const QRgb kp = drawnOver(greyPixel(k[x]), s[x], sample->alpha(sm, s, x));
              int r = qRed(kp), g = qGreen(kp), bl = qBlue(kp);
              const QRgb kd = edge.apply(r, g, bl) ? qRgb(r, g, bl) : kp;
              c = drawnOver(bw, kd, keyAlpha);
            }
            d[x] = drawnOver(bw, c, cAlpha);
          }
        }
      },
      kPreviewRowsPerThread);

  // The key softened once more.
  if (haveSample && v.ChromaBlur != 0 && !BlurPlane(key, v.ChromaBlur, 2)) return nullptr;

  // D's mask is the key drawn on black (opaque where the key does not
  // reach); without a key, white: all keyed out. The opacity of D's pixel
  // is 255 less its mask's grey.
  const auto opacity = [&](const uint8_t* keyRow, int x) -> uint32_t {
    if (!haveSample) return 0;
    return keyRow && x < key.width ? 255u - keyRow[x] : 255u;
  };

  // The adjusted composite A: the toned D looked up in the tables of the
  // colour steps after the tone step; D itself without colour settings.
  PicturePtr toned = D;
  platform::ChannelTables tables;
  const bool adjusted = colour.has_value();
  if (adjusted) {
    toned = ImageAssembly::ColorTone(D, colour->graychecker, colour->sepiachecker);
    if (!toned || toned->width() != W || toned->height() != H) return nullptr;
    if (!ImageAssembly::ColorTables(*toned, colour->RedSliderval, colour->GreenSliderVal,
                                    colour->BlueSliderVal, colour->contrastsliderval,
                                    colour->brightnesssliderval, colour->AutoLevelsCheck,
                                    ImageAssembly::AutoLevelsStage::AfterTone, tables))
      return nullptr;
  }
  const QImage aImage = platform::rgb32(*toned);

  // Second pass: A over the background through A's mask (D's).
  platform::parallelFor(
      H,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const QRgb* a = reinterpret_cast<const QRgb*>(aImage.constScanLine(y));
          const uint8_t* k = haveSample && y < key.height ? key.row(y) : nullptr;
          QRgb* f = reinterpret_cast<QRgb*>(fImage.scanLine(y));
          for (int x = 0; x < W; ++x) {
            const uint32_t alpha = opacity(k, x);
            if (alpha == 0) continue;
            QRgb p = a[x];
            if (adjusted) p = tables.map(p);
            f[x] = drawnOver(f[x], p, alpha);
          }
        }
      },
      kPreviewRowsPerThread);
  // F's mask: the background's.
  if (bMaskPic) {
    if (bMask.size() == QSize(W, H))
      F->setMask(std::make_shared<Picture>(bMask));
    else
      Graphics(*F->ensureMask()).drawPicture(*bMaskPic, 0, 0);
  }
  return F;
}

PicturePtr ChromaThumbResize(const PicturePtr& picture, int w, int h) {
  PicturePtr T = ChromaPrefThumbResize(picture, w, h);
  if (!T) return nullptr;
  const QRect fit = platform::fitInto(QSize(picture->width(), picture->height()), QSize(w, h));
  const int ox = fit.x(), oy = fit.y();
  auto canvas = Picture::create(w, h);  // white, as the flood fill from its corner leaves it
  {
    Graphics g = canvas->graphics();
    g.drawPicture(*T->mask(), ox, oy);
  }
  auto mask = std::make_shared<Picture>(canvas->image().copy());
  canvas->setMask(mask);
  {
    Graphics g = canvas->graphics();
    g.drawPicture(*T, ox, oy);
  }
  return canvas;
}

}  // namespace ChromaKeyModule
