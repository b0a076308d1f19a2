#include "ui/kit/KeyboardRules.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <climits>
#include <map>

#include "ui/kit/CaptionFit.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/PressReleaseButton.h"

namespace kit {

namespace {

const char kRulesProperty[] = "kitKeyboardRules";

// The one filter that sees Return and Enter before any control does.
class ReturnKeyFilter : public QObject {
 public:
  static void install() {
    static ReturnKeyFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new ReturnKeyFilter(qApp);
    qApp->installEventFilter(filter);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Only where the key arrives first: the control with the focus, or the
    // window when nothing has it.
    if (!w || (QApplication::focusWidget() && w != QApplication::focusWidget())) return false;
    return returnKey(w, key->key());
  }

 private:
  using QObject::QObject;
};

KeyboardRules* rulesOfWindow(QWidget* w) {
  QWidget* window = w ? w->window() : nullptr;
  return window ? dynamic_cast<KeyboardRules*>(window->property(kRulesProperty).value<QObject*>()) : nullptr;
}

bool takesTabFocus(Qt::FocusPolicy p) { return (p & Qt::TabFocus) == Qt::TabFocus; }

}  // namespace

KeyboardRules::KeyboardRules(QWidget* content) : QObject(content), content_(content) {
  setObjectName(QStringLiteral("kitKeyboardRules"));
  QWidget* window = content->window();
  window->setProperty(kRulesProperty, QVariant::fromValue<QObject*>(this));
  window->installEventFilter(this);
  ReturnKeyFilter::install();
}

KeyboardRules* KeyboardRules::of(QWidget* content) {
  if (!content) return nullptr;
  QObject* found =
      content->findChild<QObject*>(QStringLiteral("kitKeyboardRules"), Qt::FindDirectChildrenOnly);
  if (auto* rules = dynamic_cast<KeyboardRules*>(found)) return rules;
  return new KeyboardRules(content);
}

void KeyboardRules::add(QWidget* control, const QString& container, int page, int focusIndex,
                        bool isContainer, bool isTabPanel) {
  Entry e;
  e.widget = control;
  e.container = container;
  e.page = page;
  e.focusIndex = focusIndex;
  e.sequence = static_cast<int>(entries_.size());
  e.isContainer = isContainer;
  e.isTabPanel = isTabPanel;
  // Whatever holds controls of the table is a container, of any kind: the
  // plain widgets a window makes as pages of its own (a wizard's pages)
  // included, so the controls on them keep their own focus.
  if (!container.isEmpty()) {
    for (Entry& holder : entries_)
      if (holder.widget && holder.widget->objectName() == container) holder.isContainer = true;
  }
  entries_.push_back(e);
}

std::vector<const KeyboardRules::Entry*> KeyboardRules::ordered() const {
  // Children of each container, by focus index, creation order among equals.
  std::map<QString, std::vector<const Entry*>> children;
  for (const Entry& e : entries_)
    children[e.container + QLatin1Char('/') + QString::number(e.page)].push_back(&e);
  for (auto& [key, list] : children) {
    std::stable_sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) {
      // A control without a focus index comes after those with one.
      const auto key = [](const Entry* e) { return e->focusIndex < 0 ? INT_MAX : e->focusIndex; };
      return key(a) < key(b);
    });
  }
  std::vector<const Entry*> out;
  auto visit = [&](auto&& self, const QString& key) -> void {
    const auto it = children.find(key);
    if (it == children.end()) return;
    for (const Entry* e : it->second) {
      out.push_back(e);
      if (!e->isContainer || !e->widget) continue;
      const QString name = e->widget->objectName();
      if (e->isTabPanel) {
        // Each page's controls in page order, then those on the panel itself.
        std::vector<int> pages;
        for (const auto& [k, list] : children) {
          if (k.startsWith(name + QLatin1Char('/')) && !list.empty() && list.front()->page > 0)
            pages.push_back(list.front()->page);
        }
        std::sort(pages.begin(), pages.end());
        for (int p : pages) self(self, name + QLatin1Char('/') + QString::number(p));
      }
      self(self, name + QStringLiteral("/0"));
    }
  };
  visit(visit, QStringLiteral("/0"));
  return out;
}

bool KeyboardRules::offFrame(const QWidget* control) const {
  if (!content_ || !control) return true;
  // The control's rectangle clipped by every container up to the window,
  // whether or not those are shown just now (a page of another tab is not
  // out of view, only out of sight until its tab is chosen).
  QRect r = control->rect();
  const QWidget* w = control;
  while (w && w != content_) {
    const QWidget* parent = w->parentWidget();
    if (!parent) break;
    r = r.translated(w->pos()) & parent->rect();
    if (r.isEmpty()) return true;
    w = parent;
  }
  return r.isEmpty();
}

