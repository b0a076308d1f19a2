// The chroma-key pixel module and the chroma keying of a photo over a
// background.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PictureFixtures.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"

namespace {

using testpictures::filled;
using testpictures::noise;

// Hues run from 0 to 1 round the colour circle, so pure green, at 120 of 360 degrees, is 1/3.
constexpr double kGreen = 1.0 / 3.0;

// A subject (skin-coloured with a blue patch) in front of a noisy green
// screen. The subject covers x 40..79, y 20..59.
PicturePtr greenScreen() {
  auto pic = Picture::create(120, 80);
  std::mt19937 rng(7);
  // Moves a level by -10 to 10 and keeps it a byte: 200 becomes 190 to 210. The fixed seed gives
  // the same picture on each call, so tests can build it again and compare.
  auto jitter = [&rng](int v) { return std::clamp(v + int(rng() % 21) - 10, 0, 255); };
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool subject = x >= 40 && x < 80 && y >= 20 && y < 60;
      const bool patch = x >= 55 && x < 65 && y >= 35 && y < 45;
      // The patch lies within the subject, so it has to be asked for first or it would come out
      // skin-coloured.
      QRgb c = patch     ? qRgb(jitter(40), jitter(60), jitter(200))
               : subject ? qRgb(jitter(220), jitter(170), jitter(140))
                         : qRgb(jitter(30), jitter(180), jitter(40));
      pic->image().setPixel(x, y, c);
    }
  return pic;
}

// Bounds that take in the whole jittered screen and none of the subject. Screen hues stay within
// about 0.32 to 0.37, with saturation above 0.7 and value above 0.6, while skin has a hue near
// 0.06 and the patch one near 0.65. The luminance bounds are a second hue range, used for removing
// spill, and the drop-off of -1 takes those hues all the way to grey.
ImageAssembly::ChromaSettings greenSettings() {
  ImageAssembly::ChromaSettings s;
  s.ChromaColorMin = 0.25;
  s.ChromaColorMax = 0.42;
  s.ChromaSaturationMin = 0.4;
  s.ChromaSaturationMax = 1.0;
  s.ChromaBrightnessMin = 0.3;
  s.ChromaBrightnessMax = 1.0;
  s.ChromaLuminanceMin = 0.25;
  s.ChromaLuminanceMax = 0.42;
  s.ChromaDropOff = -1;
  return s;
}

// True for pixels at least margin inside the subject's edge. With margin 3 these are x 43 to 76
// and y 23 to 56; the strip between this area and the one of deepInsideScreen is where feathering
// and blur may mix the two.
bool deepInsideSubject(int x, int y, int margin) {
  return x >= 40 + margin && x < 80 - margin && y >= 20 + margin && y < 60 - margin;
}
bool deepInsideScreen(int x, int y, int margin) {
  return x < 40 - margin || x >= 80 + margin || y < 20 - margin || y >= 60 + margin;
}

}  // namespace

// Saturation and value get the same bounds here, so these calls pass whichever pair comes first.
// The test over every colour below uses unequal bounds and passes saturation before value.
TEST(ChromaKeyHSV, ClosedBoundsInTheOrderHueValueSaturation) {
  auto pic = Picture::create(4, 1);
  pic->image().setPixel(0, 0, qRgb(0, 255, 0));      // hue 1/3, s 1, v 1
  pic->image().setPixel(1, 0, qRgb(100, 150, 100));  // hue 1/3, s 1/3
  pic->image().setPixel(2, 0, qRgb(255, 0, 0));      // hue 0
  pic->image().setPixel(3, 0, qRgb(0, 50, 0));       // hue 1/3, v 0.196
  // The hue range is the single value 1/3, so pixel 0 turns white only if both hue bounds are
  // inclusive and the hue is computed exactly. Pixel 1 has saturation 50/150, under the minimum of
  // 0.5.
  auto key = ChromaKeyModule::ChromaKeyHSV(pic, kGreen, kGreen, 0.5, 1.0, 0.5, 1.0);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->image().pixel(0, 0), qRgb(255, 255, 255));  // on both hue bounds: white
  EXPECT_EQ(key->image().pixel(1, 0), qRgb(0, 0, 0));        // saturation below the minimum
  EXPECT_EQ(key->image().pixel(2, 0), qRgb(0, 0, 0));        // hue outside
  EXPECT_EQ(key->image().pixel(3, 0), qRgb(0, 0, 0));        // value below the minimum
  // A minimum above the maximum is an empty range. It does not wrap round through red, so even the
  // pure red pixel stays black.
  auto none = ChromaKeyModule::ChromaKeyHSV(pic, 0.5, 0.2, 0, 1, 0, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(none->image().pixel(x, 0), qRgb(0, 0, 0));
  EXPECT_FALSE(ChromaKeyModule::ChromaKeyHSV(nullptr, 0, 1, 0, 1, 0, 1));
}

