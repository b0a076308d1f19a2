// BlendEffect: lays a fill picture over a source, by a plain opacity mix or
// one of 22 blend modes, optionally weakened by a fill mask.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ColorEffects.h"
#include "Engine.h"
#include "RowLoop.h"

using namespace pluginservices;
using rowloop::Rgb;

namespace {

constexpr int32_t kBlendTasks = 3;
constexpr int kModeCount = 22;

using ModeProc = Rgb (*)(const Rgb& s, const Rgb& f);

// Process-wide; filled the first time a non-zero mode is set.
std::atomic<ModeProc> gBlendHandlers[kModeCount];

inline int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Makes a whole-pixel handler out of a one-channel formula. With F as a template argument, every
// formula gets a function of its own that fits ModeProc.
template <int (*F)(int s, int f)>
Rgb PerChannel(const Rgb& s, const Rgb& f) {
  return Rgb{F(s.r, f.r), F(s.g, f.g), F(s.b, f.b)};
}

// Divides by 256, not 255, so white on white gives 65025 / 256 = 254.
int Multiply(int s, int f) { return s * f / 256; }
int Screen(int s, int f) { return 255 - (255 - s) * (255 - f) / 255; }
// Dividing by 127 lets both halves use the full range without a clamp: s 127 with f 255 gives 255,
// s 128 with f 0 gives 0.
int Overlay(int s, int f) { return s < 128 ? s * f / 127 : 255 - (255 - s) * (255 - f) / 127; }
int Darken(int s, int f) { return std::min(s, f); }
int Lighten(int s, int f) { return std::max(s, f); }
// f 255 would make the divisor zero. The quotient can pass 255 (s 100, f 155 gives 25600 / 100 =
// 256), hence the min.
int ColorDodge(int s, int f) { return f == 255 ? 255 : std::min(255, 256 * s / (255 - f)); }
// Here f 0 is the zero divisor; it yields 0 even for s 255.
int ColorBurn(int s, int f) { return f == 0 ? 0 : 255 - std::min(255, 256 * (255 - s) / f); }
// Each term is truncated by itself, so the sum can leave the range: s and f 255 give 254 + 508 -
// 506 = 256, clamped to 255.
int SoftLight(int s, int f) { return Clamp(s * s / 256 + s * f / 128 - s * s * f / 32768); }
// Overlay with the roles of s and f exchanged: the fill picks the branch.
int HardLight(int s, int f) { return f < 128 ? s * f / 127 : 255 - (255 - s) * (255 - f) / 127; }
int Difference(int s, int f) { return std::abs(s - f); }
int Exclusion(int s, int f) { return Clamp(s + f - 2 * s * f / 255); }
// The fill sets a window from 2f - 255 to 2f into which s is forced. For f 200 the lower end is
// 145, so s 100 becomes 145 and s 180 stays. The result needs no clamp.
int PinLight(int s, int f) { return s < 2 * f - 255 ? 2 * f - 255 : std::min(s, 2 * f); }
int SharpLight(int s, int f) { return Clamp(s * s / 256 + s * f * f / 32768 - s * s * f / 32768); }
// The source value picks the branch. 0 and 255 would make a divisor zero and are handled apart: 0
// gives 127 whatever the fill is, and 255 gives 0, 128 or 255 for a fill of 0, 1 or more.
int VividLight(int s, int f) {
  const int b = s, a = f;
  if (b == 0) return 127;
  if (b <= 127) {
    // For s 64 and f 200 this is 256 * 55 / 128 = 110, so the result is 145.
    const int q = 256 * (255 - a) / (2 * b);
    return q > 255 ? 0 : 255 - q;
  }
  if (b <= 254) return std::min(255, 256 * a / (2 * (255 - b)));
  return std::min(255, 128 * a);
}
int LinearLight(int s, int f) { return Clamp(s + 2 * f - 255); }
// SharpLight's three terms plus f * f / 256. The clamp comes last, so the sum may exceed the range
// on the way: s and f 255 add up to 508.
int PowerLight(int s, int f) {
  return Clamp(s * s / 256 + s * f * f / 32768 - s * s * f / 32768 + f * f / 256);
}
int LinearBurn(int s, int f) { return std::max(0, s + f - 255); }
int LinearDodge(int s, int f) { return std::min(255, s + f); }

}  // namespace

