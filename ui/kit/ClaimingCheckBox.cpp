#include "ui/kit/ClaimingCheckBox.h"

void ClaimingCheckBox::nextCheckState() {
  if (beforeToggle_ && beforeToggle_()) return;
  QCheckBox::nextCheckState();
}
