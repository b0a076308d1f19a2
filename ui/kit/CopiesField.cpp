/*
 * Emits lostFocus after QLineEdit has done its own focus-out handling.
 */
#include "ui/kit/CopiesField.h"

void CopiesField::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit lostFocus();
}
