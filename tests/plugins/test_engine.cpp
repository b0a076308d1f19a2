/*
 * Checks the engine that the picture effects run on: how rows are split into bands and threads,
 * when progress is reported, which error code each failure leaves, and that the pixels do not
 * depend on the number of tasks. The band tests call execute from the filter's instance data
 * directly, with a worker that records its bands in a global Recorder. The others go through
 * InvertEffect and its siblings, the exported picture functions or the Map functions. Properties
 * set on an effect object stay for its next calls, so tests that share one object set the hint or
 * flag again before the call that needs it.
 */
#include <sched.h>

#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "../../plugins/effects/MPImageFilter.h"
#include "PluginTestSupport.h"
#include "platform/PixelBufferPool.h"
#include "support/TestSupport.h"

using namespace plugintest;

namespace {

// Records the bands a row worker is handed and the threads it runs on.
std::mutex gMutex;
// Bands are half-open row ranges. They sit in a set because workers finish in no fixed order; a
// band handed out twice would vanish in it, but Engine::run also checks the number of rows done.
struct Recorder {
  std::set<std::pair<int, int>> bands;
  std::set<std::thread::id> threads;
  std::vector<std::thread::id> bandThreads;
};
// The worker is a plain function and gets only its parameter block, so it finds the recorder
// through this pointer. It is valid only during Engine::run.
Recorder* gRecorder = nullptr;

// Counts its rows one by one in the shared parameters, outside the lock because rowsDone is
// updated with fetch_add. The sets are not safe for concurrent inserts, hence the lock for the
// rest.
int32_t RecordingWorker(MPParamBlock* block) {
  auto* params = static_cast<GenericMPParams*>(block->params);
  for (int32_t r = block->firstRow; r < block->endRow; ++r) params->rowsDone.fetch_add(1);
  std::lock_guard<std::mutex> lock(gMutex);
  gRecorder->bands.insert({block->firstRow, block->endRow});
  gRecorder->threads.insert(std::this_thread::get_id());
  gRecorder->bandThreads.push_back(std::this_thread::get_id());
  return 0;
}

struct Engine {
  std::unique_ptr<PluginHost> host = loadedHost();
  HostRef filter = host->newObject("MPImageFilter");
  // Points into the data of filter, so it must not be used after filter is gone. Member order
  // matters: host, then filter, then this pointer.
  MPImageFilterData* data = static_cast<MPImageFilterData*>(
      PluginHost::instanceData(filter.get(), host->findClass("MPImageFilter")));

  // Runs one job and returns what the worker saw. The hint is the caller's wish for a number of
  // tasks; defaultTasks counts when the hint is 0.
  Recorder run(int rows, int hint, int defaultTasks, BrisolaObject progress = nullptr) {
    Recorder rec;
    gRecorder = &rec;
    GenericMPParams params;
    params.columns = 1;
    params.rows = rows;
    params.hint = hint;
    params.progressHandler = progress;
    // execute has to return only after the last worker is done: params and rec live on this stack
    // frame, and gRecorder is cleared right after.
    data->execute(&params, &RecordingWorker, defaultTasks);
    // Together with the expected bands this shows that no row was skipped or done twice.
    EXPECT_EQ(params.rowsDone.load(), rows);
    gRecorder = nullptr;
    return rec;
  }
  // A missing property becomes 0, which the callers' checks on the core count then catch.
  int cores() { return host->integer(filter.get(), "CPUCoreCount").value_or(0); }
};

// The expected split: equal bands of rows / n, with the remainder in the last one. For 100 rows
// and 8 bands the height is 12 and the last band is 84 to 100, 16 rows. n must be at least 1.
std::set<std::pair<int, int>> evenBands(int rows, int n) {
  std::set<std::pair<int, int>> out;
  const int h = rows / n;
  for (int i = 0; i < n; ++i) out.insert({i * h, i == n - 1 ? rows : (i + 1) * h});
  return out;
}

}  // namespace

