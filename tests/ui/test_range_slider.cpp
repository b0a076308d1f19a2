// The picture-knob range slider: dragging, releasing, setting from code, what
// it reports and when, what it shows, and its pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "support/OperatorInput.h"
#include "ui/UiPictures.h"
#include "ui/kit/RangeSlider.h"

namespace {

// Reads the knob's place, which the control keeps to itself.
class Probe : public RangeSlider {
 public:
  using RangeSlider::knobX;
  using RangeSlider::RangeSlider;
};

// A slider as the chroma window lays them out: 202 x 19, 0 to 1.
struct Laid {
  // The bounds and the opening value are plain fields, set before the geometry and the show so
  // that the slider opens with them in place.
  explicit Laid(RangeSlider::Class c = RangeSlider::SatTopSlider, int size = 0, int minimum = 0,
                int maximum = 1, double preset = 0)
      : slider(c, &window) {
    window.resize(260, 80);
    slider.size = size;
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.myvalue = preset;
    slider.setGeometry(27, 30, 202, 19);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The operator's pointer, at points of the slider: the window routes it,
  // so the press's grab decides who gets the drag and the release.
  void press(int x) { testsupport::press(&slider, QPoint(x, 9)); }
  // Row 9 is the middle of the 19 rows; tests pass another y to leave the control.
  void drag(int x, int y = 9) { testsupport::moveTo(&slider, QPoint(x, y)); }
  void release(int x, int y = 9) { testsupport::release(&slider, QPoint(x, y)); }

  // The window must stay declared before the slider. Members are destroyed in reverse, so the
  // slider leaves its parent first; otherwise the window would try to delete a child that is not
  // on the heap.
  QWidget window;
  Probe slider;
};

bool opaque(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 0; }

}  // namespace

// The knob's centre follows the pointer: its place is x - 9.5, held within 0 to 183, which is the
// width 202 less the knob's 19. So x 100 gives 90.5 and a value of 90.5 / 183, about 0.4945, while
// x 200 gives 190.5 and is held at 183.
TEST(RangeSlider, DragsPutTheKnobWhereThePointerIsAndTheReleaseSettlesIt) {
  struct Case {
    int x;
    float knobX;
  } cases[] = {{3, 0.0f}, {100, 90.5f}, {200, 183.0f}, {-40, 0.0f}, {228, 183.0f}};
  for (const Case& c : cases) {
    Laid l;
    EXPECT_EQ(l.slider.height(), 19);
    l.press(50);
    l.drag(c.x);
    l.release(c.x);
    EXPECT_EQ(l.slider.knobX, c.knobX) << c.x;
    // The comparison is exact, so the expected value is computed in double from the float place;
    // another order of operations could round differently.
    EXPECT_EQ(l.slider.myvalue, (static_cast<double>(c.knobX) * 1) / 183 + 0) << c.x;
  }
}

TEST(RangeSlider, ValueClampsAndKeepsTheValueOfTheKnobsPlace) {
  Laid l;
  l.slider.Value(2);
  EXPECT_EQ(l.slider.myvalue, 1.0);
  EXPECT_EQ(l.slider.knobX, 183.0f);
  l.slider.Value(-3);
  EXPECT_EQ(l.slider.myvalue, 0.0);
  EXPECT_EQ(l.slider.knobX, 0.0f);
  // This value is 32.5 / 183, and a float holds 32.5 exactly, so the place and the value both come
  // back unchanged.
  l.slider.Value(0.1775956284153005);
  EXPECT_EQ(l.slider.knobX, 32.5f);
  EXPECT_EQ(l.slider.myvalue, 32.5 / 183);
  // A value between knob places comes back as the value of the place.
  l.slider.Value(0.1);
  // 0.1 * 183 is about 18.3, which a float can only approximate. Dividing that float by 183 gives
  // a value slightly off 0.1, and that is what the slider keeps.
  const float k = static_cast<float>(0.1 * 183);
  EXPECT_EQ(l.slider.myvalue, static_cast<double>(k) / 183);
  EXPECT_NE(l.slider.myvalue, 0.1);
}

TEST(RangeSlider, ReportsOnlyNewValuesAndAtTheReleaseBeforeMouseUp) {
  Laid l;
  std::vector<std::string> seen;
  QObject::connect(&l.slider, &RangeSlider::valueChanged,
                   [&](double v) { seen.push_back("value " + std::to_string(v)); });
  QObject::connect(&l.slider, &RangeSlider::MouseUp, [&] { seen.push_back("up"); });

  l.slider.Value(0.5);
  ASSERT_EQ(seen.size(), 1u);
  l.slider.Value(l.slider.myvalue);  // the value last reported
  EXPECT_EQ(seen.size(), 1u);

  seen.clear();
  l.press(60);
  for (int x : {70, 80, 150}) l.drag(x);
  EXPECT_TRUE(seen.empty()) << "nothing is reported during a drag";
  l.release(150);
  ASSERT_EQ(seen.size(), 2u);
  // Finding the prefix at position 0 is a starts-with test; the number after it is not compared.
  EXPECT_EQ(seen[0].rfind("value ", 0), 0u);
  EXPECT_EQ(seen[1], "up");

  // A press and release that leave the value where it was: MouseUp alone.
  seen.clear();
  // The knob still stands at 140.5 from the drag to 150. Following the pointer to x 10 would put
  // it at 0.5 and report a value, so a press without a drag must not move it.
  l.press(10);
  l.release(10);
  EXPECT_EQ(seen, std::vector<std::string>{"up"});
}

TEST(RangeSlider, AnAcceptedPressKeepsTheDragAndTheReleaseOutsideTheControl) {
  Laid l;
  QSignalSpy ups(&l.slider, &RangeSlider::MouseUp);
  l.press(100);
  l.drag(180, 45);  // below the control, inside the window
  // The pointer's place would be 220.5, held at 183. Being 26 rows below the control does not undo
  // the drag here, as the test never turns allowCancel on.
  l.release(230, 45);
  EXPECT_EQ(ups.count(), 1);
  EXPECT_EQ(l.slider.knobX, 183.0f);
  EXPECT_EQ(l.slider.myvalue, 1.0);
}

TEST(RangeSlider, ValueFromTheMouseUpHandlerIsReportedBeforeTheFinalRedraw) {
  Laid l;
  QObject::connect(&l.slider, &RangeSlider::MouseUp, [&] { l.slider.Value(0.25); });
  l.press(100);
  l.drag(150);
  l.release(150);
  EXPECT_EQ(l.slider.knobX, static_cast<float>(0.25 * 183));
  // The picture shows the knob at the place the handler gave it.
  const int column = static_cast<int>(l.slider.knobX);
  EXPECT_TRUE(opaque(l.slider.backdrop(), column + 9, 3));
  EXPECT_FALSE(opaque(l.slider.backdrop(), 150 - 9 + 9, 3));
}

TEST(RangeSlider, OpeningCountsTheOpenedValueAsReported) {
  // The edge desaturation slider opens at -1: a first Value(0) must report
  // and move the knob.
  Laid l(RangeSlider::LuminanceDropSlider, 0, -1, 0, -1);
  EXPECT_EQ(l.slider.knobX, 0.0f);
  QSignalSpy spy(&l.slider, &RangeSlider::valueChanged);
  // With bounds -1 and 0, the value -1 is place 0 and the value 0 is place 183. If the slider took
  // 0 as already reported when it opened, this call would be silent.
  l.slider.Value(0);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toDouble(), 0.0);
  EXPECT_EQ(l.slider.knobX, 183.0f);
  EXPECT_TRUE(opaque(l.slider.backdrop(), 183 + 9, 3));
  l.slider.Value(-1);
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(l.slider.myvalue, -1.0);
}

