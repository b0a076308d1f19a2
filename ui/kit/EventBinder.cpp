/*
 * Routes Qt signals and input events of a window's controls to handlers registered by control and
 * event. EventBinder finds the control and hands the work to a ControlEvents object, a child of
 * that control, which connects a signal or installs an event filter when a handler is added and
 * keeps the state needed between events. Signals and filtered input both end in
 * ControlEvents::fire, whose result tells the filter whether the handler claimed a press or key.
 * Handlers may close the window, so code that goes on after one checks a QPointer first.
 */
#include "ui/kit/EventBinder.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVariant>
#include <map>

#include "platform/DialogService.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/ClickLabel.h"
#include "ui/kit/DisclosureTriangle.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/TabPanel.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/kit/WindowBuilder.h"

namespace kit {

namespace {

// Indexed by Event in the failure messages, so the names must stay in the order of the
// enumerators.
const char* const kEventNames[] = {"Open",
                                   "Action",
                                   "Change",
                                   "ValueChanged",
                                   "TextChange",
                                   "MouseDown",
                                   "MouseUp",
                                   "MouseDrag",
                                   "MouseEnter",
                                   "MouseExit",
                                   "KeyDown",
                                   "KeyUp",
                                   "LostFocus",
                                   "Up",
                                   "Down",
                                   "ConstructContextualMenu",
                                   "ContextualMenuAction",
                                   "DropObject",
                                   "Paint",
                                   "DoubleClick",
                                   "CellClick",
                                   "CellAction"};

// Names the dynamic property in which acceptFileDrop stores the accepted type names and
// acceptedPath reads them.
const char kFileTypesProperty[] = "kitAcceptedFileTypes";

// While this is empty, context menus run through QMenu::exec.
EventBinder::MenuRunner& menuRunner() {
  static EventBinder::MenuRunner runner;
  return runner;
}

}  // namespace

// Gives handlers one string per key, with control characters for the keys listed: Left is 28, and
// Return (13) stays distinct from the keypad's Enter (3). Other keys give their own text, which is
// empty for a key such as Shift.
QString keyText(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
      return QString(QChar(28));
    case Qt::Key_Right:
      return QString(QChar(29));
    case Qt::Key_Up:
      return QString(QChar(30));
    case Qt::Key_Down:
      return QString(QChar(31));
    case Qt::Key_Backspace:
      return QString(QChar(8));
    case Qt::Key_Tab:
      return QString(QChar(9));
    case Qt::Key_Return:
      return QString(QChar(13));
    case Qt::Key_Enter:
      return QString(QChar(3));
    case Qt::Key_Escape:
      return QString(QChar(27));
    case Qt::Key_Delete:
      return QString(QChar(127));
    default:
      return e->text();
  }
}

namespace {

EventArgs at(QPoint p) {
  EventArgs a;
  a.ints = {p.x(), p.y(), 0, 0};
  return a;
}

// The handlers of one control and the state their meaning needs.
class ControlEvents : public QObject {
 public:
  explicit ControlEvents(QObject* control) : QObject(control), control_(control) {
    setObjectName(QStringLiteral("kitEvents"));
  }

  // The class has no Q_OBJECT, so findChild recognises it by the object name alone. Only direct
  // children are searched; otherwise a container would find the handlers of a control inside it.
  static ControlEvents* of(QObject* control, bool create) {
    if (!control) return nullptr;
    auto* found = control->findChild<ControlEvents*>(QStringLiteral("kitEvents"), Qt::FindDirectChildrenOnly);
    if (!found && create) found = new ControlEvents(control);
    return found;
  }

  bool has(Event e) const { return handlers_.count(e) != 0; }

  // False means either that there is no handler or that the handler declined; callers that must
  // tell the two apart ask has() first. No member is touched after the handler returns, because
  // this object may be gone by then.
  bool fire(Event e, EventArgs a) {
    const auto h = handlers_.find(e);
    if (h == handlers_.end()) return false;
    a.control = control_;
    const Handler handler = h->second;  // a handler may rewire or delete the control
    return handler(a);
  }

  // False when the control's kind has no such event.
  bool add(Event e, Handler h) {
    // An event takes one handler, and a second is refused. The handler is stored only once the
    // connection succeeded, so has() stays false for an event the control cannot give.
    if (has(e) || !connectEvent(e)) return false;
    handlers_[e] = std::move(h);
    return true;
  }

 protected:
  bool eventFilter(QObject*, QEvent* ev) override;

 private:
  QWidget* widget() const { return qobject_cast<QWidget*>(control_); }

