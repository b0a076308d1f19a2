// Colour adjustment through the real effect plug-ins, checked against the
// effects' own per-pixel rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PictureFixtures.h"
#include "engine/ImageAssembly.h"
#include "platform/EffectBindings.h"
#include "platform/PictureServices.h"

namespace {

using testpictures::noise;

class ColorAdjustment : public ::testing::Test {
 protected:
  // Runs before each test. A failed ASSERT in SetUp makes GoogleTest skip the test body, so no
  // test runs with effects that did not load.
  void SetUp() override {
    ASSERT_TRUE(EffectBindings::Load(qEnvironmentVariable("BRISOLA_PLUGIN_DIR")))
        << "the effect plug-ins cannot be loaded from BRISOLA_PLUGIN_DIR";
  }
};

int clamp255(int v) { return std::clamp(v, 0, 255); }

// The chain on one pixel, without automatic levels.
QRgb expected(QRgb p, const ImageAssembly::ColorSettings& s) {
  int c[3] = {qRed(p), qGreen(p), qBlue(p)};
  if (s.graychecker) {
    const int y = int(0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2]);
    // Grey takes precedence: with both flags set, the sepia branch is not reached.
    c[0] = c[1] = c[2] = y;
  } else if (s.sepiachecker) {
    const int y = int(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
    // The luma is shifted by fixed offsets of 14.34, -4.08 and -16.575 and then truncated, so y =
    // 100 gives (114, 95, 83).
    c[0] = clamp255(int(y + 0.956 * 15));
    c[1] = clamp255(int(y - 0.272 * 15));
    c[2] = clamp255(int(y - 1.105 * 15));
  }
  const int add[3] = {s.RedSliderval, s.GreenSliderVal, s.BlueSliderVal};
  // The contrast factor is a square: 100 gives 2 x 2 = 4, 0 gives 1, -50 gives 0.25 and -100 gives
  // 0, which puts each channel at 128.
  const double f = ((s.contrastsliderval + 100) / 100.0) * ((s.contrastsliderval + 100) / 100.0);
  // Each step is clamped to a byte before the next one starts, so the order counts. With filter
  // 20, contrast 100 and brightness -40, a red of 200 goes to 220, then to 496, clamped to 255,
  // and ends at 215.
  for (int i = 0; i < 3; ++i) {
    c[i] = clamp255(c[i] + add[i]);
    c[i] = clamp255(int((c[i] - 128) * f + 128));
    c[i] = clamp255(c[i] + s.brightnesssliderval);
  }
  return qRgb(c[0], c[1], c[2]);
}

}  // namespace

TEST_F(ColorAdjustment, TheChainFollowsEachEffectsRule) {
  auto pic = noise(37, 23, 5);
  // A deep copy to compute the expected pixels from; the last check uses it to show that the chain
  // left its input alone.
  const QImage before = pic->image().copy();
  struct Case {
    const char* name;
    ImageAssembly::ColorSettings s;
  };
  const Case cases[] = {
      {"nothing", {false, false, 0, 0, 0, 0, 0, false}},
      {"grayscale wins over sepia", {true, true, 0, 0, 0, 0, 0, false}},
      {"sepia", {false, true, 0, 0, 0, 0, 0, false}},
      {"filter, contrast 100 (x4), brightness", {false, false, 20, -30, 255, 100, -40, false}},
      {"contrast -100: all 128", {false, false, 0, 0, 0, -100, 0, false}},
      {"contrast -50, brightness 255", {false, false, -255, 0, 10, -50, 255, false}},
  };
  for (const Case& c : cases) {
    PicturePtr out = ImageAssembly::ColorAdjustment(pic, c.s);
    ASSERT_TRUE(out) << c.name;
    // Even settings that change nothing must give a new picture, so a caller may alter the result
    // without touching the source.
    EXPECT_NE(out, pic) << c.name;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        ASSERT_EQ(out->image().pixel(x, y), expected(before.pixel(x, y), c.s))
            << c.name << " at " << x << "," << y;
  }
  EXPECT_EQ(pic->image(), before);
}

