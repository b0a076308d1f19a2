#include "Engine.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace pluginservices;

namespace {

constexpr int kMaxTasks = 8;
constexpr int32_t kInlineRows = 15;
constexpr int32_t kProgressBand = 100;

std::atomic<int32_t> gCoreCount{0};

bool UsableDepth(int32_t depth) { return depth == 24 || depth == 32; }

// The channel offsets must lie inside the pixel and be distinct.
bool UsableLayout(const BrisolaPixels& px) {
  if (!UsableDepth(px.depth) || !px.base) return false;
  const int bpp = px.depth / 8;
  const int32_t offs[3] = {px.redOffset, px.greenOffset, px.blueOffset};
  for (int32_t o : offs)
    if (o < 0 || o >= bpp) return false;
  return offs[0] != offs[1] && offs[0] != offs[2] && offs[1] != offs[2] && px.width >= 0 && px.height >= 0 &&
         px.stride >= px.width * bpp;
}

void FillSource(StdMPEffectParams* p, const BrisolaPixels& src) {
  const int32_t bpp = src.depth / 8;
  p->generic.columns = src.width;
  p->generic.rows = src.height;
  p->bytesPerPixel = bpp;
  p->sourceBase = src.base;
  p->sourceStride = src.stride;
  p->sourcePadding = src.stride - src.width * bpp;
  p->redOffset = src.redOffset;
  p->greenOffset = src.greenOffset;
  p->blueOffset = src.blueOffset;
}

void FillResult(StdMPEffectParams* p, const BrisolaPixels& dst) {
  p->resultBase = dst.base;
  p->resultStride = dst.stride;
  p->resultPadding = dst.stride - dst.width * (dst.depth / 8);
}

// Runs the masked worker when the mask is usable, else sets ErrorCode 1 and
// runs nothing; without a mask runs the plain worker.
void RunWithMask(MPImageFilterData* filter, StdMPEffectParams* p, RowWorker plain, RowWorker masked,
                 BrisolaObject mask, int32_t defaultTasks) {
  p->generic.hint = filter->multiprocessingHint;
  p->generic.progressHandler = filter->progressHandler;
  if (!mask) {
    Execute(&p->generic, plain, defaultTasks);
    return;
  }
  EBitmap m;
  if (!LockEPixels(mask, false, &m)) {
    filter->errorCode = kMaskUnusable;
    return;
  }
  const BrisolaPixels& mp = m.pixels;
  if (!UsableLayout(mp) || mp.width < p->generic.columns || mp.height < p->generic.rows) {
    filter->errorCode = kMaskUnusable;
    UnlockEPixels(&m);
    return;
  }
  p->maskBytesPerPixel = mp.depth / 8;
  p->maskPadding = mp.stride - p->maskBytesPerPixel * p->generic.columns;
  p->maskBase = mp.base;
  p->maskStride = mp.stride;
  p->maskRedOffset = mp.redOffset;
  p->maskGreenOffset = mp.greenOffset;
  p->maskBlueOffset = mp.blueOffset;
  Execute(&p->generic, masked, defaultTasks);
  UnlockEPixels(&m);
}

}  // namespace

int32_t SaturatingInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool LockEPixels(BrisolaObject picture, bool forWriting, EBitmap* bitmap) {
  bitmap->picture = picture;
  bitmap->locked = false;
  if (!picture || !LockPixels(picture, forWriting, &bitmap->pixels)) return false;
  bitmap->locked = true;
  return true;
}

void UnlockEPixels(EBitmap* bitmap) {
  if (!bitmap->locked) return;
  UnlockPixels(bitmap->picture);
  bitmap->locked = false;
}

int32_t CoreCount() {
  int32_t n = gCoreCount.load(std::memory_order_acquire);
  if (n > 0) return n;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = static_cast<int32_t>(std::thread::hardware_concurrency());
  if (n <= 0) n = 1;
  gCoreCount.store(n, std::memory_order_release);
  return n;
}

BrisolaProgressProc GetProgressProc(BrisolaObject handler) {
  if (!handler) return nullptr;
  return reinterpret_cast<BrisolaProgressProc>(InterfaceRoutine(handler, "IProgressHandler", "OnProgress"));
}

