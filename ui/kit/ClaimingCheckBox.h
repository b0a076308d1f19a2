#pragma once
// A check box that asks before it toggles: on every completed toggle (a
// click released on the box, or the space key) it first calls its
// before-toggle hook, which sees the state the box still has; a hook that
// returns true keeps the box as it is. A setChecked from code asks nothing.
#include <QCheckBox>
#include <functional>

class ClaimingCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

  void setBeforeToggle(std::function<bool()> hook) { beforeToggle_ = std::move(hook); }

 protected:
  void nextCheckState() override;

 private:
  std::function<bool()> beforeToggle_;
};