namespace {

// Every colour once: 4096 x 4096, red and green from the column and row,
// blue from both.
PicturePtr everyColour() {
  auto pic = Picture::create(4096, 4096);
  for (int y = 0; y < 4096; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(pic->image().scanLine(y));
    // The upper bits of column and row make up the blue: x = 300, y = 513 gives red 44, green 1
    // and blue 1 + 2 x 16 = 33. With 256 x 256 x 256 = 4096 x 4096, no colour is missing or
    // repeated.
    for (int x = 0; x < 4096; ++x) row[x] = qRgb(x & 255, y & 255, (x >> 8) | ((y >> 8) << 4));
  }
  return pic;
}

// Hue, saturation and value straight from their definitions.
double plainHue(int r, int g, int b) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // Greys have no hue and count as 0, so a range that starts at 0 includes them. Leaving early
  // also avoids dividing by zero.
  if (mx == mn) return 0.0;
  const double d = mx - mn;
  double h;
  if (mx == r) {
    h = (g - b) / d;
    // Reds that lean to blue come out negative and are moved to the top of the circle: (255, 0,
    // 51) gives -0.2, then 5.8, and so a hue of about 0.967.
    if (h < 0) h += 6.0;
  } else if (mx == g) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  return h / 6.0;
}

}  // namespace

