#pragma once
// Keeps controls at their designed distance from the window edges they are
// anchored to when the window is resized (the designs place every control
// at a fixed position in a window of a fixed design size).
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class WindowAnchors {
 public:
  enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

  explicit WindowAnchors(QSize designSize) : design_(designSize) {}

  // Places the control at its design rectangle and remembers its anchors.
  void add(QWidget* control, QRect designRect, int edges) {
    control->setGeometry(designRect);
    entries_.push_back({control, designRect, edges});
  }

  // Repositions every control for a window content of this size.
  void apply(QSize size) const {
    const int dw = size.width() - design_.width();
    const int dh = size.height() - design_.height();
    for (const auto& e : entries_) {
      QRect r = e.rect;
      if ((e.edges & Left) && (e.edges & Right))
        r.setWidth(r.width() + dw);
      else if (e.edges & Right)
        r.moveLeft(r.left() + dw);
      if ((e.edges & Top) && (e.edges & Bottom))
        r.setHeight(r.height() + dh);
      else if (e.edges & Bottom)
        r.moveTop(r.top() + dh);
      e.control->setGeometry(r);
    }
  }

 private:
  struct Entry {
    QWidget* control;
    QRect rect;
    int edges;
  };
  QSize design_;
  std::vector<Entry> entries_;
};
