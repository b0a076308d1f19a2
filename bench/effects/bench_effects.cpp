// The colour effects and the chroma-key mask through the plug-in host, on
// print-sized pictures, with the engine on the calling thread (hint 1), the
// default two tasks (hint 0) and one task per core (hint -1), next to a
// plain copy of the same pixels (a new picture plus memcpy-speed copy). The
// host keeps the memory of large pictures for the next one, as the effects
// give back each result before the next call; CopyIntoReusedMemory is the
// copy on such memory, BM_Copy the copy on fresh memory from the allocator.
// BRISOLA_BENCH_SMOKE=1 shrinks the pictures for a quick run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/Picture.h"
#include "platform/PixelBufferPool.h"
#include "platform/PluginHost.h"

using platform::HostRef;
using platform::PluginHost;

namespace {

// Creates the plug-in host on the first call and returns that same one afterwards. It is never
// deleted, so the functions that BM_Effect looks up stay usable for the whole run.
PluginHost& host() {
  static PluginHost* h = [] {
    auto* p = new PluginHost();
    const char* env = std::getenv("BRISOLA_PLUGIN_DIR");
    // An unset and an empty variable both fall back to the folder compiled in.
    const QString dir =
        env && *env ? QString::fromLocal8Bit(env) : QStringLiteral(BRISOLA_DEFAULT_PLUGIN_DIR);
    p->load(dir + "/EffectsPlugin.so");
    p->load(dir + "/ChromaKeyPlugin.so");
    return p;
  }();
  return *h;
}

// Only the first character counts: unset, empty, "0" and "01" mean a full run, "1" or "yes" a
// small one.
bool smoke() {
  const char* s = std::getenv("BRISOLA_BENCH_SMOKE");
  return s && *s && *s != '0';
}

// One picture per size, with varied pixels (a green-screen-like half).
PicturePtr picture(int w, int h) {
  // The cached pictures are shared by every benchmark of the same size, so a benchmark must not
  // write into its source, or later ones would measure different pixels.
  static std::map<std::pair<int, int>, PicturePtr> cache;
  auto& p = cache[{w, h}];
  if (!p) {
    p = Picture::create(w, h, 32);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(p->image().scanLine(y));
      // The right half stays within red 40 to 103, green 200 to 231 and blue 60 to 123. At width
      // 1800 it starts at x = 900, where row 0 holds (44, 200, 64).
      for (int x = 0; x < w; ++x)
        row[x] = x < w / 2 ? qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255)
                           : qRgb(40 + (x & 63), 200 + (y & 31), 60 + ((x ^ y) & 63));
    }
  }
  return p;
}

// Apply calls this while the benchmarks are being registered, before main runs, so the smoke
// variable must already be set when the process starts.
void sizes(benchmark::internal::Benchmark* b) {
  if (smoke()) {
    b->Args({180, 120});
    return;
  }
  b->Args({1800, 1200});
  b->Args({4200, 3000});
}

void BM_Copy(benchmark::State& state) {
  // Fetched before the loop, so that filling the picture on first use is not timed.
  PicturePtr src = picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    QImage copy = src->image().copy();
    benchmark::DoNotOptimize(copy.constBits());
  }
  // At 4 bytes a pixel, an 1800 x 1200 picture counts 8,640,000 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * src->image().sizeInBytes());
}
// Wall-clock time, as for the effects, whose work may run on other threads that the calling
// thread's CPU time would miss.
BENCHMARK(BM_Copy)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyIntoReusedMemory(benchmark::State& state) {
  PicturePtr src = picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const QImage& from = src->image();
  for (auto _ : state) {
    QImage copy = platform::uninitializedImage(from.width(), from.height(), from.format());
    // One memcpy for all rows needs the same row length on both sides, hence the same width,
    // height and format above.
    std::memcpy(copy.bits(), from.constBits(), static_cast<size_t>(from.sizeInBytes()));
    benchmark::DoNotOptimize(copy.constBits());
  }
  state.SetBytesProcessed(state.iterations() * src->image().sizeInBytes());
}
BENCHMARK(BM_CopyIntoReusedMemory)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The values index kClass in BM_Effect, so both must keep the same order.
enum Effect { kColorFilter, kBrightness, kContrast, kGrayscale, kSepia, kInvert, kKeyMask };