// The key and the edge desaturation decide every colour as computing its hue,
// saturation and value and comparing with the bounds does, also on the
// bounds themselves.
TEST(ChromaKeyHSV, EveryColourAsItsHueSaturationAndValueSay) {
  const PicturePtr all = everyColour();
  struct Range {
    double hueMin, hueMax, satMin, satMax, valMin, valMax;
  };
  // The second range has bounds that real colours hit exactly, such as value 100/255 or saturation
  // 0.5, so an exclusive comparison would show. The third begins at hue 0, where the greys are,
  // and the last is empty because its minimum exceeds its maximum.
  const Range ranges[] = {
      {0.1775956284153005, 0.4781420765027322, 0.2377049180327869, 1, 0.1775956284153005, 1},
      {1.0 / 3.0, 2.0 / 3.0, 0.5, 0.75, 100 / 255.0, 200 / 255.0},
      {0, 1.0 / 6.0, 0, 1.0 / 3.0, 0, 1},
      {0.9, 0.1, 0, 1, 0, 1},
  };
  for (const Range& c : ranges) {
    const PicturePtr key =
        ChromaKeyModule::ChromaKeyHSV(all, c.hueMin, c.hueMax, c.satMin, c.satMax, c.valMin, c.valMax);
    ASSERT_TRUE(key);
    // SelectiveLuminance changes the picture it is given, so it works on a clone and the source
    // stays available for the comparison.
    const PicturePtr edge = all->clone();
    ChromaKeyModule::SelectiveLuminance(edge, c.hueMin, c.hueMax, true, -1);
    // Mismatches are counted and checked once per range; an expectation for each pixel could print
    // millions of failures.
    long wrongKey = 0, wrongEdge = 0;
    for (int y = 0; y < 4096; ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(all->image().constScanLine(y));
      const QRgb* k = reinterpret_cast<const QRgb*>(key->image().constScanLine(y));
      const QRgb* e = reinterpret_cast<const QRgb*>(edge->image().constScanLine(y));
      for (int x = 0; x < 4096; ++x) {
        const int r = qRed(src[x]), g = qGreen(src[x]), b = qBlue(src[x]);
        const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
        // Black has no largest channel to divide by, so its saturation is set to 0.
        const double h = plainHue(r, g, b), v = mx / 255.0, sat = mx == 0 ? 0.0 : double(mx - mn) / mx;
        const bool inHue = h >= c.hueMin && h <= c.hueMax;
        const bool screen = inHue && v >= c.valMin && v <= c.valMax && sat >= c.satMin && sat <= c.satMax;
        // Only the three colour bytes are compared; the mask drops the top byte.
        wrongKey += (k[x] & 0xffffffu) != (screen ? 0xffffffu : 0u);
        // With a drop-off of -1 each chosen pixel ends with three equal channels. A pixel must
        // therefore be grey afterwards exactly when its hue was in the range or it was grey to
        // begin with; a coloured pixel outside the range that turned grey counts as wrong.
        wrongEdge += (qRed(e[x]) == qGreen(e[x]) && qGreen(e[x]) == qBlue(e[x])) != (inHue || mx == mn);
      }
    }
    EXPECT_EQ(wrongKey, 0) << c.hueMin << " " << c.hueMax;
    EXPECT_EQ(wrongEdge, 0) << c.hueMin << " " << c.hueMax;
  }
  // A part of the way toward grey, every colour to the byte:
  // C + trunc(f (C - L)) with L = trunc(0.3 R + 0.59 G + 0.11 B).
  const double f = -0.6;
  const PicturePtr edge = all->clone();
  ChromaKeyModule::SelectiveLuminance(edge, ranges[0].hueMin, ranges[0].hueMax, true, f);
  long wrong = 0;
  for (int y = 0; y < 4096; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(all->image().constScanLine(y));
    const QRgb* e = reinterpret_cast<const QRgb*>(edge->image().constScanLine(y));
    for (int x = 0; x < 4096; ++x) {
      const int r = qRed(src[x]), g = qGreen(src[x]), b = qBlue(src[x]);
      const double h = plainHue(r, g, b);
      QRgb want = src[x] & 0xffffffu;
      if (h >= ranges[0].hueMin && h <= ranges[0].hueMax) {
        const int L = int(0.3 * r + 0.59 * g + 0.11 * b);
        // The offset is truncated toward zero before it is added, not the sum. For (10, 200, 30),
        // L is 124 and green moves by trunc(-45.6) = -45 to 155, where truncating the sum 154.4
        // would give 154. The whole pixel becomes (78, 155, 86).
        const auto moved = [&](int c) { return std::clamp(c + int(f * (c - L)), 0, 255); };
        want = qRgb(moved(r), moved(g), moved(b)) & 0xffffffu;
      }
      wrong += (e[x] & 0xffffffu) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SelectiveLuminance, DropOffMovesTheChosenHuesToGrey) {
  auto pic = Picture::create(2, 1);
  pic->image().setPixel(0, 0, qRgb(0, 255, 0));
  pic->image().setPixel(1, 0, qRgb(255, 0, 0));
  auto a = pic->clone();
  ChromaKeyModule::SelectiveLuminance(a, 0.25, 0.42, true, -1);
  EXPECT_EQ(a->image().pixel(0, 0), qRgb(150, 150, 150));  // L = trunc(0.59 x 255)
  EXPECT_EQ(a->image().pixel(1, 0), qRgb(255, 0, 0));
  auto b = pic->clone();
  // With false the choice is turned round: hues outside the range go to grey. Green stays as it is
  // and red becomes trunc(0.3 x 255) = 76.
  ChromaKeyModule::SelectiveLuminance(b, 0.25, 0.42, false, -1);
  EXPECT_EQ(b->image().pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(b->image().pixel(1, 0), qRgb(76, 76, 76));
  auto c = pic->clone();
  // A factor of 0 leaves even the chosen hues as they were.
  ChromaKeyModule::SelectiveLuminance(c, 0.25, 0.42, true, 0);
  EXPECT_EQ(c->image(), pic->image());
  auto d = pic->clone();
  ChromaKeyModule::SelectiveLuminance(d, 0.25, 0.42, true, -0.5);
  EXPECT_EQ(d->image().pixel(0, 0), qRgb(75, 203, 75));  // half way: C + trunc(-0.5 (C - 150))
  // Nothing is asserted here: the call only has to return when there is no picture.
  ChromaKeyModule::SelectiveLuminance(nullptr, 0, 1, true, -1);
}

TEST(Blur, AmountsModesAndExpand) {
  auto pic = noise(40, 30, 3);
  // Amount 0 returns the very picture passed in, not a copy, so a caller that then changes the
  // result changes its source.
  EXPECT_EQ(ChromaKeyModule::Blur(pic, 0, 2), pic);
  EXPECT_FALSE(ChromaKeyModule::Blur(nullptr, 3, 0));
  auto half = ChromaKeyModule::Blur(pic, 0.5, 0);
  // An amount of 0.5 leaves the pixels alone too, but hands back a new picture.
  EXPECT_NE(half, pic);
  EXPECT_EQ(half->image(), pic->image());
  // Amount 1 in mode 2 takes the direct path.
  EXPECT_EQ(ChromaKeyModule::Blur(pic, 1, 2)->image(), ChromaKeyModule::Blur(pic, 1, 0)->image());
  // Shows that amount 1 does blur; without this the equality above would also hold if both modes
  // did nothing.
  EXPECT_NE(ChromaKeyModule::Blur(pic, 1, 0)->image(), pic->image());
  // Amount 5 in mode 2: half size, step 3.
  auto viaHalf = ChromaKeyModule::Resize(
      ChromaKeyModule::Blur(ChromaKeyModule::Resize(pic, 50.0), 3, 0, 0, false, false), 40, 30, 0);
  EXPECT_EQ(ChromaKeyModule::Blur(pic, 5, 2)->image(), viaHalf->image());
  // Amount 10 in mode 2: quarter size, blurs of 3 and then 4, working size.
  auto q = ChromaKeyModule::Resize(pic, 25.0);
  q = ChromaKeyModule::Blur(q, 3, 0, 0, false, false);
  q = ChromaKeyModule::Resize(q, 200.0);
  q = ChromaKeyModule::Blur(q, 4, 0, 0, false, false);
  // The last step names the size instead of doubling once more: a quarter of 30 rows is no whole
  // number, and doubling 7 or 8 rows twice gives 28 or 32.
  q = ChromaKeyModule::Resize(q, 40, 30, 0);
  auto ten = ChromaKeyModule::Blur(pic, 10, 2);
  EXPECT_EQ(ten->image().size(), QSize(40, 30));
  EXPECT_EQ(ten->image(), q->image());
  // Amount 3 in mode 1: step 2 at half size, one more blur of 1.
  auto m1 = ChromaKeyModule::Blur(
      ChromaKeyModule::Resize(
          ChromaKeyModule::Blur(ChromaKeyModule::Resize(pic, 50.0), 2, 0, 0, false, false), 40, 30, 0),
      1, 0, 0, false, false);
  EXPECT_EQ(ChromaKeyModule::Blur(pic, 3, 1)->image(), m1->image());
  // Expand grows by 2 x trunc(3.3 x amount).
  auto expanded = ChromaKeyModule::Blur(pic, 2, 0, 1, false, true);
  // Amount 2 gives trunc(6.6) = 6 more pixels on each side, so 40 x 30 becomes 52 x 42.
  EXPECT_EQ(expanded->image().size(), QSize(40 + 12, 30 + 12));
  // A flat picture stays flat on the direct path.
  auto flat = filled(9, 9, qRgb(90, 90, 90));
  EXPECT_EQ(ChromaKeyModule::Blur(flat, 2, 0, 1, false)->image(), flat->image());
}

// The direct path on pictures tall enough to be blended in bands on several
// threads: each redraw is the picture, shifted, at 128/255 over the picture
// as it was before that redraw, computed here pixel by pixel.
TEST(Blur, TheDirectPathRedrawsFromThePictureBeforeEachStep) {
  const auto half = [](QRgb under, QRgb over) {
    // The weights 127 and 128 add up to 255, and the extra 127 rounds to the nearest level. A 255
    // drawn over 0 gives 128 and a 0 over 255 gives 127, so it matters which picture is on top.
    const auto byte = [](int u, int o) { return (u * 127 + o * 128 + 127) / 255; };
    return qRgb(byte(qRed(under), qRed(over)), byte(qGreen(under), qGreen(over)),
                byte(qBlue(under), qBlue(over)));
  };
  // The sizes differ in how rows can be shared out among bands. In the 5-pixel-wide one a copy
  // shifted sideways by 3 overlaps only two columns.
  for (const QSize size : {QSize(301, 700), QSize(64, 97), QSize(5, 2000)}) {
    auto pic = noise(size.width(), size.height(), 17);
    for (int direction : {0, 1}) {
      for (int amount : {1, 2, 3}) {
        QImage want = pic->image().convertToFormat(QImage::Format_RGB32);
        // The shifts run from the largest down to 1 with four redraws each, so amount 3 makes
        // twelve. Each redraw builds on the one before, so another order of shifts or directions
        // would give other bytes.
        for (int n = amount; n >= 1; --n) {
          const int d[4][2] = {{-n, -n}, {-n, n}, {n, n}, {n, -n}};
          const int hv[4][2] = {{-n, 0}, {n, 0}, {0, -n}, {0, n}};
          for (int i = 0; i < 4; ++i) {
            const int dx = direction == 0 ? d[i][0] : hv[i][0], dy = direction == 0 ? d[i][1] : hv[i][1];
            // QImage shares its data until one side is written to, so the first setPixel below
            // gives want its own copy and before keeps the old pixels. Reading from want itself
            // would pick up pixels already blended in this redraw.
            const QImage before = want;
            for (int y = 0; y < want.height(); ++y)
              for (int x = 0; x < want.width(); ++x) {
                const int sx = x - dx, sy = y - dy;
                // Where the shifted copy does not reach, the pixel stays unblended; with dx = -2
                // these are the last two columns.
                if (sx < 0 || sy < 0 || sx >= want.width() || sy >= want.height()) continue;
                want.setPixel(x, y, half(before.pixel(x, y), before.pixel(sx, sy)));
              }
          }
        }
        auto got = ChromaKeyModule::Blur(pic, amount, 0, direction, false, false);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->image(), want)
            << size.width() << "x" << size.height() << " direction " << direction << " amount " << amount;
      }
    }
  }
}

// The preview keys and blurs on a plane of one byte per pixel: the plane
// holds what ChromaKeyHSV and Blur give on the 32-bit grey picture, for the
// amounts and modes of every path of Blur.
TEST(Blur, AGreyPlaneBlursAsItsPicture) {
  auto noisyGrey = [](int w, int h, unsigned seed) {
    auto pic = Picture::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = int(rng() & 255);
        pic->image().setPixel(x, y, qRgb(v, v, v));
      }
    return pic;
  };
  // The size comes first, since the loops below index the plane by the picture's width and height.
  // All three channels must equal the plane's byte, so a picture that is not grey cannot pass.
  const auto planeEquals = [](const ChromaKeyModule::GreyPlane& plane, const QImage& want) {
    const QImage im = want.convertToFormat(QImage::Format_RGB32);
    if (plane.width != im.width() || plane.height != im.height()) return false;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const QRgb p = im.pixel(x, y);
        if (qRed(p) != plane.row(y)[x] || qGreen(p) != plane.row(y)[x] || qBlue(p) != plane.row(y)[x])
          return false;
      }
    return true;
  };
  auto screen = greenScreen();
  const PicturePtr key = ChromaKeyModule::ChromaKeyHSV(screen, 0.25, 0.42, 0.4, 1, 0.3, 1);
  const ChromaKeyModule::GreyPlane keyPlane =
      ChromaKeyModule::ChromaKeyPlane(screen, 0.25, 0.42, 0.4, 1, 0.3, 1);
  // Stops the test here if keying itself differs between plane and picture, before any blur is
  // compared.
  ASSERT_TRUE(planeEquals(keyPlane, key->image()));
  EXPECT_TRUE(ChromaKeyModule::ChromaKeyPlane(nullptr, 0, 1, 0, 1, 0, 1).pixels.empty());

  // A black and white key comes first, then noise of odd, narrow and tiny sizes, where halving and
  // quartering have to round.
  const PicturePtr pictures[] = {key, noisyGrey(121, 77, 3), noisyGrey(7, 300, 4), noisyGrey(3, 2, 5)};
  const double amounts[] = {0, 0.5, 1, 1.5, 2, 3, -2, 4, 5, 6, 7.5, 10};
  int n = 0;
  for (const PicturePtr& pic : pictures) {
    for (int mode : {0, 1, 2}) {
      for (double amount : amounts) {
        const PicturePtr want = ChromaKeyModule::Blur(pic, amount, mode);
        // BlurPlane works in place, so each case starts from a fresh plane.
        ChromaKeyModule::GreyPlane plane = ChromaKeyModule::PlaneOf(*pic);
        const bool made = ChromaKeyModule::BlurPlane(plane, amount, mode);
        // Where Blur gives no picture, BlurPlane has to return false. The case number is 36 x
        // picture + 12 x mode + position of the amount, all from 0: case 61 is the second picture
        // in mode 2 with amount 0.5.
        ASSERT_EQ(made, want != nullptr) << "case " << n;
        if (want) {
          EXPECT_TRUE(planeEquals(plane, want->image()))
              << "case " << n << ": " << pic->width() << "x" << pic->height() << " mode " << mode
              << " amount " << amount;
        }
        ++n;
      }
    }
  }
  // And back: the plane's picture is the grey picture.
  EXPECT_EQ(ChromaKeyModule::PictureOf(keyPlane)->image(),
            key->image().convertToFormat(QImage::Format_RGB32));
}

