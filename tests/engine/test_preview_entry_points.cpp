// The entry points the previews and the test print share with the pass:
// colour adjustment with automatic levels last, the caption block and its
// placement, the white frame with transparent margins, the chroma preview
// and the upright turn from a file's orientation tag.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFontInfo>
#include <algorithm>
#include <random>

#include "PictureFixtures.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "engine/Orientation.h"
#include "platform/Graphics.h"
#include "platform/PictureServices.h"
#include "support/TestSupport.h"

namespace {

using testpictures::filled;
using testpictures::noise;

bool samePixels(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel for which `pick` is true.
template <typename F>
QRect boxOf(const QImage& img, F pick) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (pick(img.pixel(x, y))) box = box.united(QRect(x, y, 1, 1));
  return box;
}

// A dull, low-contrast picture, where automatic levels change a lot.
PicturePtr dull() {
  auto pic = Picture::create(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) pic->image().setPixel(x, y, qRgb(90 + x, 100 + y, 110 + (x + y) / 2));
  return pic;
}

}  // namespace

// ---- colour adjustment ---------------------------------------------------------

TEST(PreviewColour, AutomaticLevelsAfterToneOrLast) {
  const PicturePtr pic = dull();
  pic->ensureMask()->image().fill(qRgb(0, 0, 0));
  pic->mask()->image().setPixel(0, 0, qRgb(255, 255, 255));
  const QImage before = pic->image().copy();
  ImageAssembly::ColorSettings s;
  s.sepiachecker = true;
  s.RedSliderval = 40;
  s.contrastsliderval = 30;
  s.brightnesssliderval = 20;
  s.AutoLevelsCheck = true;
  ImageAssembly::ColorSettings plain = s;
  plain.AutoLevelsCheck = false;

  const PicturePtr pass = ImageAssembly::ColorAdjustment(pic, s);
  const PicturePtr last = ImageAssembly::ColorAdjustment(pic, s, ImageAssembly::AutoLevelsStage::Last);
  ASSERT_TRUE(pass && last);
  // The pass levels right after the tone step: sepia, levels, then the rest.
  ImageAssembly::ColorSettings noTone = plain;
  noTone.sepiachecker = false;
  const PicturePtr sepia = ImageAssembly::ColorAdjustment(pic, false, true, 0, 0, 0, 0, 0, false);
  const PicturePtr byHand = ImageAssembly::ColorAdjustment(platform::autoLevels(*sepia), noTone);
  EXPECT_TRUE(samePixels(pass->image(), byHand->image()));
  // The editor's preview levels last, after brightness.
  const PicturePtr levelledLast = platform::autoLevels(*ImageAssembly::ColorAdjustment(pic, plain));
  EXPECT_TRUE(samePixels(last->image(), levelledLast->image()));
  EXPECT_FALSE(samePixels(pass->image(), last->image()));
  // Without automatic levels the stage changes nothing.
  EXPECT_TRUE(
      samePixels(ImageAssembly::ColorAdjustment(pic, plain)->image(),
                 ImageAssembly::ColorAdjustment(pic, plain, ImageAssembly::AutoLevelsStage::Last)->image()));
  // Both keep the picture's mask; the picture itself is untouched.
  ASSERT_TRUE(last->hasMask());
  EXPECT_EQ(last->mask()->image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(last->mask()->image().pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(pic->image(), before);
  EXPECT_FALSE(ImageAssembly::ColorAdjustment(nullptr, s, ImageAssembly::AutoLevelsStage::Last));
}

// ---- caption block and placement ----------------------------------------------------

TEST(PreviewCaption, BlockIsPlacedOnAStripOrAPreview) {
  ImageAssembly::CaptionStyle style;
  style.family = QStringLiteral("DejaVu Sans");
  style.pixels = 24;
  style.colour = ImageAssembly::CaptionColour(100, 0, 0);  // cyan
  style.backing = true;
  const ImageAssembly::CaptionBlock block = ImageAssembly::RenderCaptionBlock("Sample_123", style);
  ASSERT_TRUE(block.block);
  EXPECT_EQ(block.drawnFamily, QFontInfo(QFont("DejaVu Sans")).family());
  auto probe = Picture::create(1, 1);
  Graphics g = probe->graphics();
  g.setTextFont("DejaVu Sans");
  g.setTextSize(24);
  const int Wd = int(g.stringWidth("Sample_123"));
  const double Ht = g.textHeight();
  EXPECT_EQ(block.width, int(Wd + Wd / 8.0));
  EXPECT_EQ(block.height, int(Ht + Ht / 2));
  EXPECT_EQ(block.block->width(), block.width);
  EXPECT_EQ(ImageAssembly::CaptionColour(100, 0, 0), QColor(0, 255, 255));
  EXPECT_EQ(ImageAssembly::CaptionColour(-5, 150, 0), QColor(255, 0, 255));

  // The editor's 233 x 63 preview: centred vertically, across by alignment;
  // a block bigger than the preview is placed by the same rule and cut.
  struct Case {
    const char* align;
    int width, height;
  };
  for (const Case c : {Case{"Left", 233, 63}, Case{"Right", 233, 63}, Case{"Center", 233, 63},
                       Case{"Center", 100, 20}, Case{"Right", 100, 20}}) {
    const PicturePtr placed = ImageAssembly::PlaceCaption(block, c.width, c.height, c.align);
    ASSERT_TRUE(placed && placed->hasMask());
    EXPECT_EQ(placed->image().size(), QSize(c.width, c.height));
    const QString a = c.align;
    const int x = a == "Right"  ? c.width - block.width
                  : a == "Left" ? 0
                                : int(c.width / 2.0 - block.width / 2.0);
    const int y = int(c.height / 2.0 - block.height / 2.0);
    const QRect expect = QRect(x, y, block.width, block.height).intersected(QRect(0, 0, c.width, c.height));
    const QRect opaque = boxOf(placed->mask()->image(), [](QRgb p) { return qRed(p) < 128; });
    EXPECT_EQ(opaque, expect) << c.align << " " << c.width;
  }

  // The pass's strip is the same block placed on a strip as high as the block.
  ImageAssembly::CaptionSettings s;
  s.TypeFontName = "DejaVu Sans";
  s.FontSize = "8";  // 24 pixels at 300 per inch
  s.CyanVal = 100;
  s.TextBackingVal = true;
  s.TextAlign = "Right";
  const auto strip = ImageAssembly::RenderCaption("Sample_123", 900, 300, s);
  const PicturePtr placed = ImageAssembly::PlaceCaption(block, 900, block.height, "Right");
  ASSERT_TRUE(strip.TextTag);
  EXPECT_EQ(strip.TextTag->image(), placed->image());
  EXPECT_EQ(strip.TextTagMask->image(), placed->mask()->image());

  // No text: no block, a wholly transparent placement.
  const auto empty = ImageAssembly::RenderCaptionBlock(QString(), style);
  EXPECT_FALSE(empty.block);
  EXPECT_GE(empty.height, 1);
  const PicturePtr none = ImageAssembly::PlaceCaption(empty, 50, 10, "Left");
  ASSERT_TRUE(none);
  EXPECT_TRUE(boxOf(none->mask()->image(), [](QRgb p) { return qRed(p) < 255; }).isEmpty());
  EXPECT_FALSE(ImageAssembly::PlaceCaption(block, 0, 10, "Left"));
}

// ---- white frame with transparent margins ------------------------------------------------

TEST(PreviewFrame, TransparentMarginsAndBandsMakeTheMask) {
  using M = ImageAssembly::FrameMargins;
  using B = ImageAssembly::EvenBands;
  struct Case {
    int W, H, percent;
    bool even;
    B bands;
    QRect opaque;  // the reduced photo less the bands; empty: all transparent
  };
  for (const Case c : {
           Case{400, 267, 50, false, B::TopAndBottom, QRect(100, 67, 200, 133)},
           Case{400, 267, 50, true, B::TopAndBottom, QRect(100, 100, 200, 67)},
           Case{267, 400, 50, true, B::LeftAndRight, QRect(100, 100, 67, 200)},
           Case{400, 267, 29, false, B::TopAndBottom, QRect(142, 95, 115, 77)},
           Case{400, 267, 33, true, B::TopAndBottom, QRect()},  // the bands meet
           Case{400, 267, 34, true, B::TopAndBottom, QRect(132, 132, 136, 3)},
           Case{400, 600, 50, true, B::TopAndBottom, QRect(100, 150, 200, 300)},  // bands inside the margins
           Case{400, 267, 100, true, B::TopAndBottom, QRect(0, 0, 400, 267)},
           Case{400, 267, 50, true, B::ByShape, QRect(100, 100, 200, 67)},
       }) {
    const PicturePtr photo = filled(c.W, c.H, qRgb(200, 30, 30));
    const PicturePtr framed = ImageAssembly::WhiteFrame(photo, c.percent, c.even, M::Transparent, c.bands);
    ASSERT_TRUE(framed && framed->hasMask());
    EXPECT_EQ(framed->depth(), 32);
    EXPECT_EQ(framed->image().size(), QSize(c.W, c.H));
    const QRect opaque = boxOf(framed->mask()->image(), [](QRgb p) { return p == qRgb(0, 0, 0); });
    const QRect grey =
        boxOf(framed->mask()->image(), [](QRgb p) { return p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255); });
    EXPECT_EQ(opaque, c.opaque) << c.W << "x" << c.H << " " << c.percent;
    EXPECT_TRUE(grey.isEmpty());
    // The photo shows where the mask is opaque.
    if (!c.opaque.isEmpty()) {
      EXPECT_EQ(framed->image().pixel(c.opaque.center()), qRgb(200, 30, 30));
    }
  }
  // The white frame of the pass and the test print is unchanged by the option.
  const PicturePtr photo = noise(300, 200, 3);
  const PicturePtr white = ImageAssembly::WhiteFrame(photo, 80, true);
  const PicturePtr clear = ImageAssembly::WhiteFrame(photo, 80, true, M::Transparent);
  ASSERT_TRUE(white && clear);
  EXPECT_FALSE(white->hasMask());
  const QImage flat = platform::flattenedOnWhite(*clear);
  EXPECT_TRUE(samePixels(white->image(), flat));
}

// ---- chroma preview --------------------------------------------------------------------

namespace {

// A subject (skin-coloured) in front of a flat green screen; the subject
// covers x 40..79, y 20..59.
PicturePtr greenScreen() {
  auto pic = Picture::create(120, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool subject = x >= 40 && x < 80 && y >= 20 && y < 60;
      pic->image().setPixel(x, y, subject ? qRgb(220, 170, 140) : qRgb(30, 180, 40));
    }
  return pic;
}

ImageAssembly::ChromaKeyValues defaults() {
  ImageAssembly::ChromaKeyValues v;
  v.ChromaColorMin = 0.1775956284153005;
  v.ChromaColorMax = 0.4781420765027322;
  v.ChromaSaturationMin = 0.2377049180327869;
  v.ChromaSaturationMax = 1;
  v.ChromaBrightnessMin = 0.1775956284153005;
  v.ChromaBrightnessMax = 1;
  v.ChromaLuminanceMin = 0.1775956284153005;
  v.ChromaLuminanceMax = 0.4781420765027322;
  v.ChromaDropOff = -1;
  v.ChromaBlur = 0;
  return v;
}

}  // namespace

TEST(PreviewChroma, GreenScreenOverTheBackground) {
  const PicturePtr sample = ChromaKeyModule::ChromaThumbResize(greenScreen(), 120, 80);
  const PicturePtr background = filled(120, 80, qRgb(20, 40, 220));
  const QImage sampleBefore = sample->image().copy();

  // The editor's tab: no colour step.
  const PicturePtr plain = ChromaKeyModule::ChromaPreview(sample, background, defaults(), std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->image().size(), QSize(120, 80));
  EXPECT_FALSE(plain->hasMask());                                // the background had none
  EXPECT_EQ(plain->image().pixel(5, 5), qRgb(20, 40, 220));      // screen: the background
  EXPECT_EQ(plain->image().pixel(60, 40), qRgb(220, 170, 140));  // subject as it was
  // The edge of the once-blurred key mixes the two.
  const QRgb edge = plain->image().pixel(40, 40);
  EXPECT_NE(edge, qRgb(220, 170, 140));
  EXPECT_NE(edge, qRgb(20, 40, 220));
  EXPECT_EQ(sample->image(), sampleBefore);

  // The chroma window: the colour changes the subject, never the background
  // away from it.
  ImageAssembly::ColorSettings grey;
  grey.graychecker = true;
  const PicturePtr adjusted = ChromaKeyModule::ChromaPreview(sample, background, defaults(), grey);
  ASSERT_TRUE(adjusted);
  EXPECT_EQ(adjusted->image().pixel(5, 5), qRgb(20, 40, 220));
  const QRgb subject = adjusted->image().pixel(60, 40);
  EXPECT_EQ(qRed(subject), qGreen(subject));
  EXPECT_EQ(qGreen(subject), qBlue(subject));

  // More softening widens the mixed edge.
  ImageAssembly::ChromaKeyValues soft = defaults();
  soft.ChromaBlur = 3;
  const PicturePtr softer = ChromaKeyModule::ChromaPreview(sample, background, soft, std::nullopt);
  auto mixedColumns = [](const QImage& img) {
    int n = 0;
    for (int x = 20; x < 60; ++x)
      n += img.pixel(x, 40) != qRgb(20, 40, 220) && img.pixel(x, 40) != qRgb(220, 170, 140);
    return n;
  };
  EXPECT_GT(mixedColumns(softer->image()), mixedColumns(plain->image()));

  // A key minimum above its maximum keys nothing out: the sample covers all.
  ImageAssembly::ChromaKeyValues none = defaults();
  none.ChromaColorMin = 0.9;
  const PicturePtr covered = ChromaKeyModule::ChromaPreview(sample, background, none, std::nullopt);
  EXPECT_NE(covered->image().pixel(5, 5), qRgb(20, 40, 220));

  // The result carries the background's mask; no background: no preview; no
  // sample: the background alone.
  const PicturePtr framedBg =
      ChromaKeyModule::ChromaThumbResize(filled(100, 100, qRgb(20, 40, 220)), 120, 80);
  const PicturePtr masked = ChromaKeyModule::ChromaPreview(sample, framedBg, defaults(), grey);
  ASSERT_TRUE(masked && masked->hasMask());
  EXPECT_EQ(masked->mask()->image(), framedBg->mask()->image());
  EXPECT_FALSE(ChromaKeyModule::ChromaPreview(sample, nullptr, defaults(), std::nullopt));
  const PicturePtr bare = ChromaKeyModule::ChromaPreview(nullptr, background, defaults(), grey);
  ASSERT_TRUE(bare);
  EXPECT_TRUE(samePixels(bare->image(), background->image()));
}

// ---- upright from a file -----------------------------------------------------------------

TEST(PreviewOrientation, UprightFromTheFilesTag) {
  struct Case {
    int tag, angle;
    QPoint marker;  // where the 40 x 20 picture's top-left marker lands
  };
  for (const char* order : {"ii", "mm"})
    for (const Case c :
         {Case{1, 0, {0, 0}}, Case{3, 180, {39, 19}}, Case{6, 270, {19, 0}}, Case{8, 90, {0, 39}}}) {
      const QByteArray bytes = testsupport::readFile(
          testsupport::fixturePath(QStringLiteral("orient_%1_%2.jpg").arg(c.tag).arg(order)));
      ASSERT_FALSE(bytes.isEmpty());
      EXPECT_EQ(Orientation::angleOfFile(bytes), c.angle) << c.tag << order;
      // The file decoded: 8 x 8, turned or not.
      const Orientation::Upright own = Orientation::uprightFromFile(bytes);
      ASSERT_TRUE(own.picture);
      EXPECT_EQ(own.picture->image().size(), QSize(8, 8));
      // A picture the caller decoded, turned by the file's tag.
      const PicturePtr decoded = filled(40, 20, qRgb(128, 128, 128));
      decoded->image().setPixel(0, 0, qRgb(255, 0, 0));
      const Orientation::Upright up = Orientation::uprightFromFile(bytes, decoded);
      ASSERT_TRUE(up.picture);
      EXPECT_EQ(up.angle, c.angle);
      const QSize size = c.angle == 90 || c.angle == 270 ? QSize(20, 40) : QSize(40, 20);
      EXPECT_EQ(up.picture->image().size(), size) << c.tag << order;
      EXPECT_EQ(up.picture->image().pixel(c.marker), qRgb(255, 0, 0)) << c.tag << order;
      // Standing a wide picture up applies only where the tag asks for no
      // turn: then it is turned a quarter clockwise; a half turn stays wide.
      const Orientation::Upright stood = Orientation::uprightFromFile(bytes, decoded, {}, true);
      EXPECT_EQ(stood.picture->height() > stood.picture->width(), c.angle != 180) << c.tag << order;
      if (c.angle == 0) {
        EXPECT_EQ(stood.picture->image().pixel(19, 0), qRgb(255, 0, 0));
      }
    }
  // A tagged camera-sized file: "90 deg CCW" comes back turned clockwise.
  const QByteArray o6 = testsupport::readFile(testsupport::fixturePath("testprint_o6.jpg"));
  if (!o6.isEmpty()) {
    const Orientation::Upright up = Orientation::uprightFromFile(o6);
    ASSERT_TRUE(up.picture);
    EXPECT_EQ(up.picture->image().size(), QSize(400, 600));
    EXPECT_GT(qRed(up.picture->image().pixel(399 - 20, 20)), 200);  // red top-left went top-right
  }
  // Nothing usable: angle 0, no picture from bytes that are no picture.
  EXPECT_EQ(Orientation::angleOfFile(QByteArray("not a picture")), 0);
  EXPECT_FALSE(Orientation::uprightFromFile(QByteArray("not a picture")).picture);
  EXPECT_EQ(Orientation::angleOfFile(QByteArray()), 0);
}

// ---- chroma preview: exact output ----------------------------------------------------

namespace {

// Random pictures drawn in a fixed order of calls, so every compiler makes
// the same ones.
PicturePtr steadyNoise(int w, int h, unsigned seed) {
  auto pic = Picture::create(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = int(rng() & 255);
      const int g = int(rng() & 255);
      const int b = int(rng() & 255);
      pic->image().setPixel(x, y, qRgb(r, g, b));
    }
  return pic;
}

// A grey mask of random levels, so every opacity occurs in the draws.
PicturePtr noiseMask(int w, int h, unsigned seed) {
  auto mask = Picture::create(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int g = int(rng() & 255);
      mask->image().setPixel(x, y, qRgb(g, g, g));
    }
  return mask;
}

// A noisy green screen around a noisy subject, so pixels lie on both sides
// of every range boundary.
PicturePtr noisyGreenScreen(int w, int h) {
  auto pic = steadyNoise(w, h, 11);
  std::mt19937 rng(12);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int j = int(rng() % 61) - 30;
      const bool subject = x > w / 3 && x < 2 * w / 3 && y > h / 5;
      if (!subject)
        pic->image().setPixel(
            x, y,
            qRgb(std::clamp(40 + j, 0, 255), std::clamp(170 + 2 * j, 0, 255), std::clamp(50 - j, 0, 255)));
    }
  return pic;
}

std::string digestOf(const PicturePtr& pic) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  auto add = [&h](const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
  };
  add(pic->image());
  if (pic->hasMask()) add(pic->mask()->image());
  return h.result().toHex().toStdString();
}

}  // namespace