  // A check box that runs MouseDown at its toggles (no MouseUp handler).
  bool toggleMode() const {
    // This is worked out at each use, so adding a MouseUp handler later takes the box out of this
    // mode.
    return qobject_cast<ClaimingCheckBox*>(control_) && has(MouseDown) && !has(MouseUp);
  }

  // Every toggle of a check box whose presses go to its handlers; true keeps
  // the box as it is.
  bool beforeToggle(bool byMouse) {
    // The toggle comes at the release, so the handler gets the point that mouse() noted at the
    // press.
    if (toggleMode()) return fire(MouseDown, at(pressPos_));
    // A click that reached the box was left to it by MouseDown.
    if (byMouse) return false;
    // The space key or the shortcut. The handlers of a claimed press are the
    // only way its state may change (a crop box opens its window, a QR box
    // refuses without an output size), so the key is a press and release
    // inside the box: MouseDown, and MouseUp when it claims.
    const EventArgs inside = at(widget()->rect().center());
    QPointer<ControlEvents> self(this);
    const bool claim = has(MouseDown) ? fire(MouseDown, inside) : true;
    if (!self) return true;  // the handler closed the control's window
    if (!claim) return false;
    fire(MouseUp, inside);
    return true;
  }

  void askBeforeToggle() {
    if (auto* box = qobject_cast<ClaimingCheckBox*>(control_))
      box->setBeforeToggle([this](bool byMouse) { return beforeToggle(byMouse); });
  }

  // The new value is stored before the handler runs, so a handler that sets the control again is
  // compared with the current value and not the old one. Setting the same value twice fires once.
  void fireIfChanged(Event e, const QVariant& now) {
    QVariant& last = last_[e];
    if (last == now) return;
    last = now;
    fire(e, {});
  }

  bool watchInput() {
    QWidget* w = widget();
    if (!w) return false;
    // Several events share the one filter. A scroll area gets its mouse events on the viewport but
    // keys and focus on itself, so both are watched.
    if (!filtering_) {
      w->installEventFilter(this);
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(this);
      filtering_ = true;
    }
    return true;
  }

  bool connectEvent(Event e);
  bool connectValueChange(Event e);
  bool mouse(QEvent* ev);
  bool drop(QEvent* ev);
  QString acceptedPath(const QMimeData* mime) const;

  QObject* control_;
  std::map<Event, Handler> handlers_;
  // The value last seen for each event, which fireIfChanged compares with.
  std::map<Event, QVariant> last_;
  bool filtering_ = false;
  // True from a claimed press to its release; drags and MouseUp are reported only in between.
  bool claimed_ = false;
  // Counts the model changes under way; above 0, the menu's index moves are not choices.
  int refilling_ = 0;
  QPoint pressPos_;
};

// Each branch that compares values notes the present one before connecting, so only a later
// difference fires. False means that the control's kind has no such event, which add() passes on.
bool ControlEvents::connectValueChange(Event e) {
  QObject* c = control_;
  if (e == Action) {
    if (qobject_cast<QCheckBox*>(c) || qobject_cast<DisclosureTriangle*>(c)) {
      auto* b = static_cast<QAbstractButton*>(c);
      last_[e] = b->isChecked();
      // toggled also comes from setChecked, so a change made by code gives Action as a click does.
      connect(b, &QAbstractButton::toggled, this, [this](bool on) { fireIfChanged(Action, on); });
      return true;
    }
    return false;
  }
  if (e == ValueChanged) {
    auto* s = qobject_cast<QAbstractSlider*>(c);
    if (!s) return false;
    last_[e] = s->value();
    connect(s, &QAbstractSlider::valueChanged, this, [this](int v) { fireIfChanged(ValueChanged, v); });
    return true;
  }
  if (e == TextChange) {
    if (auto* f = qobject_cast<QLineEdit*>(c)) {
      last_[e] = f->text();
      connect(f, &QLineEdit::textChanged, this, [this](const QString& t) { fireIfChanged(TextChange, t); });
      return true;
    }
    if (auto* a = qobject_cast<QPlainTextEdit*>(c)) {
      last_[e] = a->toPlainText();
      // This signal carries no text and also comes when only formatting changes, so the whole text
      // is compared.
      connect(a, &QPlainTextEdit::textChanged, this,
              [this, a] { fireIfChanged(TextChange, a->toPlainText()); });
      return true;
    }
    return false;
  }
  // Change
  if (auto* p = qobject_cast<QComboBox*>(c)) {
    // Take a menu at index 2 that is emptied and filled again. The index goes to -1 and, at the
    // first insertion, to 0 without firing; the end of each change notes where it stands. A
    // setCurrentIndex(2) then differs from the noted 0 and fires Change, although 2 was also the
    // choice before.
    last_[e] = p->currentIndex();
    // While rows come and go the selection moves by itself: that is no
    // choice, so it is only noted; the selection made afterwards is one.
    QAbstractItemModel* m = p->model();
    auto begin = [this] { ++refilling_; };
    auto end = [this, p] {
      if (--refilling_ == 0) last_[Change] = p->currentIndex();
    };
    // The combo box connected to its model before this, so its own index moves arrive while
    // refilling_ is still above 0 and end() runs after them. The model is the one the box has at
    // wiring time.
    connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(m, &QAbstractItemModel::rowsInserted, this, end);
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(m, &QAbstractItemModel::rowsRemoved, this, end);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(m, &QAbstractItemModel::modelReset, this, end);
    connect(p, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (refilling_ > 0) {
        last_[Change] = -1;
        return;
      }
      fireIfChanged(Change, index);
    });
    return true;
  }
  if (auto* t = qobject_cast<TabPanel*>(c)) {
    last_[e] = t->value();
    connect(t, &TabPanel::currentChanged, this, [this](int index) { fireIfChanged(Change, index); });
    return true;
  }
  if (auto* l = qobject_cast<QTreeWidget*>(c)) {
    // There is no comparison here: each selection signal fires Change.
    connect(l, &QTreeWidget::itemSelectionChanged, this, [this] { fire(Change, {}); });
    return true;
  }
  return false;
}

