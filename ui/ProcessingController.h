#pragma once
// The processing heartbeat, on the GUI thread: owns the single-shot timer
// whose every firing starts one processing pass, the busy light, and the
// rule that at most one pass runs at a time.
//
// A pass runs on its own thread and reports through the hooks it is given
// (each safe to call from any thread; they reach the controller queued):
// began() first, busy(true) when it takes a picture, busy(false) when its
// loop is over, and ended() last, also when it failed.
//
// The controller also owns the run's pass memory (what passes remember from
// one to the next) and the runner that starts every pass with it.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "engine/PassMemory.h"
#include "engine/PassRunner.h"

struct PassHooks {
  std::function<void()> began;
  std::function<void(bool)> busy;
  std::function<void()> ended;
};

class ProcessingController : public QObject {
  Q_OBJECT
 public:
  using PassStarter = std::function<void(const PassHooks&)>;

  explicit ProcessingController(QObject* parent = nullptr);

  // Starts one pass; it must return at once and report through the hooks.
  void setPassStarter(PassStarter starter) { starter_ = std::move(starter); }
  // True while the settings editor is open: an ending pass then leaves the
  // timer off. Defaults to Setup.WindowChecker.
  void setEditorOpen(std::function<bool()> editorOpen) { editorOpen_ = std::move(editorOpen); }

  QTimer* PrintTimer() { return &timer_; }
  PassMemory& memory() { return *memory_; }
  PassRunner& runner() { return runner_; }
  bool passRunning() const { return running_; }
  bool busy() const { return busy_; }

  // Mode 1 (single shot, 250 ms), then enabled.
  void arm();
  // Mode 0, then disabled.
  void disarm();

 public slots:
  void PrintTimer_Action();
  void passBegan();
  void passEnded();
  void setBusy(bool on);

 signals:
  void busyChanged(bool on);
  void passStarted();
  void passFinished();

 private:
  QTimer timer_;
  std::shared_ptr<PassMemory> memory_ = std::make_shared<PassMemory>();
  PassRunner runner_{memory_};
  PassStarter starter_;
  std::function<bool()> editorOpen_;
  bool running_ = false;
  bool busy_ = false;
};
