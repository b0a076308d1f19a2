#pragma once
// Connects a window's handlers to its controls' events, once, with the
// meaning the designs give each event (kit/Handler.h lists them):
// - a value change (Action of a check box, Change, ValueChanged, TextChange)
//   comes for a change made by code too, never for an assignment of the
//   value the control already has;
// - a pop-up menu being refilled raises no Change until a selection is
//   made, then one;
// - MouseDown returning true claims the press: the control does nothing with
//   it and MouseUp follows the release wherever it ends (a control with a
//   MouseUp handler and none for MouseDown claims every press); false leaves
//   the press to the control and no MouseUp comes; on a check box whose
//   presses are claimed so, the space key (or the box's shortcut) is such a
//   press and release inside the box, so its state never changes without
//   them;
// - a check box with a MouseDown handler and none for MouseUp runs it on
//   every completed toggle, by mouse or key, before the state changes (so it
//   sees the state before it; true keeps the box unchanged), and not for a
//   press released outside the box;
// - KeyDown returning true swallows the key;
// - ConstructContextualMenu returning true shows the filled menu, then the
//   chosen item goes to ContextualMenuAction;
// - DropObject gets the first dropped file when it is of a type the control
//   accepts (acceptFileDrop).
// A wiring that names no control, or an event the control's kind lacks,
// binds nothing and writes one log line.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "ui/kit/FileTypes1.h"
#include "ui/kit/Handler.h"

class QKeyEvent;
class QMenu;
class QObject;

namespace kit {

class WindowBuilder;

// The key as the handlers compare it: its text, or the control character
// that stands for a key without text (arrows 28 to 31).
QString keyText(const QKeyEvent* e);

struct Wire {
  const char* control;
  Event event;
  Handler handler;
};

class EventBinder {
 public:
  // Finds controls in the builder's list, also those it builds later; the
  // binder may outlive the builder.
  explicit EventBinder(const WindowBuilder& built);

  bool wire(std::span<const Wire> wires);
  bool wire(std::initializer_list<Wire> wires) { return wire(std::span(wires.begin(), wires.size())); }
  // One handler on one control (also a control made outside the table).
  bool on(QObject* control, Event event, Handler handler);

  // Runs every bound Open handler, in the order of the wiring.
  void open();

  // The control takes drops of files of this type from now on.
  static void acceptFileDrop(QWidget* control, const FileType& type);
  // Shows a context menu and returns the chosen item; tests replace it (an
  // empty function restores the real menu).
  using MenuRunner = std::function<QAction*(QMenu& menu, QPoint globalPosition)>;
  static void setMenuRunner(MenuRunner runner);
  // Runs a control's handler for an event as the event itself would.
  static bool fire(QObject* control, Event event, EventArgs args = {});
  // Whether the control has a handler for the event.
  static bool handles(QObject* control, Event event);

 private:
  QObject* find(const QString& name) const;
  void logFailure(const QString& what) const;

  QPointer<QWidget> content_;
  std::shared_ptr<const std::vector<std::pair<QString, QObject*>>> controls_;
  std::vector<QObject*> opened_;
};

}  // namespace kit
