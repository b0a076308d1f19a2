/*
 * Compares each press with the one before it to find double clicks, on a clock of 60 ticks a
 * second. The MouseUp fields hold the last press, not the release, and are rewritten after the
 * comparison, so three quick presses at one point give two DoubleClicks.
 */
#include "ui/kit/ClickLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <ctime>

namespace {
std::function<qint32()>& tickSource() {
  static std::function<qint32()> source;
  return source;
}
}  // namespace

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

qint32 ClickLabel::Ticks() {
  if (tickSource()) return tickSource()();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const qint64 ticks = static_cast<qint64>(ts.tv_sec) * 60 + ts.tv_nsec / (1000000000 / 60);
  return static_cast<qint32>(ticks);
}

void ClickLabel::setTickSource(std::function<qint32()> source) { tickSource() = std::move(source); }

qint32 ClickLabel::DoubleClickTime() const {
  const int ms = QApplication::doubleClickInterval();
  if (ms <= 0) return 30;
  return static_cast<qint32>(ms * 60 / 1000);
}

bool ClickLabel::Event_MouseDown(int x, int y) {
  if (x == MouseUpX && y == MouseUpY) {
    const qint32 now = Ticks();
    const qint32 d = DoubleClickTime();
    // With d = 24 (400 ms) and a press at tick 100, a press at 123 counts and one at 124 does not.
    if (now - d < MouseUpT) emit DoubleClick(x, y);
  }
  MouseUpT = Ticks();
  MouseUpX = x;
  MouseUpY = y;
  return false;
}

void ClickLabel::Event_MouseUp(int, int) {}

// Qt's default double-click handling calls this as well, so the second press also arrives here.
void ClickLabel::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Event_MouseDown(p.x(), p.y());
  QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Event_MouseUp(p.x(), p.y());
  QLabel::mouseReleaseEvent(event);
}
