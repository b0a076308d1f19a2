#pragma once
// "Facebook Batch Upload": the batch upload's counts ("N of M processed")
// and its Cancel. Escape and the window manager's close are Cancel too.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "ui/kit/Control.h"
#include "ui/kit/PressReleaseButton.h"
#include "ui/kit/WindowAnchors.h"

class FBBatchProgressWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, or a new one (built and shown).
  static FBBatchProgressWindow* instance();
  static bool exists();
  // Closes the open window, if any.
  static void closeIfOpen();

  kit::Control<QProgressBar> ProgressBar1;
  kit::Control<QLabel> StaticText1;
  kit::Control<PressReleaseButton> PushButton1;

  // value of maximum files handed to a request, refused of them not posted.
  void setCounts(int value, int maximum, int refused = 0);

  void StaticText1_Open();
  bool PushButton1_MouseDown();
  void PushButton1_MouseUp();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  FBBatchProgressWindow();
  void showCounts();

  WindowAnchors anchors_;
  int refused_ = 0;
  bool closing_ = false;
  static QPointer<FBBatchProgressWindow> instance_;
};