// Red, green, blue in; hue, lightness, saturation out (in that order).
void Convert_RGB_To_HSL(int32_t& first, int32_t& second, int32_t& third) {
  // The parameters carry both input and output, so the channels are copied before anything is
  // written back.
  const int red = first, green = second, blue = third;
  const int mx = std::max({red, green, blue});
  const int mn = std::min({red, green, blue});
  const double l = (mx + mn) / 2.0;
  double h = 0, s = 0;
  // Equal channels are a grey: hue and saturation stay 0, and the divisions by d and, for black,
  // by mx + mn are avoided.
  if (mx != mn) {
    const double d = mx - mn;
    // In the light half the divisor is at least 2, because mx and mn differ and so add up to 509
    // at most.
    s = l < 128 ? 255 * d / (mx + mn) : 255 * d / (511 - mx - mn);
    if (mx == red)
      h = (green - blue) / d;
    else if (mx == green)
      h = (blue - red) / d + 2;
    else
      h = (red - green) / d + 4;
    // A sixth of the colour circle is 42.5 units, the whole circle 255. Pure blue has h 4 and
    // becomes 170; reds that lean to blue come out negative and are wrapped.
    h = h * 42.5;
    if (h < 0) h += 255;
    if (h > 255) h -= 255;
  }
  // All three are truncated, so a round trip loses a little: pure blue has lightness 127.5, stored
  // as 127, and comes back below 255.
  first = static_cast<int32_t>(h);
  second = static_cast<int32_t>(l);
  third = static_cast<int32_t>(s);
}

// Gives one channel from its position on the colour circle: rising from m1 to m2 up to 42.5, level
// to 127.5, falling back to m1 at 170, then level. Callers shift a hue of 0..255 by 85 at most, so
// one wrap in either direction is enough.
int32_t HLS_Value(double m1, double m2, double hue) {
  if (hue > 255) hue -= 255;
  if (hue < 0) hue += 255;
  double v;
  if (hue < 42.5)
    v = m1 + (m2 - m1) * hue / 42.5;
  else if (hue < 127.5)
    v = m2;
  else if (hue < 170)
    v = m1 + (m2 - m1) * (170 - hue) / 42.5;
  else
    v = m1;
  return SaturatingInt32(v * 255);
}

// Hue, lightness, saturation in; red, green, blue out.
void Convert_HSL_To_RGB(int32_t& first, int32_t& second, int32_t& third) {
  const int32_t hue = first, light = second, sat = third;
  // Without saturation all channels equal the lightness and the hue has no effect.
  if (sat == 0) {
    first = second = third = light;
    return;
  }
  const double l = light, s = sat;
  // m1 and m2 are the lowest and highest channel on a 0..1 scale; they add up to l / 127.5, so
  // they lie evenly about the lightness. Red and blue are read a third of the circle, 85 units,
  // ahead of and behind the hue.
  const double m2 = l < 128 ? l * (255 + s) / 65025 : (l + s - l * s / 255) / 255;
  const double m1 = l / 127.5 - m2;
  first = HLS_Value(m1, m2, hue + 85.0);
  second = HLS_Value(m1, m2, hue);
  third = HLS_Value(m1, m2, hue - 85.0);
}