// Makes the link from Qt to fire() for one event: a signal where the class has one, the event
// filter for raw input. False leaves nothing stored.
bool ControlEvents::connectEvent(Event e) {
  QObject* c = control_;
  auto* list = qobject_cast<QTreeWidget*>(c);
  // Packs row and column into the first two ints. The row is -1 for an item that is not at the top
  // level. list is null for other controls, so this is called only from list connections.
  auto cell = [list](QTreeWidgetItem* item, int column) {
    EventArgs a;
    a.ints = {list->indexOfTopLevelItem(item), column, 0, 0};
    return a;
  };
  switch (e) {
    // Qt has no matching signal; EventBinder::open fires this one.
    case Open:
      return true;
    case Action:
      if (auto* t = qobject_cast<QTimer*>(c)) {
        connect(t, &QTimer::timeout, this, [this] { fire(Action, {}); });
        return true;
      }
      // Check boxes and triangles must be tried before the general button case below, since they
      // are buttons too and clicked would miss changes made by code.
      if (connectValueChange(e)) return true;
      if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        connect(b, &QAbstractButton::clicked, this, [this] { fire(Action, {}); });
        return true;
      }
      return false;
    case Change:
    case ValueChanged:
    case TextChange:
      return connectValueChange(e);
    case Up:
    case Down:
      if (auto* arrows = qobject_cast<UpDownArrows*>(c)) {
        connect(arrows, e == Up ? &UpDownArrows::Up : &UpDownArrows::Down, this, [this, e] { fire(e, {}); });
        return true;
      }
      return false;
    case Paint:
      if (auto* canvas = qobject_cast<PictureCanvas*>(c)) {
        connect(canvas, &PictureCanvas::paint, this, [this](QPainter* p, const QRegion& r) {
          EventArgs a;
          a.painter = p;
          a.region = r;
          fire(Paint, a);
        });
        return true;
      }
      return false;
    case DoubleClick:
      if (list) {
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [this, cell](QTreeWidgetItem* i, int col) { fire(DoubleClick, cell(i, col)); });
        return true;
      }
      if (auto* label = qobject_cast<ClickLabel*>(c)) {
        connect(label, &ClickLabel::DoubleClick, this, [this](int x, int y) {
          fire(DoubleClick, at({x, y}));
        });
        return true;
      }
      return false;
    case CellClick:
    case CellAction:
      if (!list) return false;
      // CellClick comes at the press, not at the release. itemChanged also comes when code alters
      // a cell, so a CellAction handler that writes to its own cell can be called again from
      // within.
      connect(list, e == CellClick ? &QTreeWidget::itemPressed : &QTreeWidget::itemChanged, this,
              [this, e, cell](QTreeWidgetItem* i, int col) { fire(e, cell(i, col)); });
      return true;
    case MouseDown:
    case MouseUp:
      if (!watchInput()) return false;
      // Needed for both events, because either handler makes a check box subject to beforeToggle;
      // for other controls it does nothing.
      askBeforeToggle();
      return true;
    case DropObject:
      if (!watchInput()) return false;
      // This lets drags reach the filter, but a file is taken only if acceptFileDrop has also
      // registered a matching type.
      widget()->setAcceptDrops(true);
      return true;
    case MouseDrag:
    case MouseEnter:
    case MouseExit:
    case KeyDown:
    case KeyUp:
    case LostFocus:
    case ConstructContextualMenu:
    case ContextualMenuAction:
      return watchInput();
  }
  return false;
}

