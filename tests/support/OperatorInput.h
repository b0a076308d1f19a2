#pragma once
// The operator's hands, for the window tests: every press, release and key
// goes to the window as the window system delivers it, so Qt routes it as it
// routes a real one. A click lands on whatever control lies at that point of
// the window (a covered or hidden control gets nothing), gives the focus as
// the control's focus policy allows, and keys go to the control that has the
// focus, never to a control the test names. Header-only: only the
// executables that link the windows include it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// Shows the window (if it is not yet), makes it the active window and waits
// until the window system says it is: keys go to the active window.
inline bool showActive(QWidget* window) {
  window = window->window();
  if (!window->isVisible()) window->show();
  window->raise();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

namespace detail {

// The point `at` of `target` (its centre when none is given) in its window.
inline QPoint inWindow(QWidget* target, QPoint at) {
  if (at.isNull()) at = target->rect().center();
  return target->mapTo(target->window(), at);
}

inline QWindow* handleOf(QWidget* target) {
  QWidget* top = target->window();
  if (!top->windowHandle()) top->winId();
  return top->windowHandle();
}

}  // namespace detail

// A press of the left button at `at` of `target` (window coordinates of the
// point the operator aims at: the control that lies there gets it).
inline void press(QWidget* target, QPoint at = {}) {
  EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString() << " is not on the screen";
  QTest::mousePress(detail::handleOf(target), Qt::LeftButton, {}, detail::inWindow(target, at));
}

// The release of the left button at `at` of `target`, which may lie outside
// it (the release of a press that left the control).
inline void release(QWidget* target, QPoint at = {}) {
  QTest::mouseRelease(detail::handleOf(target), Qt::LeftButton, {}, detail::inWindow(target, at));
}

// A click: press and release at the same point.
inline void click(QWidget* target, QPoint at = {}) {
  QPointer<QWidget> alive(target);
  QWindow* handle = detail::handleOf(target);
  const QPoint p = detail::inWindow(target, at);
  EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString() << " is not on the screen";
  QTest::mousePress(handle, Qt::LeftButton, {}, p);
  // A press can close the window (a box it opened took the release).
  if (alive && handle->isVisible()) QTest::mouseRelease(handle, Qt::LeftButton, {}, p);
}

// A double click at `at` of `target`.
inline void doubleClick(QWidget* target, QPoint at = {}) {
  QTest::mouseDClick(detail::handleOf(target), Qt::LeftButton, {}, detail::inWindow(target, at));
}

// One key (with modifiers) as the keyboard gives it to `window`: it goes to
// the control with the focus there.
inline void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(detail::handleOf(window), k, modifiers);
}

// Text typed on the keyboard into whatever has the focus in `window`.
inline void keys(QWidget* window, const QString& text) {
  QWindow* handle = detail::handleOf(window);
  for (const QChar c : text) {
    const QString one(c);
    // Letters and digits carry their key code; anything else is text alone.
    int code = Qt::Key_unknown;
    if (c.isLetterOrNumber() && c.unicode() < 128) code = c.toUpper().unicode();
    if (c == QLatin1Char(' ')) code = Qt::Key_Space;
    QTest::simulateEvent(handle, true, code, Qt::NoModifier, one, false);
    QTest::simulateEvent(handle, false, code, Qt::NoModifier, one, false);
  }
}

// Clicks into the field, selects what it holds and types `text` over it;
// the focus stays in the field. False when the click gave it no focus.
inline bool typeInto(QWidget* field, const QString& text) {
  click(field);
  if (QApplication::focusWidget() != field) {
    ADD_FAILURE() << field->objectName().toStdString() << " took no focus from a click (the focus is on "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                  : std::string("nothing"))
                  << ")";
    return false;
  }
  key(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    key(field, Qt::Key_Delete);
  else
    keys(field, text);
  return true;
}

// Chooses row `index` of a pop-up menu as the operator does: a click opens
// its list, the arrow keys move to the row (rows that cannot be chosen are
// passed over, as the list passes over them) and Return takes it. False
// when the list did not open or the row cannot be reached.
inline bool choose(QComboBox* menu, int index) {
  click(menu);
  QAbstractItemView* list = menu->view();
  if (!QTest::qWaitFor([&] { return list->isVisible(); }, 2000)) {
    ADD_FAILURE() << menu->objectName().toStdString() << ": its list did not open";
    return false;
  }
  for (int steps = 0; steps <= menu->count(); ++steps) {
    const int at = list->currentIndex().row();
    if (at == index) break;
    key(list, at < index ? Qt::Key_Down : Qt::Key_Up);
    if (list->currentIndex().row() == at) break;  // no further
  }
  const bool reached = list->currentIndex().row() == index;
  key(list, reached ? Qt::Key_Return : Qt::Key_Escape);
  (void)QTest::qWaitFor([&] { return !list->isVisible(); }, 2000);
  if (!reached)
    ADD_FAILURE() << menu->objectName().toStdString() << ": row " << index << " cannot be reached";
  return reached;
}

// The same, by the row's text.
inline bool choose(QComboBox* menu, const QString& text) {
  const int index = menu->findText(text);
  if (index < 0) {
    ADD_FAILURE() << menu->objectName().toStdString() << " has no row \"" << text.toStdString() << "\"";
    return false;
  }
  return choose(menu, index);
}

// The focus leaves the control it is in by the Tab key (its focus-loss
// rule runs as the operator's Tab runs it).
inline void tabAway(QWidget* window) { key(window, Qt::Key_Tab); }

}  // namespace testsupport

// ---- menu bars, check boxes in lists, the window manager's close ----------

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace testsupport {

// Chooses `item` from the menu bar as the operator does: a click on the
// title of the menu that lists it opens the menu, a click on the item
// takes it. False when no menu of the bar lists it or the menu did not open.
inline bool chooseFromMenuBar(QMenuBar* bar, QAction* item) {
  for (QAction* title : bar->actions()) {
    QMenu* menu = title->menu();
    if (!menu || !menu->actions().contains(item)) continue;
    click(bar, bar->actionGeometry(title).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) {
      ADD_FAILURE() << "the menu " << menu->title().toStdString() << " did not open";
      return false;
    }
    click(menu, menu->actionGeometry(item).center());
    (void)QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000);
    return true;
  }
  ADD_FAILURE() << "no menu of the bar lists " << item->objectName().toStdString();
  return false;
}

namespace detail {

// The item view and delegate keep the option of a cell to themselves; their
// member functions, named from a derived class, may still be called on them.
struct ViewAccess : QAbstractItemView {
  using QAbstractItemView::initViewItemOption;
};
struct DelegateAccess : QStyledItemDelegate {
  using QStyledItemDelegate::initStyleOption;
};

}  // namespace detail

// The centre of the check box that the view draws in the cell `index`, in
// the coordinates of the view's viewport (where a click on it is sent).
inline QPoint checkBoxIn(QAbstractItemView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  (view->*(&detail::ViewAccess::initViewItemOption))(&option);
  option.rect = view->visualRect(index);
  if (auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
    (delegate->*(&detail::DelegateAccess::initStyleOption))(&option, index);
  const QStyle* style = view->style();
  return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// The pointer moved, no button held, onto the point `at` of `target` (its
// centre when none is given): the controls it leaves and enters hear of it.
inline void hover(QWidget* target, QPoint at = {}) {
  QTest::mouseMove(detail::handleOf(target), detail::inWindow(target, at));
}

// The window manager's close box: the close comes from the window system,
// as the operator's does.
inline void closeByWindowManager(QWidget* window) { detail::handleOf(window)->close(); }

}  // namespace testsupport
