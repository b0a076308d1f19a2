#include "ui/editor/PreferencesWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "ui/InterruptWindow.h"
#include "ui/LabelAutoSize.h"
#include "ui/MainWindow.h"
#include "ui/UiPictures.h"

namespace {

QPointer<PreferencesWindow>& theEditor() {
  static QPointer<PreferencesWindow> w;
  return w;
}

constexpr QSize kDesignSize(502, 483);

int anchorBits(const char* text) {
  int bits = 0;
  for (const char* c = text; *c; ++c) {
    switch (*c) {
      case 'L':
        bits |= 1;
        break;
      case 'T':
        bits |= 2;
        break;
      case 'R':
        bits |= 4;
        break;
      case 'B':
        bits |= 8;
        break;
      default:
        break;
    }
  }
  return bits;
}

// "key=value;key=value" of a row's extras.
std::map<QString, QString> extrasOf(const char* text) {
  std::map<QString, QString> out;
  for (const QString& part : QString::fromUtf8(text).split(u';', Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(u'=');
    if (eq > 0) out[part.left(eq)] = part.mid(eq + 1);
  }
  return out;
}

QStringList flagsOf(const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

QWidget* makeWidget(editor::Kind kind, QWidget* parent) {
  using editor::Kind;
  switch (kind) {
    case Kind::Label:
      return new QLabel(parent);
    case Kind::LabelAutoSize:
      return new LabelAutoSize(parent);
    case Kind::TextField:
      return new QLineEdit(parent);
    case Kind::TextArea:
      return new QPlainTextEdit(parent);
    case Kind::CheckBox:
      return new QCheckBox(parent);
    case Kind::PushButton:
      return new PressReleaseButton(parent);
    case Kind::BevelButton:
    case Kind::DisclosureTriangle:
      return new QToolButton(parent);
    case Kind::Canvas:
      return new InterruptCanvasWidget(parent);
    case Kind::GroupBox:
      return new QGroupBox(parent);
    case Kind::TabPanel:
      return new QTabWidget(parent);
    case Kind::Slider:
      return new QSlider(Qt::Horizontal, parent);
    case Kind::PopupMenu:
      return new QComboBox(parent);
    case Kind::UpDownArrows:
      return new UpDownArrows(parent);
    case Kind::Timer:
      break;
  }
  return nullptr;
}

// Gives a freshly made control the values of its row.
void applyRow(QWidget* w, const editor::LayoutRow& row) {
  using editor::Kind;
  const QStringList flags = flagsOf(row.flags);
  const auto extras = extrasOf(row.extras);
  const QString caption = QString::fromUtf8(row.caption);
  auto has = [&](const char* f) { return flags.contains(QLatin1String(f)); };

  QFont font = w->font();
  if (row.textSize > 0) font.setPointSizeF(row.textSize);
  if (has("bold")) font.setBold(true);
  if (has("italic")) font.setItalic(true);
  if (has("underline")) font.setUnderline(true);
  w->setFont(font);
  if (auto it = extras.find(QStringLiteral("color")); it != extras.end()) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor(it->second));
    w->setPalette(pal);
  }
  if (*row.helpTag) w->setToolTip(QString::fromUtf8(row.helpTag));
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  if (has("alignRight")) align = Qt::AlignRight | Qt::AlignVCenter;
  if (has("alignCenter")) align = Qt::AlignHCenter | Qt::AlignVCenter;

  switch (row.kind) {
    case Kind::Label: {
      auto* l = static_cast<QLabel*>(w);
      l->setTextFormat(Qt::PlainText);
      l->setText(caption);
      l->setWordWrap(has("wraps"));
      l->setAlignment(has("wraps") ? (align & ~Qt::AlignVertical_Mask) | Qt::AlignTop : align);
      break;
    }
    case Kind::LabelAutoSize: {
      auto* l = static_cast<LabelAutoSize*>(w);
      l->setTextFormat(Qt::PlainText);
      l->setAlignment(align);
      // The designer's largest size 0 would let a caption grow without
      // bound until the Open handler runs; the label sizes within 5-11 from
      // the start.
      l->maxsize = 11;
      l->minsize = 5;
      l->setText(caption);
      break;
    }
    case Kind::TextField: {
      auto* f = static_cast<QLineEdit*>(w);
      f->setText(caption);
      if (has("alignRight") || has("alignCenter")) f->setAlignment(align);
      if (has("masked")) f->setEchoMode(QLineEdit::Password);
      break;
    }
    case Kind::TextArea: {
      auto* a = static_cast<QPlainTextEdit*>(w);
      a->setPlainText(caption);
      a->setTabChangesFocus(true);
      a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      break;
    }
    case Kind::CheckBox: {
      auto* c = static_cast<QCheckBox*>(w);
      c->setText(caption);
      c->setChecked(has("checked"));
      break;
    }
    case Kind::PushButton: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(caption);
      b->setAutoDefault(false);
      b->setDefault(has("default"));
      break;
    }
    case Kind::BevelButton: {
      auto* b = static_cast<QToolButton*>(w);
      b->setText(caption);
      b->setCheckable(has("toggle"));
      b->setFocusPolicy(has("takesFocus") ? Qt::StrongFocus : Qt::NoFocus);
      b->setToolButtonStyle(Qt::ToolButtonTextOnly);
      if (auto it = extras.find(QStringLiteral("icon")); it != extras.end()) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setProperty("iconName", it->second);
        if (PicturePtr pic = UiPicture(it->second)) b->setIcon(QIcon(QPixmap::fromImage(pic->image())));
      }
      break;
    }
    case Kind::DisclosureTriangle: {
      auto* b = static_cast<QToolButton*>(w);
      b->setCheckable(true);
      b->setArrowType(Qt::RightArrow);
      b->setAutoRaise(true);
      b->setFocusPolicy(Qt::NoFocus);
      break;
    }
    case Kind::Canvas:
      w->setFocusPolicy(Qt::NoFocus);
      break;
    case Kind::GroupBox:
      static_cast<QGroupBox*>(w)->setTitle(caption);
      break;
    case Kind::TabPanel: {
      auto* t = static_cast<QTabWidget*>(w);
      for (const QString& tab : caption.split(u'|')) t->addTab(new QWidget, tab);
      t->setCurrentIndex(0);
      if (has("noFocus")) t->setFocusPolicy(Qt::NoFocus);
      break;
    }
    case Kind::Slider: {
      auto* s = static_cast<QSlider*>(w);
      auto num = [&](const char* key, int def) {
        auto it = extras.find(QLatin1String(key));
        return it == extras.end() ? def : it->second.toInt();
      };
      s->setRange(num("min", 0), num("max", 100));
      s->setValue(num("value", 0));
      s->setSingleStep(num("line", 1));
      s->setPageStep(num("page", 1));
      s->setTracking(true);
      s->setTickPosition(num("ticks", 0) == 2 ? QSlider::TicksBelow : QSlider::NoTicks);
      break;
    }
    case Kind::PopupMenu: {
      auto* m = static_cast<QComboBox*>(w);
      if (!caption.isEmpty()) m->addItems(caption.split(u'|'));
      if (auto it = extras.find(QStringLiteral("select")); it != extras.end())
        m->setCurrentIndex(it->second.toInt());
      break;
    }
    case Kind::UpDownArrows:
      w->setFocusPolicy(Qt::NoFocus);
      break;
    case Kind::Timer:
      break;
  }
  if (has("disabled")) w->setEnabled(false);
  if (has("hidden")) w->setVisible(false);
}

}  // namespace

