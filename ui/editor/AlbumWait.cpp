/*
 * Holds back one window's input and shows the busy cursor for as long as the object lives, through
 * an event filter on the whole application. The constructor starts a timer and listens for
 * finished requests; the first of them to call end() sets done_, which turns later calls away, and
 * the callback is queued on the window. Ending does not lift the block: the destructor does, so
 * the owner has to delete the object.
 */
#include "ui/editor/AlbumWait.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "sharing/FBSocket.h"

AlbumWait::AlbumWait(QWidget* window, QWidget* open, int boundMs, std::function<void()> ended)
    : window_(window), open_(open), ended_(std::move(ended)) {
  bound_.setSingleShot(true);
  connect(&bound_, &QTimer::timeout, this, [this] { end(); });
  // A request that ends while an album is still pending does not finish the wait.
  connect(FBSocket::Events(), &FBSocketEvents::RequestEnded, this, [this] {
    if (!FBSocket::AlbumPending()) end();
  });
  bound_.start(boundMs);
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  qApp->installEventFilter(this);
}

AlbumWait::~AlbumWait() {
  // Override cursors form a stack in Qt, so the one pushed by the constructor must be popped
  // exactly once.
  qApp->removeEventFilter(this);
  QGuiApplication::restoreOverrideCursor();
}

void AlbumWait::abandon() {
  done_ = true;
  bound_.stop();
}

void AlbumWait::end() {
  if (done_) return;
  done_ = true;
  bound_.stop();
  // Not from inside this object's own slot: whoever ends the wait may
  // delete it. Dropped by Qt when the window is gone first.
  if (window_) QMetaObject::invokeMethod(window_, ended_, Qt::QueuedConnection);
}

bool AlbumWait::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      break;
    default:
      // Releases and moves pass: a press made before the wait completes.
      return false;
  }
  QWidget* target = qobject_cast<QWidget*>(watched);
  // A shortcut event goes to the QShortcut, which is no widget, so its parent stands in for the
  // window test.
  if (auto* shortcut = qobject_cast<QShortcut*>(watched)) target = qobject_cast<QWidget*>(shortcut->parent());
  if (!target || !window_ || target->window() != window_) return false;
  if (open_ && (target == open_ || open_->isAncestorOf(target))) return false;
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
      event->type() == QEvent::ShortcutOverride) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return false;  // Cancel
  }
  // True consumes the event, so the widget never sees it.
  return true;
}