TEST(RangeSlider, ShowsTheStripAndTheKnobAndNothingElse) {
  struct Case {
    RangeSlider::Class c;
    int size;
    int stripTop;
    // A knobRow of -2 puts the knob's top two rows above the control, so the shown row 0 is the
    // knob's row 2.
    int knobRow;
  } cases[] = {{RangeSlider::ColorTopSlider, 0, 9, 0}, {RangeSlider::ColorBtmSlider, 1, 0, -2}};
  for (const Case& c : cases) {
    Laid l(c.c, c.size);
    l.slider.Value(0.5);
    const int k = static_cast<int>(l.slider.knobX);
    const QImage knob = UiPicture(c.size ? "BtmSliderKnob" : "TopSliderKnob")->toArgb();
    ASSERT_EQ(knob.width(), 19);
    const QImage shown = l.slider.backdrop();
    ASSERT_EQ(shown.size(), QSize(202, 19));
    int knobPixels = 0;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 202; ++x) {
        // The strip covers columns 7 to 193 and nine rows. It is tested first because it is opaque
        // with or without the knob over it.
        const bool inStrip = x >= 7 && x <= 193 && y >= c.stripTop && y < c.stripTop + 9;
        const int kx = x - k, ky = y - c.knobRow;
        const bool inKnob = kx >= 0 && kx < 19 && ky >= 0 && ky < 19 && qAlpha(knob.pixel(kx, ky)) > 0;
        // Counts the knob's pixels outside the strip; without the count, an entirely transparent
        // knob picture would pass the loop.
        knobPixels += inKnob && !inStrip;
        if (inStrip)
          EXPECT_EQ(qAlpha(shown.pixel(x, y)), 255) << x << "," << y;
        else if (!inKnob)
          EXPECT_EQ(qAlpha(shown.pixel(x, y)), 0) << x << "," << y;
        else
          EXPECT_EQ(qAlpha(shown.pixel(x, y)), qAlpha(knob.pixel(kx, ky))) << x << "," << y;
      }
    EXPECT_GT(knobPixels, 20) << "the knob stands out of the strip";
  }
}

