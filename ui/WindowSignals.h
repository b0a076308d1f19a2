#pragma once
// How the shell's windows ask things of one another: a window emits here and
// the window concerned, which connected itself when it was made, acts. So
// neither reaches into the other through its instance, and a request for a
// window that does not exist does nothing.
#include <QObject>

class WindowSignals : public QObject {
  Q_OBJECT
 public:
  static WindowSignals& instance();

 signals:
  // The main window comes into view (the About box or the editor closed).
  void showMainWindow();
  // The main window leaves the screen while the editor is open.
  void hideMainWindow();
  // Processing goes on: PrintTimer is armed (the editor ended).
  void resumeProcessing();
  // The processes changed (one saved or deleted): the list is read again.
  void processListChanged();
  // The splash hands over: the main window is made, placed at top 120
  // centred on the first screen, and processing armed; before the splash goes.
  void splashHandOver();
};
