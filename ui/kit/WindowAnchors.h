#pragma once
// Keeps controls at their designed distance from the window edges they are
// anchored to when the window is resized (the designs place every control
// at a fixed position in a window of a fixed design size).
//
// Rectangles are in window coordinates. Given the window's content widget
// as root, a control inside a group box or on a tab page is placed in its
// parent's coordinates, wherever that parent stands at the time.
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

class WindowAnchors {
 public:
  enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

  explicit WindowAnchors(QSize designSize, QWidget* root = nullptr) : design_(designSize), root_(root) {}

  void setRoot(QWidget* root) { root_ = root; }

  // Places the control at its design rectangle and remembers its anchors.
  void add(QWidget* control, QRect designRect, int edges) {
    entries_.push_back({control, designRect, edges});
    place(control, designRect);
  }

  // Repositions every control for a window content of this size (parents
  // before their children, as they were added).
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
      place(e.control, r);
    }
  }

 private:
  // A window rectangle in the control's parent's coordinates.
  void place(QWidget* control, QRect windowRect) const {
    QWidget* parent = control->parentWidget();
    if (root_ && parent && parent != root_) windowRect.translate(-parent->mapTo(root_, QPoint(0, 0)));
    control->setGeometry(windowRect);
  }

  struct Entry {
    QWidget* control;
    QRect rect;
    int edges;
  };
  QSize design_;
  QWidget* root_ = nullptr;
  std::vector<Entry> entries_;
};
