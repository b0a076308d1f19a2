#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/RowWorkers.h"

using platform::parallelFor;
using platform::RowCaller;
using platform::runTasks;

namespace {

// The threads that ran any part of a loop, and how often each row ran.
struct Seen {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<std::atomic<int>> rows;
  explicit Seen(int count) : rows(size_t(count)) {}
  void ran(int begin, int end) {
    for (int y = begin; y < end; ++y) rows[size_t(y)].fetch_add(1);
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  }
  bool everyRowOnce() const {
    for (const auto& r : rows)
      if (r.load() != 1) return false;
    return true;
  }
};

}  // namespace

TEST(RowWorkers, EveryRowRunsOnceAndSmallLoopsStayOnTheCallingThread) {
  struct Case {
    int count, minPerThread;
    bool callerOnly;
  };
  const bool oneCore = platform::rowThreadLimit() == 1;
  for (const Case c : {Case{1, 64, true}, Case{127, 64, true}, Case{128, 64, oneCore}, Case{585, 64, oneCore},
                       Case{4000, 64, oneCore}, Case{7, 1, oneCore}, Case{5, 100, true}}) {
    Seen seen(c.count);
    parallelFor(
        c.count, [&](int b, int e) { seen.ran(b, e); }, c.minPerThread);
    EXPECT_TRUE(seen.everyRowOnce()) << c.count << " rows, " << c.minPerThread;
    if (c.callerOnly) {
      EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()}) << c.count;
    }
    EXPECT_LE(seen.threads.size(), size_t(platform::rowThreadLimit())) << c.count;
  }
  parallelFor(0, [](int, int) { ADD_FAILURE() << "no rows, no call"; });
}

// Loops called one after another reuse the parked workers: after the first
// call no thread is started.
TEST(RowWorkers, CallsReuseTheParkedWorkers) {
  const auto loop = [] {
    Seen seen(1000);
    parallelFor(
        1000, [&](int b, int e) { seen.ran(b, e); }, 8);
    return seen.everyRowOnce();
  };
  ASSERT_TRUE(loop());
  const int started = platform::rowWorkersStarted();
  EXPECT_GE(started, platform::rowThreadLimit() - 1);
  for (int call = 0; call < 200; ++call) ASSERT_TRUE(loop()) << call;
  EXPECT_EQ(platform::rowWorkersStarted(), started);
}

// Callers on several threads at once, each also nesting a loop inside its
// rows, all finish with every row done once.
TEST(RowWorkers, ConcurrentAndNestedCallsFinish) {
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    callers.emplace_back([&] {
      for (int call = 0; call < 20; ++call) {
        Seen outer(256);
        parallelFor(
            256,
            [&](int b, int e) {
              Seen inner(300);
              parallelFor(
                  300, [&](int ib, int ie) { inner.ran(ib, ie); }, 16);
              if (!inner.everyRowOnce()) wrong.fetch_add(1);
              outer.ran(b, e);
            },
            16);
        if (!outer.everyRowOnce()) wrong.fetch_add(1);
      }
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Waiting, the caller hands each task a worker of its own and runs none
// itself while workers can be had.
TEST(RowWorkers, AWaitingCallerGivesEachTaskAThread) {
  struct Context {
    std::mutex mutex;
    std::vector<std::thread::id> ranOn = std::vector<std::thread::id>(8);
  } context;
  runTasks(
      8, 8,
      [](void* c, int32_t i) {
        auto* ctx = static_cast<Context*>(c);
        std::lock_guard lock(ctx->mutex);
        ctx->ranOn[size_t(i)] = std::this_thread::get_id();
      },
      &context, RowCaller::Waits);
  const std::set<std::thread::id> threads(context.ranOn.begin(), context.ranOn.end());
  EXPECT_EQ(threads.size(), 8u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(threads.count(std::thread::id()), 0u) << "a task did not run";
}

// A task's exception reaches the caller once no task runs any more, and the
// workers serve the next call.
TEST(RowWorkers, ATaskExceptionReachesTheCaller) {
  for (int failing : {0, 5, 63}) {
    EXPECT_THROW(parallelFor(
                     64,
                     [&](int b, int e) {
                       if (b <= failing && failing < e) throw std::runtime_error("row failed");
                     },
                     1),
                 std::runtime_error)
        << failing;
    Seen seen(640);
    parallelFor(
        640, [&](int b, int e) { seen.ran(b, e); }, 1);
    EXPECT_TRUE(seen.everyRowOnce());
  }
}