// The margin is counted from the size, not the last pixel: x 207 and y 24 still follow the
// pointer, 208 and 25 cancel, as do -6 on either axis.
TEST(RangeSlider, CancelZoneFiveOutsideAndNoRedrawWhileCancelled) {
  struct Case {
    int x, y;
    bool cancels;
  } cases[] = {{202 + 5, 9, false},  {202 + 6, 9, true},  {-5, 9, false},   {-6, 9, true},
               {100, 19 + 5, false}, {100, 19 + 6, true}, {100, -5, false}, {100, -6, true}};
  for (const Case& c : cases) {
    Laid l;
    l.slider.allowCancel = true;
    l.slider.Value(0.25);
    const float before = l.slider.knobX;
    l.press(60);
    l.drag(150);  // drawn at 140.5
    const QImage drawn = l.slider.backdrop();
    l.drag(c.x, c.y);
    if (c.cancels) {
      EXPECT_EQ(l.slider.backdrop(), drawn) << "a cancelled drag step draws nothing";
    }
    l.release(c.x, c.y);
    // A cancelled release returns the knob to 45.75, its place before the press. Otherwise the
    // usual rule holds: x 207 gives 197.5, held at 183.
    const float expected = c.cancels ? before : std::clamp(static_cast<float>(c.x - 9.5), 0.0f, 183.0f);
    EXPECT_EQ(l.slider.knobX, expected) << c.x << "," << c.y;
  }
}

// Equal bounds leave a range of 0 to divide by, and a width of 10 is less than the knob's 19, so
// the travel would be -9.
TEST(RangeSlider, EqualBoundsOrANarrowControlGiveFiniteValues) {
  QWidget window;
  RangeSlider equal(RangeSlider::SatTopSlider, &window);
  equal.minimum = equal.maximum = 3;
  equal.setGeometry(0, 0, 202, 19);
  equal.Value(3);
  EXPECT_TRUE(std::isfinite(equal.myvalue));
  RangeSlider narrow(RangeSlider::SatTopSlider, &window);
  narrow.maximum = 1;
  narrow.setGeometry(0, 30, 10, 19);
  narrow.Value(0.5);
  EXPECT_TRUE(std::isfinite(narrow.myvalue));
  EXPECT_GE(narrow.myvalue, 0.0);
  EXPECT_LE(narrow.myvalue, 1.0);
}

TEST(RangeSlider, GradientColumnsShowTheValueUnderTheKnobsCentre) {
  // Each picture is opaque over the strip of its layout only.
  const QImage hue = UiPicture("color-top")->toArgb();
  const QImage value = UiPicture("Brightness-Btm")->toArgb();
  const QImage saturation = UiPicture("Saturation-Top")->toArgb();
  for (const QImage& g : {hue, value, saturation}) ASSERT_EQ(g.size(), QSize(202, 19));
  EXPECT_EQ(qAlpha(hue.pixel(100, 8)), 0);
  EXPECT_EQ(qAlpha(hue.pixel(6, 12)), 0);
  EXPECT_EQ(qAlpha(value.pixel(100, 9)), 0);
  for (int c = 7; c <= 193; c += 3) {
    // Inverts the knob's placement: column 100 stands for 90.5 / 183. Columns 7 and 193 fall just
    // outside the travel and are held at 0 and 1.
    const double v = std::clamp((c - 9.5) / 183, 0.0, 1.0);
    for (int row : {0, 4, 8}) {
      EXPECT_EQ(qAlpha(value.pixel(c, row)), 255);
      // Brightness is stored in steps of 1/255, so rounding to the nearest step errs by at most
      // half a step; 0.6 leaves a little room.
      EXPECT_NEAR(QColor(value.pixel(c, row)).valueF(), v, 0.6 / 255) << c;
      EXPECT_NEAR(QColor(saturation.pixel(c, row + 9)).hsvSaturationF(), v, 1.0 / 255 + 1e-9) << c;
      // Hue is a circle: 0 and 1 are the same red, so near the ends the colour read back could
      // give either number.
      if (v > 0.005 && v < 0.995) {
        EXPECT_NEAR(QColor(hue.pixel(c, row + 9)).hsvHueF(), v, 0.006) << c;
      }
    }
  }
}