namespace {

// Field order follows the order in which Convert_RGB_To_HSL returns its values.
struct Hsl {
  int32_t h, l, s;
};
Hsl ToHsl(const Rgb& c) {
  int32_t a = c.r, b = c.g, d = c.b;
  Convert_RGB_To_HSL(a, b, d);
  return Hsl{a, b, d};
}
// The by-value parameters are converted in place: after the call h, l and s hold red, green and
// blue.
Rgb FromHsl(int32_t h, int32_t l, int32_t s) {
  Convert_HSL_To_RGB(h, l, s);
  return Rgb{Clamp(h), Clamp(l), Clamp(s)};
}

// The three modes built on Hsl differ in what they take from the fill: this one the hue, the next
// the lightness, BlendColorProc hue and lightness. The saturation is the source's in all three.
Rgb BlendHueProc(const Rgb& s, const Rgb& f) {
  const Hsl a = ToHsl(s), b = ToHsl(f);
  return FromHsl(b.h, a.l, a.s);
}
Rgb BlendSaturationProc(const Rgb& s, const Rgb& f) {
  const Hsl a = ToHsl(s), b = ToHsl(f);
  return FromHsl(a.h, b.l, a.s);
}
Rgb BlendColorProc(const Rgb& s, const Rgb& f) {
  const Hsl a = ToHsl(s), b = ToHsl(f);
  return FromHsl(b.h, b.l, a.s);
}
int LimitTrunc(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }
// Keeps the source's two colour-difference values u and v and puts the fill's brightness y under
// them. Each is truncated to an integer before the channels are rebuilt, and the rebuilt channels
// can leave 0..255, so they are limited.
Rgb BlendLuminosityProc(const Rgb& s, const Rgb& f) {
  const int u = static_cast<int>(-0.14 * s.r - 0.289 * s.g + 0.436 * s.b);
  const int v = static_cast<int>(0.615 * s.r - 0.515 * s.g - 0.1 * s.b);
  const int y = static_cast<int>(0.299 * f.r + 0.587 * f.g + 0.114 * f.b);
  return Rgb{LimitTrunc(y + 1.14 * v), LimitTrunc(y - 0.395 * u - 0.581 * v), LimitTrunc(y + 2.032 * u)};
}

// The position is the public mode number less one: mode 1 is Multiply, mode 12 BlendHueProc, mode
// 22 LinearDodge. Reordering the entries would change the meaning of stored mode values.
const ModeProc kModeProcs[kModeCount] = {
    &PerChannel<Multiply>,   &PerChannel<Screen>,      &PerChannel<Overlay>,     &PerChannel<Darken>,
    &PerChannel<Lighten>,    &PerChannel<ColorDodge>,  &PerChannel<ColorBurn>,   &PerChannel<SoftLight>,
    &PerChannel<HardLight>,  &PerChannel<Difference>,  &PerChannel<Exclusion>,   &BlendHueProc,
    &BlendSaturationProc,    &BlendColorProc,          &BlendLuminosityProc,     &PerChannel<PinLight>,
    &PerChannel<SharpLight>, &PerChannel<VividLight>,  &PerChannel<LinearLight>, &PerChannel<PowerLight>,
    &PerChannel<LinearBurn>, &PerChannel<LinearDodge>,
};

// Slot 0 is stored last, with release order, so a thread that finds it set also sees the other
// slots filled. SetBlendMode relies on this and tests slot 0 alone. Filling twice stores the same
// pointers again.
void FillBlendHandlers() {
  for (int i = kModeCount - 1; i >= 0; --i) gBlendHandlers[i].store(kModeProcs[i], std::memory_order_release);
}

// ---- parameters and row workers ----

struct BlendParams {
  // execute is given the address of generic, and BlendRows casts block->params to BlendParams, so
  // this member must come first.
  GenericMPParams generic;
  const uint8_t* sourceBase;
  uint8_t* resultBase;
  const uint8_t* maskBase;
  int32_t sourceStride;
  int32_t resultStride;
  int32_t maskStride;
  int32_t maskBytesPerPixel;
  int32_t bytesPerPixel;
  // Bytes skipped at the start of a fill row when the fill begins left of the source.
  ptrdiff_t fillColumnOffset;
  // The result row on which fill row 0 lies; it may be negative.
  int32_t fillOriginRow;
  ptrdiff_t maskColumnOffset;
  // The part of the result the fill covers, in source coordinates; right and bottom are exclusive.
  int32_t left, top, right, bottom;
  const uint8_t* fillBase;
  int32_t fillStride;
  int32_t fillBytesPerPixel;
  int32_t sourceWeight;
  int32_t fillWeight;
  ModeProc mode;
  // The host's channel offsets of the source (and result), fill and mask.
  int32_t ro, go, bo;
  int32_t fro, fgo, fbo;
  int32_t mro;
};

// A template argument of BlendRows, so the kind of mix is settled at compile time and not tested
// for every pixel.
enum class Kind { Plain, Special, SpecialNoOpacity };

// Handles the rows from firstRow up to, not including, endRow. Pixels outside the covered
// rectangle are copied from the source. Only the three colour bytes are written; in a 32-bit
// result the fourth byte stays as it was.
template <Kind K, bool Masked>
int32_t BlendRows(MPParamBlock* block) {
  auto* p = static_cast<BlendParams*>(block->params);
  const int bpp = p->bytesPerPixel, ro = p->ro, go = p->go, bo = p->bo;
  const int fbpp = p->fillBytesPerPixel, fro = p->fro, fgo = p->fgo, fbo = p->fbo;
  const int mbpp = p->maskBytesPerPixel, mro = p->mro;
  const int width = p->generic.columns;
  const int wS = p->sourceWeight, wF = p->fillWeight;
  const ModeProc mode = p->mode;
  for (int32_t row = block->firstRow; row < block->endRow; ++row) {
    const uint8_t* s = p->sourceBase + static_cast<ptrdiff_t>(row) * p->sourceStride;
    uint8_t* d = p->resultBase + static_cast<ptrdiff_t>(row) * p->resultStride;
    const bool covered = row >= p->top && row < p->bottom;
    // On an uncovered row left equals width, so every pixel takes the copy branch and the null f
    // and m are never read.
    const int left = covered ? p->left : width, right = covered ? p->right : width;
    const uint8_t* f = nullptr;
    const uint8_t* m = nullptr;
    if (covered) {
      // The mask uses the fill's row number too, since it is aligned with the fill and not with
      // the source.
      const ptrdiff_t fillRow = static_cast<ptrdiff_t>(row) - p->fillOriginRow;
      f = p->fillBase + fillRow * p->fillStride + p->fillColumnOffset;
      if constexpr (Masked) m = p->maskBase + fillRow * p->maskStride + p->maskColumnOffset;
    }
    for (int x = 0; x < width; ++x, s += bpp, d += bpp) {
      // f and m do not advance here: they already point at the pixel for column left.
      if (x < left || x >= right) {
        d[ro] = s[ro];
        d[go] = s[go];
        d[bo] = s[bo];
        continue;
      }
      const Rgb sv{s[ro], s[go], s[bo]};
      const Rgb fv{f[fro], f[fgo], f[fbo]};
      f += fbpp;
      Rgb v;
      if constexpr (K == Kind::Plain) {
        v = Rgb{(sv.r * wS + fv.r * wF) >> 8, (sv.g * wS + fv.g * wF) >> 8, (sv.b * wS + fv.b * wF) >> 8};
      } else if constexpr (K == Kind::Special) {
        const Rgb q = mode(sv, fv);
        v = Rgb{(sv.r * wS + q.r * wF) >> 8, (sv.g * wS + q.g * wF) >> 8, (sv.b * wS + q.b * wF) >> 8};
      } else {
        v = mode(sv, fv);
      }
      // Only the mask's red channel counts: white keeps the source, black the blend. The weights
      // add up to 255 but the shift divides by 256, so even under a black mask 200 becomes 199.
      if constexpr (Masked) {
        const int mk = m[mro];
        m += mbpp;
        v = Rgb{(v.r * (255 - mk) + sv.r * mk) >> 8, (v.g * (255 - mk) + sv.g * mk) >> 8,
                (v.b * (255 - mk) + sv.b * mk) >> 8};
      }
      d[ro] = static_cast<uint8_t>(v.r);
      d[go] = static_cast<uint8_t>(v.g);
      d[bo] = static_cast<uint8_t>(v.b);
    }
    // Bands may count into the same p at once, hence the atomic add; relaxed order is enough for a
    // bare counter.
    p->generic.rowsDone.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

int32_t BlendPart(MPParamBlock* b) { return BlendRows<Kind::Plain, false>(b); }
int32_t BlendSpecialPart(MPParamBlock* b) { return BlendRows<Kind::Special, false>(b); }
int32_t BlendSpecialPartNoOpacity(MPParamBlock* b) { return BlendRows<Kind::SpecialNoOpacity, false>(b); }
int32_t BlendMaskedPart(MPParamBlock* b) { return BlendRows<Kind::Plain, true>(b); }
int32_t BlendSpecialMaskedPart(MPParamBlock* b) { return BlendRows<Kind::Special, true>(b); }
int32_t BlendSpecialMaskedPartNoOpacity(MPParamBlock* b) {
  return BlendRows<Kind::SpecialNoOpacity, true>(b);
}

// ---- the class ----

struct BlendData {
  int32_t blendMode;
  double opacity;
  BrisolaObject fillPicture;
  BrisolaObject fillMask;
  BrisolaObject location;
  BrisolaObject size;
};
static_assert(sizeof(BlendData) % 8 == 0, "instance data sizes");

// Where the host keeps a Point's X and Y inside the Point object.
int32_t gPointDataOffset = BRISOLA_OBJECT_DATA_OFFSET;

// A null point leaves x and y untouched, so callers set their defaults first: no location means 0,
// 0 and no size means the whole fill.
bool ReadPoint(BrisolaObject point, int32_t* x, int32_t* y) {
  if (!point) return false;
  int32_t xy[2];
  std::memcpy(xy, reinterpret_cast<const char*>(point) + gPointDataOffset, sizeof(xy));
  *x = xy[0];
  *y = xy[1];
  return true;
}

// Accepts only layouts the row workers can address: 3 or 4 bytes a pixel, channel offsets inside
// the pixel, and rows at least as long as their pixels, which rules out negative strides.
bool Usable(const BrisolaPixels& px) {
  if ((px.depth != 24 && px.depth != 32) || !px.base) return false;
  const int bpp = px.depth / 8;
  const int32_t o[3] = {px.redOffset, px.greenOffset, px.blueOffset};
  for (int32_t v : o)
    if (v < 0 || v >= bpp) return false;
  return px.width >= 0 && px.height >= 0 && px.stride >= px.width * bpp;
}

BlendData* Own(BrisolaObject self) { return InstanceData<BlendData>(self, gBlendEffectClass); }

BrisolaObject BlendApply(BrisolaObject self, BrisolaObject source, BrisolaObject fill, double opacity,
                         BrisolaObject fillMask, BrisolaObject location, BrisolaObject size) {
  // The error code is reset first; each failure below sets its own, gives back what was locked or
  // created so far and returns null.
  BlendData* data = Own(self);
  MPImageFilterData* filter = FilterDataBefore(data);
  filter->errorCode = kNoError;
  if (!source || !fill) {
    filter->errorCode = kSourceUnusable;
    return nullptr;
  }
  int32_t X = 0, Y = 0;
  ReadPoint(location, &X, &Y);
  // A NaN opacity counts as 0; others are limited to 0..1.
  double A = std::isnan(opacity) ? 0.0 : opacity;
  if (A > 1) A = 1;
  if (A < 0) A = 0;

  EBitmap src, fil;
  if (!LockEPixels(source, false, &src)) {
    filter->errorCode = kSourceUnusable;
    return nullptr;
  }
  if (!LockEPixels(fill, false, &fil)) {
    filter->errorCode = kSourceUnusable;
    UnlockEPixels(&src);
    return nullptr;
  }
  // The fill is read with its own layout, so it must be one the workers can
  // address, like the source.
  if (!Usable(src.pixels) || !Usable(fil.pixels)) {
    filter->errorCode = kSourceUnusable;
    UnlockEPixels(&fil);
    UnlockEPixels(&src);
    return nullptr;
  }
  const BrisolaPixels& sp = src.pixels;
  const BrisolaPixels& fp = fil.pixels;
  const int32_t W = sp.width, H = sp.height;
  BrisolaObject result = NewPicture(W, H, sp.depth);
  EBitmap dst;
  const bool dstOk = result && LockEPixels(result, true, &dst);
  // The workers use one pixel size and one set of channel offsets for both source and result, so a
  // result with another layout cannot be used.
  if (!dstOk || dst.pixels.width != W || dst.pixels.height != H || dst.pixels.depth != sp.depth ||
      dst.pixels.redOffset != sp.redOffset || dst.pixels.greenOffset != sp.greenOffset ||
      dst.pixels.blueOffset != sp.blueOffset || !Usable(dst.pixels)) {
    UnlockEPixels(&dst);
    Release(result);
    filter->errorCode = kNoNewPicture;
    UnlockEPixels(&fil);
    UnlockEPixels(&src);
    return nullptr;
  }

  BlendParams p{};
  p.generic.columns = W;
  p.generic.rows = H;
  p.generic.hint = filter->multiprocessingHint;
  p.generic.progressHandler = filter->progressHandler;
  p.sourceBase = sp.base;
  p.sourceStride = sp.stride;
  p.resultBase = dst.pixels.base;
  p.resultStride = dst.pixels.stride;
  p.bytesPerPixel = sp.depth / 8;
  p.ro = sp.redOffset;
  p.go = sp.greenOffset;
  p.bo = sp.blueOffset;
  p.fillBase = fp.base;
  p.fillStride = fp.stride;
  p.fillBytesPerPixel = fp.depth / 8;
  p.fro = fp.redOffset;
  p.fgo = fp.greenOffset;
  p.fbo = fp.blueOffset;

  int64_t w = fp.width, h = fp.height;
  int32_t sx = 0, sy = 0;
  if (ReadPoint(size, &sx, &sy)) {
    // Each axis is judged by itself: for a fill 100 wide, a size of 150 or -1 keeps 100, while 0
    // leaves nothing to blend.
    if (sx >= 0 && sx <= fp.width) w = sx;
    if (sy >= 0 && sy <= fp.height) h = sy;
  }
  // In 64 bits: a location near the integer limits must not overflow.
  int64_t left = std::max<int64_t>(X, 0), top = std::max<int64_t>(Y, 0);
  // Clips the fill to the source: with X -10, w 50 and W 100 the covered columns are 0 to 39, and
  // a 24-bit fill is read from byte 30 of its rows.
  int64_t right = std::min<int64_t>(int64_t{X} + w, W), bottom = std::min<int64_t>(int64_t{Y} + h, H);
  // Without overlap the rectangle is empty and the result becomes a copy of the source.
  if (right <= left || bottom <= top) left = right = top = bottom = 0;
  p.left = static_cast<int32_t>(left);
  p.top = static_cast<int32_t>(top);
  p.right = static_cast<int32_t>(right);
  p.bottom = static_cast<int32_t>(bottom);
  p.fillOriginRow = Y;
  p.fillColumnOffset = X < 0 ? static_cast<ptrdiff_t>(-int64_t{X}) * p.fillBytesPerPixel : 0;
  // Weights out of 256, both truncated, so they may add up to 255: opacity 0.3 gives 179 and 76.
  p.sourceWeight = static_cast<int32_t>((1 - A) * 256);
  p.fillWeight = static_cast<int32_t>(A * 256);

  EBitmap msk;
  if (fillMask) {
    // The mask is aligned with the fill: it must cover every fill pixel used.
    const bool used = right > left;
    // Measured from the fill's own corner: with X -10 and right 40 the mask must be 50 wide.
    const bool ok = LockEPixels(fillMask, false, &msk) && Usable(msk.pixels) &&
                    (!used || (msk.pixels.width >= right - X && msk.pixels.height >= bottom - Y));
    if (!ok) {
      filter->errorCode = kMaskUnusable;
      UnlockEPixels(&msk);
      UnlockEPixels(&fil);
      UnlockEPixels(&src);
      UnlockEPixels(&dst);
      Release(result);
      return nullptr;
    }
    p.maskBase = msk.pixels.base;
    p.maskStride = msk.pixels.stride;
    p.maskBytesPerPixel = msk.pixels.depth / 8;
    p.mro = msk.pixels.redOffset;
    p.maskColumnOffset = X < 0 ? static_cast<ptrdiff_t>(-int64_t{X}) * p.maskBytesPerPixel : 0;
  }

  const int32_t modeValue = data->blendMode;
  RowWorker worker;
  if (modeValue == 0) {
    worker = fillMask ? &BlendMaskedPart : &BlendPart;
  } else {
    // A non-zero value outside 1..22 acts as mode 1.
    const int index = modeValue >= 1 && modeValue <= kModeCount ? modeValue - 1 : 0;
    // Tested again here because ClearBlendHandlers can empty slot 0 after the mode was set.
    if (!gBlendHandlers[index].load(std::memory_order_acquire)) FillBlendHandlers();
    p.mode = gBlendHandlers[index].load(std::memory_order_acquire);
    // At full opacity the weights would be 0 and 256 and return the handler's value unchanged, so
    // this worker skips the mix.
    if (A == 1.0)
      worker = fillMask ? &BlendSpecialMaskedPartNoOpacity : &BlendSpecialPartNoOpacity;
    else
      worker = fillMask ? &BlendSpecialMaskedPart : &BlendSpecialPart;
  }
  // p lives in this stack frame and the pictures are unlocked right after, so the bands must be
  // finished when execute returns.
  filter->execute(&p.generic, worker, kBlendTasks);

  UnlockEPixels(&msk);
  UnlockEPixels(&fil);
  UnlockEPixels(&src);
  UnlockEPixels(&dst);
  return result;
}

// The short form: everything but the source comes from the object's properties, which may be null
// or out of range and are checked in BlendApply.
BrisolaObject BlendApply2(BrisolaObject self, BrisolaObject source) {
  BlendData* d = Own(self);
  return BlendApply(self, source, d->fillPicture, d->opacity, d->fillMask, d->location, d->size);
}

int32_t GetBlendMode(BrisolaObject self) { return Own(self)->blendMode; }

// Stores any value; BlendApply sorts out the range. Filling the handlers now spares the first
// blend that work.
void SetBlendMode(BrisolaObject self, int32_t value) {
  Own(self)->blendMode = value;
  if (value != 0 && !gBlendHandlers[0].load(std::memory_order_acquire)) FillBlendHandlers();
}

void BlendConstructor(BrisolaObject self) {
  BlendData* d = Own(self);
  d->blendMode = 0;
  d->opacity = 1.0;
  d->fillPicture = d->fillMask = d->location = d->size = nullptr;
}

void BlendDestructor(BrisolaObject self) {
  BlendData* d = Own(self);
  Release(d->fillPicture);
  Release(d->fillMask);
  Release(d->location);
  Release(d->size);
  d->fillPicture = d->fillMask = d->location = d->size = nullptr;
}

#define FN(f) reinterpret_cast<BrisolaFunction>(&f)
#define FIELD(f) static_cast<int32_t>(offsetof(BlendData, f))

// After self, the parameters of each C++ function must match the declared text in order and type,
// because the cast in FN hides any difference from the compiler.
const BrisolaMethodRecord kBlendMethods[] = {
    {FN(BlendApply),
     "Apply(source as Picture, fillPicture as Picture,opacity as Double,fillMask as Picture,location as "
     "Point,size as Point) as Picture",
     0},
    {FN(BlendApply2), "Apply(source as Picture) as Picture", 0},
};
const BrisolaPropertyRecord kBlendProperties[] = {
    {"BlendMode", "Integer", -1, 0, FN(GetBlendMode), FN(SetBlendMode)},
    {"FillPicture", "Picture", FIELD(fillPicture), 0, nullptr, nullptr},
    {"FillMask", "Picture", FIELD(fillMask), 0, nullptr, nullptr},
    {"Location", "Point", FIELD(location), 0, nullptr, nullptr},
    {"Size", "Point", FIELD(size), 0, nullptr, nullptr},
    {"Opacity", "Double", FIELD(opacity), 0, nullptr, nullptr},
};

}  // namespace

// Emptying slot 0 is enough to make SetBlendMode refill the whole table.
void ClearBlendHandlers() { gBlendHandlers[0].store(nullptr, std::memory_order_release); }

void SetPointDataOffset(int32_t offset) { gPointDataOffset = offset; }

BrisolaClassRecord gBlendEffectClass = {
    BRISOLA_PLUGIN_INTERFACE_VERSION,
    "BlendEffect",
    "MPImageFilter",
    sizeof(BlendData),
    0,
    &BlendConstructor,
    &BlendDestructor,
    kBlendProperties,
    static_cast<int32_t>(sizeof(kBlendProperties) / sizeof(kBlendProperties[0])),
    kBlendMethods,
    static_cast<int32_t>(sizeof(kBlendMethods) / sizeof(kBlendMethods[0])),
    "IGraphicsEffect",
};
