// The label controls: font fitting of LabelAutoSize, double clicks of ClickLabel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

#include "support/OperatorInput.h"
#include "ui/kit/ClickLabel.h"
#include "ui/kit/LabelAutoSize.h"
#include "ui/kit/TextSize.h"

namespace {

// Width of a text at a size, measured the way the label measures it.
int widthAt(const LabelAutoSize& label, const QString& text, int points) {
  static QImage scratch(1, 1, QImage::Format_RGB32);
  QFont f(label.font().family());
  kit::applyTextSize(f, points);
  f.setBold(label.font().bold());
  return static_cast<int>(std::floor(QFontMetricsF(f, &scratch).horizontalAdvance(text)));
}

struct Fixture {
  LabelAutoSize label;
  Fixture(int width, int size) {
    label.resize(width, 20);
    QFont f = label.font();
    kit::applyTextSize(f, size);
    label.setFont(f);
  }
  int size() const { return label.font().pixelSize(); }
};

}  // namespace

TEST(LabelAutoSize, EmptyAndMultiLineKeepTheirSizeAndReport) {
  for (bool multiLine : {false, true}) {
    Fixture fx(50, 9);
    fx.label.setMultiLine(multiLine);
    QSignalSpy spy(&fx.label, &LabelAutoSize::ItemChanged);
    fx.label.setText(multiLine ? QString(200, 'W') : QString());
    EXPECT_EQ(fx.size(), 9);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 9);
  }
}

TEST(LabelAutoSize, AtItsBoundAlreadyNothingChangesAndNothingIsRaised) {
  {
    Fixture fx(20, 5);  // too wide, already at minsize
    QSignalSpy spy(&fx.label, &LabelAutoSize::ItemChanged);
    fx.label.setText("A rather long file name.png");
    EXPECT_EQ(fx.size(), 5);
    EXPECT_EQ(spy.count(), 0);
  }
  {
    Fixture fx(400, 11);  // fits, already at maxsize
    QSignalSpy spy(&fx.label, &LabelAutoSize::ItemChanged);
    fx.label.setText("a.png");
    EXPECT_EQ(fx.size(), 11);
    EXPECT_EQ(spy.count(), 0);
  }
}

TEST(LabelAutoSize, ShrinksToTheLargestFittingSizeAndGrowsBackOnePointAtATime) {
  Fixture fx(120, 11);
  fx.label.minsize = 5;
  fx.label.maxsize = 11;
  QSignalSpy spy(&fx.label, &LabelAutoSize::ItemChanged);
  const QString longName = "Wedding Backdrop Landscape 2026.png";
  ASSERT_GT(widthAt(fx.label, longName, 11), 120);
  fx.label.setText(longName);
  const int s = fx.size();
  EXPECT_GE(s, 5);
  EXPECT_LT(s, 11);
  if (s > 5) {
    EXPECT_LE(widthAt(fx.label, longName, s), 120);
  }
  EXPECT_GT(widthAt(fx.label, longName, s + 1), 120);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), s);

  // A short name grows back, never beyond maxsize.
  fx.label.setText("b.png");
  EXPECT_EQ(fx.size(), 11);
  EXPECT_EQ(fx.label.text(), "b.png");
}

TEST(LabelAutoSize, GrowingStopsAtTheFirstSizeThatReachesTheWidth) {
  Fixture fx(0, 6);
  const QString text = "Not Selected";
  // A width the text reaches somewhere between 6 and 30 points.
  const int width = widthAt(fx.label, text, 9) + 1;
  fx.label.resize(width, 20);
  fx.label.maxsize = 30;
  fx.label.setText(text);
  const int s = fx.size();
  EXPECT_GE(widthAt(fx.label, text, s), width);
  EXPECT_LT(widthAt(fx.label, text, s - 1), width);
}

namespace {

// A label on a window of its own, shown, for the operator's clicks.
struct ShownLabel {
  QWidget window;
  ClickLabel* label = new ClickLabel(&window);
  QSignalSpy spy{label, &ClickLabel::DoubleClick};
  ShownLabel() {
    window.resize(120, 40);
    label->setGeometry(0, 0, 100, 30);
    label->setText("Corner");
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

}  // namespace

TEST(ClickLabel, DoubleClickNeedsTheSamePointWithinTheInterval) {
  qint32 now = 1000;
  ClickLabel::setTickSource([&now] { return now; });
  const qint32 d = static_cast<qint32>(QApplication::doubleClickInterval() * 60 / 1000);
  ASSERT_GT(d, 1);

  // Clicks apart in the window system's time, so that only the label's own
  // rule (its ticks) can make a double click of them.
  struct Case {
    int dx;
    qint32 dt;
    int expected;
  } cases[] = {{0, d - 1, 1}, {0, d, 0}, {1, 0, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    ShownLabel s;
    testsupport::click(s.label, QPoint(10, 7));
    now += c.dt;
    testsupport::click(s.label, QPoint(10 + c.dx, 7));
    EXPECT_EQ(s.spy.count(), c.expected) << "dx " << c.dx << " dt " << c.dt;
    if (c.expected && !s.spy.isEmpty()) {
      EXPECT_EQ(s.spy.at(0).at(0).toInt(), 10);
    }
  }

  // Three quick clicks at one point make two double clicks.
  {
    ShownLabel s;
    for (int i = 0; i < 3; ++i) testsupport::click(s.label, QPoint(3, 3));
    EXPECT_EQ(s.spy.count(), 2);
  }
  // The operator's double click, which the window system also reports as
  // one, is one double click.
  {
    ShownLabel s;
    testsupport::doubleClick(s.label, QPoint(3, 3));
    EXPECT_EQ(s.spy.count(), 1);
  }
  ClickLabel::setTickSource({});
}
