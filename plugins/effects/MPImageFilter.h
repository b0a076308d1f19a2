// What EffectsPlugin's base class MPImageFilter offers its subclasses, also
// those registered by other plug-ins: the instance data (whose four entries
// lead into this plug-in's engine), the parameter blocks and the row-worker
// signature. Another plug-in compiles against this header only; it never
// links against EffectsPlugin.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "BrisolaPlugin.h"

struct GenericMPParams {
  int32_t columns = 0;
  int32_t rows = 0;
  std::atomic<int32_t> rowsDone{0};
  int32_t hint = 0;
  BrisolaObject progressHandler = nullptr;
};

// The standard block an effect fills (its own values follow it, see the
// effect's parameter struct) and the engine completes. Channel offsets are
// the host's: the workers never assume a byte order.
struct StdMPEffectParams {
  GenericMPParams generic;
  const uint8_t* sourceBase = nullptr;
  uint8_t* resultBase = nullptr;
  const uint8_t* maskBase = nullptr;
  int32_t sourcePadding = 0;
  int32_t sourceStride = 0;
  int32_t resultPadding = 0;
  int32_t resultStride = 0;
  int32_t maskStride = 0;
  int32_t maskPadding = 0;
  int32_t maskBytesPerPixel = 0;
  int32_t bytesPerPixel = 0;
  int32_t redOffset = 0;
  int32_t greenOffset = 0;
  int32_t blueOffset = 0;
  int32_t maskRedOffset = 0;
  int32_t maskGreenOffset = 0;
  int32_t maskBlueOffset = 0;
};

// One band of rows: [firstRow, endRow).
struct MPParamBlock {
  int32_t firstRow;
  int32_t endRow;
  void* params;
};

using RowWorker = int32_t (*)(MPParamBlock* block);

struct MPImageFilterData;
using ExecuteProc = void (*)(GenericMPParams* params, RowWorker worker, int32_t defaultTasks);
using ApplyEffectProc = BrisolaObject (*)(MPImageFilterData* filter, StdMPEffectParams* params,
                                          RowWorker plain, RowWorker masked, BrisolaObject source,
                                          BrisolaObject mask, int32_t defaultTasks);
using ApplyEffectInPlaceProc = void (*)(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain,
                                        RowWorker masked, BrisolaObject source, BrisolaObject mask,
                                        int32_t defaultTasks);
using GetFunctionProc = BrisolaFunction (*)(int32_t kind);

struct MPImageFilterData {
  ExecuteProc execute;
  ApplyEffectProc apply;
  ApplyEffectInPlaceProc applyInPlace;
  GetFunctionProc getFunction;
  int32_t multiprocessingHint;
  int32_t errorCode;
  BrisolaObject progressHandler;
};
static_assert(sizeof(MPImageFilterData) % 8 == 0, "instance data sizes are multiples of 8");

enum MPImageFilterError : int32_t {
  kNoError = 0,
  kMaskUnusable = 1,
  kSourceUnusable = 2,
  kNoNewPicture = 3,
  kInvalidArgument = 4,
};

// GetFunction kinds.
enum : int32_t { kFunctionApplyMap = 1, kFunctionApplyMapInPlace = 2, kFunctionEnsurePictureBits = 3 };

// The Map effect's tables: entry i is the new value of a channel whose value
// is i.
struct MapParams {
  const uint8_t* redTable;
  const uint8_t* greenTable;
  const uint8_t* blueTable;
};
using ApplyMapEffectProc = BrisolaObject (*)(MPImageFilterData* filter, BrisolaObject source,
                                             BrisolaObject mask, const MapParams* map);
using ApplyMapEffectInPlaceProc = void (*)(MPImageFilterData* filter, BrisolaObject source,
                                           BrisolaObject mask, const MapParams* map);

// The MPImageFilterData directly before a subclass's own instance data.
inline MPImageFilterData* FilterDataBefore(void* ownData) {
  return reinterpret_cast<MPImageFilterData*>(static_cast<char*>(ownData) - sizeof(MPImageFilterData));
}
