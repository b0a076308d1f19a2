// ChromaKeyPlugin: the key mask of a photograph taken in front of a green
// screen. The plug-in holds only the per-pixel rule and the checks; the
// pixel access and the row engine are EffectsPlugin's, reached through the
// entries in the MPImageFilterData of the object's base part.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "MPImageFilter.h"
#include "PluginServices.h"
#include "RowLoop.h"

using namespace pluginservices;
using rowloop::Rgb;

namespace {

constexpr double kMinimumHostVersion = 5.5;
constexpr int32_t kDefaultTasks = 2;

// Empty until PluginEntry assigns it. CreateKeyMask also uses it to find an object's instance
// data.
BrisolaClassRecord gChromaKeyEffectClass;

// apply receives the address of std and the workers cast block->params back to the whole struct,
// so std must stay the first member.
struct ChromaKeyParams {
  StdMPEffectParams std;
  double shadowThreshold;
  double baseLevel;
  int32_t greenThreshold;
  double redRatio;
};

// Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
// settled before the cast. Values in range lose their fraction.
int32_t SaturatingInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Takes the smaller of red and blue off all channels and keys the pixel when the remaining green
// is strong enough. At both levels 1, pixel (100, 200, 90) leaves g 110, r 10, b 0, which passes
// 90, 10 * 1.4 and 0; its distances 58, 29 and 23 give 255 - 110 / 3 = 219, above 200, so the mask
// is 255.
struct KeyFn {
  int32_t greenThreshold;
  double redRatio;
  double whiteAbove;  // 150 x shadow threshold + 50
  Rgb operator()(const Rgb& px) const {
    const int R = px.r, G = px.g, B = px.b;
    const int m = R < B ? R : B;
    const int g = G - m, r = R - m, b = B - m;
    if (!(g > greenThreshold && g > r * redRatio && g > 2.0 * b)) return Rgb{0, 0, 0};
    const int dR = std::abs(R - 158), dG = std::abs(G - 229), dB = std::abs(B - 113);
    int v = 255 - (dR + dG + dB) / 3;
    // Greys at or below the limit stay as they are, so a higher shadow threshold keeps more of
    // them.
    if (v > whiteAbove) v = 255;
    return Rgb{v, v, v};
  }
};

KeyFn MakeKeyFn(MPParamBlock* block) {
  auto* p = static_cast<ChromaKeyParams*>(block->params);
  return KeyFn{p->greenThreshold, p->redRatio, 150 * p->shadowThreshold + 50};
}

// Where the mask is light the key is darkened, channel by channel.
struct KeyMaskMix {
  // The source pixel plays no part here. A white mask gives 0, and a mask of 128 turns 255 into
  // 255 * 127 >> 8 = 126. Black is handled first because the formula would turn 255 into 254.
  Rgb operator()(const Rgb&, const Rgb& e, const Rgb& m) const {
    if ((m.r | m.g | m.b) == 0) return e;
    return Rgb{(e.r * (255 - m.r)) >> 8, (e.g * (255 - m.g)) >> 8, (e.b * (255 - m.b)) >> 8};
  }
};

int32_t CreateChromaKeyPart(MPParamBlock* block) {
  rowloop::Plain(block, MakeKeyFn(block));
  return 0;
}

int32_t CreateChromaKeyMaskedPart(MPParamBlock* block) {
  rowloop::Masked(block, MakeKeyFn(block), KeyMaskMix{});
  return 0;
}

BrisolaObject CreateKeyMask(BrisolaObject self, BrisolaObject source, double baseLevel,
                            double shadowThreshold, BrisolaObject mask) {
  MPImageFilterData* filter = FilterDataBefore(InstanceData<char>(self, gChromaKeyEffectClass));
  // A NaN level is refused like a level above 1.
  if (!source || !(baseLevel <= 1) || !(shadowThreshold <= 1)) {
    filter->errorCode = kInvalidArgument;
    return nullptr;
  }
  ChromaKeyParams p{};
  p.shadowThreshold = shadowThreshold;
  p.baseLevel = baseLevel;
  // Level 0 gives threshold 40 and ratio 2, level 1 gives 90 and 1.4. Levels have no lower limit,
  // so a huge negative one can leave the int32 range; hence the saturating conversion.
  p.greenThreshold = SaturatingInt32(50 * baseLevel + 40);
  p.redRatio = 2 - 0.6 * baseLevel;
  return filter->apply(filter, &p.std, &CreateChromaKeyPart, &CreateChromaKeyMaskedPart, source, mask,
                       kDefaultTasks);
}

const BrisolaMethodRecord kMethods[] = {
    {reinterpret_cast<BrisolaFunction>(&CreateKeyMask),
     "CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask as Picture) as "
     "Picture",
     0},
};

void PluginEntry() {
  if (HostVersion() < kMinimumHostVersion) return;
  LoadCommonEntryPoints();
  // The fields are positional, and the 1 near the end is the length of kMethods: change both
  // together. The record must be complete before its address is registered.
  gChromaKeyEffectClass = BrisolaClassRecord{BRISOLA_PLUGIN_INTERFACE_VERSION,
                                             "ChromaKeyEffect",
                                             "MPImageFilter",
                                             0,
                                             0,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             0,
                                             kMethods,
                                             1,
                                             ""};
  RegisterClass(&gChromaKeyEffectClass);
}

}  // namespace

// extern "C" keeps the name unmangled, and the attribute keeps it exported even when the build
// hides symbols by default.
extern "C" __attribute__((visibility("default"))) void BrisolaPluginMain(BrisolaResolver resolver) {
  SetResolver(resolver);
  DeclareInterfaceVersion(BRISOLA_PLUGIN_INTERFACE_VERSION);
  PluginEntry();
}
