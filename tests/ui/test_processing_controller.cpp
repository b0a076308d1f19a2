// The processing heartbeat: one pass at a time, paused while the editor is
// open, re-armed after every pass (failed ones included), busy light.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ui/ProcessingController.h"

namespace {

// A pass on its own thread that reports its start and end like the real one.
struct FakePasses {
  std::atomic<int> started{0};
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
  std::atomic<bool> fail{false};
  int workMs = 30;
  std::vector<std::thread> threads;
  std::mutex lock;

  ProcessingController::PassStarter starter() {
    return [this](const PassHooks& hooks) {
      std::lock_guard<std::mutex> g(lock);
      threads.emplace_back([this, hooks] {
        hooks.began();
        const int now = ++running;
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        ++started;
        hooks.busy(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
        --running;
        // A failed pass still reports its end (its error boundary does).
        if (!fail) hooks.busy(false);
        hooks.ended();
      });
    };
  }
  ~FakePasses() {
    for (auto& t : threads) t.join();
  }
};

}  // namespace

TEST(ProcessingController, TimerIsSingleShot250AndOffUntilArmed) {
  ProcessingController c;
  FakePasses passes;
  c.setPassStarter(passes.starter());
  EXPECT_EQ(c.PrintTimer()->interval(), 250);
  EXPECT_TRUE(c.PrintTimer()->isSingleShot());
  EXPECT_FALSE(c.PrintTimer()->isActive());
  QTest::qWait(400);
  EXPECT_EQ(passes.started.load(), 0);
  c.arm();
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 1, 2000);
}

TEST(ProcessingController, OnePassAtATimeEvenWhenTheTimerIsArmedDuringAPass) {
  ProcessingController c;
  FakePasses passes;
  passes.workMs = 400;
  c.setPassStarter(passes.starter());
  QSignalSpy finished(&c, &ProcessingController::passFinished);
  c.arm();
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 1, 2000);
  // The editor's Save arms the timer while the pass still runs.
  c.arm();
  QTest::qWait(300);  // the timer fires during the pass
  EXPECT_EQ(passes.started.load(), 1);
  EXPECT_TRUE(c.passRunning());
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 2, 3000);  // re-armed by the ending pass
  QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 3000);
  EXPECT_EQ(passes.maxRunning.load(), 1);
}

TEST(ProcessingController, EditorOpenLeavesTheTimerOffUntilSaveOrCancel) {
  ProcessingController c;
  FakePasses passes;
  passes.workMs = 400;
  bool editorOpen = false;
  c.setEditorOpen([&editorOpen] { return editorOpen; });
  c.setPassStarter(passes.starter());
  QSignalSpy finished(&c, &ProcessingController::passFinished);
  c.arm();
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 1, 2000);
  editorOpen = true;  // the editor opens while the pass runs
  EXPECT_EQ(finished.count(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
  EXPECT_FALSE(c.PrintTimer()->isActive());
  QTest::qWait(600);
  EXPECT_EQ(passes.started.load(), 1);
  // Cancel: record reset, editor closed, timer armed; one pass 250 ms later.
  editorOpen = false;
  c.arm();
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 2, 2000);
}

TEST(ProcessingController, AFailedPassStillReArmsAndPutsOutTheLight) {
  ProcessingController c;
  FakePasses passes;
  passes.fail = true;
  c.setPassStarter(passes.starter());
  QSignalSpy busy(&c, &ProcessingController::busyChanged);
  c.arm();
  QTRY_COMPARE_WITH_TIMEOUT(passes.started.load(), 2, 3000);
  QTRY_VERIFY_WITH_TIMEOUT(busy.count() >= 2, 2000);
  EXPECT_TRUE(busy.at(0).at(0).toBool());
  EXPECT_FALSE(busy.at(1).at(0).toBool());

  // A pass that cannot even start is logged and the heartbeat goes on.
  ProcessingController c2;
  int attempts = 0;
  c2.setPassStarter([&attempts](const PassHooks&) {
    ++attempts;
    throw std::runtime_error("no thread");
  });
  c2.arm();
  QTRY_VERIFY_WITH_TIMEOUT(attempts >= 2, 2000);
  EXPECT_FALSE(c2.passRunning());
  c.disarm();
  c2.disarm();
  QTest::qWait(100);
  passes.fail = false;
}