void Execute(GenericMPParams* params, RowWorker worker, int32_t defaultTasks) {
  params->rowsDone.store(0, std::memory_order_relaxed);
  BrisolaObject handler = params->progressHandler;
  const BrisolaProgressProc progress = GetProgressProc(handler);
  const int32_t rows = params->rows;

  int32_t n = 1;
  if (rows > kInlineRows) {
    const int32_t cores = CoreCount();
    if (params->hint > 0)
      n = std::min(params->hint, kMaxTasks);
    else if (params->hint < 0)
      n = std::min(cores, kMaxTasks);
    else
      n = std::min(defaultTasks, cores);
  }

  if (n <= 1) {
    if (!progress) {
      MPParamBlock block{0, rows, params};
      worker(&block);
      return;
    }
    for (int32_t first = 0; first < rows; first += kProgressBand) {
      MPParamBlock block{first, std::min(first + kProgressBand, rows), params};
      worker(&block);
      progress(handler, params->rowsDone.load(std::memory_order_relaxed), rows);
    }
    progress(handler, rows, rows);
    return;
  }

  n = std::min(n, kMaxTasks);
  const int32_t h = rows / n;
  MPParamBlock blocks[kMaxTasks];
  // Tasks live in raw storage so that a band whose task cannot be started
  // simply runs on the calling thread; every started task is joined before
  // Execute returns.
  alignas(std::thread) unsigned char storage[kMaxTasks][sizeof(std::thread)];
  bool started[kMaxTasks] = {};
  for (int32_t i = 0; i < n; ++i) {
    blocks[i].firstRow = i * h;
    blocks[i].endRow = i == n - 1 ? rows : (i + 1) * h;
    blocks[i].params = params;
    try {
      new (storage[i]) std::thread(worker, &blocks[i]);
      started[i] = true;
    } catch (const std::system_error&) {
      started[i] = false;
    }
  }
  for (int32_t i = 0; i < n; ++i)
    if (!started[i]) worker(&blocks[i]);
  for (int32_t i = 0; i < n; ++i) {
    if (!started[i]) continue;
    auto* t = std::launder(reinterpret_cast<std::thread*>(storage[i]));
    t->join();
    t->~thread();
  }
  if (progress) progress(handler, rows, rows);
}

BrisolaObject ApplyEffect(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain, RowWorker masked,
                          BrisolaObject source, BrisolaObject mask, int32_t defaultTasks) {
  filter->errorCode = kNoError;
  EBitmap src;
  if (!LockEPixels(source, false, &src)) {
    filter->errorCode = kSourceUnusable;
    return nullptr;
  }
  if (!UsableLayout(src.pixels)) {
    filter->errorCode = kSourceUnusable;
    UnlockEPixels(&src);
    return nullptr;
  }
  BrisolaObject result = NewPicture(src.pixels.width, src.pixels.height, src.pixels.depth);
  if (!result) {
    filter->errorCode = kNoNewPicture;
    UnlockEPixels(&src);
    return nullptr;
  }
  // The workers address the result with the source's layout: a new picture
  // that cannot be locked or is laid out differently counts as none.
  EBitmap dst;
  const bool dstOk = LockEPixels(result, true, &dst);
  const BrisolaPixels& d = dst.pixels;
  if (!dstOk || d.width != src.pixels.width || d.height != src.pixels.height || d.depth != src.pixels.depth ||
      d.redOffset != src.pixels.redOffset || d.greenOffset != src.pixels.greenOffset ||
      d.blueOffset != src.pixels.blueOffset || !UsableLayout(d)) {
    UnlockEPixels(&dst);
    Release(result);
    filter->errorCode = kNoNewPicture;
    UnlockEPixels(&src);
    return nullptr;
  }
  FillSource(params, src.pixels);
  FillResult(params, d);
  RunWithMask(filter, params, plain, masked, mask, defaultTasks);
  UnlockEPixels(&src);
  UnlockEPixels(&dst);
  return result;
}

