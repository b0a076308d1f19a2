#pragma once
// A pop-up menu whose selection only changes when it is chosen: rows added
// to an empty menu leave it without a selection (index -1) until the
// operator or the code selects one.
#include <QComboBox>

class PopupMenu : public QComboBox {
  Q_OBJECT
 public:
  explicit PopupMenu(QWidget* parent = nullptr);

  int listIndex() const { return currentIndex(); }
  void setListIndex(int index) { setCurrentIndex(index); }

 private:
  bool noSelection_ = true;
};