// Turns a left-button press, its moves and its release into MouseDown, MouseDrag and MouseUp.
// Returning true keeps the event from the widget, so a claimed press never starts Qt's own click;
// false leaves the event to the widget.
bool ControlEvents::mouse(QEvent* ev) {
  auto* me = static_cast<QMouseEvent*>(ev);
  const QPoint pos = me->position().toPoint();
  auto* button = qobject_cast<QAbstractButton*>(control_);
  switch (ev->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as its own event type; treated alike, two quick
    // clicks give two MouseDowns.
    case QEvent::MouseButtonDblClick: {
      if (me->button() != Qt::LeftButton || !widget()->isEnabled()) return false;
      // A new click: an earlier press whose release a modal box took claims
      // nothing any more, whatever this press's handler answers.
      claimed_ = false;
      pressPos_ = pos;
      // The box handles the press itself, and MouseDown runs later from beforeToggle if the
      // release completes the toggle.
      if (toggleMode()) return false;
      QPointer<ControlEvents> self(this);
      const int dialogsBefore = platform::dialogsRequested();
      // Without a MouseDown handler, a MouseUp handler alone claims the press, since MouseUp is
      // only reported after a claimed press.
      const bool claim = has(MouseDown) ? fire(MouseDown, at(pos)) : has(MouseUp);
      if (!self) return true;  // the handler closed the control's window: the press is spent
      if (!claim) return false;
      if (platform::dialogsRequested() != dialogsBefore) {
        // A box the press opened took the release: the press ends here, as
        // the operator's answer to the box ended it.
        fire(MouseUp, at(pos));
        return true;
      }
      claimed_ = true;
      // The button never sees the claimed press, so its pressed look is set here and taken back at
      // the release.
      if (button) button->setDown(true);
      return true;
    }
    case QEvent::MouseMove: {
      if (!claimed_) return false;
      fire(MouseDrag, at(pos));
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!claimed_ || me->button() != Qt::LeftButton) return false;
      // State and look are settled before MouseUp runs, as its handler may delete the control and
      // this object with it. The release is reported even outside the control, so the point can be
      // negative or beyond its size.
      claimed_ = false;
      if (button) button->setDown(false);
      fire(MouseUp, at(pos));
      return true;
    default:
      return false;
  }
}

// Only the first address of a drag counts: if it is not a local file or matches no registered
// type, the result is empty even when a later one would match. With no types registered, nothing
// is accepted.
QString ControlEvents::acceptedPath(const QMimeData* mime) const {
  if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return {};
  const QUrl first = mime->urls().first();
  if (!first.isLocalFile()) return {};
  const QString path = first.toLocalFile();
  for (const QString& type : widget()->property(kFileTypesProperty).toStringList())
    if (FileTypes1::matches(type, path)) return path;
  return {};
}

// Drag enter and move events derive from QDropEvent, so the cast holds for all three types. The
// answer while dragging uses the same test as the drop itself, and the widget's own drop handling
// is always bypassed.
bool ControlEvents::drop(QEvent* ev) {
  auto* de = static_cast<QDropEvent*>(ev);
  const QString path = acceptedPath(de->mimeData());
  if (path.isEmpty()) {
    de->ignore();
    return true;
  }
  // This also sets the drop action, so it must come before dropAction() is read below.
  de->acceptProposedAction();
  if (ev->type() == QEvent::Drop) {
    EventArgs a;
    a.text = path;
    a.ints[0] = static_cast<int>(de->dropAction());
    fire(DropObject, a);
  }
  return true;
}