// Looks up the object and its method once, untimed, then times only the calls through the bare
// function pointer and the release of each result.
void BM_Effect(benchmark::State& state, Effect effect, int hint) {
  PicturePtr src = picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  static const char* kClass[] = {"ColorFilterEffect", "BrightnessEffect", "ContrastEffect", "GrayscaleEffect",
                                 "SepiaEffect",       "InvertEffect",     "ChromaKeyEffect"};
  HostRef object = host().newObject(kClass[effect]);
  if (!object) {
    state.SkipWithError("plug-in class not loaded");
    return;
  }
  host().setInteger(object.get(), "MultiprocessingHint", hint);
  HostRef s = PluginHost::wrapPicture(src);
  using Value = BrisolaObject (*)(BrisolaObject, BrisolaObject, int32_t, BrisolaObject);
  // Brightness, contrast and sepia share this declaration. Grayscale names its parameter
  // differently but has the same argument types, so its call uses the Value cast too.
  const char* valueDecl = "Apply(source as Picture,value as Integer,mask as Picture) as Picture";
  BrisolaFunction fn = nullptr;
  switch (effect) {
    case kColorFilter:
      fn = host().findMethod(
          kClass[effect],
          "Apply(source as Picture,red as Integer, green as Integer, blue as Integer,mask as "
          "Picture) as Picture");
      break;
    case kGrayscale:
      fn = host().findMethod(
          kClass[effect],
          "Apply(source as Picture,grayscaleTypeValue as Integer,mask as Picture) as Picture");
      break;
    case kInvert:
      fn = host().findMethod(kClass[effect], "Apply(source as Picture,mask as Picture) as Picture");
      break;
    case kKeyMask:
      fn = host().findMethod(
          kClass[effect],
          "CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask as "
          "Picture) as Picture");
      break;
    default:
      fn = host().findMethod(kClass[effect], valueDecl);
  }
  if (!fn) {
    state.SkipWithError("method not found");
    return;
  }
  for (auto _ : state) {
    BrisolaObject out = nullptr;
    // The casts are unchecked: each must agree with the declaration looked up for that effect
    // above, so change the two together. The last argument, a null mask, is the same for all.
    switch (effect) {
      case kColorFilter:
        out = reinterpret_cast<BrisolaObject (*)(BrisolaObject, BrisolaObject, int32_t, int32_t, int32_t,
                                                 BrisolaObject)>(fn)(object.get(), s.get(), 20, -10, 5,
                                                                     nullptr);
        break;
      case kGrayscale:
        out = reinterpret_cast<Value>(fn)(object.get(), s.get(), 1, nullptr);
        break;
      case kInvert:
        out = reinterpret_cast<BrisolaObject (*)(BrisolaObject, BrisolaObject, BrisolaObject)>(fn)(
            object.get(), s.get(), nullptr);
        break;
      case kKeyMask:
        out =
            reinterpret_cast<BrisolaObject (*)(BrisolaObject, BrisolaObject, double, double, BrisolaObject)>(
                fn)(object.get(), s.get(), 0.2, 0.5, nullptr);
        break;
      case kBrightness:
        out = reinterpret_cast<Value>(fn)(object.get(), s.get(), 25, nullptr);
        break;
      case kContrast:
        out = reinterpret_cast<Value>(fn)(object.get(), s.get(), 30, nullptr);
        break;
      case kSepia:
        out = reinterpret_cast<Value>(fn)(object.get(), s.get(), 15, nullptr);
        break;
    }
    if (!out) {
      state.SkipWithError("effect gave no picture");
      // Leaves the timing loop, not a switch; the benchmark library requires the loop to end after
      // SkipWithError.
      break;
    }
    // The temporary takes over the result and drops it at once, so its memory can serve the next
    // iteration. This release is part of the measured time.
    HostRef::adopt(out);
  }
  state.SetBytesProcessed(state.iterations() * src->image().sizeInBytes());
}

// Registers one effect under three hints. The last is spelled hintm1 because the name becomes part
// of an identifier, which cannot hold a minus sign.
#define EFFECT(name, e)                              \
  BENCHMARK_CAPTURE(BM_Effect, name##_hint1, e, 1)   \
      ->Apply(sizes)                                 \
      ->Unit(benchmark::kMillisecond)                \
      ->UseRealTime();                               \
  BENCHMARK_CAPTURE(BM_Effect, name##_hint0, e, 0)   \
      ->Apply(sizes)                                 \
      ->Unit(benchmark::kMillisecond)                \
      ->UseRealTime();                               \
  BENCHMARK_CAPTURE(BM_Effect, name##_hintm1, e, -1) \
      ->Apply(sizes)                                 \
      ->Unit(benchmark::kMillisecond)                \
      ->UseRealTime();

// Seven effects with three hints and two sizes give 42 runs, or 21 in a smoke run with its single
// size.
EFFECT(ColorFilter, kColorFilter)
EFFECT(Brightness, kBrightness)
EFFECT(Contrast, kContrast)
EFFECT(Grayscale, kGrayscale)
EFFECT(Sepia, kSepia)
EFFECT(Invert, kInvert)
EFFECT(CreateKeyMask, kKeyMask)

}  // namespace

// Stands outside the unnamed namespace because the main it defines must be visible to the linker.
BENCHMARK_MAIN();
