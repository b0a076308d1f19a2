// The colour effects: colour filter, brightness, contrast, grayscale, sepia,
// invert, and the class-less Map effect offered to other plug-ins.
#include "ColorEffects.h"

#include <cstddef>

#include "Engine.h"
#include "RowLoop.h"

using namespace pluginservices;
using rowloop::Rgb;

namespace {

constexpr int32_t kDefaultTasks = 2;

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A masked worker first computes the effect's value e from the source as it
// was, then weighs it against the source by the mask's channel bytes; an
// entirely black mask pixel leaves e as it is.
struct MaskMix {
  // Mask 128 with e 100 and s 200 gives (12700 + 25600) >> 8 = 149. The weights add up to 255
  // while the shift divides by 256, so the black shortcut is what keeps e exact. It needs all
  // three bytes to be zero: under mask (0, 1, 0) a red of 100 already becomes 99.
  Rgb operator()(const Rgb& s, const Rgb& e, const Rgb& m) const {
    if ((m.r | m.g | m.b) == 0) return e;
    return Rgb{(e.r * (255 - m.r) + m.r * s.r) >> 8, (e.g * (255 - m.g) + m.g * s.g) >> 8,
               (e.b * (255 - m.b) + m.b * s.b) >> 8};
  }
};

// Valid only while P begins with its StdMPEffectParams member, because that member's address is
// what the engine is given.
template <typename P>
P* ParamsOf(MPParamBlock* block) {
  return static_cast<P*>(block->params);
}

// ---- per-effect parameter blocks and row workers ----

// Channel-wise table lookup; the colour filter, brightness, contrast, sepia
// and Map workers build (once per band) or receive one table per channel.
struct TableFn {
  const uint8_t* r;
  const uint8_t* g;
  const uint8_t* b;
  Rgb operator()(const Rgb& s) const { return Rgb{r[s.r], g[s.g], b[s.b]}; }
};

// s + offset, limited to 0..255, for every channel value s.
void OffsetTable(int32_t offset, uint8_t* table) {
  // With offset 100 an input of 200 is limited to 255; with -50 an input of 30 becomes 0.
  for (int s = 0; s < 256; ++s) table[s] = static_cast<uint8_t>(Clamp255(s + offset));
}

struct ColorFilterParams {
  StdMPEffectParams std;
  int32_t red, green, blue;
};
// Lives on the worker's stack, so bands running side by side share no table.
struct OffsetTables {
  uint8_t r[256], g[256], b[256];
};
void MakeColorFilterTables(MPParamBlock* b, OffsetTables* t) {
  auto* p = ParamsOf<ColorFilterParams>(b);
  OffsetTable(p->red, t->r);
  OffsetTable(p->green, t->g);
  OffsetTable(p->blue, t->b);
}
// Building three tables once per band replaces an addition and two comparisons for every channel
// of every pixel.
int32_t ColorFilterPart(MPParamBlock* b) {
  OffsetTables t;
  MakeColorFilterTables(b, &t);
  rowloop::Plain(b, TableFn{t.r, t.g, t.b});
  return 0;
}
// Same tables as the unmasked worker; MaskMix then weighs the looked-up value against the
// untouched source pixel.
int32_t ColorFilterMaskedPart(MPParamBlock* b) {
  OffsetTables t;
  MakeColorFilterTables(b, &t);
  rowloop::Masked(b, TableFn{t.r, t.g, t.b}, MaskMix{});
  return 0;
}

struct BrightnessParams {
  StdMPEffectParams std;
  int32_t offset;
};
int32_t BrightnessPart(MPParamBlock* b) {
  uint8_t t[256];
  OffsetTable(ParamsOf<BrightnessParams>(b)->offset, t);
  // One table serves all three channels, since the offset is the same for each.
  rowloop::Plain(b, TableFn{t, t, t});
  return 0;
}
int32_t BrightnessMaskPart(MPParamBlock* b) {
  uint8_t t[256];
  OffsetTable(ParamsOf<BrightnessParams>(b)->offset, t);
  rowloop::Masked(b, TableFn{t, t, t}, MaskMix{});
  return 0;
}

// factor is the squared value that ContrastRun works out, not the percentage the caller passed.
struct ContrastParams {
  StdMPEffectParams std;
  double factor;
};
// The value of one channel, exactly as the per-pixel rule: tabulated once
// per band, since it depends on the channel value alone.
void ContrastTable(double f, uint8_t* table) {
  for (int s = 0; s < 256; ++s) {
    // Stretches the distance from the middle value 128. With factor 2.25 an input of 100 gives 65
    // and 200 gives 290, limited to 255; with factor 0 every input becomes 128.
    const double x = (s - 128) * f + 128;
    table[s] = static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : static_cast<int>(x)));
  }
}
int32_t ContrastPart(MPParamBlock* b) {
  uint8_t t[256];
  ContrastTable(ParamsOf<ContrastParams>(b)->factor, t);
  rowloop::Plain(b, TableFn{t, t, t});
  return 0;
}
int32_t ContrastMaskPart(MPParamBlock* b) {
  uint8_t t[256];
  ContrastTable(ParamsOf<ContrastParams>(b)->factor, t);
  rowloop::Masked(b, TableFn{t, t, t}, MaskMix{});
  return 0;
}

