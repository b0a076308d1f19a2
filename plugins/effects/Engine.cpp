#include "Engine.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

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

namespace {

// The number of tasks for a call over `rows` rows.
int32_t TaskCount(int32_t rows, int32_t hint, int32_t defaultTasks) {
  if (rows <= kInlineRows) return 1;
  const int32_t cores = CoreCount();
  int32_t n;
  if (hint > 0)
    n = std::min(hint, kMaxTasks);
  else if (hint < 0)
    n = std::min(cores, kMaxTasks);
  else
    n = std::min(defaultTasks, cores);
  return std::min(n, kMaxTasks);
}

// The rows of a new picture whose bytes are not set yet: each band whitens
// its own rows just before its worker writes them, so the picture is made
// white by all tasks at once and its memory is first touched by the task
// that fills it.
struct RowFill {
  uint8_t* base;
  ptrdiff_t stride;
};

void FillRows(const RowFill* fill, int32_t first, int32_t end) {
  if (fill && end > first)
    std::memset(fill->base + static_cast<ptrdiff_t>(first) * fill->stride, 0xff,
                static_cast<size_t>(end - first) * static_cast<size_t>(fill->stride));
}

// The bands of an effect call, cut into slices of rows: each task works
// through its own band slice by slice and then takes the slices not yet
// taken from the other bands. A task that the system starts late (two of
// them put on one core, a core busy with another program) then costs no
// more than its share: the others do its rows instead of waiting for it.
struct SharedBands {
  std::atomic<int32_t> next[kMaxTasks];  // first row of a band not yet taken
  int32_t end[kMaxTasks];
  int32_t count;
  int32_t slice;
};

struct Band {
  MPParamBlock block;
  RowWorker worker;
  const RowFill* fill;
  SharedBands* shared;  // null: the band alone
  int32_t index;
};

// Slices small enough that a slice of the result (and of the source) stays
// in the core's cache between whitening and processing it.
constexpr ptrdiff_t kSliceBytes = 256 * 1024;

void RunRows(Band* band, int32_t first, int32_t end) {
  MPParamBlock part{first, end, band->block.params};
  FillRows(band->fill, first, end);
  band->worker(&part);
}

void RunBand(Band* band) {
  if (SharedBands* s = band->shared) {
    for (int32_t k = 0; k < s->count; ++k) {
      const int32_t b = (band->index + k) % s->count;
      int32_t first = s->next[b].load(std::memory_order_relaxed);
      while (first < s->end[b]) {
        const int32_t end = first + std::min(s->slice, s->end[b] - first);
        if (!s->next[b].compare_exchange_weak(first, end, std::memory_order_relaxed)) continue;
        RunRows(band, first, end);
        first = s->next[b].load(std::memory_order_relaxed);
      }
    }
    return;
  }
  if (!band->fill) {
    band->worker(&band->block);
    return;
  }
  // Whitening the whole band ahead of its worker would push its rows out to
  // memory and read them back.
  const int32_t slice = static_cast<int32_t>(std::max<ptrdiff_t>(1, kSliceBytes / band->fill->stride));
  for (int32_t first = band->block.firstRow; first < band->block.endRow; first += slice)
    RunRows(band, first, std::min(first + slice, band->block.endRow));
}

// Runs band `index` of the bands at `context`.
void RunBandTask(void* context, int32_t index) { RunBand(static_cast<Band*>(context) + index); }

// Runs the worker over all rows. With `sliceRows` above 0 several tasks
// share their bands in slices of that many rows (the engine's own effect
// calls); Execute itself hands each task exactly its band.
void ExecuteRows(GenericMPParams* params, RowWorker worker, int32_t defaultTasks, const RowFill* fill,
                 int32_t sliceRows) {
  params->rowsDone.store(0, std::memory_order_relaxed);
  BrisolaObject handler = params->progressHandler;
  const BrisolaProgressProc progress = GetProgressProc(handler);
  const int32_t rows = params->rows;
  const int32_t n = TaskCount(rows, params->hint, defaultTasks);

  if (n <= 1) {
    if (!progress) {
      Band band{{0, rows, params}, worker, fill, nullptr, 0};
      RunBand(&band);
      return;
    }
    for (int32_t first = 0; first < rows; first += kProgressBand) {
      Band band{{first, std::min(first + kProgressBand, rows), params}, worker, fill, nullptr, 0};
      RunBand(&band);
      progress(handler, params->rowsDone.load(std::memory_order_relaxed), rows);
    }
    progress(handler, rows, rows);
    return;
  }

  const int32_t h = rows / n;
  Band bands[kMaxTasks];
  SharedBands shared;
  shared.count = n;
  shared.slice = sliceRows;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t first = i * h, end = i == n - 1 ? rows : (i + 1) * h;
    bands[i] = Band{{first, end, params}, worker, fill, sliceRows > 0 ? &shared : nullptr, i};
    shared.next[i].store(first, std::memory_order_relaxed);
    shared.end[i] = end;
  }
  // The host's parked row workers run the bands; every band is finished
  // before Execute returns. Bands that share their slices let the calling
  // thread take bands too, so that a worker the system starts late costs
  // nothing; Execute itself hands each band a thread of its own.
  RunTasks(n, sliceRows > 0, &RunBandTask, bands);
  if (progress) progress(handler, rows, rows);
}