// ---- the instance -----------------------------------------------------------

PreferencesWindow* PreferencesWindow::instance() {
  if (theEditor()) return theEditor();
  auto* w = new PreferencesWindow();
  // Calls made while the editor is being built reach the editor being built.
  theEditor() = w;
  w->RunOpenHandlers();
  w->Event_Open();
  w->show();
  return w;
}

PreferencesWindow* PreferencesWindow::existing() { return theEditor().data(); }

PreferencesWindow::PreferencesWindow() : QDialog(nullptr) {
  setObjectName(QStringLiteral("PreferencesWindow"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setMinimumSize(64, 64);
  resize(kDesignSize);
  setWindowTitle(QString());
  CreateControls();
  BindEvents();
}

PreferencesWindow::~PreferencesWindow() = default;

// ---- building ------------------------------------------------------------------

void PreferencesWindow::CreateControls() {
  std::map<QString, QObject**> memberSlots;
#define ROW(kind, name, ...) memberSlots[QStringLiteral(#name)] = reinterpret_cast<QObject**>(&name##_);
#include "ui/editor/PreferencesLayout.inc"
#undef ROW

  std::map<QString, QPoint> origins;  // each container's origin in window coordinates
  std::map<QString, QWidget*> containers;
  for (const editor::LayoutRow& row : editor::layoutRows()) {
    const QString name = QString::fromUtf8(row.name);
    if (byName_.contains(name)) {
      platform::log(QStringLiteral("Settings editor: a second object named %1").arg(name));
      continue;
    }
    QObject* object = nullptr;
    if (row.kind == editor::Kind::Timer) {
      auto* t = new QTimer(this);
      const auto extras = extrasOf(row.extras);
      t->setInterval(extras.count(QStringLiteral("period")) ? extras.at(QStringLiteral("period")).toInt()
                                                            : 1000);
      t->setSingleShot(true);
      object = t;
    } else {
      QWidget* parent = this;
      QPoint parentAt(0, 0);
      const QString parentName = QString::fromUtf8(row.parent);
      if (parentName == QLatin1String("TabPanel1")) {
        parent = TabPanel1_ ? TabPanel1_->widget(row.page) : nullptr;
        parentAt = origins[QStringLiteral("TabPanel1:%1").arg(row.page)];
      } else if (!parentName.isEmpty()) {
        auto it = containers.find(parentName);
        parent = it == containers.end() ? nullptr : it->second;
        parentAt = origins[parentName];
      }
      if (!parent) {
        platform::log(
            QStringLiteral("Settings editor: %1 names an unknown container %2").arg(name, parentName));
        continue;
      }
      QWidget* w = makeWidget(row.kind, parent);
      w->setObjectName(name);
      applyRow(w, row);
      const QRect local = row.rect.translated(-parentAt);
      w->setGeometry(local);
      placed_.push_back({w, row.rect, parentAt, anchorBits(row.anchors)});
      if (row.kind == editor::Kind::GroupBox) {
        containers[name] = w;
        origins[name] = row.rect.topLeft();
      }
      if (row.kind == editor::Kind::TabPanel && name == QLatin1String("TabPanel1")) {
        // The pages' places inside the panel follow from its layout, made
        // here at once so the controls can be placed on them.
        auto* tabs = static_cast<QTabWidget*>(w);
        QResizeEvent ev(tabs->size(), QSize());
        QCoreApplication::sendEvent(tabs, &ev);
        for (int p = 0; p < tabs->count(); ++p) {
          QWidget* page = tabs->widget(p);
          page->setObjectName(QStringLiteral("TabPanel1Page%1").arg(p));
          origins[QStringLiteral("TabPanel1:%1").arg(p)] =
              row.rect.topLeft() + page->mapTo(tabs, QPoint(0, 0));
        }
      }
      object = w;
    }
    object->setObjectName(name);
    byName_.insert(name, object);
    if (auto it = memberSlots.find(name); it != memberSlots.end()) *it->second = object;
  }

  // Keyboard order: within each container by focus index, containers in
  // their own place of their parent's order.
  std::map<QObject*, std::vector<std::pair<int, QWidget*>>> children;
  std::vector<QWidget*> order;
  int creation = 0;
  std::map<QWidget*, int> created;
  for (const Placed& p : placed_) created[p.widget] = creation++;
  for (const editor::LayoutRow& row : editor::layoutRows()) {
    auto* w = qobject_cast<QWidget*>(byName_.value(QString::fromUtf8(row.name)));
    if (!w) continue;
    QObject* key = w->parentWidget();
    children[key].push_back({row.focus, w});
  }
  std::function<void(QObject*)> walk = [&](QObject* container) {
    auto it = children.find(container);
    if (it == children.end()) return;
    auto list = it->second;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [focus, w] : list) {
      if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        if (w->focusPolicy() != Qt::NoFocus) order.push_back(w);
        for (int p = 0; p < tabs->count(); ++p) walk(tabs->widget(p));
        continue;
      }
      if (w->focusPolicy() != Qt::NoFocus) order.push_back(w);
      walk(w);
    }
  };
  walk(this);
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void PreferencesWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  applyAnchors();
}

