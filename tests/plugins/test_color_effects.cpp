/*
 * Drives the colour effects through the plug-in host and checks exact pixel results, refused
 * values, mask weighting and the property-based call forms. Effects::run hides the difference
 * between Apply and ApplyInPlace: both end in a picture or null plus lastError, so one table of
 * cases can serve both forms. Every run makes a fresh effect object, and nothing but the host and
 * lastError is carried from one run to the next.
 */
#include "PluginTestSupport.h"

using namespace plugintest;

namespace {

// The host finds a method by its exact declaration, blanks included. The Apply and in-place texts
// differ in the blank after the first comma, so they must not be evened out.
const char* kValueApply = "Apply(source as Picture,value as Integer,mask as Picture) as Picture";
const char* kValueInPlace = "ApplyInPlace(source as Picture, value as Integer,mask as Picture)";
const char* kGrayApply = "Apply(source as Picture,grayscaleTypeValue as Integer,mask as Picture) as Picture";
const char* kGrayInPlace = "ApplyInPlace(source as Picture,grayscaleTypeValue as Integer,mask as Picture)";
const char* kFilterApply =
    "Apply(source as Picture,red as Integer, green as Integer, blue as Integer,mask as Picture) as Picture";
const char* kFilterInPlace =
    "ApplyInPlace(source as Picture, red as Integer, green as Integer, blue as Integer,mask as Picture)";
const char* kInvertApply = "Apply(source as Picture,mask as Picture) as Picture";
const char* kInvertInPlace = "ApplyInPlace(source as Picture,mask as Picture)";

struct Effects {
  std::unique_ptr<PluginHost> host = loadedHost();
  int lastError = -1;

  // One effect call on a fresh object: Apply, or ApplyInPlace on a copy.
  PicturePtr run(const char* cls, int value, const PicturePtr& source, const PicturePtr& mask, bool inPlace,
                 int green = 0, int blue = 0) {
    HostRef obj = host->newObject(cls);
    // In place overwrites its argument. Working on a clone keeps the caller's source unchanged, so
    // it can be used again for the next form or compared with the result.
    HostRef s = PluginHost::wrapPicture(inPlace ? source->clone() : source);
    HostRef m = PluginHost::wrapPicture(mask);
    const QByteArray c(cls);
    BrisolaObject out = nullptr;
    if (c == "ColorFilterEffect") {
      if (inPlace)
        call<void>(*host, obj.get(), cls, kFilterInPlace, s.get(), int32_t(value), int32_t(green),
                   int32_t(blue), m.get());
      else
        out = call<BrisolaObject>(*host, obj.get(), cls, kFilterApply, s.get(), int32_t(value),
                                  int32_t(green), int32_t(blue), m.get());
    } else if (c == "InvertEffect") {
      if (inPlace)
        call<void>(*host, obj.get(), cls, kInvertInPlace, s.get(), m.get());
      else
        out = call<BrisolaObject>(*host, obj.get(), cls, kInvertApply, s.get(), m.get());
    } else {
      // The remaining effects share one shape: picture, Integer, mask. Grayscale differs only in
      // the parameter's name, which still matters because it is part of the declaration.
      const bool gray = c == "GrayscaleEffect";
      if (inPlace)
        call<void>(*host, obj.get(), cls, gray ? kGrayInPlace : kValueInPlace, s.get(), int32_t(value),
                   m.get());
      else
        out = call<BrisolaObject>(*host, obj.get(), cls, gray ? kGrayApply : kValueApply, s.get(),
                                  int32_t(value), m.get());
    }
    lastError = errorCode(*host, obj.get());
    // In place returns nothing, so the result is read back from the wrapped clone. Null on an
    // error makes a failed in-place run look like a failed Apply, whose result is null for a
    // refused value.
    if (inPlace) return lastError == 0 ? PluginHost::pictureOf(s.get()) : nullptr;
    return PluginHost::adoptPicture(out);
  }
};

struct Case {
  const char* cls;
  int value;
  QRgb in;
  QRgb out;
  // For ColorFilterEffect value is the red amount and these two complete it. They come last with
  // defaults so that rows for the other effects can leave them out.
  int green = 0, blue = 0;
};

}  // namespace