// A plane scaled as its grey picture scales smoothly: enlargements and
// reductions (both computed on the plane) and mixed ones, square and not, by
// small and large factors.
TEST(Blur, APlaneScalesAsItsGreyPicture) {
  std::mt19937 rng(21);
  ChromaKeyModule::GreyPlane plane;
  // Each of the 8 sources is scaled to each of the 13 targets. Among the pairs are unchanged
  // sizes, exact doublings such as 17 x 5 to 34 x 10, and mixed ones such as 585 x 585 to 1000 x
  // 13, wider but lower.
  const QSize sources[] = {{585, 585}, {583, 401}, {292, 292}, {1, 1}, {2, 3}, {17, 5}, {100, 61}, {31, 29}};
  const QSize targets[] = {{585, 585}, {584, 585}, {1, 1},    {3, 7},   {34, 10},   {200, 122}, {1000, 13},
                           {50, 400},  {137, 199}, {977, 61}, {62, 58}, {292, 292}, {291, 200}};
  for (const QSize from : sources) {
    plane = ChromaKeyModule::GreyPlane::sized(from.width(), from.height());
    for (uint8_t& v : plane.pixels) v = uint8_t(rng() & 255);
    const QImage grey = ChromaKeyModule::PictureOf(plane)->image();
    for (const QSize to : targets) {
      const ChromaKeyModule::GreyPlane got = ChromaKeyModule::ScaledPlane(plane, to.width(), to.height());
      // The expected bytes come from Qt's own smooth scaling at run time, so ScaledPlane is held
      // to the Qt library the test runs with.
      const QImage want = grey.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      ASSERT_EQ(got.width, want.width());
      ASSERT_EQ(got.height, want.height());
      long wrong = 0;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
          const QRgb p = want.pixel(x, y);
          wrong += qRed(p) != got.row(y)[x] || qGreen(p) != got.row(y)[x] || qBlue(p) != got.row(y)[x];
        }
      EXPECT_EQ(wrong, 0) << from.width() << "x" << from.height() << " to " << to.width() << "x"
                          << to.height();
    }
  }
}