void PreferencesWindow::applyAnchors() {
  const int dw = width() - kDesignSize.width();
  const int dh = height() - kDesignSize.height();
  for (const Placed& p : placed_) {
    if (!p.anchors) continue;
    QRect r = p.rect;
    if ((p.anchors & 1) && (p.anchors & 4))
      r.setWidth(r.width() + dw);
    else if (p.anchors & 4)
      r.moveLeft(r.left() + dw);
    if ((p.anchors & 2) && (p.anchors & 8))
      r.setHeight(r.height() + dh);
    else if (p.anchors & 8)
      r.moveTop(r.top() + dh);
    p.widget->setGeometry(r.translated(-p.parentAt));
  }
}

// ---- binding ----------------------------------------------------------------------

namespace {

struct OpenEvent {};
struct ActionEvent {};
struct ChangeEvent {};
struct MouseDownEvent {};
struct MouseUpEvent {};
struct OtherEvent {};

template <typename E>
struct EventTag {
  using type = OtherEvent;
};

using OpenHandler = void (PreferencesWindow::*)();
using PressHandler = bool (PreferencesWindow::*)(int, int);

struct Binder {
  PreferencesWindow* w;
  std::vector<OpenHandler>& opens;

  template <typename C>
  void bind(C*, OpenHandler h, OpenEvent) {
    opens.push_back(h);
  }
  void bind(QTimer* t, OpenHandler h, ActionEvent) {
    QObject::connect(t, &QTimer::timeout, w, [w = w, h] { (w->*h)(); });
  }
  void bind(QTabWidget* t, OpenHandler h, ChangeEvent) {
    QObject::connect(t, &QTabWidget::currentChanged, w, [w = w, h] { (w->*h)(); });
  }
  // A push button's press is claimed when its MouseDown handler returns true;
  // only then does the release (wherever it ends) reach MouseUp.
  void bind(PressReleaseButton* b, PressHandler h, MouseDownEvent) {
    QObject::connect(b, &PressReleaseButton::mouseDown, w,
                     [w = w, h, b] { b->setProperty("pressClaimed", (w->*h)(0, 0)); });
  }
  void bind(PressReleaseButton* b, PressHandler h, MouseUpEvent) {
    QObject::connect(b, &PressReleaseButton::mouseUp, w, [w = w, h, b] {
      if (!b->property("pressClaimed").toBool()) return;
      b->setProperty("pressClaimed", false);
      (w->*h)(0, 0);
    });
  }
  // Event kinds whose delivery the window kit provides.
  template <typename C, typename H, typename E>
  void bind(C*, H, E) {}
};

#define EVENT_TAG(name, tag)    \
  struct name##Name {};         \
  template <>                   \
  struct EventTag<name##Name> { \
    using type = tag;           \
  };