TEST(ColorEffects, WorkedExamplesInBothFormsAndBothDepths) {
  // Results are held within 0 to 255: filter red 10 - 20 gives 0, brightness 250 + 10 gives 255.
  // The contrast rows fit 128 + (v - 128) * ((100 + value) / 100) squared: at 100 the factor is 4,
  // so 100 becomes 16; at -50 it is 0.25, so 200 becomes 146. Grayscale type 2 is the plain
  // average, (10 + 20 + 31) / 3 = 20, and types 5 and -1 are accepted, not refused.
  const Case cases[] = {
      {"ColorFilterEffect", 0, rgb(10, 20, 30), rgb(10, 20, 30)},
      {"ColorFilterEffect", 255, rgb(10, 20, 30), rgb(255, 20, 30)},
      {"ColorFilterEffect", -20, rgb(10, 20, 30), rgb(0, 120, 0), 100, -255},
      {"BrightnessEffect", -255, rgb(255, 128, 1), rgb(0, 0, 0)},
      {"BrightnessEffect", 255, rgb(0, 128, 254), rgb(255, 255, 255)},
      {"BrightnessEffect", 10, rgb(0, 128, 250), rgb(10, 138, 255)},
      {"ContrastEffect", 100, rgb(0, 100, 127), rgb(0, 16, 124)},
      {"ContrastEffect", 100, rgb(128, 129, 200), rgb(128, 132, 255)},
      {"ContrastEffect", 100, rgb(255, 255, 255), rgb(255, 255, 255)},
      {"ContrastEffect", -50, rgb(0, 100, 200), rgb(96, 121, 146)},
      {"ContrastEffect", -50, rgb(255, 0, 0), rgb(159, 96, 96)},
      {"ContrastEffect", -100, rgb(0, 77, 255), rgb(128, 128, 128)},
      {"ContrastEffect", 0, rgb(3, 77, 255), rgb(3, 77, 255)},
      {"GrayscaleEffect", 1, rgb(255, 0, 0), rgb(54, 54, 54)},
      {"GrayscaleEffect", 1, rgb(0, 255, 0), rgb(182, 182, 182)},
      {"GrayscaleEffect", 1, rgb(0, 0, 255), rgb(18, 18, 18)},
      {"GrayscaleEffect", 1, rgb(255, 255, 255), rgb(255, 255, 255)},
      {"GrayscaleEffect", 0, rgb(255, 0, 0), rgb(54, 54, 54)},
      {"GrayscaleEffect", 0, rgb(255, 255, 255), rgb(255, 255, 255)},
      {"GrayscaleEffect", 2, rgb(10, 20, 31), rgb(20, 20, 20)},
      {"GrayscaleEffect", 5, rgb(200, 100, 50), rgb(122, 122, 122)},
      {"GrayscaleEffect", -1, rgb(200, 100, 50), rgb(122, 122, 122)},
      {"SepiaEffect", 15, rgb(255, 255, 255), rgb(255, 250, 238)},
      {"SepiaEffect", 15, rgb(0, 0, 0), rgb(14, 0, 0)},
      {"SepiaEffect", 15, rgb(128, 128, 128), rgb(141, 122, 110)},
      {"SepiaEffect", 55, rgb(255, 255, 255), rgb(255, 240, 194)},
      {"InvertEffect", 0, rgb(0, 100, 255), rgb(255, 155, 0)},
  };
  Effects fx;
  for (const Case& c : cases)
    for (int depth : {32, 24})
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << c.cls << " " << c.value << " depth " << depth << " inPlace " << inPlace);
        auto source = solid(3, 2, c.in, depth);
        PicturePtr out = fx.run(c.cls, c.value, source, nullptr, inPlace, c.green, c.blue);
        ASSERT_TRUE(out);
        EXPECT_EQ(fx.lastError, 0);
        EXPECT_EQ(out->depth(), depth);
        // The last pixel of the last row is read: a wrong row stride or pixel size would show
        // here, above all at 24 bits, where three pixels do not fill the padded row.
        EXPECT_EQ(at(out, 2, 1), c.out) << std::hex << at(out, 2, 1);
        if (!inPlace) {
          EXPECT_EQ(at(source, 2, 1), c.in);  // Apply leaves the source alone
        }
      }
}