TEST_F(ColorAdjustment, MaskSurvivesAndFailuresGiveNoPicture) {
  auto pic = noise(16, 16, 8);
  auto mask = pic->ensureMask();
  // One white pixel in an otherwise black mask shows whether the mask is carried over pixel by
  // pixel, with automatic levels and without.
  mask->image().setPixel(2, 2, qRgb(255, 255, 255));
  for (bool levels : {false, true}) {
    auto out = ImageAssembly::ColorAdjustment(pic, false, true, 5, 5, 5, 10, 10, levels);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->hasMask());
    EXPECT_EQ(out->mask()->image().pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(out->mask()->image().pixel(3, 3), qRgb(0, 0, 0));
  }
  EXPECT_FALSE(ImageAssembly::ColorAdjustment(nullptr, false, false, 0, 0, 0, 0, 0, false));
  // Contrast ends at 100 and the filter at 255, values the chain test above still accepts. One
  // step beyond, the effect fails and the whole chain gives no picture.
  EXPECT_FALSE(ImageAssembly::ColorAdjustment(pic, false, false, 0, 0, 0, 101, 0, false));
  EXPECT_FALSE(ImageAssembly::ColorAdjustment(pic, false, false, 256, 0, 0, 0, 0, false));
}

TEST_F(ColorAdjustment, AutomaticLevelsComeBeforeTheFilter) {
  auto pic = Picture::create(100, 4);
  // Each row climbs from 60 to 159, so stretching sends the first column to 0 and the last to 255.
  // Without it the first pixel would end as (70, 60, 60).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 100; ++x) pic->image().setPixel(x, y, qRgb(60 + x, 60 + x, 60 + x));
  auto out = ImageAssembly::ColorAdjustment(pic, false, false, 10, 0, 0, 0, 0, true);
  ASSERT_TRUE(out);
  // Stretched to 0..255 first, then red + 10.
  EXPECT_EQ(out->image().pixel(0, 0), qRgb(10, 0, 0));
  EXPECT_EQ(out->image().pixel(99, 0), qRgb(255, 255, 255));
}

TEST_F(ColorAdjustment, ChromaKeyingAdjustsTheKeyedPicture) {
  auto photo = Picture::create(60, 40);
  photo->image().fill(qRgb(30, 180, 40));
  for (int y = 10; y < 30; ++y)
    for (int x = 20; x < 40; ++x) photo->image().setPixel(x, y, qRgb(220, 170, 140));
  ImageAssembly::ChromaSettings s;
  s.ChromaColorMin = 0.25;
  s.ChromaColorMax = 0.42;
  s.ChromaSaturationMax = 1;
  s.ChromaBrightnessMax = 1;
  s.ColorAdjustCheck = true;
  s.color.graychecker = true;
  auto background = Picture::create(60, 40);
  background->image().fill(qRgb(0, 0, 255));
  auto out = platform::decodePicture(ImageAssembly::ChromaKeying(photo, background, s));
  ASSERT_TRUE(out);
  // The grey luma of the skin colour is trunc(178.46) = 178 and that of the blue backdrop 18. The
  // backdrop turning grey as well shows that the adjustment runs on the finished composite and not
  // on the photo alone.
  const int skin = int(0.2125 * 220 + 0.7154 * 170 + 0.0721 * 140);
  const int blue = int(0.0721 * 255);
  EXPECT_EQ(out->image().pixel(30, 20), qRgb(skin, skin, skin));
  EXPECT_EQ(out->image().pixel(2, 2), qRgb(blue, blue, blue));
}

namespace {

// The chain as its steps are written: every effect in turn on a picture of
// its own, automatic levels as a copy.
PicturePtr effectByEffect(const PicturePtr& picture, const ImageAssembly::ColorSettings& s,
                          ImageAssembly::AutoLevelsStage stage) {
  PicturePtr work = picture;
  if (s.graychecker)
    work = EffectBindings::GrayscaleApply(picture, 1);
  else if (s.sepiachecker)
    work = EffectBindings::SepiaApply(picture, 15);
  // The stage decides what gets stretched: the levels right after grey or sepia, or those left by
  // filter, contrast and brightness. Only one of the two calls can run.
  if (s.AutoLevelsCheck && stage == ImageAssembly::AutoLevelsStage::AfterTone)
    work = platform::autoLevels(*work);
  work = EffectBindings::ColorFilterApply(work, s.RedSliderval, s.GreenSliderVal, s.BlueSliderVal);
  work = EffectBindings::ContrastApply(work, s.contrastsliderval);
  // This effect writes into the picture it is given. Its place after the filter and contrast
  // steps, which return pictures of their own, keeps it from changing the caller's.
  EffectBindings::BrightnessApplyInPlace(work, s.brightnesssliderval);
  if (s.AutoLevelsCheck && stage == ImageAssembly::AutoLevelsStage::Last) work = platform::autoLevels(*work);
  return work;
}

}  // namespace