TEST(FilterEngine, SplitsRowsIntoBandsByHint) {
  Engine e;
  const int c = e.cores();
  ASSERT_GE(c, 1);
  const auto self = std::this_thread::get_id();
  // Fifteen rows or fewer run in one call on the calling thread, whatever the hint.
  for (int hint : {-1, 0, 1, 8, 20}) {
    Recorder r = e.run(15, hint, 2);
    EXPECT_EQ(r.bands, (std::set<std::pair<int, int>>{{0, 15}})) << hint;
    EXPECT_EQ(r.threads, std::set<std::thread::id>{self});
  }
  Recorder one = e.run(500, 1, 2);
  EXPECT_EQ(one.bands, (std::set<std::pair<int, int>>{{0, 500}}));
  EXPECT_EQ(one.threads, std::set<std::thread::id>{self});

  Recorder eight = e.run(100, 8, 2);
  EXPECT_EQ(eight.bands,
            (std::set<std::pair<int, int>>{
                {0, 12}, {12, 24}, {24, 36}, {36, 48}, {48, 60}, {60, 72}, {72, 84}, {84, 100}}));
  // With several bands the calling thread takes none itself.
  EXPECT_EQ(eight.threads.count(self), 0u);
  // A hint above 8 is cut to 8. A hint of -1 means one band per core, also at most 8.
  EXPECT_EQ(e.run(100, 20, 2).bands, evenBands(100, 8));
  EXPECT_EQ(e.run(100, -1, 2).bands, evenBands(100, std::min(c, 8)));
  // Sixteen is the smallest count that is split. Hint 0 takes the default number of tasks, but no
  // more than there are cores, so one core gives a single band.
  EXPECT_EQ(e.run(16, 0, 2).bands, evenBands(16, std::min(c, 2)));
  EXPECT_EQ(e.run(90, 0, 3).bands, evenBands(90, std::min(c, 3)));
}

// The plug-in counts the cores once per process, and the affinity stays with
// the process: the case runs in a child of its own.
TEST(FilterEngine, OnOneCoreTheDefaultRunsOnTheCallingThread) {
  QByteArray out;
  // The child's output is the failure message; otherwise its own failed checks would not be seen
  // here.
  EXPECT_TRUE(testsupport::runCaseInChild("FilterEngine.DISABLED_ChildOnOneCore", &out)) << out.toStdString();
}

TEST(FilterEngine, DISABLED_ChildOnOneCore) {
  // The DISABLED_ prefix keeps the case out of normal runs. This guard also covers a run that
  // includes disabled tests, where the affinity change would stay with the whole test process.
  if (!testsupport::inChildCase()) GTEST_SKIP();
  cpu_set_t set;
  CPU_ZERO(&set);
  // The core the thread is running on now is certain to be one it may use.
  CPU_SET(sched_getcpu(), &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
  // Created after the affinity is set, since the core count would otherwise be taken from all
  // cores.
  Engine e;
  ASSERT_EQ(e.cores(), 1);
  for (int hint : {0, -1}) {
    Recorder r = e.run(100, hint, 2);
    EXPECT_EQ(r.bands, (std::set<std::pair<int, int>>{{0, 100}})) << hint;
    EXPECT_EQ(r.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
  // An explicit hint is not limited by the core count: four bands even on one core.
  EXPECT_EQ(e.run(100, 4, 2).bands, evenBands(100, 4));
}

TEST(FilterEngine, ReportsProgressOnTheCallingThread) {
  Engine e;
  std::vector<std::pair<int, int>> reports;
  std::set<std::thread::id> threads;
  // The callback writes to both locals without a lock, which holds only because reports arrive on
  // the calling thread. Both are declared before handler and so outlive it.
  HostRef handler = PluginHost::newProgressHandler([&](int32_t done, int32_t total) {
    reports.push_back({done, total});
    threads.insert(std::this_thread::get_id());
  });
  Recorder inlineRun = e.run(250, 1, 2, handler.get());
  // With a handler, a single task is cut into pieces of 100 rows so that it can report in between.
  // The total is reported once more at the end, which is why {250, 250} appears twice.
  EXPECT_EQ(inlineRun.bands, (std::set<std::pair<int, int>>{{0, 100}, {100, 200}, {200, 250}}));
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{100, 250}, {200, 250}, {250, 250}, {250, 250}}));
  reports.clear();
  e.run(1000, 4, 2, handler.get());
  // With several tasks there are no reports in between, just the one at the end.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1000, 1000}}));
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  // A picture effect reports through the ProgressHandler property.
  HostRef invert = e.host->newObject("InvertEffect");
  ASSERT_TRUE(e.host->setObject(invert.get(), "ProgressHandler", handler.get()));
  // Hint 1 forces the single-task path, so 150 rows report at 100 and 150, then the closing
  // report.
  ASSERT_TRUE(e.host->setInteger(invert.get(), "MultiprocessingHint", 1));
  reports.clear();
  HostRef pic = PluginHost::wrapPicture(solid(3, 150, qRgb(1, 2, 3)));
  PicturePtr out = PluginHost::adoptPicture(
      call<BrisolaObject>(*e.host, invert.get(), "InvertEffect",
                          "Apply(source as Picture,mask as Picture) as Picture", pic.get(), BrisolaObject{}));
  ASSERT_TRUE(out);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{100, 150}, {150, 150}, {150, 150}}));
}

