/*
 * Maps a value between two bounds to a knob position in pixels and back, and composes strip and
 * knob into a picture that painting merely copies out. Value and the mouse handlers set knobX;
 * doValueChange then derives myvalue from it, reports it when it differs from lastValue and
 * redraws. The buffers must exist first, so showing the control or calling Value opens it.
 */
#include "ui/kit/RangeSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/UiPictures.h"

namespace {

// One row per slider class: its name, the resource picture of its gradient
// and the side of its knob.
struct ClassRow {
  const char* name;
  const char* gradient;
  bool top;
};

// Indexed directly by the Class enum, so the rows must keep the enum's order and number.
const ClassRow kClasses[] = {
    {"ColorTopSlider", "color-top", true},           {"ColorBtmSlider", "Color-btm", false},
    {"BrightnessTopSlider", "Brightness-Top", true}, {"BrightnessBtmSlider", "Brightness-Btm", false},
    {"SatTopSlider", "Saturation-Top", true},        {"SatBtmSlider", "Saturation-Btm", false},
    {"LuminanceTopSlider", "color-top", true},       {"LuminanceBtmSlider", "Color-btm", false},
    {"LuminanceDropSlider", "Brightness-Top", true},
};

// The strip every class draws: columns 7 to 193, nine rows from the strip
// row of its layout.
constexpr int kStripLeft = 7;
constexpr int kStripWidth = 187;
constexpr int kStripHeight = 9;
constexpr int kKnobWidthWithoutPicture = 19;

QImage knobPicture(int size) {
  const PicturePtr p =
      UiPicture(size == 1 ? QStringLiteral("BtmSliderKnob") : QStringLiteral("TopSliderKnob"));
  return p ? p->toArgb() : QImage();
}

}  // namespace

RangeSlider::RangeSlider(Class sliderClass, QWidget* parent) : QWidget(parent), class_(sliderClass) {
  setFocusPolicy(Qt::NoFocus);
}

const char* RangeSlider::className() const { return kClasses[class_].name; }

bool RangeSlider::knobOnTop() const { return kClasses[class_].top; }

// Before opening there is no knob image yet, so the width comes from the resource picture or the
// fallback.
int RangeSlider::knobWidth() const {
  if (!knob.isNull()) return knob.width();
  const QImage picture = knobPicture(size);
  return picture.isNull() ? kKnobWidthWithoutPicture : picture.width();
}

// The distance the knob's left edge can move: a control 200 pixels wide with a 19 pixel knob gives
// 181.
double RangeSlider::travel() const { return std::max(1, width() - knobWidth()); }

double RangeSlider::range() const { return std::max(1, maximum - minimum); }

void RangeSlider::Event_Open() {
  if (isOpen()) return;
  initialize();
  repaint();
}

void RangeSlider::initialize() {
  const QImage picture = knobPicture(size);
  const int w = picture.isNull() ? kKnobWidthWithoutPicture : picture.width();
  resize(width(), w);
  knob = QImage(w, w, QImage::Format_ARGB32_Premultiplied);
  knob.fill(Qt::transparent);
  if (!picture.isNull()) {
    QPainter p(&knob);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), picture, QRect(0, 0, w, w));
  }
  // isOpen tests this buffer, so creating it is what marks the control as open.
  sliderBody = QImage(std::max(1, width()), w, QImage::Format_ARGB32_Premultiplied);
  // With bounds 0 to 100, a travel of 181 and myvalue 50, the knob stands at 90.5. Nothing clamps
  // here, so myvalue must already lie within the bounds.
  knobX = static_cast<float>(((myvalue - minimum) * travel()) / range());
  // The opened value counts as reported, so the first Value that moves the
  // knob away from it is reported and drawn.
  lastValue = myvalue;
}

void RangeSlider::Value(double x) {
  if (!isOpen()) Event_Open();
  if (x > maximum)
    x = maximum;
  else if (x < minimum)
    x = minimum;
  myvalue = x;
  knobX = static_cast<float>(((x - minimum) * travel()) / range());
  doValueChange();
}

