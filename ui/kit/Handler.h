#pragma once
// Event kinds and handlers. A handler is any member function or lambda whose
// parameters are drawn, by type and in order, from what the event gives:
//   the control (any QObject-derived pointer, e.g. QCheckBox*), the event's
//   whole numbers (int: x, y; a list box cell: row, column), the key or the
//   dropped file's path (QString), the menu to fill (QMenu*), the chosen item
//   (QAction*), and for Paint the painter (QPainter&) and region (QRegion).
// Its result is bool where the event has one (MouseDown, KeyDown,
// ConstructContextualMenu, ContextualMenuAction) or void (read as false).
#include <QObject>
#include <QRegion>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QAction;
class QMenu;
class QObject;
class QPainter;

namespace kit {

enum Event : std::uint8_t {
  Open,                     // once, after every control is made (EventBinder::open)
  Action,                   // timer fires; check box or disclosure value changes; button clicked
  Change,                   // pop-up selection, tab panel tab, list selection changes
  ValueChanged,             // slider value changes
  TextChange,               // text field or area text changes
  MouseDown,                // (x, y) -> bool: true claims the press
  MouseUp,                  // (x, y): the release of a claimed press, wherever it ends
  MouseDrag,                // (x, y): the pointer moves during a claimed press
  MouseEnter,               //
  MouseExit,                //
  KeyDown,                  // (key) -> bool: true swallows the key
  KeyUp,                    // (key)
  LostFocus,                //
  Up,                       // up/down arrows
  Down,                     //
  ConstructContextualMenu,  // (menu, x, y) -> bool: true shows the menu
  ContextualMenuAction,     // (item) -> bool
  DropObject,               // (path, action): a file of an accepted type dropped
  Paint,                    // (painter, region): canvas
  DoubleClick,              // list box row, click label (x, y)
  CellClick,                // list box (row, column): a press in a cell
  CellAction,               // list box (row, column): a cell's check box or text changed
};

struct EventArgs {
  QObject* control = nullptr;
  std::array<int, 4> ints{};
  QString text;
  QMenu* menu = nullptr;
  QAction* item = nullptr;
  QPainter* painter = nullptr;
  QRegion region;
};

using Handler = std::function<bool(EventArgs&)>;

namespace detail {

template <class>
inline constexpr bool kUnsupported = false;

template <class A>
decltype(auto) pick(EventArgs& a, int intIndex) {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<T, int>)
    return a.ints[static_cast<size_t>(intIndex)];
  else if constexpr (std::is_same_v<T, QString>)
    return (a.text);
  else if constexpr (std::is_same_v<T, QMenu*>)
    return a.menu;
  else if constexpr (std::is_same_v<T, QAction*>)
    return a.item;
  else if constexpr (std::is_same_v<T, QPainter>)
    return (*a.painter);
  else if constexpr (std::is_same_v<T, QRegion>)
    return (a.region);
  else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<QObject, std::remove_pointer_t<T>>)
    return qobject_cast<T>(a.control);
  else
    static_assert(kUnsupported<T>, "a handler parameter the kit cannot give");
}

template <class... A>
constexpr int intsBefore(size_t k) {
  constexpr bool isInt[] = {std::is_same_v<std::remove_cvref_t<A>, int>..., false};
  int n = 0;
  for (size_t j = 0; j < k; ++j) n += isInt[j] ? 1 : 0;
  return n;
}

template <class R, class... A, class F, size_t... K>
bool invoke(F& f, EventArgs& a, std::index_sequence<K...>) {
  if constexpr (std::is_void_v<R>) {
    f(pick<A>(a, intsBefore<A...>(K))...);
    return false;
  } else {
    return static_cast<bool>(f(pick<A>(a, intsBefore<A...>(K))...));
  }
}

template <class F, class C, class R, class... A>
Handler fromCallable(F f, R (C::*)(A...) const) {
  return [f](EventArgs& a) mutable { return invoke<R, A...>(f, a, std::index_sequence_for<A...>{}); };
}
template <class F, class C, class R, class... A>
Handler fromCallable(F f, R (C::*)(A...)) {
  return [f](EventArgs& a) mutable { return invoke<R, A...>(f, a, std::index_sequence_for<A...>{}); };
}

}  // namespace detail

// kit::handler(this, &MyWindow::AllowBtn_MouseDown)
template <class W, class R, class... A>
Handler handler(W* window, R (W::*member)(A...)) {
  return [window, member](EventArgs& a) {
    auto call = [&](auto&&... x) -> R { return (window->*member)(std::forward<decltype(x)>(x)...); };
    return detail::invoke<R, A...>(call, a, std::index_sequence_for<A...>{});
  };
}

// kit::handler([this](int x, int y) { ...; return true; })
template <class F>
Handler handler(F f) {
  return detail::fromCallable(std::move(f), &F::operator());
}

}  // namespace kit