struct GrayscaleParams {
  StdMPEffectParams std;
  double redWeight, greenWeight, blueWeight;
};
// The sum is truncated, not rounded. It needs no clamp because the weights set in GrayscaleRun add
// up to 1.
struct LumaFn {
  double wr, wg, wb;
  Rgb operator()(const Rgb& s) const {
    const double sum = s.r * wr + s.g * wg + s.b * wb;
    const int g = static_cast<int>(sum);
    return Rgb{g, g, g};
  }
};
// Copies the weights out of the shared block once per band, so the pixel loop reads only its own
// functor.
LumaFn MakeLumaFn(MPParamBlock* b) {
  auto* p = ParamsOf<GrayscaleParams>(b);
  return LumaFn{p->redWeight, p->greenWeight, p->blueWeight};
}
int32_t GrayScale_NTSCPAL_ITURPart(MPParamBlock* b) {
  rowloop::Plain(b, MakeLumaFn(b));
  return 0;
}
int32_t GrayScale_NTSCPAL_ITURMaskedPart(MPParamBlock* b) {
  rowloop::Masked(b, MakeLumaFn(b), MaskMix{});
  return 0;
}
// Equal weights with the remainder dropped: (10, 20, 31) gives 61 / 3 = 20.
struct AverageFn {
  Rgb operator()(const Rgb& s) const {
    const int g = (s.r + s.g + s.b) / 3;
    return Rgb{g, g, g};
  }
};
int32_t GrayScale_AveragePart(MPParamBlock* b) {
  rowloop::Plain(b, AverageFn{});
  return 0;
}
int32_t GrayScale_AverageMaskedPart(MPParamBlock* b) {
  rowloop::Masked(b, AverageFn{}, MaskMix{});
  return 0;
}
// Weights of 3, 4 and 2 ninths keep the result within 0..255 in integer arithmetic: pure red gives
// 85, pure green 113, pure blue 56.
struct WeightedAverageFn {
  Rgb operator()(const Rgb& s) const {
    const int g = (3 * s.r + 4 * s.g + 2 * s.b) / 9;
    return Rgb{g, g, g};
  }
};
int32_t GrayScale_WeightedAveragePart(MPParamBlock* b) {
  rowloop::Plain(b, WeightedAverageFn{});
  return 0;
}
int32_t GrayScale_WeightedAverageMaskedPart(MPParamBlock* b) {
  rowloop::Masked(b, WeightedAverageFn{}, MaskMix{});
  return 0;
}

