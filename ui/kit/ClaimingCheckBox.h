#pragma once
// A check box that asks before it toggles: on every completed toggle (a
// click released on the box, the space key, its shortcut) it first calls its
// before-toggle hook, which sees the state the box still has and whether the
// toggle is a mouse click released on the box; a hook that returns true keeps
// the box as it is. A setChecked from code asks nothing.
#include <QCheckBox>
#include <functional>

class ClaimingCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

  using BeforeToggle = std::function<bool(bool byMouse)>;
  void setBeforeToggle(BeforeToggle hook) { beforeToggle_ = std::move(hook); }

 protected:
  void nextCheckState() override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  BeforeToggle beforeToggle_;
  bool releasing_ = false;
};
