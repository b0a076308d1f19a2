#include "engine/PassRunner.h"

#include <chrono>

#include "platform/Log.h"

PassRunner::PassRunner(std::shared_ptr<PassMemory> memory) : memory_(std::move(memory)) {
  if (!memory_) memory_ = std::make_shared<PassMemory>();
}

PassRunner::~PassRunner() {
  if (state_->running) {
    waitForEnd();
    return;
  }
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) thread_.join();
}

void PassRunner::start(PassReporter report, std::function<void()> began, std::function<void()> ended) {
  std::lock_guard lock(mutex_);
  if (state_->running.exchange(true)) {
    // One pass at a time, whatever armed the timer.
    if (ended) ended();
    return;
  }
  if (thread_.joinable()) thread_.join();
  // The thread keeps the memory and its own flag alive, so a pass left
  // running at quit never touches a destroyed runner.
  thread_ = std::thread([memory = memory_, gate = gate_, state = state_, report = std::move(report),
                         began = std::move(began), ended = std::move(ended)] {
    if (began) began();
    {
      ImageAssembly pass;
      pass.Pass = std::make_shared<ImageAssembly::PassState>();
      pass.Pass->report = report;
      pass.Pass->memory = memory;
      pass.Pass->gate = gate;
      pass.Event_Run();
    }
    state->running = false;
    if (ended) ended();
  });
}

void PassRunner::waitForEnd() {
  gate_->shutDown();
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) return;
  // A pass may itself wait for the GUI thread (a message box) that is
  // waiting here: after a while it is left to end with the program.
  for (int i = 0; i < 200 && state_->running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (state_->running) {
    platform::log(QStringLiteral("A processing pass was still running when the program quit."));
    thread_.detach();
    return;
  }
  thread_.join();
}