struct SepiaParams {
  StdMPEffectParams std;
  int32_t strength;
};
// Per band: the three products, then for every luma Y the channel values
// (Y plus the product, in Double, rounded to single precision, limited and
// truncated). The luma is summed per pixel from the weighted channels,
// tabulated: each product is the same Double as multiplying in the loop.
struct SepiaTables {
  uint8_t r[256], g[256], b[256];
  double wr[256], wg[256], wb[256];
};
// The limits are tested before the cast, so negative or too large sums never reach the conversion
// to a byte.
uint8_t SepiaChannel(int y, double product) {
  const float v = static_cast<float>(y + product);
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)));
}
void MakeSepiaTables(int32_t strength, SepiaTables* t) {
  // Strength 30 gives about 28.7, -8.2 and -33.2, so a luma of 100 becomes (128, 91, 66): red is
  // raised, green lowered a little and blue most.
  const double pr = strength * 0.956, pg = strength * -0.272, pb = strength * -1.105;
  for (int y = 0; y < 256; ++y) {
    t->r[y] = SepiaChannel(y, pr);
    t->g[y] = SepiaChannel(y, pg);
    t->b[y] = SepiaChannel(y, pb);
    t->wr[y] = y * 0.299;
    t->wg[y] = y * 0.587;
    t->wb[y] = y * 0.114;
  }
}
// Keeps a pointer to the worker's tables, which must live until the loop ends. The luma weights
// add up to 1, so y stays a valid index into the 256 entries.
struct SepiaFn {
  const SepiaTables* t;
  Rgb operator()(const Rgb& s) const {
    // s.r * 0.299 + s.g * 0.587 + s.b * 0.114, summed left to right.
    const int y = static_cast<int>(t->wr[s.r] + t->wg[s.g] + t->wb[s.b]);
    return Rgb{t->r[y], t->g[y], t->b[y]};
  }
};
int32_t SepiaPart(MPParamBlock* b) {
  // About 7 KB on the stack of each band; the tables are filled once and then only read.
  SepiaTables t;
  MakeSepiaTables(ParamsOf<SepiaParams>(b)->strength, &t);
  rowloop::Plain(b, SepiaFn{&t});
  return 0;
}
int32_t SepiaMaskPart(MPParamBlock* b) {
  SepiaTables t;
  MakeSepiaTables(ParamsOf<SepiaParams>(b)->strength, &t);
  rowloop::Masked(b, SepiaFn{&t}, MaskMix{});
  return 0;
}

// There is nothing to set, but the engine still needs the standard part and the workers an address
// to be called with.
struct InvertParams {
  StdMPEffectParams std;
};
// 255 - s through a table, like the offsets: the compiler turns the plain
// subtraction on every third byte into slow byte shuffles.
void InvertTable(uint8_t* table) {
  for (int s = 0; s < 256; ++s) table[s] = static_cast<uint8_t>(255 - s);
}
int32_t InvertPart(MPParamBlock* b) {
  uint8_t t[256];
  InvertTable(t);
  rowloop::Plain(b, TableFn{t, t, t});
  return 0;
}
// The mask weighs the inverted value against the source: a black mask gives the full inversion, a
// white one nearly the original.
int32_t InvertMaskedPart(MPParamBlock* b) {
  uint8_t t[256];
  InvertTable(t);
  rowloop::Masked(b, TableFn{t, t, t}, MaskMix{});
  return 0;
}

struct MapEffectParams {
  StdMPEffectParams std;
  MapParams map;
};
// m must be a reference into the block: TableFn keeps only pointers, and they must not lead into a
// local copy that ends with this function.
TableFn MakeMapFn(MPParamBlock* b) {
  const MapParams& m = ParamsOf<MapEffectParams>(b)->map;
  return TableFn{m.redTable, m.greenTable, m.blueTable};
}
int32_t MapPart(MPParamBlock* b) {
  rowloop::Plain(b, MakeMapFn(b));
  return 0;
}
int32_t MapMaskPart(MPParamBlock* b) {
  rowloop::Masked(b, MakeMapFn(b), MaskMix{});
  return 0;
}

// Works on the filter data alone, without an effect object, so a caller that got it through
// GetFunction needs no class from here. map is dereferenced at once and must not be null.
BrisolaObject ApplyMapEffect(MPImageFilterData* filter, BrisolaObject source, BrisolaObject mask,
                             const MapParams* map) {
  MapEffectParams p{};
  p.map = *map;
  return ApplyEffect(filter, &p.std, &MapPart, &MapMaskPart, source, mask, kDefaultTasks);
}

