#pragma once
// A disclosure triangle: pointing right while closed, down while open. A
// click flips its value; every change of the value, by click or by code,
// gives Action.
#include <QToolButton>

class DisclosureTriangle : public QToolButton {
  Q_OBJECT
 public:
  explicit DisclosureTriangle(QWidget* parent = nullptr);

  bool value() const { return isChecked(); }
  void setValue(bool open) { setChecked(open); }
};