namespace {

const char* kApply = "Apply(source as Picture,mask as Picture) as Picture";
const char* kInPlace = "ApplyInPlace(source as Picture,mask as Picture)";

// Keeps one effect object over all its calls, so a test can see that each call replaces the error
// code of the one before.
struct Invert {
  std::unique_ptr<PluginHost> host = loadedHost();
  HostRef object = host->newObject("InvertEffect");
  PicturePtr apply(const PicturePtr& source, const PicturePtr& mask = nullptr) {
    HostRef s = PluginHost::wrapPicture(source), m = PluginHost::wrapPicture(mask);
    return PluginHost::adoptPicture(
        call<BrisolaObject>(*host, object.get(), "InvertEffect", kApply, s.get(), m.get()));
  }
  void inPlace(const PicturePtr& source, const PicturePtr& mask = nullptr) {
    HostRef s = PluginHost::wrapPicture(source), m = PluginHost::wrapPicture(mask);
    call<void>(*host, object.get(), "InvertEffect", kInPlace, s.get(), m.get());
  }
  int error() { return errorCode(*host, object.get()); }
};

// Swaps in any QImage, even a null, 16-bit or 8-bit one, to get pictures the effects must refuse
// or convert.
PicturePtr withImage(QImage image) {
  auto p = Picture::create(1, 1);
  p->image() = std::move(image);
  return p;
}

}  // namespace

TEST(FilterEngine, EveryErrorCodePath) {
  Invert inv;
  const QRgb src = rgb(10, 20, 30), inverted = rgb(245, 235, 225);
  // 4: no source.
  EXPECT_FALSE(inv.apply(nullptr));
  EXPECT_EQ(inv.error(), 4);
  // 2: a source whose pixels cannot be had, or of another pixel size.
  QImage sixteen(20, 20, QImage::Format_RGB16);
  sixteen.fill(Qt::red);
  for (const PicturePtr& bad :
       {withImage(QImage()), withImage(sixteen), withImage(QImage(4, 4, QImage::Format_Grayscale8))}) {
    EXPECT_FALSE(inv.apply(bad));
    EXPECT_EQ(inv.error(), 2);
    // A deep copy, so nothing written to the picture's pixels can reach the image it is compared
    // with. For the null image both sides stay null and compare equal.
    const QImage before = bad->image().copy();
    inv.inPlace(bad);
    EXPECT_EQ(inv.error(), 2);
    EXPECT_EQ(bad->image(), before);
  }
  // 1: a mask narrower, lower or of another pixel size. Apply gives the
  // unprocessed new picture; in place nothing changes.
  for (const PicturePtr& mask : {solid(19, 20, qRgb(0, 0, 0)), solid(20, 19, qRgb(0, 0, 0)),
                                 withImage(QImage(20, 20, QImage::Format_Grayscale8))}) {
    auto source = solid(20, 20, src);
    PicturePtr out = inv.apply(source, mask);
    EXPECT_EQ(inv.error(), 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 20);
    EXPECT_EQ(out->height(), 20);
    // The pixel must not be the processed value; what the new picture holds instead is checked in
    // the many-tasks test below.
    EXPECT_NE(at(out, 5, 5), inverted);
    inv.inPlace(source, mask);
    EXPECT_EQ(inv.error(), 1);
    EXPECT_EQ(at(source, 5, 5), src);
  }
  // A larger mask is fine.
  EXPECT_EQ(at(inv.apply(solid(20, 20, src), solid(30, 30, qRgb(0, 0, 0))), 19, 19), inverted);
  EXPECT_EQ(inv.error(), 0);
  // 3: the host cannot make the result.
  PluginHost::setPictureFactory([](int32_t, int32_t, int32_t) { return PicturePtr(); });
  EXPECT_FALSE(inv.apply(solid(20, 20, src)));
  EXPECT_EQ(inv.error(), 3);
  // The factory is static and would make later tests in this process fail too. The checks before
  // it are EXPECT, not ASSERT, so this line is reached even when they fail.
  PluginHost::setPictureFactory({});
  // 0 again after a success.
  EXPECT_EQ(at(inv.apply(solid(20, 20, src))), inverted);
  EXPECT_EQ(inv.error(), 0);
  // 4: a value out of range.
  HostRef contrast = inv.host->newObject("ContrastEffect");
  HostRef pic = PluginHost::wrapPicture(solid(2, 2, src));
  EXPECT_FALSE(call<BrisolaObject>(*inv.host, contrast.get(), "ContrastEffect",
                                   "Apply(source as Picture,value as Integer,mask as Picture) as Picture",
                                   pic.get(), int32_t{101}, BrisolaObject{}));
  EXPECT_EQ(errorCode(*inv.host, contrast.get()), 4);
}