// Has no return value; the mapped colours are written into source itself.
void ApplyMapEffectInPlace(MPImageFilterData* filter, BrisolaObject source, BrisolaObject mask,
                           const MapParams* map) {
  MapEffectParams p{};
  p.map = *map;
  ApplyEffectInPlace(filter, &p.std, &MapPart, &MapMaskPart, source, mask, kDefaultTasks);
}

// ---- the effect call pattern ----

// Runs one effect call: checks, then the base's apply or apply-in-place
// entry, then (Apply) the transparency mask carried over.
template <typename Params>
BrisolaObject Run(void* own, bool valid, Params& params, RowWorker plain, RowWorker masked,
                  BrisolaObject source, BrisolaObject mask, bool ignoreAlpha, bool inPlace) {
  // own is the effect's part of the instance data; the filter data with the engine's entries and
  // the error code belongs to the base part and is found from it.
  MPImageFilterData* filter = FilterDataBefore(own);
  // A missing source or a value out of range ends the call before any pixel is touched; the reason
  // is left in errorCode.
  if (!source || !valid) {
    filter->errorCode = kInvalidArgument;
    return nullptr;
  }
  if (inPlace) {
    filter->applyInPlace(filter, &params.std, plain, masked, source, mask, kDefaultTasks);
    // There is no new picture to hand back, so null does not mean failure here.
    return nullptr;
  }
  BrisolaObject result = filter->apply(filter, &params.std, plain, masked, source, mask, kDefaultTasks);
  // Only a new picture needs this step; an in-place call changes the source, which keeps its own
  // mask.
  if (result && !ignoreAlpha) CarryTransparencyMask(source, result);
  return result;
}

inline bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

template <typename T>
T* Own(BrisolaObject self, const BrisolaClassRecord& cls) {
  return InstanceData<T>(self, cls);
}

#define FIELD(T, f) static_cast<int32_t>(offsetof(T, f))
// The cast drops the signature, so the declared text beside each entry is all that tells the host
// how to call it.
#define FN(f) reinterpret_cast<BrisolaFunction>(&f)

// ColorFilterEffect
struct ColorFilterData {
  uint8_t ignoreAlpha;
  int32_t red, green, blue;
  BrisolaObject mask;
};
// All four entries of the effect end here, so the range check and the reading of ignoreAlpha exist
// once. p can live on the stack because Run uses it only during the call.
BrisolaObject ColorFilterRun(BrisolaObject self, BrisolaObject source, int32_t red, int32_t green,
                             int32_t blue, BrisolaObject mask, bool inPlace) {
  auto* d = Own<ColorFilterData>(self, gColorFilterEffectClass);
  ColorFilterParams p{};
  p.red = red;
  p.green = green;
  p.blue = blue;
  // The limits are included: an offset of 255 turns a whole channel to 255, and -255 turns it to
  // 0.
  const bool ok = InRange(red, -255, 255) && InRange(green, -255, 255) && InRange(blue, -255, 255);
  return Run(d, ok, p, &ColorFilterPart, &ColorFilterMaskedPart, source, mask, d->ignoreAlpha != 0, inPlace);
}
BrisolaObject ColorFilterApply(BrisolaObject self, BrisolaObject source, int32_t red, int32_t green,
                               int32_t blue, BrisolaObject mask) {
  return ColorFilterRun(self, source, red, green, blue, mask, false);
}
void ColorFilterApplyInPlace(BrisolaObject self, BrisolaObject source, int32_t red, int32_t green,
                             int32_t blue, BrisolaObject mask) {
  ColorFilterRun(self, source, red, green, blue, mask, true);
}
// The one-argument form takes offsets and mask from the properties. The host can store any integer
// there, so they pass the same range check as explicit arguments.
BrisolaObject ColorFilterIApply(BrisolaObject self, BrisolaObject source) {
  auto* d = Own<ColorFilterData>(self, gColorFilterEffectClass);
  return ColorFilterRun(self, source, d->red, d->green, d->blue, d->mask, false);
}
void ColorFilterIApplyInPlace(BrisolaObject self, BrisolaObject source) {
  auto* d = Own<ColorFilterData>(self, gColorFilterEffectClass);
  ColorFilterRun(self, source, d->red, d->green, d->blue, d->mask, true);
}
// Gives up the reference held by the Mask property; clearing the field keeps a released picture
// from being used again.
void ColorFilterDestructor(BrisolaObject self) {
  auto* d = Own<ColorFilterData>(self, gColorFilterEffectClass);
  Release(d->mask);
  d->mask = nullptr;
}

