#pragma once
// Runs the processing passes of one run, one at a time, on one thread of
// its own that is started by the first pass and parked between passes (a
// pass starts every heartbeat; starting a thread each time is the cost
// the row workers exist to avoid), all with the same PassMemory and
// approval gate. The GUI-side controller owns the
// runner; nothing about a running pass lives in a static.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/ApprovalGate.h"
#include "engine/ImageAssemblyPass.h"
#include "engine/PassMemory.h"

class PassRunner {
 public:
  explicit PassRunner(std::shared_ptr<PassMemory> memory);
  ~PassRunner();
  PassRunner(const PassRunner&) = delete;
  PassRunner& operator=(const PassRunner&) = delete;

  PassMemory& memory() { return *memory_; }
  // Where the passes ask the operator for approval.
  ApprovalGate& gate() { return *gate_; }

  // Starts one pass on the runner's thread and returns at once; `began` and
  // `ended` are called on that thread. While a pass runs, a second start
  // only calls `ended`.
  void start(PassReporter report, std::function<void()> began = {}, std::function<void()> ended = {});
  // At quit: releases a pass waiting for the operator, waits for it and
  // ends the runner's thread (a pass still waiting on the GUI thread after
  // ten seconds is left to end with the program). A later start starts the
  // thread again.
  void waitForEnd();
  bool running() const { return state_->running; }

 private:
  // Shared with the thread, so a pass left running at quit never touches a
  // destroyed runner.
  struct State {
    std::atomic<bool> running{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pass;  // the pass to run next, if any
    bool stop = false;           // the thread ends once no pass is left
  };
  static void loop(std::shared_ptr<State> state);
  // Lets the parked thread end and waits for it (mutex_ held).
  void endThread();
  std::shared_ptr<PassMemory> memory_;
  std::shared_ptr<ApprovalGate> gate_ = std::make_shared<ApprovalGate>();
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::mutex mutex_;
  std::thread thread_;
};
