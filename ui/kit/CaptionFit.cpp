/*
 * Measures a control's text in its own font against the room the current style leaves for it, and
 * shrinks the font until the text fits. captionFits picks the measuring function by the control's
 * class; fitCaption calls it in a loop and lowers the font one step between calls. The control's
 * size is taken as given, so it has to be set before fitCaption runs.
 */
#include "ui/kit/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>

#include "ui/kit/TabPanel.h"
#include "ui/kit/TextSize.h"

namespace kit {

namespace {

// The text without the mnemonic marks a button or box draws without.
QString shown(QString text) { return text.remove(QLatin1Char('&')); }

bool labelFits(const QLabel* l) {
  const QString text = l->text();
  // Rich text is not measured, because its tags would count as text.
  if (text.isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull()) return true;
  const QFontMetrics fm(l->font());
  QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  if (l->wordWrap()) {
    // The width is fixed and the height nearly unlimited, so the result shows how tall the wrapped
    // text grows; one word wider than the box still fails on width.
    const QRect need =
        fm.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap | l->alignment(), text);
    return need.width() <= box.width() && need.height() <= box.height() + 1;
  }
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (fm.horizontalAdvance(line) > box.width()) return false;
  }
  // One pixel too many is tolerated: two lines of 15 need 30 and pass in a box 29 high.
  return fm.height() * static_cast<int>(text.count(QLatin1Char('\n')) + 1) <= box.height() + 1;
}

bool buttonFits(const QAbstractButton* b) {
  const QString text = shown(b->text());
  if (text.isEmpty()) return true;
  const QFontMetrics fm(b->font());
  int room = b->width();
  if (qobject_cast<const QCheckBox*>(b)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, b) +
            b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, b);
  } else {
    // Any button that is not a check box is measured by the push button contents rectangle, which
    // the style works out from these options.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    // A 16-pixel icon takes 20 from the room, 4 of them as a gap to the text.
    if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
  }
  return fm.horizontalAdvance(text) <= room && fm.height() <= b->height() + 1;
}

bool fieldFits(const QLineEdit* f) {
  // displayText is what is drawn, so a password field is measured by its mask characters.
  const QString text = f->displayText();
  if (text.isEmpty()) return true;
  QStyleOptionFrame opt;
  opt.initFrom(f);
  opt.lineWidth = f->hasFrame() ? f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, f) : 0;
  const QMargins m = f->textMargins();
  const QRect box = f->style()->subElementRect(QStyle::SE_LineEditContents, &opt, f).marginsRemoved(m);
  // The field keeps two pixels each side of its text.
  return QFontMetrics(f->font()).horizontalAdvance(text) <= box.width() - 4;
}

bool menuFits(const QComboBox* c) {
  const QString text = c->currentText();
  if (text.isEmpty()) return true;
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.currentText = text;
  // The edit field part leaves out the arrow.
  const QRect box = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  return QFontMetrics(c->font()).horizontalAdvance(text) <= box.width();
}

// A title 84 wide needs a box at least 100 wide.
bool groupFits(const QGroupBox* g) {
  const QString text = shown(g->title());
  if (text.isEmpty()) return true;
  const QFontMetrics fm(g->font());
  // The title's frame gap: a few pixels of margin each side of its text.
  return fm.horizontalAdvance(text) + 16 <= g->width();
}

bool tabsFit(const TabPanel* t) {
  const QTabBar* bar = t->tabBar();
  // The strip asks for the width of all its tabs side by side.
  return bar->sizeHint().width() <= t->width();
}

void setPixels(QWidget* w, int pixels) {
  QFont f = w->font();
  f.setPixelSize(pixels);
  w->setFont(f);
}

}  // namespace

bool captionFits(const QWidget* control) {
  if (auto* t = qobject_cast<const TabPanel*>(control)) return tabsFit(t);
  if (auto* l = qobject_cast<const QLabel*>(control)) return labelFits(l);
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) return buttonFits(b);
  if (auto* f = qobject_cast<const QLineEdit*>(control)) return fieldFits(f);
  if (auto* c = qobject_cast<const QComboBox*>(control)) return menuFits(c);
  if (auto* g = qobject_cast<const QGroupBox*>(control)) return groupFits(g);
  return true;
}

bool fitCaption(QWidget* control) {
  if (!control) return true;
  // A tab panel's captions are on its strip, which keeps its own font.
  QWidget* face = control;
  if (auto* t = qobject_cast<TabPanel*>(control)) face = t->tabBar();
  // A caption of size 9 that never fits is tried at 9, 8 and 7; then the limit ends the loop with
  // false and the font stays at 7.
  while (!captionFits(control)) {
    const int size = textSizeOf(face->font());
    if (size <= kSmallestFittedSize) return false;
    setPixels(face, size - 1);
    if (face != control) {
      // The strip takes the width its tabs now ask for.
      QResizeEvent resized(control->size(), control->size());
      // The panel's size is unchanged, so the event is sent by hand, and it is handled before the
      // next check.
      QCoreApplication::sendEvent(control, &resized);
    }
  }
  return true;
}

}  // namespace kit