// Each name appears twice with different parameters; the declared text tells the two forms apart.
const BrisolaMethodRecord kColorFilterMethods[] = {
    {FN(ColorFilterApply),
     "Apply(source as Picture,red as Integer, green as Integer, blue as Integer,mask as Picture) as Picture",
     4},
    {FN(ColorFilterApplyInPlace),
     "ApplyInPlace(source as Picture, red as Integer, green as Integer, blue as Integer,mask as Picture)", 4},
    {FN(ColorFilterIApply), "Apply(source as Picture) as Picture", 0},
    {FN(ColorFilterIApplyInPlace), "ApplyInPlace(source as Picture)", 0},
};
const BrisolaPropertyRecord kColorFilterProperties[] = {
    {"IgnoreAlpha", "Boolean", FIELD(ColorFilterData, ignoreAlpha), 0, nullptr, nullptr},
    {"Mask", "Picture", FIELD(ColorFilterData, mask), 0, nullptr, nullptr},
    {"Red", "Integer", FIELD(ColorFilterData, red), 0, nullptr, nullptr},
    {"Green", "Integer", FIELD(ColorFilterData, green), 0, nullptr, nullptr},
    {"Blue", "Integer", FIELD(ColorFilterData, blue), 0, nullptr, nullptr},
};

// The single-value effects share one data layout.
struct ValueData {
  uint8_t ignoreAlpha;
  int32_t value;
  BrisolaObject mask;
};
// Padding after ignoreAlpha and before the pointer is part of these sizes; the check stops the
// build if a new field breaks the multiple of 8.
static_assert(sizeof(ValueData) % 8 == 0 && sizeof(ColorFilterData) % 8 == 0, "instance data sizes");

// BrightnessEffect
BrisolaObject BrightnessRun(BrisolaObject self, BrisolaObject source, int32_t value, BrisolaObject mask,
                            bool inPlace) {
  auto* d = Own<ValueData>(self, gBrightnessEffectClass);
  BrightnessParams p{};
  // The offset is applied to every channel as it is; Run refuses anything outside -255..255, so
  // filling p before the check does no harm.
  p.offset = value;
  return Run(d, InRange(value, -255, 255), p, &BrightnessPart, &BrightnessMaskPart, source, mask,
             d->ignoreAlpha != 0, inPlace);
}

// ContrastEffect
BrisolaObject ContrastRun(BrisolaObject self, BrisolaObject source, int32_t value, BrisolaObject mask,
                          bool inPlace) {
  auto* d = Own<ValueData>(self, gContrastEffectClass);
  ContrastParams p{};
  // Squaring makes the scale steeper upward: 50 gives 1.5 * 1.5 = 2.25, 100 gives 4, 0 gives 1 (no
  // change) and -100 gives 0, a flat grey.
  const double base = (value + 100) / 100.0;
  p.factor = base * base;
  return Run(d, InRange(value, -100, 100), p, &ContrastPart, &ContrastMaskPart, source, mask,
             d->ignoreAlpha != 0, inPlace);
}

// SepiaEffect
BrisolaObject SepiaRun(BrisolaObject self, BrisolaObject source, int32_t value, BrisolaObject mask,
                       bool inPlace) {
  auto* d = Own<ValueData>(self, gSepiaEffectClass);
  SepiaParams p{};
  p.strength = value;
  // The range starts at 10, so small strengths and 0 are refused with kInvalidArgument instead of
  // giving a plain grey picture.
  return Run(d, InRange(value, 10, 55), p, &SepiaPart, &SepiaMaskPart, source, mask, d->ignoreAlpha != 0,
             inPlace);
}

