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

// A press near the control's top-left corner and its release at `releaseAt`
// (control coordinates; it may lie outside the control).
inline void pressRelease(QWidget* target, QPoint releaseAt) {
  press(target, QPoint(5, 5));
  release(target, releaseAt);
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

// ---- the right button and the pointer alone ----------------------------------------------

namespace testsupport {

// A click of the right button at `at` of `target` (its centre when none is
// given): the control there gets the context menu request that follows it.
inline void contextClick(QWidget* target, QPoint at = {}) {
  EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString() << " is not on the screen";
  QTest::mouseClick(detail::handleOf(target), Qt::RightButton, {}, detail::inWindow(target, at));
}

}  // namespace testsupport

// ---- the window manager's close and the menu bar -------------------------------------

#include <QMenu>
#include <QMenuBar>

namespace testsupport {

// The window manager's close (the title bar's close button): the close
// request reaches the window through the window system, as the window
// manager's does.
inline void closeByWindowManager(QWidget* window) {
  QWindow* handle = detail::handleOf(window);
  handle->close();
}

// Chooses `item` from the menu bar as the operator does: a click on its
// menu's title opens the menu, a click on the item takes it. False when no
// menu of the bar holds it or the menu did not open.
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
  ADD_FAILURE() << "no menu of the bar holds " << item->text().toStdString();
  return false;
}

}  // namespace testsupport

// ---- sliders, context menus and dropped files --------------------------------

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QUrl>
#include <cstdlib>

namespace testsupport {

// Files dragged from the desktop and let go at `at` of `target`: the window
// gets the drag as the window system hands it on (enter, move, drop) and
// gives it to the control there that takes drops, or to the nearest of its
// containers that does. False when no control there took the drag (it is
// then withdrawn).
inline bool dropFiles(QWidget* target, const QStringList& paths, QPoint at = {}) {
  EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString() << " is not on the screen";
  QWindow* handle = detail::handleOf(target);
  const QPointF p = detail::inWindow(target, at);
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &enter);
  QDragMoveEvent move(p.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(handle, &leave);
    return false;
  }
  QDropEvent drop(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &drop);
  return drop.isAccepted();
}

}  // namespace testsupport

// ---- the pointer moved (hovering, dragging, sliders) and the focus moved by Tab ----

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace testsupport {

// The pointer moves to `at` of `target` (its centre when none is given) with
// the buttons that are held: with none it hovers (the controls it leaves and
// enters are told), after a press it drags (the control that took the press
// follows it, also outside itself).
inline void moveTo(QWidget* target, QPoint at = {}) {
  QTest::mouseMove(detail::handleOf(target), detail::inWindow(target, at));
}

// The pointer rests over `target` (at `at`, its centre when none is given).
// A pointer that is not yet over the window comes in over its corner first,
// as a real one crosses the window's edge before it reaches a control.
inline void hover(QWidget* target, QPoint at = {}) {
  if (!target->window()->underMouse()) QTest::mouseMove(detail::handleOf(target), QPoint(0, 0));
  moveTo(target, at);
}

// A drag with the left button: a press at `from`, the pointer through the
// points `via` with the button held, the release at `to`; all are points of
// `target` and may lie outside it (the press's control keeps the pointer).
inline void drag(QWidget* target, QPoint from, std::initializer_list<QPoint> via, QPoint to) {
  press(target, from);
  for (const QPoint& p : via) moveTo(target, p);
  moveTo(target, to);
  release(target, to);
}

namespace detail {

// The style's view of a slider, as the slider itself draws and hit-tests it.
struct SliderLook : QSlider {
  static QStyleOptionSlider of(const QSlider* slider) {
    QStyleOptionSlider option;
    (slider->*(&SliderLook::initStyleOption))(&option);
    return option;
  }
};

}  // namespace detail

// Moves a slider to `value` as the operator does: its handle pressed and
// dragged to the place of that value, then released. Where the groove has
// fewer pixels than the slider has values, the arrow keys make the last
// steps, if the slider took the focus from the press. False when the slider
// did not end at `value`.
inline bool slideTo(QSlider* slider, int value) {
  const QStyleOptionSlider option = detail::SliderLook::of(slider);
  const QStyle* style = slider->style();
  const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
  const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  const bool across = slider->orientation() == Qt::Horizontal;
  const int length = across ? handle.width() : handle.height();
  const int first = across ? groove.x() : groove.y();
  const int span = (across ? groove.right() : groove.bottom()) - length + 1 - first;
  int best = 0, gap = INT_MAX;
  for (int p = 0; p <= span; ++p) {
    const int v =
        QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(), p, span, option.upsideDown);
    if (std::abs(v - value) < gap) {
      best = p;
      gap = std::abs(v - value);
    }
  }
  const QPoint grab = handle.center();
  const int along = first + best + (across ? grab.x() - handle.x() : grab.y() - handle.y());
  const QPoint to = across ? QPoint(along, grab.y()) : QPoint(grab.x(), along);
  press(slider, grab);
  moveTo(slider, to);
  release(slider, to);
  for (int steps = slider->maximum() - slider->minimum(); steps > 0 && slider->value() != value; --steps) {
    if (QApplication::focusWidget() != slider) break;
    const int before = slider->value();
    key(slider, before < value ? Qt::Key_Up : Qt::Key_Down);
    if (slider->value() == before) break;
  }
  if (slider->value() != value)
    ADD_FAILURE() << slider->objectName().toStdString() << " ended at " << slider->value() << ", not "
                  << value;
  return slider->value() == value;
}

// Tabs through `window`'s focus chain until `control` has the focus, as the
// operator reaches a control from the keyboard. False when a round of the
// chain passed it by.
inline bool tabTo(QWidget* window, QWidget* control) {
  const int controls = static_cast<int>(window->window()->findChildren<QWidget*>().size()) + 1;
  for (int i = 0; i < controls && QApplication::focusWidget() != control; ++i) key(window, Qt::Key_Tab);
  if (QApplication::focusWidget() != control)
    ADD_FAILURE() << control->objectName().toStdString() << " is not in the focus chain";
  return QApplication::focusWidget() == control;
}

}  // namespace testsupport

// ---- check boxes in lists ---------------------------------------------------

#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace testsupport {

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

}  // namespace testsupport
