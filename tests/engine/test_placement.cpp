// How a copy is laid on its sheet and which stored page setups are used:
// pure arithmetic, run under the sanitizers too (extreme offsets must not
// overflow).
#include <gtest/gtest.h>

#include <QImage>
#include <limits>
#include <vector>

#include "PageSetups.h"
#include "engine/PrintStep.h"
#include "platform/PrinterPageSetup.h"

namespace {

using testengine::sixByFour;

// A grey picture with a red top-left corner.
QImage markers(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(128, 128, 128));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  return img;
}

}  // namespace

TEST(PrintPlacement, ExtremeOffsetsSaturateInsteadOfOverflowing) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct C {
    QSize page, picture;
    bool turned;
    int top, left;
    QPoint at;
  };
  const std::vector<C> cases = {
      {{1800, 1200}, {1850, 1250}, false, kMax, kMax, {kMax - 25, kMax - 25}},
      {{1800, 1200}, {1850, 1250}, false, kMin, kMin, {kMin, kMin}},
      // Minus the smallest top offset does not fit 32 bits.
      {{1800, 1200}, {100, 100}, true, kMin, 0, {kMax, 550}},
      {{1800, 1200}, {100, 100}, true, kMax, kMin, {kMin + 1 + 850, kMin + 550}},
  };
  for (const C& c : cases)
    EXPECT_EQ(PrintStep::placement(c.page, c.picture, c.turned, c.top, c.left), c.at)
        << c.top << " " << c.left << " turned " << c.turned;
}

TEST(PrintPlacement, LayingLeavesOutOffsetsThatPutThePictureOffTheSheetAndRefusesNoArea) {
  const QImage picture = markers(400, 300);
  const QSize area(1800, 1200);
  const QSize page(432, 288);
  // The sheet: 30 dots of margin around the area.
  const QRect sheet(-30, -30, 1860, 1260);
  struct C {
    int top, left;
    bool leftOut;
    QPoint at;
  };
  const std::vector<C> cases = {
      {0, 0, false, {700, 450}},
      {600, -800, false, {-100, 1050}},  // partly off, partly on: kept
      {760, 0, false, {700, 1210}},      // in the bottom margin only
      {1200, 0, true, {700, 450}},       // wholly below the sheet
      {0, -1130, true, {700, 450}},      // wholly left of it
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), true, {700, 450}},
  };
  for (const C& c : cases) {
    const PrintStep::Laid laid =
        PrintStep::lay(picture, area, page, PrintStep::Layout::pixelPerDot(c.top, c.left), sheet);
    ASSERT_FALSE(laid.image.isNull()) << c.top << " " << c.left;
    EXPECT_EQ(laid.offsetsLeftOut, c.leftOut) << c.top << " " << c.left;
    EXPECT_EQ(laid.at, c.at) << c.top << " " << c.left;
  }
  for (const QSize empty : {QSize(0, 1200), QSize(1800, 0), QSize(-5, -5)}) {
    EXPECT_TRUE(PrintStep::lay(picture, empty, page, PrintStep::Layout::pixelPerDot(0, 0)).image.isNull());
    EXPECT_TRUE(PrintStep::lay(picture, empty, page, PrintStep::Layout::stretchToArea()).image.isNull());
  }
}

TEST(PrintPlacement, AStoredSetupWhoseMarginsLeaveNoPrintableAreaIsRefusedKeepingItsPrinter) {
  struct C {
    bool landscape;
    double left, top, right, bottom;
    bool refused;
  };
  // A 288 x 432 point paper.
  const std::vector<C> cases = {
      {false, 0, 0, 0, 0, false},        {false, 143, 0, 144, 0, false},   // one point left across
      {false, 144, 0, 144, 0, true},     {false, 0, 216, 0, 215.5, true},  // half a point down
      {true, 215, 0, 216, 0, false},     {true, 0, 144, 0, 144, true},     // turned: 432 across, 288 down
      {false, 1e300, 0, 1e300, 0, true}, {false, -10, 0, 500, 0, true},
  };
  for (const C& c : cases) {
    platform::PrinterPageSetup s = sixByFour(c.landscape);
    s.marginLeft = c.left;
    s.marginTop = c.top;
    s.marginRight = c.right;
    s.marginBottom = c.bottom;
    const platform::PrinterPageSetup back = platform::PrinterPageSetup::fromBase64(s.toBase64());
    EXPECT_EQ(back.parsed, !c.refused) << c.left << " " << c.top << " " << c.right << " " << c.bottom;
    EXPECT_EQ(back.refused.contains(QStringLiteral("no printable area")), c.refused);
    EXPECT_EQ(back.printerName, QStringLiteral("PDF"));
    if (c.refused) {
      EXPECT_EQ(back.marginLeft, 0);
    }
  }
}
