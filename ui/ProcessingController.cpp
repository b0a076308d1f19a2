/*
 * Turns single timer shots into processing passes, one at a time. A firing sets running_ and calls
 * the starter; the pass reports through queued hooks, and passEnded() clears running_ and arms the
 * next shot unless the editor is open.
 */
#include "ui/ProcessingController.h"

#include <QPointer>
#include <exception>

#include "platform/Log.h"

ProcessingController::ProcessingController(QObject* parent) : QObject(parent) {
  timer_.setObjectName("PrintTimer");
  timer_.setInterval(250);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ProcessingController::PrintTimer_Action);
}

void ProcessingController::arm() {
  timer_.setSingleShot(true);
  timer_.start(250);
}

void ProcessingController::disarm() { timer_.stop(); }

void ProcessingController::PrintTimer_Action() {
  // One pass at a time: a firing while a pass still runs (the editor armed
  // the timer during a long pass) starts nothing; the running pass re-arms
  // the timer when it ends.
  if (running_ || !starter_) return;
  running_ = true;
  // The hooks may outlive the controller, so they hold a QPointer, not a bare this.
  QPointer<ProcessingController> self(this);
  PassHooks hooks;
  hooks.began = [self] { QMetaObject::invokeMethod(self.data(), "passBegan", Qt::QueuedConnection); };
  hooks.busy = [self](bool on) {
    QMetaObject::invokeMethod(self.data(), "setBusy", Qt::QueuedConnection, Q_ARG(bool, on));
  };
  hooks.ended = [self] { QMetaObject::invokeMethod(self.data(), "passEnded", Qt::QueuedConnection); };
  try {
    starter_(hooks);
  } catch (const std::exception& e) {
    platform::log(QStringLiteral("A processing pass could not start: %1").arg(QString::fromUtf8(e.what())));
    // A pass that did not start cannot be relied on to report its end; without this call running_
    // would stay true and block every later firing.
    passEnded();
  } catch (...) {
    platform::log(QStringLiteral("A processing pass could not start."));
    passEnded();
  }
}

void ProcessingController::passBegan() {
  disarm();
  emit passStarted();
}

void ProcessingController::passEnded() {
  // A second end report, such as ended() followed by an exception from the starter, is ignored.
  if (!running_) return;
  running_ = false;
  setBusy(false);
  emit passFinished();
  const bool editorOpen = editorOpen_ ? editorOpen_() : false;
  if (!editorOpen) arm();
}

void ProcessingController::setBusy(bool on) {
  if (busy_ == on) return;
  busy_ = on;
  emit busyChanged(on);
}