void KeyboardRules::placePolicies() {
  for (Entry& e : entries_) {
    if (!e.widget) continue;
    if (!e.parked) e.own = e.widget->focusPolicy();
    if (!takesTabFocus(e.own) && !(e.own & Qt::ClickFocus)) continue;
    const bool out = offFrame(e.widget);
    if (out && !e.parked) {
      e.parked = true;
      e.widget->setFocusPolicy(Qt::NoFocus);
      if (e.widget->hasFocus()) e.widget->clearFocus();
    } else if (!out && e.parked) {
      e.parked = false;
      e.widget->setFocusPolicy(e.own);
    }
  }
}

void KeyboardRules::chain() {
  QWidget* previous = nullptr;
  for (const Entry* e : ordered()) {
    if (!e->widget || !takesTabFocus(e->own)) continue;
    if (previous) QWidget::setTabOrder(previous, e->widget);
    previous = e->widget;
  }
}

std::vector<QWidget*> KeyboardRules::focusChain() const {
  std::vector<QWidget*> out;
  for (const Entry* e : ordered()) {
    if (e->widget && takesTabFocus(e->widget->focusPolicy())) out.push_back(e->widget);
  }
  return out;
}

void KeyboardRules::apply() {
  for (Entry& e : entries_) {
    // A policy the window set since (also on a parked control) is its own.
    if (e.widget && (!e.parked || e.widget->focusPolicy() != Qt::NoFocus)) {
      e.own = e.widget->focusPolicy();
      e.parked = false;
    }
  }
  // The parts of a control that takes no focus take none either (the tab
  // strip's scroll arrows, the halves of up/down arrows).
  for (const Entry& e : entries_) {
    if (!e.widget || e.own != Qt::NoFocus || e.isContainer) continue;
    for (QWidget* part : e.widget->findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
  }
  placePolicies();
  chain();
}

bool KeyboardRules::eventFilter(QObject* watched, QEvent* event) {
  if (content_ && watched == content_->window()) {
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      // Every caption fits its control before the window is first seen.
      for (const Entry& e : entries_) fitCaption(e.widget);
      apply();
    } else if (event->type() == QEvent::Resize && shown_) {
      // Once the window's anchors have moved its controls to the new size.
      QMetaObject::invokeMethod(
          this, [this] { placePolicies(); }, Qt::QueuedConnection);
    }
  }
  return false;
}

bool returnKey(QWidget* receiver, int key) {
  KeyboardRules* rules = rulesOfWindow(receiver);
  if (!rules) return false;
  // A text area takes Return as a line end.
  if (qobject_cast<QPlainTextEdit*>(receiver) || qobject_cast<QTextEdit*>(receiver)) return false;
  QWidget* window = receiver->window();
  // The control the focus is in: the receiver or the table control it is part of.
  QWidget* control = receiver == window ? nullptr : receiver;
  QPointer<QWidget> alive(control);
  if (control) {
    // Commit: the control's focus-loss rule, as if the focus had left it.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(control, &out);
    if (alive) {
      QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
      QCoreApplication::sendEvent(control, &in);
    }
    if (!alive) return true;
    if (EventBinder::handles(control, KeyDown)) {
      EventArgs a;
      a.text = QString(QChar(key == Qt::Key_Enter ? 3 : 13));
      EventBinder::fire(control, KeyDown, a);
      return true;
    }
  }
  QPushButton* button = nullptr;
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    // A button bound to the mouse's release gives no answer to keys.
    if (qobject_cast<PressReleaseButton*>(b)) continue;
    if (b->isDefault() && b->isVisibleTo(window) && b->window() == window) {
      button = b;
      break;
    }
  }
  if (!button) return false;
  if (!button->isEnabled()) return true;
  if (EventBinder::handles(button, MouseDown) || EventBinder::handles(button, MouseUp)) {
    EventArgs inside;
    const QPoint c = button->rect().center();
    inside.ints = {c.x(), c.y(), 0, 0};
    QPointer<QPushButton> pressed(button);
    const bool claim =
        EventBinder::handles(button, MouseDown) ? EventBinder::fire(button, MouseDown, inside) : true;
    if (claim && pressed) EventBinder::fire(pressed, MouseUp, inside);
  } else {
    button->click();
  }
  return true;
}

}  // namespace kit