TEST(ColorEffects, OutOfRangeValuesGiveErrorFourAndNoPicture) {
  // The two colours are unused here and stay 0. Values just past a limit are refused: 256 or -256
  // for filter and brightness, 101 or -101 for contrast. Sepia refuses 9 and 56, while 15 and 55
  // pass in the table above.
  const Case cases[] = {
      {"ColorFilterEffect", 256, 0, 0},
      {"ColorFilterEffect", 0, 0, 0, 0, -256},
      {"ColorFilterEffect", 0, 0, 0, 256, 0},
      {"BrightnessEffect", 256, 0, 0},
      {"BrightnessEffect", -256, 0, 0},
      {"ContrastEffect", 101, 0, 0},
      {"ContrastEffect", -101, 0, 0},
      {"SepiaEffect", 9, 0, 0},
      {"SepiaEffect", 56, 0, 0},
  };
  Effects fx;
  for (const Case& c : cases)
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.cls << " " << c.value << " " << c.green << " " << c.blue);
      auto source = solid(2, 2, qRgb(9, 8, 7));
      EXPECT_FALSE(fx.run(c.cls, c.value, source, nullptr, inPlace, c.green, c.blue));
      EXPECT_EQ(fx.lastError, 4);
      EXPECT_EQ(at(source), rgb(9, 8, 7));
    }
}

TEST(ColorEffects, MaskWeighsEachChannelAgainstTheSource) {
  Effects fx;
  // Brightness +100 turns 100 into 200; the mask brings the source back.
  auto source = solid(4, 1, qRgb(100, 100, 100));
  // A mask channel m weighs effect e against source s as (e * (255 - m) + s * m) / 256, rounded
  // down. White therefore gives 100 * 255 / 256 = 99, not 100, and 128 gives (200 * 127 + 100 *
  // 128) / 256 = 149. An all-black mask pixel skips the weighing and gives the full 200.
  auto mask = Picture::create(4, 1);
  mask->image().setPixel(0, 0, qRgb(255, 255, 255));
  mask->image().setPixel(1, 0, qRgb(128, 128, 128));
  mask->image().setPixel(2, 0, qRgb(0, 0, 0));
  mask->image().setPixel(3, 0, qRgb(0, 255, 128));
  for (bool inPlace : {false, true}) {
    PicturePtr out = fx.run("BrightnessEffect", 100, source, mask, inPlace);
    ASSERT_TRUE(out);
    EXPECT_EQ(at(out, 0), rgb(99, 99, 99));
    EXPECT_EQ(at(out, 1), rgb(149, 149, 149));
    EXPECT_EQ(at(out, 2), rgb(200, 200, 200));
    // A zero channel inside a mask pixel that is not all black: e * 255 / 256.
    EXPECT_EQ(at(out, 3), rgb(199, 99, 149));
  }
}