// The knob decides the value: at 90 of a travel of 181, bounds 0 to 100 give about 49.72. As knobX
// is a float, a value set through Value can come back slightly rounded.
void RangeSlider::doValueChange() {
  myvalue = ((static_cast<double>(knobX) * range()) / travel()) + minimum;
  if (myvalue == lastValue) return;
  emit valueChanged(myvalue);
  lastValue = myvalue;
  repaint();
}

// Exactly 5 pixels outside still counts as inside: at a width of 200, x = 205 stays and x = 206
// cancels.
bool RangeSlider::shouldCancel(int x, int y) const {
  if (!allowCancel) return false;
  return x < -5 || x > width() + 5 || y < -5 || y > height() + 5;
}

bool RangeSlider::Event_MouseDown(int, int) {
  // A press does not move the knob; it only keeps the position a cancelled drag returns to.
  xDown = knobX;
  return true;
}

void RangeSlider::Event_MouseDrag(int x, int y) {
  // Centres the knob on the pointer: x = 100 with a 19 pixel knob gives 90.5, then the ends of the
  // travel limit it.
  knobX = static_cast<float>(x - knobWidth() / 2.0);
  if (knobX < 0) knobX = 0;
  if (knobX > travel()) knobX = static_cast<float>(travel());
  if (shouldCancel(x, y)) {
    // Only the position goes back here; the picture follows at the next drag step inside or at the
    // release.
    knobX = xDown;
    return;
  }
  if (liveScroll)
    doValueChange();
  else
    repaint();
}

// The release point only decides about cancelling; the value comes from the last drag step, so a
// click without movement leaves the knob in place.
void RangeSlider::Event_MouseUp(int x, int y) {
  if (shouldCancel(x, y)) knobX = xDown;
  doValueChange();
  emit MouseUp();
  // Needed although doValueChange draws too: that one returns early when the value is unchanged,
  // as after a cancelled drag.
  repaint();
}

void RangeSlider::repaint() {
  if (sliderBody.isNull()) return;
  const bool top = knobOnTop();
  const QRect strip(kStripLeft, top ? 9 : 0, kStripWidth, kStripHeight);
  sliderBody.fill(Qt::transparent);
  {
    QPainter p(&sliderBody);
    // The strip is opaque: white where the gradient picture does not reach.
    p.fillRect(strip, Qt::white);
    if (const PicturePtr gradient = UiPicture(QString::fromLatin1(kClasses[class_].gradient))) {
      p.setClipRect(strip);
      p.drawImage(QPoint(0, 0), gradient->image());
      p.setClipping(false);
    }
    const int column = static_cast<int>(knobX);  // knobX is never negative
    p.drawImage(QPoint(column, top ? 0 : -2), knob);
  }
  backdrop_ = sliderBody.copy();
  update();
}

void RangeSlider::paintEvent(QPaintEvent*) {
  if (backdrop_.isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), backdrop_);
}

void RangeSlider::showEvent(QShowEvent* event) {
  Event_Open();
  QWidget::showEvent(event);
}

namespace {
QPoint wholePixels(const QMouseEvent* e) {
  // Rounds down on both sides of zero: -0.5 becomes -1, where a plain cast would give 0.
  return {static_cast<int>(std::floor(e->position().x())), static_cast<int>(std::floor(e->position().y()))};
}
}  // namespace

void RangeSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_) {
    event->ignore();
    return;
  }
  const QPoint at = wholePixels(event);
  pressed_ = Event_MouseDown(at.x(), at.y());
  event->setAccepted(pressed_);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) {
    event->ignore();
    return;
  }
  const QPoint at = wholePixels(event);
  Event_MouseDrag(at.x(), at.y());
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = false;
  const QPoint at = wholePixels(event);
  Event_MouseUp(at.x(), at.y());
}

void RangeSlider::enterEvent(QEnterEvent* event) {
  emit MouseEnter();
  QWidget::enterEvent(event);
}
