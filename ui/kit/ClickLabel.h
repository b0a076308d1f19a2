#pragma once
// A label that recognises a double click by itself: two presses at exactly
// the same point within the system's double-click interval.
#include <QLabel>
#include <functional>

class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickLabel(QWidget* parent = nullptr);

  // The press rule; always false (the label does not claim the press).
  bool Event_MouseDown(int x, int y);
  void Event_MouseUp(int x, int y);

  // Ticks are sixtieths of a second since the system started.
  static qint32 Ticks();
  // Tests replace the tick counter; an empty function restores it.
  static void setTickSource(std::function<qint32()> source);

 signals:
  void DoubleClick(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The system's double-click interval in ticks.
  qint32 DoubleClickTime() const;

  qint32 MouseUpT = 0;
  qint32 MouseUpY = 0;
  qint32 MouseUpX = 0;
};
