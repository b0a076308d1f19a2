// EffectsPlugin's engine and base class, as the effect classes of this
// plug-in use them.
#pragma once

#include "MPImageFilter.h"
#include "PluginServices.h"

// A picture whose pixels are locked.
struct EBitmap {
  BrisolaObject picture = nullptr;
  BrisolaPixels pixels{};
  bool locked = false;
};

bool LockEPixels(BrisolaObject picture, bool forWriting, EBitmap* bitmap);
void UnlockEPixels(EBitmap* bitmap);

void Execute(GenericMPParams* params, RowWorker worker, int32_t defaultTasks);
BrisolaObject ApplyEffect(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain,
                          RowWorker masked, BrisolaObject source, BrisolaObject mask, int32_t defaultTasks);
void ApplyEffectInPlace(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain,
                        RowWorker masked, BrisolaObject source, BrisolaObject mask, int32_t defaultTasks);
BrisolaFunction GetFunction(int32_t kind);
BrisolaProgressProc GetProgressProc(BrisolaObject handler);
int32_t CoreCount();

BrisolaObject EnsurePictureBits(BrisolaObject source, int32_t depth);
BrisolaObject EnsureCompatible(BrisolaObject source);

// Carries the source's transparency mask over to a result (shared).
void CarryTransparencyMask(BrisolaObject source, BrisolaObject result);

// Registration of the base class and of each effect class.
extern BrisolaClassRecord gMPImageFilterClass;
void RegisterMPImageFilter();
void ClearBlendHandlers();

// Clamping float-to-integer conversion: NaN gives 0, out-of-range values
// the nearest limit.
int32_t SaturatingInt32(double value);
// Where the host keeps a Point's coordinates inside the Point object.
void SetPointDataOffset(int32_t offset);