TEST(FilterEngine, ResultSharesTheSourceTransparencyMaskUnlessIgnoreAlpha) {
  Invert inv;
  auto source = solid(4, 4, qRgb(1, 2, 3));
  PicturePtr mask = source->ensureMask();
  PicturePtr out = inv.apply(source);
  ASSERT_TRUE(out);
  // Pointer equality: the result refers to the same mask picture and holds no copy, so a change to
  // the mask shows in both.
  EXPECT_EQ(out->mask().get(), mask.get());
  EXPECT_EQ(source->mask().get(), mask.get());
  ASSERT_TRUE(inv.host->setBoolean(inv.object.get(), "IgnoreAlpha", true));
  PicturePtr bare = inv.apply(source);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->hasMask());
  // No mask on the source: none on the result, and none is created.
  auto plain = solid(4, 4, qRgb(1, 2, 3));
  ASSERT_TRUE(inv.host->setBoolean(inv.object.get(), "IgnoreAlpha", false));
  EXPECT_FALSE(inv.apply(plain)->hasMask());
  EXPECT_FALSE(plain->hasMask());
}

TEST(FilterEngine, NeverWritesTheFourthByteAndAddressesTwentyFourBitPixels) {
  Invert inv;
  // Not premultiplied, so colours survive exactly even where alpha is near 0. The alpha pattern
  // differs from pixel to pixel, so inverting, clearing or shifting the fourth byte would show.
  QImage argb(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) argb.setPixel(x, y, qRgba(x, y, 7, (x * 7 + y) & 255));
  auto p = withImage(argb);
  ASSERT_TRUE(inv.host->setInteger(inv.object.get(), "MultiprocessingHint", 8));
  inv.inPlace(p);
  EXPECT_EQ(inv.error(), 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(qAlpha(p->image().pixel(x, y)), (x * 7 + y) & 255);
      EXPECT_EQ(p->image().pixel(x, y) & 0xffffffu, rgb(255 - x, 255 - y, 248));
    }
  // 24-bit: three bytes per pixel, rows padded; nothing past a row is touched.
  auto narrow = noise(37, 41, 24, 3);
  auto out = inv.apply(narrow);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->depth(), 24);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 37; ++x) EXPECT_EQ(at(out, x, y), ~at(narrow, x, y) & 0xffffffu);
}

TEST(FilterEngine, BandsGiveTheSamePixelsAsOneCall) {
  auto host = loadedHost();
  auto source = noise(123, 301, 32, 7);
  PicturePtr results[3];
  // One call, eight bands, and one band per core. The 301 rows do not divide by 8: seven bands get
  // 37 rows and the last gets 42.
  const int hints[3] = {1, 8, -1};
  for (int i = 0; i < 3; ++i) {
    HostRef sepia = host->newObject("SepiaEffect");
    host->setInteger(sepia.get(), "MultiprocessingHint", hints[i]);
    HostRef s = PluginHost::wrapPicture(source);
    results[i] = PluginHost::adoptPicture(
        call<BrisolaObject>(*host, sepia.get(), "SepiaEffect",
                            "Apply(source as Picture,value as Integer,mask as Picture) as Picture", s.get(),
                            int32_t{30}, BrisolaObject{}));
    ASSERT_TRUE(results[i]);
  }
  EXPECT_TRUE(samePixels(results[0], results[1]));
  EXPECT_TRUE(samePixels(results[0], results[2]));
}