TEST(ColorEffects, MaskedInPlaceMatchesMaskedApply) {
  Effects fx;
  for (int depth : {32, 24}) {
    auto source = noise(64, 40, depth, 11);
    // Larger than the source and of the other depth, so the mask must be walked with its own row
    // stride and pixel size.
    auto mask = noise(70, 44, depth == 32 ? 24 : 32, 12);
    const std::pair<const char*, int> effects[] = {
        {"ColorFilterEffect", 40}, {"BrightnessEffect", -30}, {"ContrastEffect", 35}, {"GrayscaleEffect", 1},
        {"GrayscaleEffect", 2},    {"GrayscaleEffect", 7},    {"SepiaEffect", 20},    {"InvertEffect", 0}};
    for (const auto& [cls, value] : effects) {
      SCOPED_TRACE(testing::Message() << cls << " " << value << " depth " << depth);
      // -70 and 90 reach only ColorFilterEffect, as its green and blue; run ignores them for the
      // others.
      PicturePtr applied = fx.run(cls, value, source, mask, false, -70, 90);
      PicturePtr inPlace = fx.run(cls, value, source, mask, true, -70, 90);
      ASSERT_TRUE(applied && inPlace);
      EXPECT_TRUE(samePixels(applied, inPlace));
      // Guards the check before it: two pictures that were both left unprocessed would match as
      // well.
      EXPECT_FALSE(samePixels(applied, source));
    }
  }
}

TEST(ColorEffects, InvertTwiceGivesTheSourceBack) {
  Effects fx;
  auto source = noise(31, 17, 32, 5);
  PicturePtr twice =
      fx.run("InvertEffect", 0, fx.run("InvertEffect", 0, source, nullptr, false), nullptr, false);
  // Covers both calls: if the inner one failed, the outer one would get a null source and give
  // null too.
  ASSERT_TRUE(twice);
  EXPECT_TRUE(samePixels(twice, source));
}

TEST(ColorEffects, OneArgumentFormsUseTheProperties) {
  Effects fx;
  const char* apply1 = "Apply(source as Picture) as Picture";
  const char* inPlace1 = "ApplyInPlace(source as Picture)";
  auto source = solid(2, 2, qRgb(200, 100, 50));
  HostRef s = PluginHost::wrapPicture(source);
  // Defaults: the grayscale type is 2 (average), sepia 0 is refused.
  HostRef gray = fx.host->newObject("GrayscaleEffect");
  EXPECT_EQ(at(PluginHost::adoptPicture(
                call<BrisolaObject>(*fx.host, gray.get(), "GrayscaleEffect", apply1, s.get()))),
            rgb(116, 116, 116));
  HostRef sepia = fx.host->newObject("SepiaEffect");
  EXPECT_FALSE(
      PluginHost::adoptPicture(call<BrisolaObject>(*fx.host, sepia.get(), "SepiaEffect", apply1, s.get())));
  EXPECT_EQ(errorCode(*fx.host, sepia.get()), 4);
  // The same object is used again, which shows that a refusal does not block later calls once the
  // property is in range.
  ASSERT_TRUE(fx.host->setInteger(sepia.get(), "SepiaValue", 15));
  EXPECT_TRUE(
      PluginHost::adoptPicture(call<BrisolaObject>(*fx.host, sepia.get(), "SepiaEffect", apply1, s.get())));
  // Colour filter values and mask from the properties, in place.
  HostRef filter = fx.host->newObject("ColorFilterEffect");
  fx.host->setInteger(filter.get(), "Red", 55);
  fx.host->setInteger(filter.get(), "Green", -100);
  fx.host->setInteger(filter.get(), "Blue", 1);
  auto mask = solid(2, 2, qRgb(0, 0, 0));
  mask->image().setPixel(1, 1, qRgb(255, 255, 255));
  HostRef m = PluginHost::wrapPicture(mask);
  fx.host->setObject(filter.get(), "Mask", m.get());
  // Comes after the Apply calls because it overwrites source, which they read through the same
  // handle.
  call<void>(*fx.host, filter.get(), "ColorFilterEffect", inPlace1, s.get());
  // The mask is black here, so the full effect shows: 200 + 55 = 255, 100 - 100 = 0, 50 + 1 = 51.
  // At (1, 1) it is white, and the source returns as v * 255 / 256: 199, 99, 49.
  EXPECT_EQ(at(source, 0, 0), rgb(255, 0, 51));
  EXPECT_EQ(at(source, 1, 1), rgb(199, 99, 49));
}