TEST(Resize, PercentSizeAndScalePicture) {
  auto pic = noise(200, 100, 11);
  // At 100 percent the same picture comes back, not a copy.
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 100.0), pic);
  auto inPlaceHalf = ChromaKeyModule::Resize(pic, 50.0, 0, true);
  EXPECT_NE(inPlaceHalf, pic);
  EXPECT_EQ(inPlaceHalf->image().size(), QSize(100, 50));
  // With the last argument true the picture does not outgrow its size: 200 percent of 200 x 100 is
  // still 200 x 100.
  auto enlargedInPlace = ChromaKeyModule::Resize(pic, 200.0, 0, true);
  EXPECT_EQ(enlargedInPlace->image().size(), QSize(200, 100));
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 10.0, 4, false)->image().size(), QSize(20, 10));
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 30.0, 1, false)->image().size(), QSize(60, 30));  // row by row
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 200, 50, 3), pic);
  // In mode 1 the box of 50 x 50 scales by 50/100 to 100 x 50, which is wider than the box. In
  // mode 2 the box of 80 x 80 scales by 80/200 to 80 x 40, which fits into it.
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 50, 50, 1)->image().size(), QSize(100, 50));
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 80, 80, 2)->image().size(), QSize(80, 40));
  // A box larger than the picture does not enlarge it in mode 2; the factor of 2.5 is not applied.
  EXPECT_EQ(ChromaKeyModule::Resize(pic, 500, 500, 2)->image().size(), QSize(200, 100));
  {
    platform::DialogRecorder dialogs;
    EXPECT_FALSE(ChromaKeyModule::Resize(pic, 50, 50, 4));
    EXPECT_EQ(dialogs.texts(), QStringList{"kResizeModeRestrictToPercent not implemented."});
  }

  auto scaled = ChromaKeyModule::ScalePicture(pic, 100, 50);
  ASSERT_TRUE(scaled);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const QRgb p = pic->image().pixel(2 * x + dx, 2 * y + dy);
          sum[0] += qRed(p);
          sum[1] += qGreen(p);
          sum[2] += qBlue(p);
        }
      // Each pixel is the mean of a 2 x 2 block, cut off and not rounded: levels 10, 11, 11, 11
      // add up to 43 and give 10.
      ASSERT_EQ(scaled->image().pixel(x, y), qRgb(sum[0] / 4, sum[1] / 4, sum[2] / 4)) << x << "," << y;
    }
}