// GrayscaleEffect
BrisolaObject GrayscaleRun(BrisolaObject self, BrisolaObject source, int32_t type, BrisolaObject mask,
                           bool inPlace) {
  auto* d = Own<ValueData>(self, gGrayscaleEffectClass);
  GrayscaleParams p{};
  RowWorker plain, masked;
  // Types 0 and 1 share one set of weights and one pair of workers. The weights matter only here;
  // the other workers have their factors built in and ignore p's zeros.
  if (type == 0 || type == 1) {
    p.redWeight = 0.2125;
    p.greenWeight = 0.7154;
    p.blueWeight = 0.0721;
    plain = &GrayScale_NTSCPAL_ITURPart;
    masked = &GrayScale_NTSCPAL_ITURMaskedPart;
  } else if (type == 2) {
    plain = &GrayScale_AveragePart;
    masked = &GrayScale_AverageMaskedPart;
  } else {
    plain = &GrayScale_WeightedAveragePart;
    masked = &GrayScale_WeightedAverageMaskedPart;
  }
  return Run(d, true, p, plain, masked, source, mask, d->ignoreAlpha != 0, inPlace);
}

using ValueRun = BrisolaObject (*)(BrisolaObject, BrisolaObject, int32_t, BrisolaObject, bool);

// The four methods of a single-value effect, from its Run function.
template <ValueRun R, BrisolaClassRecord* C>
struct ValueMethods {
  // Static members have no hidden this, so their addresses can stand in a method table like those
  // of free functions.
  static BrisolaObject Apply(BrisolaObject self, BrisolaObject source, int32_t value, BrisolaObject mask) {
    return R(self, source, value, mask, false);
  }
  static void ApplyInPlace(BrisolaObject self, BrisolaObject source, int32_t value, BrisolaObject mask) {
    R(self, source, value, mask, true);
  }
  // Reads value and mask from the properties at the time of the call; a later change of a property
  // affects only later calls.
  static BrisolaObject IApply(BrisolaObject self, BrisolaObject source) {
    auto* d = Own<ValueData>(self, *C);
    return R(self, source, d->value, d->mask, false);
  }
  static void IApplyInPlace(BrisolaObject self, BrisolaObject source) {
    auto* d = Own<ValueData>(self, *C);
    R(self, source, d->value, d->mask, true);
  }
  // C must be the record of the class being destroyed, because the instance data is looked up
  // through it.
  static void Destructor(BrisolaObject self) {
    auto* d = Own<ValueData>(self, *C);
    Release(d->mask);
    d->mask = nullptr;
  }
};

using BrightnessM = ValueMethods<&BrightnessRun, &gBrightnessEffectClass>;
using ContrastM = ValueMethods<&ContrastRun, &gContrastEffectClass>;
using SepiaM = ValueMethods<&SepiaRun, &gSepiaEffectClass>;
using GrayscaleM = ValueMethods<&GrayscaleRun, &gGrayscaleEffectClass>;

// The text names the parameter value; an effect that publishes another name needs its entries
// written out, as GrayscaleEffect does below.
#define VALUE_METHODS(M)                                                                             \
  {FN(M::Apply), "Apply(source as Picture,value as Integer,mask as Picture) as Picture", 0},         \
      {FN(M::ApplyInPlace), "ApplyInPlace(source as Picture, value as Integer,mask as Picture)", 0}, \
      {FN(M::IApply), "Apply(source as Picture) as Picture", 0}, {                                   \
    FN(M::IApplyInPlace), "ApplyInPlace(source as Picture)", 0                                       \
  }