EVENT_TAG(Open, OpenEvent)
EVENT_TAG(Action, ActionEvent)
EVENT_TAG(Change, ChangeEvent)
EVENT_TAG(MouseDown, MouseDownEvent)
EVENT_TAG(MouseUp, MouseUpEvent)
#undef EVENT_TAG
struct ContextualMenuActionName {};
struct ConstructContextualMenuName {};
struct DropObjectName {};
struct ValueChangedName {};
struct TextChangeName {};
struct LostFocusName {};
struct KeyDownName {};
struct KeyUpName {};
struct UpName {};
struct DownName {};
struct PaintName {};

// Binds every row of the wiring table whose handler the window has.
template <typename W>
void bindAll(W* w, Binder& binder) {
#define WIRE(control, event)                                                                  \
  if constexpr (requires { &W::control##_##event; }) {                                        \
    binder.bind(w->control(), &W::control##_##event, typename EventTag<event##Name>::type{}); \
  }
#include "ui/editor/PreferencesWiring.inc"
#undef WIRE
}

}  // namespace

void PreferencesWindow::BindEvents() {
  Binder binder{this, openHandlers_};
  bindAll(this, binder);
}

void PreferencesWindow::RunOpenHandlers() {
  for (OpenHandler h : openHandlers_) (this->*h)();
}

// ---- keys and closing ----------------------------------------------------------------

void PreferencesWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Ok from the keyboard runs the same check and save as a click.
    pressOk();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PreferencesWindow::pressOk() {
  if (SavePrefsBtn_MouseDown(0, 0)) SavePrefsBtn_MouseUp(0, 0);
}

void PreferencesWindow::reject() {
  // Escape is Cancel.
  if (CancelPrefsBtn_MouseDown(0, 0)) CancelPrefsBtn_MouseUp(0, 0);
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    // Closed by the window manager: the same as Cancel.
    closing_ = true;
    Setup.ClearSet();
    Setup.WindowChecker = 0;
    if (MainWindow::exists()) {
      MainWindow::instance()->armPrintTimer();
      MainWindow::instance()->show();
    }
    Setup.TruePrintSelect = false;
  }
  Event_Close();
  event->accept();
  theEditor() = nullptr;
}

