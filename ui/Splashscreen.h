#pragma once
// The first window of every start: the splash picture (or its backdrop) with
// the version, and after 3500 ms the hand-over to the main window, whose
// processing timer it arms for the first time.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "platform/Picture.h"
#include "ui/kit/Control.h"

class Splashscreen : public QWidget {
  Q_OBJECT
 public:
  // The open splash window, created (and shown) when there is none.
  static Splashscreen* instance();
  static bool isOpen();

  PicturePtr Pic;  // the window's copy of App::SplashScreenBG, with its mask

  kit::Control<QTimer> Timer1;
  kit::Control<QLabel> StaticText1;

  void InitSplash();
  void Timer1_Action();
  void StaticText1_Open();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Splashscreen();
  ~Splashscreen() override;
  void Event_Open();
  PicturePtr backdrop_;
  bool transparent_ = false;
};