// The chain runs its per-channel steps as one table; the pixels, the format
// and the mask are those of running the effects one by one.
TEST_F(ColorAdjustment, OneTableGivesWhatTheEffectsGiveInTurn) {
  // A narrow range of levels, so that automatic levels stretch it.
  auto narrow = Picture::create(61, 47);
  std::mt19937 rng(11);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 61; ++x)
      narrow->image().setPixel(x, y, qRgb(40 + rng() % 120, 90 + rng() % 50, 10 + rng() % 200));
  auto masked = noise(61, 47, 12);
  masked->ensureMask()->image().setPixel(5, 5, qRgb(255, 255, 255));
  // Three bytes per pixel instead of four, so code that assumes 32-bit rows would read the wrong
  // channels here.
  auto deep24 = std::make_shared<Picture>(noise(61, 47, 13)->image().convertToFormat(QImage::Format_RGB888));
  // Makes sure that wrapping the image in a Picture kept the format; otherwise this case would
  // only repeat the 32-bit ones.
  ASSERT_EQ(deep24->image().format(), QImage::Format_RGB888);
  const PicturePtr pictures[] = {narrow, masked, deep24};
  const ImageAssembly::ColorSettings settings[] = {
      {false, false, 0, 0, 0, 0, 0, false},         {false, false, 0, 0, 0, 0, 0, true},
      {false, true, 10, -5, 5, 20, 10, true},       {true, false, -40, 30, 255, -60, -20, true},
      {false, false, 120, -255, 7, 100, 200, true}, {false, true, 0, 0, 0, -100, 0, true},
      {false, false, 3, 4, 5, 50, -100, false},
  };
  // Numbers the 3 x 7 x 2 = 42 cases as 14 x picture + 2 x setting + stage, all from 0: case 17 is
  // the masked picture with the second setting and levels last.
  int n = 0;
  for (const PicturePtr& pic : pictures) {
    const QImage before = pic->image().copy();
    for (const auto& s : settings) {
      for (auto stage : {ImageAssembly::AutoLevelsStage::AfterTone, ImageAssembly::AutoLevelsStage::Last}) {
        const PicturePtr want = effectByEffect(pic, s, stage);
        const PicturePtr got = ImageAssembly::ColorAdjustment(pic, s, stage);
        ASSERT_TRUE(want && got) << "case " << n;
        EXPECT_EQ(got->image().format(), want->image().format()) << "case " << n;
        EXPECT_EQ(got->image(), want->image()) << "case " << n;
        EXPECT_EQ(got->hasMask(), want->hasMask()) << "case " << n;
        if (want->hasMask()) {
          EXPECT_EQ(got->mask()->image(), want->mask()->image()) << "case " << n;
        }
        ++n;
      }
    }
    // Checked once per picture, after both chains have used it 14 times.
    EXPECT_EQ(pic->image(), before);
  }
}

// Sepia sums its weighted channels from tables: the same luma as the
// per-pixel rule for every red and green level at several blue levels.
TEST_F(ColorAdjustment, SepiaFollowsItsRuleAcrossTheLevels) {
  const ImageAssembly::ColorSettings sepia{false, true, 0, 0, 0, 0, 0, false};
  // Red and green run through all 256 levels each, so every entry of their tables is used. Seven
  // blue levels, with both ends and their neighbours, keep it to 458752 pixels instead of over 16
  // million.
  for (int blue : {0, 1, 37, 128, 200, 254, 255}) {
    auto pic = Picture::create(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) pic->image().setPixel(x, y, qRgb(x, y, blue));
    PicturePtr out = ImageAssembly::ColorAdjustment(pic, sepia);
    ASSERT_TRUE(out);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(out->image().pixel(x, y), expected(qRgb(x, y, blue), sepia))
            << x << "," << y << "," << blue;
  }
}
