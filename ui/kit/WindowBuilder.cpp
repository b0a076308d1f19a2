/*
 * Turns a table of control rows into live widgets inside a content widget. build checks the whole
 * table first, so a refused one creates nothing; then, row by row, it makes the control, names it,
 * applies the shared look, hands its rectangle to the anchors and records it by name. Later rows
 * find their parents through these records, so a container must come before its contents. Last,
 * the window's keyboard rules learn the rows and form the focus chain.
 */
#include "ui/kit/WindowBuilder.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "core/Setup.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/ClickLabel.h"
#include "ui/kit/CopiesField.h"
#include "ui/kit/DisclosureTriangle.h"
#include "ui/kit/KeyboardRules.h"
#include "ui/kit/LabelAutoSize.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/PressReleaseButton.h"
#include "ui/kit/TabPanel.h"
#include "ui/kit/TextSize.h"
#include "ui/kit/UpDownArrows.h"

namespace kit {

namespace {

QString textOf(const ControlRow& r) { return r.text ? QString::fromUtf8(r.text) : QString(); }

QStringList linesOf(const ControlRow& r) {
  return r.text ? QString::fromUtf8(r.text).split(QLatin1Char('\n')) : QStringList();
}

bool isTabPanel(const ControlRow& r) { return r.kind == Kind::TabPanel; }

// AlignRight wins when both flags are set; with neither, the caller's standard applies.
Qt::Alignment horizontal(std::uint32_t flags, Qt::Alignment standard) {
  if (flags & AlignRight) return Qt::AlignRight;
  if (flags & AlignCentre) return Qt::AlignHCenter;
  return standard;
}

// Font, colour, help tag and state: what every kind with a face shares.
void applyCommon(QWidget* w, const ControlRow& r) {
  {
    QFont f = w->font();
    if (r.textSize > 0)
      applyTextSize(f, r.textSize);
    else
      applySystemTextSize(f, w);  // "system": never the container's size
    if (r.flags & Bold) f.setBold(true);
    if (r.flags & Italic) f.setItalic(true);
    if (r.flags & Underline) f.setUnderline(true);
    w->setFont(f);
  }
  // Zero stands for no colour, so black written as 0x000000 leaves the palette as it is.
  if (r.extra.colour) {
    const QColor c = QColor::fromRgb(r.extra.colour);
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(role, c);
    w->setPalette(p);
  }
  if (r.tip) w->setToolTip(QString::fromUtf8(r.tip));
  if (r.flags & Disabled) w->setEnabled(false);
  // Comes after make, so it overrides the focus policy the kind started with, and before the
  // keyboard rules are applied at the end of build.
  if (r.flags & NoFocus) w->setFocusPolicy(Qt::NoFocus);
  if (r.flags & Hidden) w->hide();
}

QLabel* label(QLabel* l, const ControlRow& r) {
  l->setTextFormat(Qt::PlainText);
  l->setText(textOf(r));
  if (r.flags & MultiLine) {
    l->setWordWrap(true);
    l->setAlignment(horizontal(r.flags, Qt::AlignLeft) | Qt::AlignTop);
  } else {
    l->setAlignment(horizontal(r.flags, Qt::AlignLeft) | Qt::AlignVCenter);
  }
  if (r.flags & Opaque) l->setAutoFillBackground(true);
  if (r.flags & Selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QLineEdit* field(QLineEdit* f, const ControlRow& r) {
  f->setText(textOf(r));
  // Without an alignment flag the field keeps the alignment Qt gave it.
  if (r.flags & (AlignRight | AlignCentre))
    f->setAlignment(horizontal(r.flags, Qt::AlignLeft) | Qt::AlignVCenter);
  if (r.flags & Password) f->setEchoMode(QLineEdit::Password);
  if (r.flags & ReadOnly) f->setReadOnly(true);
  if (r.flags & NoBorder) f->setFrame(false);
  return f;
}

QPushButton* button(QPushButton* b, const ControlRow& r) {
  b->setText(textOf(r));
  // In a QDialog a push button is auto-default and would act as the default while focused;
  // switching this off leaves that role to the flagged button.
  b->setAutoDefault(false);
  if (r.flags & DefaultButton) b->setDefault(true);
  // QPushButton has no cancel role of its own, so the mark travels as a dynamic property.
  if (r.flags & CancelButton) b->setProperty("cancelButton", true);
  return b;
}

}  // namespace

WindowBuilder::WindowBuilder(QWidget* content, WindowAnchors& anchors)
    : content_(content), anchors_(anchors) {
  // Must happen before the first control is added, because the anchors use this root to convert
  // window coordinates into those of a control's parent.
  anchors_.setRoot(content);
}

void WindowBuilder::logFailure(QWidget* content, const QString& what) {
  QWidget* window = content->window();
  const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                      : window->objectName();
  Setup.LogFileWrite(name + QStringLiteral(": ") + what);
}

// Tells two failures apart in the log: a control of that name exists but has another class, or no
// control has that name.
void WindowBuilder::refuseBinding(const char* name, const char* className) const {
  QObject* found = find(QString::fromLatin1(name));
  logFailure(found
                 ? QStringLiteral("control \"%1\" is a %2, not a %3")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(found->metaObject()->className()),
                            QString::fromLatin1(className))
                 : QStringLiteral("no control \"%1\" to bind").arg(QString::fromLatin1(name)));
}

// Stops at the first bad row, logs it and creates nothing, so build can rely on names, parents and
// pages being valid.
bool WindowBuilder::check(std::span<const ControlRow> rows) const {
  // Holds only the rows before the current one, so a parent that comes later, or a row naming
  // itself as parent, is refused.
  std::map<QString, const ControlRow*> earlier;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& r = rows[i];
    const QString name = r.name ? QString::fromUtf8(r.name) : QString();
    auto refuse = [&](const QString& why) {
      logFailure(
          QStringLiteral("control table row %1 (\"%2\") %3; the window is not built").arg(i).arg(name, why));
      return false;
    };
    if (name.isEmpty()) return refuse(QStringLiteral("has no name"));
    // The second test catches names already created by a previous build on the same records.
    if (earlier.count(name) || find(name)) return refuse(QStringLiteral("repeats a name"));
    if (r.kind == Kind::Custom && !r.extra.make) return refuse(QStringLiteral("has no maker"));
    if (r.parent && *r.parent) {
      const auto parent = earlier.find(QString::fromUtf8(r.parent));
      if (parent == earlier.end())
        return refuse(QStringLiteral("names the unknown parent \"%1\"").arg(QString::fromUtf8(r.parent)));
      if (parent->second->kind == Kind::Timer) return refuse(QStringLiteral("has a timer as parent"));
      // Page 0 means the panel itself, and each line of the panel's text is one page: "A\nB"
      // accepts 0 to 2 and refuses 3. For a parent of another kind the page is not looked at.
      if (isTabPanel(*parent->second) && (r.page < 0 || r.page > linesOf(*parent->second).size()))
        return refuse(QStringLiteral("names page %1, which its tab panel lacks").arg(r.page));
    }
    earlier[name] = &r;
  }
  return true;
}

// Sets up only what belongs to the kind: its content, range and state. Name, shared look and
// position follow in build, the same way for each kind.
QObject* WindowBuilder::make(const ControlRow& r, QWidget* parent) {
  switch (r.kind) {
    case Kind::Label:
      return label(new QLabel(parent), r);
    case Kind::LabelAutoSize: {
      auto* l = new LabelAutoSize(parent);
      label(l, r);
      // QLabel::setText is not virtual, so label() has set only the base class's text; this call
      // also stores the caption and sizes it.
      l->setText(textOf(r));
      return l;
    }
    case Kind::ClickLabel:
      return label(new ClickLabel(parent), r);
    case Kind::TextField:
      return field(new QLineEdit(parent), r);
    case Kind::CopiesField:
      return field(new CopiesField(parent), r);
    case Kind::TextArea: {
      auto* a = new QPlainTextEdit(parent);
      a->setPlainText(textOf(r));
      a->setReadOnly(r.flags & ReadOnly);
      // The Tab key moves the focus; it is not typed.
      a->setTabChangesFocus(true);
      return a;
    }
    case Kind::CheckBox: {
      auto* c = new ClaimingCheckBox(textOf(r), parent);
      c->setChecked(r.flags & Checked);
      return c;
    }
    case Kind::PushButton:
      return button(new QPushButton(parent), r);
    case Kind::PressReleaseButton:
      return button(new PressReleaseButton(parent), r);
    case Kind::BevelButton: {
      auto* b = new BevelButton(parent);
      b->setText(textOf(r));
      b->setToggle(r.flags & Toggle);
      if (r.flags & Checked) b->setValue(true);
      return b;
    }
    case Kind::PopupMenu: {
      auto* p = new PopupMenu(parent);
      if (r.text) p->addItems(linesOf(r));
      // A value at or past the end selects nothing: with three lines, 2 selects the last and 3
      // gives -1, and so does 0 in an empty menu.
      p->setCurrentIndex(r.extra.value < p->count() ? r.extra.value : -1);
      return p;
    }
    case Kind::Slider: {
      // The shape picks the direction: 20 wide and 100 high is vertical, while a square is
      // horizontal.
      auto* s = new QSlider(r.rect.height > r.rect.width ? Qt::Vertical : Qt::Horizontal, parent);
      // The range goes first because QSlider limits a value to the range it has at that moment;
      // under its initial 0 to 99, a value of 150 would be cut to 99.
      s->setRange(r.extra.minimum, r.extra.maximum);
      s->setValue(r.extra.value);
      return s;
    }
    case Kind::UpDownArrows:
      return new UpDownArrows(parent);
    case Kind::Canvas:
      return new PictureCanvas(parent);
    case Kind::GroupBox:
      return new QGroupBox(textOf(r), parent);
    case Kind::TabPanel: {
      auto* t = new TabPanel(parent);
      for (const QString& caption : linesOf(r)) t->addTab(caption);
      // Only after the tabs exist, since QTabBar ignores an index it does not have.
      t->setValue(r.extra.value);
      return t;
    }
    case Kind::DisclosureTriangle: {
      auto* d = new DisclosureTriangle(parent);
      d->setValue(r.flags & Checked);
      return d;
    }
    case Kind::ListBox: {
      auto* l = new QTreeWidget(parent);
      const QStringList headings = linesOf(r);
      // The larger count wins, and missing headings are filled with blanks: 3 columns with the
      // text "Name\nSize" give Name, Size and an empty third heading.
      l->setColumnCount(std::max<int>(r.extra.columns, static_cast<int>(headings.size())));
      QStringList labels = headings;
      while (labels.size() < l->columnCount()) labels << QString();
      l->setHeaderLabels(labels);
      return l;
    }
    case Kind::ProgressBar: {
      auto* p = new QProgressBar(parent);
      p->setRange(r.extra.minimum, r.extra.maximum);
      p->setValue(r.extra.value);
      return p;
    }
    case Kind::Timer: {
      // Belongs to the content widget whatever parent the row names, and so lives as long as the
      // content does.
      auto* t = new QTimer(content_);
      t->setInterval(r.extra.period);
      t->setSingleShot(r.extra.mode == TimerSingle);
      // Starts during the build, but a QTimer fires only once the event loop runs.
      if (r.extra.mode != TimerOff) t->start();
      return t;
    }
    case Kind::Custom:
      return r.extra.make(parent);
  }
  return nullptr;
}

bool WindowBuilder::build(std::span<const ControlRow> rows) {
  if (!check(rows)) return false;
  for (const ControlRow& r : rows) {
    QWidget* parent = content_;
    if (r.parent && *r.parent) {
      const QString parentName = QString::fromUtf8(r.parent);
      parent = qobject_cast<QWidget*>(find(parentName));
      // The table counts pages from 1 and the panel from 0, so page 2 becomes page(1); page 0
      // keeps the panel itself as parent.
      if (auto* panel = qobject_cast<TabPanel*>(parent); panel && r.page > 0)
        parent = panel->page(r.page - 1);
    }
    QObject* made = make(r, parent);
    const QString name = QString::fromUtf8(r.name);
    // UpDownArrows names its two halves in answer to this call.
    made->setObjectName(name);
    // A timer is no widget, so it gets neither look nor place, but it is still recorded by name.
    if (auto* w = qobject_cast<QWidget*>(made)) {
      applyCommon(w, r);
      // The rectangle is in window coordinates and is converted by the parent's current position,
      // which is already set because the parent's row came earlier.
      anchors_.add(w, QRect(r.rect.left, r.rect.top, r.rect.width, r.rect.height), r.anchors);
    }
    created_->emplace_back(name, made);
  }
  applyTabOrder(rows);
  return true;
}

void WindowBuilder::applyTabOrder(std::span<const ControlRow> rows) {
  // The window's keyboard rules learn the table's containers and focus
  // indices; the chain is made now and again when the window first shows,
  // once the window has set its focus policies.
  KeyboardRules* rules = KeyboardRules::of(content_);
  for (const ControlRow& r : rows) {
    auto* w = qobject_cast<QWidget*>(find(QString::fromUtf8(r.name)));
    if (!w || r.kind == Kind::Timer) continue;
    const bool container = r.kind == Kind::GroupBox || r.kind == Kind::TabPanel;
    // A missing parent is passed as an empty name, which the rules read as the window itself.
    rules->add(w, QString::fromUtf8(r.parent ? r.parent : ""), r.page, r.tabOrder, container,
               r.kind == Kind::TabPanel);
  }
  rules->apply();
}

// Returns the first match in creation order, or null; check keeps names unique within the records,
// so there is at most one match among built controls.
QObject* WindowBuilder::find(const QString& name) const {
  for (const auto& [n, o] : *created_)
    if (n == name) return o;
  return nullptr;
}

}  // namespace kit