const BrisolaMethodRecord kBrightnessMethods[] = {VALUE_METHODS(BrightnessM)};
const BrisolaMethodRecord kContrastMethods[] = {VALUE_METHODS(ContrastM)};
const BrisolaMethodRecord kSepiaMethods[] = {VALUE_METHODS(SepiaM)};
const BrisolaMethodRecord kGrayscaleMethods[] = {
    {FN(GrayscaleM::Apply),
     "Apply(source as Picture,grayscaleTypeValue as Integer,mask as Picture) as Picture", 0},
    {FN(GrayscaleM::ApplyInPlace),
     "ApplyInPlace(source as Picture,grayscaleTypeValue as Integer,mask as Picture)", 0},
    {FN(GrayscaleM::IApply), "Apply(source as Picture) as Picture", 0},
    {FN(GrayscaleM::IApplyInPlace), "ApplyInPlace(source as Picture)", 0},
};

// NAME is the public name of the shared value field; the offsets are the same for every class that
// uses ValueData.
#define VALUE_PROPERTIES(NAME)                                                    \
  {"IgnoreAlpha", "Boolean", FIELD(ValueData, ignoreAlpha), 0, nullptr, nullptr}, \
      {"Mask", "Picture", FIELD(ValueData, mask), 0, nullptr, nullptr}, {         \
    NAME, "Integer", FIELD(ValueData, value), 0, nullptr, nullptr                 \
  }

const BrisolaPropertyRecord kBrightnessProperties[] = {VALUE_PROPERTIES("BrightnessValue")};
const BrisolaPropertyRecord kContrastProperties[] = {VALUE_PROPERTIES("ContrastValue")};
const BrisolaPropertyRecord kSepiaProperties[] = {VALUE_PROPERTIES("SepiaValue")};
const BrisolaPropertyRecord kGrayscaleProperties[] = {VALUE_PROPERTIES("GrayscaleType")};

// Makes the plain average the default type for the one-argument calls; a zeroed field would mean
// the fixed-weight formula instead.
void GrayscaleConstructor(BrisolaObject self) { Own<ValueData>(self, gGrayscaleEffectClass)->value = 2; }

// InvertEffect
struct InvertData {
  uint8_t ignoreAlpha;
  BrisolaObject mask;
};
BrisolaObject InvertRun(BrisolaObject self, BrisolaObject source, BrisolaObject mask, bool inPlace) {
  auto* d = Own<InvertData>(self, gInvertEffectClass);
  InvertParams p{};
  // Inversion has no value that could be wrong, so only a missing source can fail the check in
  // Run.
  return Run(d, true, p, &InvertPart, &InvertMaskedPart, source, mask, d->ignoreAlpha != 0, inPlace);
}
BrisolaObject InvertApply(BrisolaObject self, BrisolaObject source, BrisolaObject mask) {
  return InvertRun(self, source, mask, false);
}
void InvertApplyInPlace(BrisolaObject self, BrisolaObject source, BrisolaObject mask) {
  InvertRun(self, source, mask, true);
}
// Passes the Mask property along; a null one asks for the effect without a mask.
BrisolaObject InvertIApply(BrisolaObject self, BrisolaObject source) {
  return InvertRun(self, source, Own<InvertData>(self, gInvertEffectClass)->mask, false);
}
void InvertIApplyInPlace(BrisolaObject self, BrisolaObject source) {
  InvertRun(self, source, Own<InvertData>(self, gInvertEffectClass)->mask, true);
}
// Same duty as in the other effects: the property's reference ends with the object.
void InvertDestructor(BrisolaObject self) {
  auto* d = Own<InvertData>(self, gInvertEffectClass);
  Release(d->mask);
  d->mask = nullptr;
}
const BrisolaMethodRecord kInvertMethods[] = {
    {FN(InvertApply), "Apply(source as Picture,mask as Picture) as Picture", 0},
    {FN(InvertApplyInPlace), "ApplyInPlace(source as Picture,mask as Picture)", 0},
    {FN(InvertIApply), "Apply(source as Picture) as Picture", 0},
    {FN(InvertIApplyInPlace), "ApplyInPlace(source as Picture)", 0},
};
const BrisolaPropertyRecord kInvertProperties[] = {
    {"IgnoreAlpha", "Boolean", FIELD(InvertData, ignoreAlpha), 0, nullptr, nullptr},
    {"Mask", "Picture", FIELD(InvertData, mask), 0, nullptr, nullptr},
};