void ApplyEffectInPlace(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain, RowWorker masked,
                        BrisolaObject source, BrisolaObject mask, int32_t defaultTasks) {
  filter->errorCode = kNoError;
  EBitmap src;
  if (!LockEPixels(source, true, &src)) {
    filter->errorCode = kSourceUnusable;
    return;
  }
  if (!UsableLayout(src.pixels)) {
    filter->errorCode = kSourceUnusable;
    UnlockEPixels(&src);
    return;
  }
  FillSource(params, src.pixels);
  FillResult(params, src.pixels);
  RunWithMask(filter, params, plain, masked, mask, defaultTasks);
  UnlockEPixels(&src);
}

void CarryTransparencyMask(BrisolaObject source, BrisolaObject result) {
  if (!result) return;
  BrisolaObject m = GetPictureMask(source, false);
  if (!m) return;
  SetPictureMask(result, m);
  Release(m);
}

namespace {

BrisolaObject EnsureImpl(BrisolaObject source, int32_t depth, bool compatible) {
  if (!source) return nullptr;
  BrisolaPixels px{};
  if (!LockPixels(source, false, &px)) return nullptr;
  UnlockPixels(source);
  const bool fits = compatible ? UsableLayout(px) : (px.depth == depth && (!UsableDepth(depth) || UsableLayout(px)));
  if (fits) {
    Retain(source);
    return source;
  }
  const int32_t width = px.width, height = px.height;
  BrisolaObject made = NewPicture(width, height, compatible ? 32 : depth);
  if (!made) return nullptr;
  BrisolaObject gc = PictureGraphics(made);
  SetCurrentGraphics(gc);
  DrawPicture(source, 0, 0, width, height);
  SetCurrentGraphics(nullptr);
  Release(gc);
  CarryTransparencyMask(source, made);
  return made;
}

}  // namespace

BrisolaObject EnsurePictureBits(BrisolaObject source, int32_t depth) { return EnsureImpl(source, depth, false); }
BrisolaObject EnsureCompatible(BrisolaObject source) { return EnsureImpl(source, 32, true); }

// ---- the base class ----

namespace {

MPImageFilterData* BaseData(BrisolaObject self) { return InstanceData<MPImageFilterData>(self, gMPImageFilterClass); }

void DefaultConstructor(BrisolaObject self) {
  MPImageFilterData* d = BaseData(self);
  d->execute = &Execute;
  d->apply = &ApplyEffect;
  d->applyInPlace = &ApplyEffectInPlace;
  d->getFunction = &GetFunction;
  d->multiprocessingHint = 0;
  d->errorCode = 0;
  d->progressHandler = nullptr;
}

void DefaultDestructor(BrisolaObject self) {
  MPImageFilterData* d = BaseData(self);
  Release(d->progressHandler);
  d->progressHandler = nullptr;
}

BrisolaObject GetProgressHandler(BrisolaObject self) {
  BrisolaObject h = BaseData(self)->progressHandler;
  Retain(h);
  return h;
}

void SetProgressHandler(BrisolaObject self, BrisolaObject handler) {
  MPImageFilterData* d = BaseData(self);
  Retain(handler);
  BrisolaObject old = d->progressHandler;
  d->progressHandler = handler;
  Release(old);
}

int32_t GetCPUCoreCount(BrisolaObject) { return CoreCount(); }

const BrisolaPropertyRecord kProperties[] = {
    {"ProgressHandler", "IProgressHandler", -1, 0, reinterpret_cast<BrisolaFunction>(&GetProgressHandler),
     reinterpret_cast<BrisolaFunction>(&SetProgressHandler)},
    {"ErrorCode", "Integer", offsetof(MPImageFilterData, errorCode), 1, nullptr, nullptr},
    {"MultiprocessingHint", "Integer", offsetof(MPImageFilterData, multiprocessingHint), 0, nullptr, nullptr},
    {"CPUCoreCount", "Integer", -1, 1, reinterpret_cast<BrisolaFunction>(&GetCPUCoreCount), nullptr},
};

}  // namespace

BrisolaClassRecord gMPImageFilterClass = {
    BRISOLA_PLUGIN_INTERFACE_VERSION,
    "MPImageFilter",
    nullptr,
    sizeof(MPImageFilterData),
    0,
    &DefaultConstructor,
    &DefaultDestructor,
    kProperties,
    static_cast<int32_t>(sizeof(kProperties) / sizeof(kProperties[0])),
    nullptr,
    0,
    "",
};

void RegisterMPImageFilter() { RegisterClass(&gMPImageFilterClass); }