// Pins the preview's bytes for fixed inputs, so a change of how it is
// computed cannot change what it shows.
TEST(PreviewChroma, ExactBytesForFixedInputs) {
  const PicturePtr sample = ChromaKeyModule::ChromaThumbResize(noisyGreenScreen(200, 150), 180, 170);
  const PicturePtr partlySample = sample->clone();
  partlySample->setMask(noiseMask(180, 170, 5));
  const PicturePtr framedBg = ChromaKeyModule::ChromaThumbResize(steadyNoise(150, 200, 7), 180, 170);
  const PicturePtr partlyBg = steadyNoise(180, 170, 9);
  partlyBg->setMask(noiseMask(180, 170, 13));
  const PicturePtr plainBg = steadyNoise(180, 170, 17);

  ImageAssembly::ChromaKeyValues key = defaults();
  key.ChromaColorMin = 0.25;
  key.ChromaColorMax = 0.42;
  key.ChromaSaturationMin = 0.4;
  key.ChromaBrightnessMin = 0.3;
  key.ChromaLuminanceMin = 0.2;
  key.ChromaLuminanceMax = 0.45;
  key.ChromaDropOff = -0.6;
  ImageAssembly::ColorSettings all;  // every colour step, as the window's busiest case
  all.sepiachecker = true;
  all.AutoLevelsCheck = true;
  all.RedSliderval = 10;
  all.GreenSliderVal = -5;
  all.BlueSliderVal = 5;
  all.contrastsliderval = 20;
  all.brightnesssliderval = 10;
  ImageAssembly::ColorSettings grey;
  grey.graychecker = true;
  grey.contrastsliderval = -30;

  struct Case {
    PicturePtr sample, background;
    int blur;
    std::optional<ImageAssembly::ColorSettings> colour;
    const char* digest;
  };
  const Case cases[] = {
      {sample, framedBg, 0, std::nullopt, "b69c6e6c96365c7f9453d79771b69726abe1d20f"},
      {sample, framedBg, 2, all, "1271d92dda9acff8ea1c295d794e74c338acb34b"},
      {partlySample, partlyBg, 3, grey, "3e6fc04ff8fac6fe2929a08e88a38423e7d4d658"},
      {partlySample, plainBg, 1, all, "15882428ab47a3a53656a5c6d6a1c48c2fec90cb"},
      {sample, plainBg, 2, std::nullopt, "5ac43954f82b514d014ee7b1df3216f166313e10"},
      {nullptr, partlyBg, 2, all, "5e17ee15ecc616103033df709a7c4e564ae75637"},
  };
  int n = 0;
  for (const Case& c : cases) {
    ImageAssembly::ChromaKeyValues v = key;
    v.ChromaBlur = c.blur;
    const PicturePtr out = ChromaKeyModule::ChromaPreview(c.sample, c.background, v, c.colour);
    ASSERT_TRUE(out) << n;
    EXPECT_EQ(digestOf(out), c.digest) << "case " << n;
    ++n;
  }
}
