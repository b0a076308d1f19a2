#pragma once
// The small progress window "Initializing Chroma Key..." that stands on
// screen while the chroma window is built: 50 ms after it opens, its timer
// creates and shows the chroma window, whose opening closes it.
#include <QPointer>
#include <QWidget>

#include "platform/Picture.h"
#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class QLabel;
class QProgressBar;
class QTimer;

class InitChromaWindow : public QWidget {
  Q_OBJECT
 public:
  // The settings editor's way in: shows the progress window, which opens the
  // chroma window with the editor's landscape and portrait chroma
  // backgrounds (either may be null).
  static InitChromaWindow* open(PicturePtr landscapeSample, PicturePtr portraitSample);

  // The open progress window, or a new one (centred, its timer armed).
  static InitChromaWindow* instance();
  static bool exists();

  kit::Control<QLabel> Label1;
  kit::Control<QTimer> ChromaOpenTimer;
  kit::Control<QProgressBar> ProgressBar1;

  void ChromaOpenTimer_Action();
  void Event_Open();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  InitChromaWindow();

  WindowAnchors anchors_;
  PicturePtr landscapeSample_;
  PicturePtr portraitSample_;
  static QPointer<InitChromaWindow> instance_;
};
