#pragma once
// A horizontal value control drawn from pictures: a gradient strip 9 pixels
// high and a picture knob dragged along it. It holds a double between two
// whole-number bounds and tells its owner when the value has changed.
//
// The nine slider classes differ only in their gradient picture and in the
// side of the strip their knob sits on; each is one row of the class table
// (RangeSlider.cpp). What the control shows is the picture its repaint()
// composed last: paintEvent only draws that picture, so a knob that repaint()
// did not move stays where it was drawn.
#include <QImage>
#include <QWidget>

class RangeSlider : public QWidget {
  Q_OBJECT
 public:
  enum Class {
    ColorTopSlider,
    ColorBtmSlider,
    BrightnessTopSlider,
    BrightnessBtmSlider,
    SatTopSlider,
    SatBtmSlider,
    LuminanceTopSlider,
    LuminanceBtmSlider,
    LuminanceDropSlider,
  };

  explicit RangeSlider(Class sliderClass, QWidget* parent = nullptr);

  Class sliderClass() const { return class_; }
  // The class's name ("ColorTopSlider").
  const char* className() const;
  // True for the classes whose knob sits above the strip.
  bool knobOnTop() const;

  // Which knob picture: 0 the top knob, 1 the bottom knob.
  int size = 0;
  int minimum = 0;
  int maximum = 0;
  // The current value; once the control has opened, change it through Value.
  double myvalue = 0;
  // Every drag step settles (and reports) the value, not only the release.
  bool liveScroll = false;
  // A drag or release more than 5 pixels outside puts the knob back.
  bool allowCancel = false;

  // Sets the value (held within minimum and maximum), moves the knob and
  // reports the value the knob's position gives, if it is new.
  void Value(double x);

  // Opening: takes the knob picture, sets the control's height to the knob's,
  // places the knob at myvalue and draws. Runs once; the owner runs it before
  // its own opening, and the control runs it itself when first shown or
  // given a value.
  void Event_Open();
  bool isOpen() const { return !sliderBody.isNull(); }

  // The picture the control shows, as composed by the last repaint().
  QImage backdrop() const { return backdrop_; }

 signals:
  void valueChanged(double value);
  // Every release of an accepted press, after the value has been settled.
  void MouseUp();
  // The pointer enters the control.
  void MouseEnter();

 protected:
  // Composes the picture the control shows: the strip of the gradient and
  // the knob at its column, transparent elsewhere.
  void repaint();

  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

  bool Event_MouseDown(int x, int y);
  void Event_MouseDrag(int x, int y);
  void Event_MouseUp(int x, int y);

  // The composition buffer, made when the control opens.
  QImage sliderBody;
  // The knob, W x W, its alpha the knob picture's mask.
  QImage knob;
  // The knob's left edge in control pixels, 0 to T.
  float knobX = 0;

 private:
  void initialize();
  void doValueChange();
  bool shouldCancel(int x, int y) const;

  // W, T and R of the design; T and R count as at least 1 so a control no
  // wider than its knob, or with equal bounds, divides by nothing.
  int knobWidth() const;
  double travel() const;
  double range() const;

  Class class_;
  QImage backdrop_;
  bool pressed_ = false;
  float xDown = 0;
  double lastValue = 0;
};