TEST(ThumbResize, FitsAndTransparentBands) {
  auto landscape = filled(400, 300, qRgb(200, 10, 10));
  auto t = ChromaKeyModule::ChromaThumbResize(landscape, 200, 200);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->image().size(), QSize(200, 200));
  ASSERT_TRUE(t->hasMask());
  // Halved to 200 x 150, the photo is centred in 200 rows and leaves bands of 25, rows 0 to 24 and
  // 175 to 199. White in the mask means transparent and black opaque.
  EXPECT_EQ(t->mask()->image().pixel(100, 24), qRgb(255, 255, 255));
  EXPECT_EQ(t->mask()->image().pixel(100, 25), qRgb(0, 0, 0));
  EXPECT_EQ(t->mask()->image().pixel(100, 174), qRgb(0, 0, 0));
  EXPECT_EQ(t->mask()->image().pixel(100, 175), qRgb(255, 255, 255));
  EXPECT_EQ(t->image().pixel(100, 10), qRgb(255, 255, 255));
  EXPECT_EQ(t->image().pixel(100, 100), qRgb(200, 10, 10));

  auto portrait = filled(300, 400, qRgb(10, 10, 200));
  auto p = ChromaKeyModule::ChromaThumbResize(portrait, 200, 100);
  EXPECT_EQ(p->image().size(), QSize(200, 100));
  // Here the height decides: 300 x 400 becomes 75 x 100. The 125 spare columns do not halve
  // evenly, so the left band gets 62 and the right one 63, with the photo in columns 62 to 136.
  EXPECT_EQ(p->mask()->image().pixel(61, 50), qRgb(255, 255, 255));
  EXPECT_EQ(p->mask()->image().pixel(62, 50), qRgb(0, 0, 0));
  EXPECT_EQ(p->mask()->image().pixel(136, 50), qRgb(0, 0, 0));
  EXPECT_EQ(p->mask()->image().pixel(137, 50), qRgb(255, 255, 255));

  // The preference variant adds no bands and follows the width here, so the result is 50 rows
  // taller than the 100 asked for.
  EXPECT_EQ(ChromaKeyModule::ChromaPrefThumbResize(landscape, 200, 100)->image().size(), QSize(200, 150));
}

