#include "ui/kit/ClaimingCheckBox.h"

#include <QPointer>

void ClaimingCheckBox::nextCheckState() {
  if (beforeToggle_ && beforeToggle_(releasing_)) return;
  QCheckBox::nextCheckState();
}

void ClaimingCheckBox::mouseReleaseEvent(QMouseEvent* e) {
  // A toggle that happens inside this release is the mouse's; any other
  // (the space key, the shortcut) is not.
  QPointer<ClaimingCheckBox> self(this);
  releasing_ = true;
  QCheckBox::mouseReleaseEvent(e);
  if (self) releasing_ = false;
}
