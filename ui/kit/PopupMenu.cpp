#include "ui/kit/PopupMenu.h"

#include <QAbstractItemModel>

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {
  // Connected before anyone else, so that whoever watches the rows sees the
  // selection as this menu leaves it.
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this] { noSelection_ = currentIndex() < 0; });
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
    if (noSelection_ && currentIndex() >= 0) setCurrentIndex(-1);
  });
}