TEST(ChromaKeying, BackgroundShowsWhereTheScreenWasAndTheSubjectIsUnchanged) {
  auto photo = greenScreen();
  const QImage before = photo->image().copy();
  // A background of another size: stretched to the photo's.
  auto background = noise(60, 40, 21);
  // The expected backdrop is scaled with platform::scaled and compared byte for byte below, so the
  // keying has to stretch the background with the same result.
  const QImage backdrop = platform::scaled(*background, 120, 80)->image();
  for (int blur : {0, 3, -2}) {
    auto s = greenSettings();
    s.ChromaBlur = blur;
    const QByteArray png = ImageAssembly::ChromaKeying(photo, background, s);
    auto out = platform::decodePicture(png);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->image().size(), QSize(120, 80));
    EXPECT_FALSE(out->hasMask());
    // Blur widens the strip where subject and backdrop mix, so blur 3 needs a margin of 9, which
    // leaves x 49 to 70 of the subject to compare. Blurs of 0 and -2 keep the margin of 3.
    const int margin = 3 + std::max(blur, 0) * 2;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) {
        if (deepInsideScreen(x, y, margin)) {
          ASSERT_EQ(out->image().pixel(x, y), backdrop.pixel(x, y))
              << "screen " << x << "," << y << " blur " << blur;
        }
        if (deepInsideSubject(x, y, margin)) {
          ASSERT_EQ(out->image().pixel(x, y), before.pixel(x, y))
              << "subject " << x << "," << y << " blur " << blur;
        }
      }
    // The rim of the subject fades into the backdrop.
    const QRgb rim = out->image().pixel(40, 40);
    EXPECT_NE(rim, before.pixel(40, 40));
  }
  // Keying must not write into the photo it is given; the loop also relies on this to start each
  // blur from the same picture.
  EXPECT_EQ(photo->image(), before);
}