// Several tasks make the new picture white themselves, each in its own rows,
// on memory that an earlier picture may have left dirty: the result is byte
// for byte the one-task result (unused bytes and row padding included), and
// after a mask error it is white throughout.
TEST(FilterEngine, ManyTasksGiveTheSameBytesAsOneOnReusedMemory) {
  Invert inv;
  const auto bytes = [](const PicturePtr& p) {
    return QByteArray(reinterpret_cast<const char*>(p->image().constBits()), p->image().sizeInBytes());
  };
  for (int depth : {32, 24}) {
    const QImage::Format format = depth == 24 ? QImage::Format_RGB888 : QImage::Format_RGB32;
    // Large enough for its memory to be kept for the next picture.
    const int w = 1301, h = 1100;
    // Leaves a dirty buffer of the picture's size behind.
    const auto dirty = [&] {
      QImage d = platform::uninitializedImage(w, h, format);
      ASSERT_FALSE(d.isNull());
      std::memset(d.bits(), 0x5a, static_cast<size_t>(d.sizeInBytes()));
    };
    auto source = noise(w, h, depth, 5);
    auto narrowMask = solid(w - 1, h, qRgb(0, 0, 0));
    ASSERT_TRUE(inv.host->setInteger(inv.object.get(), "MultiprocessingHint", 1));
    // The one-task result is the reference and stays alive to the end of the pass, so its memory
    // is not reused by the pictures compared with it.
    PicturePtr one = inv.apply(source);
    ASSERT_TRUE(one);
    ASSERT_TRUE(inv.host->setInteger(inv.object.get(), "MultiprocessingHint", 8));
    dirty();
    // Read after dirty has given its buffer back and before the next picture is made. A drop below
    // this value shows that the new picture took its memory from the pool.
    const qsizetype kept = platform::pixelPoolKeptBytes();
    PicturePtr many = inv.apply(source);
    ASSERT_TRUE(many);
    EXPECT_LT(platform::pixelPoolKeptBytes(), kept) << "the dirty buffer was not reused";
    EXPECT_EQ(bytes(many), bytes(one)) << depth;
    // Dropped first so that its memory can go back to the pool and be filled with 0x5a for the
    // next case.
    many.reset();
    dirty();
    PicturePtr unprocessed = inv.apply(source, narrowMask);
    EXPECT_EQ(inv.error(), 1);
    ASSERT_TRUE(unprocessed);
    // Every byte is 0xff, the fourth bytes and the row padding included. A task that left out its
    // part of the whitening would leave 0x5a behind.
    EXPECT_EQ(bytes(unprocessed), QByteArray(one->image().sizeInBytes(), '\xff')) << depth;
    // Masked, into a new picture and in place.
    auto mask = noise(w, h, 32, 9);
    ASSERT_TRUE(inv.host->setInteger(inv.object.get(), "MultiprocessingHint", 1));
    PicturePtr maskedOne = inv.apply(source, mask);
    ASSERT_TRUE(maskedOne);
    ASSERT_TRUE(inv.host->setInteger(inv.object.get(), "MultiprocessingHint", 8));
    unprocessed.reset();
    dirty();
    PicturePtr maskedMany = inv.apply(source, mask);
    ASSERT_TRUE(maskedMany);
    EXPECT_EQ(bytes(maskedMany), bytes(maskedOne)) << depth;
    PicturePtr inPlace = source->clone();
    inv.inPlace(inPlace, mask);
    // Compares pixels and not bytes: in place nothing is made white first, so the unused bytes may
    // differ from those of a new picture.
    EXPECT_TRUE(samePixels(inPlace, maskedOne)) << depth;
  }
}