// Both interfaces are announced in all six records, so each class has to offer the one-argument
// Apply and ApplyInPlace.
constexpr const char* kEffectInterfaces = "IGraphicsEffect,IGraphicsEffectInPlace";

// Right only for true arrays; on a pointer it would divide the pointer's size. It keeps the counts
// in the records in step with the tables.
#define COUNT(a) static_cast<int32_t>(sizeof(a) / sizeof((a)[0]))

}  // namespace

// Hands out entries as untyped functions: the caller must cast back to the exact signature of the
// kind it asked for, and must be ready for null when the kind is unknown.
BrisolaFunction GetFunction(int32_t kind) {
  switch (kind) {
    case kFunctionApplyMap:
      return FN(ApplyMapEffect);
    case kFunctionApplyMapInPlace:
      return FN(ApplyMapEffectInPlace);
    case kFunctionEnsurePictureBits:
      return FN(EnsurePictureBits);
    default:
      return nullptr;
  }
}

// The fields are positional, with the constructor before the destructor; an effect without a
// constructor passes null there. Own also uses this record to locate an object's data.
BrisolaClassRecord gColorFilterEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                              "ColorFilterEffect",
                                              "MPImageFilter",
                                              sizeof(ColorFilterData),
                                              0,
                                              nullptr,
                                              &ColorFilterDestructor,
                                              kColorFilterProperties,
                                              COUNT(kColorFilterProperties),
                                              kColorFilterMethods,
                                              COUNT(kColorFilterMethods),
                                              kEffectInterfaces};
// The size must be that of the struct the methods read, ValueData here, or their offsets would
// reach beyond the instance.
BrisolaClassRecord gBrightnessEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                             "BrightnessEffect",
                                             "MPImageFilter",
                                             sizeof(ValueData),
                                             0,
                                             nullptr,
                                             &BrightnessM::Destructor,
                                             kBrightnessProperties,
                                             COUNT(kBrightnessProperties),
                                             kBrightnessMethods,
                                             COUNT(kBrightnessMethods),
                                             kEffectInterfaces};
BrisolaClassRecord gContrastEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                           "ContrastEffect",
                                           "MPImageFilter",
                                           sizeof(ValueData),
                                           0,
                                           nullptr,
                                           &ContrastM::Destructor,
                                           kContrastProperties,
                                           COUNT(kContrastProperties),
                                           kContrastMethods,
                                           COUNT(kContrastMethods),
                                           kEffectInterfaces};
// The one record here with a constructor, because its default type is not zero.
BrisolaClassRecord gGrayscaleEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                            "GrayscaleEffect",
                                            "MPImageFilter",
                                            sizeof(ValueData),
                                            0,
                                            &GrayscaleConstructor,
                                            &GrayscaleM::Destructor,
                                            kGrayscaleProperties,
                                            COUNT(kGrayscaleProperties),
                                            kGrayscaleMethods,
                                            COUNT(kGrayscaleMethods),
                                            kEffectInterfaces};
BrisolaClassRecord gSepiaEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                        "SepiaEffect",
                                        "MPImageFilter",
                                        sizeof(ValueData),
                                        0,
                                        nullptr,
                                        &SepiaM::Destructor,
                                        kSepiaProperties,
                                        COUNT(kSepiaProperties),
                                        kSepiaMethods,
                                        COUNT(kSepiaMethods),
                                        kEffectInterfaces};
// Uses InvertData for the size, the property offsets and the destructor alike; the three have to
// change together.
BrisolaClassRecord gInvertEffectClass = {BRISOLA_PLUGIN_INTERFACE_VERSION,
                                         "InvertEffect",
                                         "MPImageFilter",
                                         sizeof(InvertData),
                                         0,
                                         nullptr,
                                         &InvertDestructor,
                                         kInvertProperties,
                                         COUNT(kInvertProperties),
                                         kInvertMethods,
                                         COUNT(kInvertMethods),
                                         kEffectInterfaces};
