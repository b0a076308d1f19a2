#pragma once
// Decides whether the network is available: two public host names are
// looked up, and the gate Setup.IsNetworkAvailable opens when both resolve
// to different addresses (one address for every name, as some networks
// answer, counts as no network).
#include <QThread>

class NetworkCheck : public QThread {
  Q_OBJECT
 public:
  // A check that deletes itself when its run has ended, so the starter
  // keeps no reference.
  explicit NetworkCheck(QObject* parent = nullptr);

  // Creates one check and runs it at the default priority; returns at once.
  static void Start();

  // The thread body: one check.
  void Event_Run();

  // Runs the look-ups on the calling thread, sets the gate and returns it.
  static bool Check();
  // Runs Check again when the last check closed the gate (or none has run)
  // and the last one is at least a minute old; returns the gate.
  static bool RecheckIfDue();
  // Seconds until RecheckIfDue would look again (0: now).
  static int SecondsUntilRecheck();
  // As at start: no check has run and the gate is closed.
  static void Reset();

 protected:
  void run() override;
};