// Runs the masked worker when the mask is usable, else sets ErrorCode 1 and
// runs nothing; without a mask runs the plain worker. A result that is not
// filled yet is made white also when no worker runs.
void RunWithMask(MPImageFilterData* filter, StdMPEffectParams* p, RowWorker plain, RowWorker masked,
                 BrisolaObject mask, int32_t defaultTasks, const RowFill* fill) {
  p->generic.hint = filter->multiprocessingHint;
  p->generic.progressHandler = filter->progressHandler;
  const int32_t sliceRows =
      static_cast<int32_t>(std::max<ptrdiff_t>(1, kSliceBytes / std::max(1, p->resultStride)));
  if (!mask) {
    ExecuteRows(&p->generic, plain, defaultTasks, fill, sliceRows);
    return;
  }
  EBitmap m;
  if (!LockEPixels(mask, false, &m)) {
    filter->errorCode = kMaskUnusable;
    FillRows(fill, 0, p->generic.rows);
    return;
  }
  const BrisolaPixels& mp = m.pixels;
  if (!UsableLayout(mp) || mp.width < p->generic.columns || mp.height < p->generic.rows) {
    filter->errorCode = kMaskUnusable;
    FillRows(fill, 0, p->generic.rows);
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
  ExecuteRows(&p->generic, masked, defaultTasks, fill, sliceRows);
  UnlockEPixels(&m);
}

}  // namespace

void Execute(GenericMPParams* params, RowWorker worker, int32_t defaultTasks) {
  ExecuteRows(params, worker, defaultTasks, nullptr, 0);
}

BrisolaObject ApplyEffect(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain,
                          RowWorker masked, BrisolaObject source, BrisolaObject mask, int32_t defaultTasks) {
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
  // When several tasks will run, they whiten the new picture's rows
  // themselves, each its own band; one task gets it white from the host.
  BrisolaObject result = nullptr;
  if (TaskCount(src.pixels.height, filter->multiprocessingHint, defaultTasks) > 1)
    result = NewUnfilledPicture(src.pixels.width, src.pixels.height, src.pixels.depth);
  const bool unfilled = result != nullptr;
  if (!result) result = NewPicture(src.pixels.width, src.pixels.height, src.pixels.depth);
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
  const RowFill fill{d.base, d.stride};
  RunWithMask(filter, params, plain, masked, mask, defaultTasks, unfilled ? &fill : nullptr);
  UnlockEPixels(&src);
  UnlockEPixels(&dst);
  return result;
}

void ApplyEffectInPlace(MPImageFilterData* filter, StdMPEffectParams* params, RowWorker plain,
                        RowWorker masked, BrisolaObject source, BrisolaObject mask, int32_t defaultTasks) {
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
  RunWithMask(filter, params, plain, masked, mask, defaultTasks, nullptr);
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
  const bool fits =
      compatible ? UsableLayout(px) : (px.depth == depth && (!UsableDepth(depth) || UsableLayout(px)));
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

BrisolaObject EnsurePictureBits(BrisolaObject source, int32_t depth) {
  return EnsureImpl(source, depth, false);
}
BrisolaObject EnsureCompatible(BrisolaObject source) { return EnsureImpl(source, 32, true); }

// ---- the base class ----

namespace {

MPImageFilterData* BaseData(BrisolaObject self) {
  return InstanceData<MPImageFilterData>(self, gMPImageFilterClass);
}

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