TEST(FilterEngine, EnsurePictureFunctions) {
  auto host = loadedHost();
  // findGlobal returns a bare address. The cast has to match the declaration, picture and Integer
  // in, picture out, or the call has undefined behaviour.
  auto bits = reinterpret_cast<BrisolaObject (*)(BrisolaObject, int32_t)>(
      host->findGlobal("EnsurePictureBits(src as Picture,depth as Integer) as Picture"));
  auto compatible = reinterpret_cast<BrisolaObject (*)(BrisolaObject)>(
      host->findGlobal("EnsurePictureCompatible(src as Picture) as Picture"));
  ASSERT_TRUE(bits && compatible);
  auto p32 = noise(9, 7, 32, 1);
  HostRef h32 = PluginHost::wrapPicture(p32);
  // A picture that already fits comes back as itself. The reference count further down shows that
  // the returned reference was counted and then released by the adopting side.
  EXPECT_EQ(PluginHost::adoptPicture(compatible(h32.get())).get(), p32.get());
  EXPECT_EQ(PluginHost::adoptPicture(bits(h32.get(), 32)).get(), p32.get());
  EXPECT_EQ(PluginHost::referenceCount(h32.get()), 1);
  // To another depth: a new picture with the same content.
  PicturePtr p24 = PluginHost::adoptPicture(bits(h32.get(), 24));
  ASSERT_TRUE(p24);
  EXPECT_EQ(p24->depth(), 24);
  EXPECT_TRUE(samePixels(p24, p32));
  EXPECT_FALSE(PluginHost::adoptPicture(bits(h32.get(), 16)));
  // An 8-bit picture becomes a 32-bit one, keeping its transparency mask.
  QImage gray(6, 5, QImage::Format_Grayscale8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) gray.setPixel(x, y, qRgb(x * 40, x * 40, x * 40));
  auto p8 = withImage(gray);
  PicturePtr mask = p8->ensureMask();
  HostRef h8 = PluginHost::wrapPicture(p8);
  PicturePtr made = PluginHost::adoptPicture(compatible(h8.get()));
  ASSERT_TRUE(made);
  EXPECT_NE(made.get(), p8.get());
  EXPECT_EQ(made->depth(), 32);
  // The converted picture refers to the same transparency mask, not a copy of it.
  EXPECT_EQ(made->mask().get(), mask.get());
  EXPECT_EQ(at(made, 5, 4), rgb(200, 200, 200));
  EXPECT_FALSE(compatible(nullptr));
}

TEST(FilterEngine, GetFunctionHandsOutTheMapEffect) {
  auto host = loadedHost();
  HostRef filter = host->newObject("MPImageFilter");
  auto* data = static_cast<MPImageFilterData*>(
      PluginHost::instanceData(filter.get(), host->findClass("MPImageFilter")));
  auto map = reinterpret_cast<ApplyMapEffectProc>(data->getFunction(kFunctionApplyMap));
  auto mapInPlace = reinterpret_cast<ApplyMapEffectInPlaceProc>(data->getFunction(kFunctionApplyMapInPlace));
  ASSERT_TRUE(map && mapInPlace && data->getFunction(kFunctionEnsurePictureBits));
  // Numbers outside the known functions give null, at both ends of the range.
  EXPECT_FALSE(data->getFunction(0));
  EXPECT_FALSE(data->getFunction(4));
  uint8_t zero[256], ident[256], half[256];
  for (int i = 0; i < 256; ++i) {
    zero[i] = 0;
    ident[i] = static_cast<uint8_t>(i);
    half[i] = static_cast<uint8_t>(i / 2);
  }
  // One table per channel, in the order red, green, blue: 100 becomes 0, 150 stays, and 201 / 2
  // gives 100.
  const MapParams tables{zero, ident, half};
  auto source = solid(20, 20, qRgb(100, 150, 201));
  source->ensureMask();
  HostRef s = PluginHost::wrapPicture(source);
  PicturePtr out = PluginHost::adoptPicture(map(data, s.get(), nullptr, &tables));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out, 19, 19), rgb(0, 150, 100));
  EXPECT_FALSE(out->hasMask());  // the Map effect carries no transparency mask
  // Works on the same source, which the call before left unchanged; with the tables already
  // applied, blue would be 50 and not 100.
  mapInPlace(data, s.get(), nullptr, &tables);
  EXPECT_EQ(at(source, 3, 3), rgb(0, 150, 100));
  EXPECT_EQ(data->errorCode, 0);
}
