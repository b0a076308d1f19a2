#pragma once
// A bevel button: a small button that takes no keyboard focus and shows when
// the pointer is over it. As a toggle it keeps its pressed state between
// clicks (its value), and each click gives Action.
#include <QPushButton>

class BevelButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BevelButton(QWidget* parent = nullptr);

  bool isToggle() const { return isCheckable(); }
  void setToggle(bool on) { setCheckable(on); }
  bool value() const { return isChecked(); }
  void setValue(bool on) { setChecked(on); }
};
