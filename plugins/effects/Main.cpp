// EffectsPlugin's main entry and registration.
#include "ColorEffects.h"
#include "Engine.h"

using namespace pluginservices;

namespace {

// Below this host version nothing is registered.
constexpr double kMinimumHostVersion = 5.5;

// The host finds each global by its declaration text, so the parameter list there has to match the
// function's real signature; the cast hides any mismatch.
const BrisolaMethodRecord kGlobals[] = {
    {reinterpret_cast<BrisolaFunction>(&EnsurePictureBits),
     "EnsurePictureBits(src as Picture,depth as Integer) as Picture", 0},
    {reinterpret_cast<BrisolaFunction>(&EnsureCompatible),
     "EnsurePictureCompatible(src as Picture) as Picture", 0},
};

void PluginEntry() {
  // A host without the version service reports 0.0, which also ends here with nothing registered.
  if (HostVersion() < kMinimumHostVersion) return;
  LoadCommonEntryPoints();
  SetPointDataOffset(BRISOLA_OBJECT_DATA_OFFSET);
  for (const BrisolaMethodRecord& global : kGlobals) RegisterGlobalMethod(&global);
  ClearBlendHandlers();
  // The base class leads because the others build on its instance data. The records are not const:
  // the host writes each class's data offset into its record.
  BrisolaClassRecord* const classes[] = {
      &gMPImageFilterClass, &gColorFilterEffectClass, &gContrastEffectClass, &gBrightnessEffectClass,
      &gSepiaEffectClass,   &gBlendEffectClass,       &gInvertEffectClass,   &gGrayscaleEffectClass};
  for (BrisolaClassRecord* cls : classes) RegisterClass(cls);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void BrisolaPluginMain(BrisolaResolver resolver) {
  // Every later call looks its service up through this resolver; without it HostVersion would give
  // 0.0.
  SetResolver(resolver);
  DeclareInterfaceVersion(BRISOLA_PLUGIN_INTERFACE_VERSION);
  PluginEntry();
}