void PreferencesWindow::closeEditor(bool refill) {
  if (closing_) return;
  closing_ = true;
  if (refill && MainWindow::exists()) MainWindow::instance()->searchdb();
  Setup.ClearSet();
  Setup.WindowChecker = 0;
  if (MainWindow::exists()) {
    // Ok arms the timer itself once the Facebook and e-mail rows are written.
    if (!refill) MainWindow::instance()->armPrintTimer();
    MainWindow::instance()->show();
  }
  close();
}

void PreferencesWindow::Event_Close() {
  Setup.TruePrintSelect = false;
  Setup.IsNewSetup = false;
}

// ---- the window's own handlers ------------------------------------------------------------

bool PreferencesWindow::CancelPrefsBtn_MouseDown(int, int) { return true; }

bool PreferencesWindow::CancelPrefsBtn_MouseUp(int, int) {
  closeEditor(false);
  Setup.TruePrintSelect = false;
  return false;
}

void PreferencesWindow::Timer1_Action() {
  if (MainWindow::exists()) MainWindow::instance()->show();
  close();
}

void PreferencesWindow::Timer2_Action() {
  platform::messageBox(QStringLiteral("Caution!\nYour images will be saved not printed."));
}

void PreferencesWindow::Timer3_Action() {
  platform::messageBox(QStringLiteral("Caution!\nYour images will be deleted once printed."));
}

void PreferencesWindow::TabPanel1_Open() { resize(width(), 429); }

void PreferencesWindow::TabPanel1_Change() {
  WhitespaceFrameCanvas()->setBackdrop(WhiteFrameBG ? WhiteFrameBG->toArgb() : QImage());
  Colorsamplecanvas()->setBackdrop(ColorAdjBG ? ColorAdjBG->toArgb() : QImage());
  int height = 435;
  switch (TabPanel1()->currentIndex()) {
    case 2:
      height = 483;
      break;
    case 3:
    case 4:
      height = 501;
      break;
    case 5:
      height = 268;
      break;
    case 6:
      height = 435;
      break;
    case 7:
      height = 288;
      break;
    default:
      break;
  }
  const int tab = TabPanel1()->currentIndex();
  if (tab == 7)
    Canvas1()->setVisible(true);
  else if (tab != 2)
    Canvas1()->setVisible(false);
  resize(502, height);
}
