#include "engine/ChromaKeyModule.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "platform/DialogService.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"

namespace ChromaKeyModule {

PicturePtr ChromaBG;

namespace {

// Hue on 0..1 (0 red, 1/3 green, 2/3 blue); 0 for greys.
inline double hueOf(int r, int g, int b) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx == mn) return 0.0;
  const double d = mx - mn;
  double h;
  if (mx == r) {
    h = (g - b) / d;
    if (h < 0) h += 6.0;
  } else if (mx == g) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  return h / 6.0;
}

inline double valueOf(int r, int g, int b) { return std::max({r, g, b}) / 255.0; }

// (max - min) / max; 0 for black.
inline double saturationOf(int r, int g, int b) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  return mx == 0 ? 0.0 : double(mx - mn) / mx;
}

// Blends src over dst at the opacity of the half-opacity layer's grey 127,
// that is 128/255, with src's pixel (x - dx, y - dy) landing on dst's (x, y).
void blendHalf(QImage& dst, const QImage& src, int dx, int dy) {
  const int x0 = std::max(0, dx), y0 = std::max(0, dy);
  const int x1 = std::min(dst.width(), src.width() + dx), y1 = std::min(dst.height(), src.height() + dy);
  for (int y = y0; y < y1; ++y) {
    QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y - dy));
    for (int x = x0; x < x1; ++x) {
      const QRgb a = d[x], b = s[x - dx];
      auto mix = [](uint32_t under, uint32_t over) { return (under * 127 + over * 128 + 127) / 255; };
      d[x] = 0xff000000u | (mix(qRed(a), qRed(b)) << 16) | (mix(qGreen(a), qGreen(b)) << 8) |
             mix(qBlue(a), qBlue(b));
    }
  }
}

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
  platform::parallelFor(src.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      QRgb* out = reinterpret_cast<QRgb*>(k.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const int r = qRed(s[x]), g = qGreen(s[x]), b = qBlue(s[x]);
        // Hue first: value and saturation only for the pixels still in play.
        const double h = hueOf(r, g, b);
        bool screen = h >= hueMin && h <= hueMax;
        if (screen) {
          const double v = valueOf(r, g, b);
          screen = v >= valueMin && v <= valueMax;
        }
        if (screen) {
          const double sat = saturationOf(r, g, b);
          screen = sat >= saturationMin && sat <= saturationMax;
        }
        if (!screen) out[x] = 0xff000000u;  // black; the new picture is white already
      }
    }
  });
  return key;
}

void SelectiveLuminance(const PicturePtr& picture, double hueMin, double hueMax, bool inside,
                        double dropOff) {
  if (!picture || picture->isNull()) return;
  int table[511];
  for (int i = 0; i <= 510; ++i) table[i] = int(dropOff * (i - 255));
  QImage& im = picture->image();
  const int bpp = picture->bytesPerPixel();
  const int ro = picture->redOffset(), go = picture->greenOffset(), bo = picture->blueOffset();
  const int w = im.width();
  platform::parallelFor(im.height(), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uchar* p = im.scanLine(y);
      for (int x = 0; x < w; ++x, p += bpp) {
        const int r = p[ro], g = p[go], b = p[bo];
        const double h = hueOf(r, g, b);
        const bool inRange = h >= hueMin && h <= hueMax;
        if (inRange != inside) continue;
        const int L = int((0.3 * r + 0.59 * g) + 0.11 * b);
        p[ro] = uchar(std::clamp(r + table[r - L + 255], 0, 255));
        p[go] = uchar(std::clamp(g + table[g - L + 255], 0, 255));
        p[bo] = uchar(std::clamp(b + table[b - L + 255], 0, 255));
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
      const QImage layer = F->image().copy();
      blendHalf(F->image(), layer, dx, dy);
    }
  }
  if (overlay) blendHalf(F->image(), platform::flattenedOnWhite(*picture), A, A);
  return F;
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

PicturePtr ChromaPreview(const PicturePtr& S, const PicturePtr& B, const ImageAssembly::ChromaKeyValues& v,
                         const std::optional<ImageAssembly::ColorSettings>& colour) {
  if (!B || B->isNull()) return nullptr;
  const bool haveSample = S && !S->isNull();
  const PicturePtr opaqueB = B->hasMask() ? B->mask() : nullptr;  // drawn into masks as it is

  // The keyed sample K: the key's colours and mask, the sample over them
  // through its own mask.
  PicturePtr key, K;
  if (haveSample) {
    key = ChromaKeyHSV(S, v.ChromaColorMin, v.ChromaColorMax, v.ChromaSaturationMin, v.ChromaSaturationMax,
                       v.ChromaBrightnessMin, v.ChromaBrightnessMax);
    key = Blur(key, 1, 2);
    if (!key) return nullptr;
    K = Picture::create(S->width(), S->height());
    Graphics(*K).drawPicture(*key, 0, 0);
    Graphics(*K->ensureMask()).drawPicture(*key, 0, 0);
    Graphics(*K).drawPicture(*S, 0, 0);
    SelectiveLuminance(K, v.ChromaLuminanceMin, v.ChromaLuminanceMax, true, v.ChromaDropOff);
  }

  // First composite C: the background with its mask, the keyed sample over it.
  auto C = Picture::create(B->width(), B->height());
  Graphics(*C).drawPicture(*B, 0, 0);
  if (opaqueB) Graphics(*C->ensureMask()).drawPicture(*opaqueB, 0, 0);
  if (K) Graphics(*C).drawPicture(*K, 0, 0);

  // The key softened once more.
  if (key && v.ChromaBlur != 0) {
    key = Blur(key, v.ChromaBlur, 2);
    if (!key) return nullptr;
  }

  // Soft composite D: the first composite with the key as its mask (no key:
  // all keyed out).
  auto D = Picture::create(C->width(), C->height());
  Graphics(*D).drawPicture(*B, 0, 0);
  PicturePtr dMask = D->ensureMask();
  if (key)
    Graphics(*dMask).drawPicture(*key, 0, 0);
  else
    dMask->image().fill(Qt::white);
  Graphics(*D).drawPicture(*C, 0, 0);

  // Adjusted composite A, carrying D's mask.
  PicturePtr A = D;
  if (colour) {
    A = ImageAssembly::ColorAdjustment(D, *colour);
    if (!A) return nullptr;
  }

  // Final composite F: the background, A over it through A's mask, the
  // background's mask.
  auto F = Picture::create(A->width(), A->height());
  Graphics(*F).drawPicture(*B, 0, 0);
  Graphics(*F).drawPicture(*A, 0, 0);
  if (opaqueB) Graphics(*F->ensureMask()).drawPicture(*opaqueB, 0, 0);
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
