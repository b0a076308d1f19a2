#include "engine/PassRunner.h"

#include <chrono>
#include <system_error>

#include "platform/Log.h"

PassRunner::PassRunner(std::shared_ptr<PassMemory> memory) : memory_(std::move(memory)) {
  if (!memory_) memory_ = std::make_shared<PassMemory>();
}

PassRunner::~PassRunner() {
  if (state_->running) waitForEnd();
  std::lock_guard lock(mutex_);
  endThread();
}

void PassRunner::endThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard stateLock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_one();
  thread_.join();
}

void PassRunner::loop(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->pass || state->stop; });
    if (!state->pass) return;
    auto pass = std::move(state->pass);
    state->pass = nullptr;
    lock.unlock();
    pass();
    lock.lock();
  }
}

void PassRunner::start(PassReporter report, std::function<void()> began, std::function<void()> ended) {
  std::lock_guard lock(mutex_);
  if (state_->running.exchange(true)) {
    // One pass at a time, whatever armed the timer.
    if (ended) ended();
    return;
  }
  if (!thread_.joinable()) {
    {
      std::lock_guard stateLock(state_->mutex);
      state_->stop = false;
    }
    try {
      thread_ = std::thread(&PassRunner::loop, state_);
    } catch (const std::system_error& e) {
      platform::log(
          QStringLiteral("No processing pass could be started: %1").arg(QString::fromLocal8Bit(e.what())));
      state_->running = false;
      if (ended) ended();
      return;
    }
  }
  {
    std::lock_guard stateLock(state_->mutex);
    state_->pass = [memory = memory_, gate = gate_, state = state_.get(), report = std::move(report),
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
    };
  }
  state_->wake.notify_one();
}

void PassRunner::waitForEnd() {
  gate_->shutDown();
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) return;
  // A pass may itself wait for the GUI thread (a message box) that is
  // waiting here: after a while it is left to end with the program.
  for (int i = 0; i < 200 && state_->running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!state_->running) {
    // The thread ends here, while the application still stands, so what Qt
    // keeps for it (its font caches) goes with it.
    endThread();
    return;
  }
  platform::log(QStringLiteral("A processing pass was still running when the program quit."));
  {
    std::lock_guard stateLock(state_->mutex);
    state_->stop = true;
  }
  thread_.detach();
}