TEST(ChromaKeying, WithoutBackgroundTheScreenIsTransparentWhite) {
  auto photo = greenScreen();
  // Without a background the keyed-out area travels as transparency in the PNG, and decoding turns
  // it back into a mask.
  const QByteArray png = ImageAssembly::ChromaKeying(photo, nullptr, greenSettings());
  auto out = platform::decodePicture(png);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->hasMask());
  EXPECT_EQ(out->image().pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(out->mask()->image().pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(out->mask()->image().pixel(60, 30), qRgb(0, 0, 0));
  EXPECT_EQ(out->image().pixel(60, 30), photo->image().pixel(60, 30));
  // The edge is feathered: partly transparent just inside the subject.
  const int g = qRed(out->mask()->image().pixel(40, 40));
  EXPECT_GT(g, 0);
  EXPECT_LT(g, 255);
}

TEST(ChromaKeying, AnEmptyHueRangeKeysNothingButStillRemovesSpill) {
  auto photo = greenScreen();
  auto s = greenSettings();
  // Minimum above maximum, so no pixel is keyed and the blue backdrop must not show. The luminance
  // range from greenSettings still covers green, so the screen loses its colour all the same.
  s.ChromaColorMin = 0.5;
  s.ChromaColorMax = 0.2;
  auto out = platform::decodePicture(ImageAssembly::ChromaKeying(photo, filled(120, 80, qRgb(0, 0, 255)), s));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->image().pixel(60, 30), photo->image().pixel(60, 30));  // skin
  const QRgb screen = out->image().pixel(5, 5);                         // green turned grey, not backdrop
  EXPECT_EQ(qRed(screen), qGreen(screen));
  EXPECT_EQ(qGreen(screen), qBlue(screen));
  // A missing photo throws here, unlike in the module's own functions, which return no picture.
  EXPECT_THROW(ImageAssembly::ChromaKeying(nullptr, nullptr, s), std::invalid_argument);
}
