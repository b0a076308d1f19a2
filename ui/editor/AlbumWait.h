#pragma once
// Ok pressed while the id of a new Facebook album is still on its way: the
// save waits for the reply outside the press, so the click completes at once
// and nothing runs on an editor that was closed meanwhile. While it waits the
// editor shows the busy cursor and refuses input, except on the control left
// open (Cancel), the Escape key and the window manager's close. The wait ends
// once, at the reply or at its bound; `ended` then runs from the event loop,
// and never once the wait is abandoned or the wait or the window is gone.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class AlbumWait : public QObject {
 public:
  AlbumWait(QWidget* window, QWidget* open, int boundMs, std::function<void()> ended);
  ~AlbumWait() override;
  // The save it waited for is given up (Cancel is pressed): `ended` never
  // runs, and input stays refused until the wait is destroyed.
  void abandon();
  AlbumWait(const AlbumWait&) = delete;
  AlbumWait& operator=(const AlbumWait&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void end();

  QPointer<QWidget> window_;
  QPointer<QWidget> open_;
  QTimer bound_;
  std::function<void()> ended_;
  bool done_ = false;
};
