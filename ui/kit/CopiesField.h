#pragma once
// The one-line field of a number of copies, next to its arrows. It tells
// when it loses the focus, which is when its text is brought into range.
#include <QLineEdit>

class CopiesField : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
 signals:
  void lostFocus();

 protected:
  void focusOutEvent(QFocusEvent* e) override;
};