// Mouse, key-press, drop and context-menu events can be stopped here; enter, leave, key release
// and focus loss are only observed and go on to the control.
bool ControlEvents::eventFilter(QObject*, QEvent* ev) {
  switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return mouse(ev);
    case QEvent::Enter:
      fire(MouseEnter, {});
      return false;
    case QEvent::Leave:
      fire(MouseExit, {});
      return false;
    case QEvent::KeyPress: {
      if (!has(KeyDown)) return false;
      // The space key may go on to toggle a check box, which passes pressPos_ to MouseDown;
      // clearing it gives 0, 0 instead of the point of an old click.
      pressPos_ = {};
      EventArgs a;
      a.text = keyText(static_cast<QKeyEvent*>(ev));
      // A handler that returns true swallows the key; otherwise the control handles it as usual.
      return fire(KeyDown, a);
    }
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(ev);
      // A held key repeats its presses and releases; KeyDown sees the repeats, while KeyUp comes
      // once, at the real release.
      if (!has(KeyUp) || ke->isAutoRepeat()) return false;
      EventArgs a;
      a.text = keyText(ke);
      fire(KeyUp, a);
      return false;
    }
    case QEvent::FocusOut:
      fire(LostFocus, {});
      return false;
    case QEvent::ContextMenu: {
      if (!has(ConstructContextualMenu)) return false;
      auto* ce = static_cast<QContextMenuEvent*>(ev);
      QMenu menu(widget());
      EventArgs a = at(ce->pos());
      a.menu = &menu;
      QPointer<ControlEvents> self(this);
      // The handler fills the menu and must return true for it to be shown. Whatever it returns,
      // the event ends here, so the control's standard menu does not appear.
      if (fire(ConstructContextualMenu, a) && self && !menu.isEmpty()) {
        QAction* chosen = menuRunner() ? menuRunner()(menu, ce->globalPos()) : menu.exec(ce->globalPos());
        if (chosen && self) {
          EventArgs b;
          // The menu lives on this stack frame, so actions it owns are valid only while the
          // handler runs.
          b.item = chosen;
          fire(ContextualMenuAction, b);
        }
      }
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return has(DropObject) ? drop(ev) : false;
    default:
      return false;
  }
}

}  // namespace

EventBinder::EventBinder(const WindowBuilder& built) : content_(built.content()), controls_(built.shared()) {}

// Gives the first control whose name matches exactly, or null.
QObject* EventBinder::find(const QString& name) const {
  for (const auto& [n, o] : *controls_)
    if (n == name) return o;
  return nullptr;
}

void EventBinder::logFailure(const QString& what) const {
  if (content_) WindowBuilder::logFailure(content_, what);
}

// A null control fails here too and is logged with an empty name.
bool EventBinder::on(QObject* control, Event event, Handler handler) {
  ControlEvents* events = ControlEvents::of(control, true);
  if (!events || !events->add(event, std::move(handler))) {
    logFailure(
        QStringLiteral("control \"%1\" cannot take a handler for %2")
            .arg(control ? control->objectName() : QString(), QString::fromLatin1(kEventNames[event])));
    return false;
  }
  if (event == Open) opened_.push_back(control);
  return true;
}

// Stops at the first row that fails; the rows before it stay wired.
bool EventBinder::wire(std::span<const Wire> wires) {
  for (const Wire& w : wires) {
    QObject* control = find(QString::fromUtf8(w.control));
    if (!control) {
      logFailure(QStringLiteral("a handler for %1 names no control \"%2\"")
                     .arg(QString::fromLatin1(kEventNames[w.event]), QString::fromUtf8(w.control)));
      return false;
    }
    if (!on(control, w.event, w.handler)) return false;
  }
  return true;
}

// Runs the Open handlers in the order in which on() took them.
void EventBinder::open() {
  for (QObject* control : opened_) fire(control, Open);
}

// Runs a handler from code without touching the control or its noted value. A control without
// handlers gives false and gets no ControlEvents.
bool EventBinder::fire(QObject* control, Event event, EventArgs args) {
  ControlEvents* events = ControlEvents::of(control, false);
  return events ? events->fire(event, std::move(args)) : false;
}

bool EventBinder::handles(QObject* control, Event event) {
  const ControlEvents* events = ControlEvents::of(control, false);
  return events && events->has(event);
}

// Types add up over several calls, and a repeated one is kept once. The drop is still ignored
// until a DropObject handler is wired.
void EventBinder::acceptFileDrop(QWidget* control, const FileType& type) {
  QStringList types = control->property(kFileTypesProperty).toStringList();
  if (!types.contains(type.Name)) types << type.Name;
  control->setProperty(kFileTypesProperty, types);
  control->setAcceptDrops(true);
}

void EventBinder::setMenuRunner(MenuRunner runner) { menuRunner() = std::move(runner); }

}  // namespace kit
