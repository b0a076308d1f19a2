#include <cmath>
#include <limits>

#include "PluginTestSupport.h"

using namespace plugintest;

namespace {

const char* kApply =
    "Apply(source as Picture, fillPicture as Picture,opacity as Double,fillMask as Picture,location as "
    "Point,size as "
    "Point) as Picture";

struct Blend {
  std::unique_ptr<PluginHost> host = loadedHost();
  HostRef object = host->newObject("BlendEffect");

  void mode(int m) { ASSERT_TRUE(host->setInteger(object.get(), "BlendMode", m)); }
  PicturePtr apply(const PicturePtr& source, const PicturePtr& fill, double opacity,
                   const PicturePtr& mask = nullptr, const HostRef& location = {}, const HostRef& size = {}) {
    HostRef s = PluginHost::wrapPicture(source), f = PluginHost::wrapPicture(fill),
            m = PluginHost::wrapPicture(mask);
    return PluginHost::adoptPicture(call<BrisolaObject>(*host, object.get(), "BlendEffect", kApply, s.get(),
                                                        f.get(), opacity, m.get(), location.get(),
                                                        size.get()));
  }
  // One channel value of mode m for source value s and fill value f.
  int channel(int m, int s, int f, double opacity = 1.0) {
    mode(m);
    PicturePtr out = apply(solid(1, 1, qRgb(s, s, s)), solid(1, 1, qRgb(f, f, f)), opacity);
    return out ? qRed(out->image().pixel(0, 0)) : -1;
  }
  int error() { return errorCode(*host, object.get()); }
};

}  // namespace

TEST(BlendEffect, ModesPerChannel) {
  Blend b;
  // Source 100 under fill 200 in every per-channel mode.
  const std::pair<int, int> modes[] = {{1, 78},   {2, 222},  {3, 157},  {4, 100},  {5, 200},  {6, 255},
                                       {7, 57},   {8, 134},  {9, 188},  {10, 100}, {11, 144}, {16, 145},
                                       {17, 100}, {18, 185}, {19, 245}, {20, 255}, {21, 45},  {22, 255}};
  for (auto [m, expected] : modes) EXPECT_EQ(b.channel(m, 100, 200), expected) << "mode " << m;
  EXPECT_EQ(b.channel(1, 255, 255), 254);
  EXPECT_EQ(b.channel(2, 0, 0), 0);
  EXPECT_EQ(b.channel(2, 0, 255), 255);
  EXPECT_EQ(b.channel(2, 255, 3), 255);
  EXPECT_EQ(b.channel(6, 17, 255), 255);
  EXPECT_EQ(b.channel(7, 17, 0), 0);
  EXPECT_EQ(b.channel(18, 0, 200), 127);
  EXPECT_EQ(b.channel(18, 255, 1), 128);
  // Out-of-range modes blend as multiply.
  for (int m : {23, 1000, -3}) EXPECT_EQ(b.channel(m, 100, 200), 78) << m;
}

TEST(BlendEffect, OpacityMixAndItsLimits) {
  Blend b;
  EXPECT_EQ(b.channel(0, 255, 255, 0.3), 254);  // weights 179 and 76
  EXPECT_EQ(b.channel(0, 100, 200, 0.5), 150);
  EXPECT_EQ(b.channel(0, 100, 200, 1.7), 200);
  EXPECT_EQ(b.channel(0, 100, 200, -0.5), 100);
  EXPECT_EQ(b.channel(0, 100, 200, std::nan("")), 100);  // NaN counts as 0
  EXPECT_EQ(b.channel(0, 100, 200, std::numeric_limits<double>::infinity()), 200);
  for (int m : {0, 1, 5, 12, 15, 22}) EXPECT_EQ(b.channel(m, 90, 10, 0.0), 90) << m;
  // A mode with opacity below 1: (s * wS + p * wF) / 256.
  EXPECT_EQ(b.channel(4, 100, 50, 0.5), 75);
}

TEST(BlendEffect, HueSaturationColourAndLuminosity) {
  Blend b;
  auto one = [&](int m, QRgb s, QRgb f) {
    b.mode(m);
    PicturePtr out = b.apply(solid(1, 1, s), solid(1, 1, f), 1.0);
    return out ? at(out) : 0xdeadbeefu;
  };
  // Colour mode with the source as fill converts there and back.
  EXPECT_EQ(one(14, rgb(255, 0, 0), rgb(255, 0, 0)), rgb(254, 0, 0));
  EXPECT_EQ(one(14, rgb(200, 100, 50), rgb(200, 100, 50)), rgb(200, 99, 49));
  EXPECT_EQ(one(14, rgb(128, 128, 128), rgb(128, 128, 128)), rgb(128, 128, 128));
  // Hue of a grey fill (0) with the lightness and saturation of orange.
  EXPECT_EQ(one(12, rgb(200, 100, 50), rgb(128, 128, 128)), rgb(200, 49, 49));
  // Grey source: saturation 0, so the result is grey at the chosen lightness.
  EXPECT_EQ(one(13, rgb(128, 128, 128), rgb(200, 100, 50)), rgb(125, 125, 125));
  EXPECT_EQ(one(15, rgb(128, 128, 128), rgb(255, 255, 255)), rgb(255, 255, 255));
  EXPECT_EQ(one(15, rgb(200, 100, 50), rgb(0, 0, 0)), rgb(75, 0, 0));
}

TEST(BlendEffect, PlacementClippingAndSize) {
  Blend b;
  auto source = solid(50, 50, qRgb(1, 2, 3));
  auto fill = noise(100, 100, 32, 9);
  // Mode 0, opacity 1: the fill's colours where it lies, the source's elsewhere.
  PicturePtr at10 = b.apply(source, fill, 1.0, nullptr, PluginHost::newPoint(10, 20));
  ASSERT_TRUE(at10);
  EXPECT_EQ(at(at10, 9, 20), rgb(1, 2, 3));
  EXPECT_EQ(at(at10, 10, 19), rgb(1, 2, 3));
  EXPECT_EQ(at(at10, 10, 20), at(fill, 0, 0));
  EXPECT_EQ(at(at10, 49, 49), at(fill, 39, 29));
  // Location (-10, -10): everything blended, source (0, 0) with fill (10, 10).
  PicturePtr neg = b.apply(source, fill, 1.0, nullptr, PluginHost::newPoint(-10, -10));
  EXPECT_EQ(at(neg, 0, 0), at(fill, 10, 10));
  EXPECT_EQ(at(neg, 49, 49), at(fill, 59, 59));
  // Location (60, 0): nothing blended.
  EXPECT_TRUE(samePixels(b.apply(source, fill, 1.0, nullptr, PluginHost::newPoint(60, 0)), source));
  // Size (20, 1000): a 20 wide part, full height; (-1, -1): the whole fill.
  PicturePtr sized = b.apply(source, fill, 1.0, nullptr, {}, PluginHost::newPoint(20, 1000));
  EXPECT_EQ(at(sized, 19, 49), at(fill, 19, 49));
  EXPECT_EQ(at(sized, 20, 0), rgb(1, 2, 3));
  EXPECT_EQ(at(b.apply(source, fill, 1.0, nullptr, {}, PluginHost::newPoint(-1, -1)), 49, 0),
            at(fill, 49, 0));
  // Locations at the integer limits are clipped, not overflowed.
  for (auto [x, y] :
       {std::pair{INT32_MIN, INT32_MIN}, std::pair{INT32_MAX, 0}, std::pair{INT32_MIN, INT32_MAX}})
    EXPECT_TRUE(samePixels(b.apply(source, fill, 1.0, nullptr, PluginHost::newPoint(x, y)), source));
  // Source and fill of different depths.
  auto fill24 = noise(30, 30, 24, 4);
  PicturePtr mixed = b.apply(source, fill24, 1.0, nullptr, PluginHost::newPoint(5, 5));
  EXPECT_EQ(at(mixed, 5, 5), at(fill24, 0, 0));
  EXPECT_EQ(at(mixed, 34, 34), at(fill24, 29, 29));
}

TEST(BlendEffect, FillMaskIsAlignedWithTheFill) {
  Blend b;
  auto source = solid(10, 10, qRgb(200, 100, 50));
  auto fill = solid(6, 6, qRgb(255, 255, 255));
  auto mask = solid(6, 6, qRgb(0, 0, 0));
  mask->image().setPixel(0, 0, qRgb(255, 0, 0));  // only the red byte counts
  mask->image().setPixel(1, 0, qRgb(0, 255, 255));
  PicturePtr out = b.apply(source, fill, 1.0, mask, PluginHost::newPoint(3, 4));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out, 3, 4), rgb(199, 99, 49));    // mask pixel (0, 0): the source, times 255/256
  EXPECT_EQ(at(out, 4, 4), rgb(254, 254, 254));  // mask pixel (1, 0): red byte 0, the fill times 255/256
  EXPECT_EQ(at(out, 0, 0), rgb(200, 100, 50));   // outside the fill: copied
  EXPECT_EQ(at(out, 8, 9), rgb(254, 254, 254));
}

TEST(BlendEffect, UnusableInputsAreRefused) {
  Blend b;
  auto source = solid(10, 10, qRgb(1, 2, 3));
  auto fill = solid(8, 8, qRgb(9, 9, 9));
  EXPECT_FALSE(b.apply(source, nullptr, 1.0));
  EXPECT_EQ(b.error(), 2);
  EXPECT_FALSE(b.apply(nullptr, fill, 1.0));
  EXPECT_EQ(b.error(), 2);
  // A fill that is not 24 or 32 bits.
  auto fill16 = Picture::create(1, 1);
  fill16->image() = QImage(8, 8, QImage::Format_RGB16);
  fill16->image().fill(Qt::red);
  EXPECT_FALSE(b.apply(source, fill16, 1.0));
  EXPECT_EQ(b.error(), 2);
  // A fill mask smaller than the part of the fill in use, or not 24/32 bits.
  auto gray = Picture::create(1, 1);
  gray->image() = QImage(8, 8, QImage::Format_Grayscale8);
  gray->image().fill(0);
  for (const PicturePtr& mask : {solid(7, 8, qRgb(0, 0, 0)), solid(8, 7, qRgb(0, 0, 0)), gray}) {
    EXPECT_FALSE(b.apply(source, fill, 1.0, mask));
    EXPECT_EQ(b.error(), 1);
  }
  // A mask that covers only the part in use is enough.
  EXPECT_TRUE(b.apply(source, fill, 1.0, solid(3, 2, qRgb(0, 0, 0)), PluginHost::newPoint(7, 8)));
  EXPECT_EQ(b.error(), 0);
  PluginHost::setPictureFactory([](int32_t, int32_t, int32_t) { return PicturePtr(); });
  EXPECT_FALSE(b.apply(source, fill, 1.0));
  EXPECT_EQ(b.error(), 3);
  PluginHost::setPictureFactory({});
  EXPECT_TRUE(b.apply(source, fill, 1.0));
  EXPECT_EQ(b.error(), 0);
}

TEST(BlendEffect, OneArgumentFormUsesTheProperties) {
  Blend b;
  auto source = solid(10, 10, qRgb(100, 100, 100));
  auto fill = solid(4, 4, qRgb(200, 200, 200));
  HostRef f = PluginHost::wrapPicture(fill);
  HostRef where = PluginHost::newPoint(2, 3);
  b.host->setObject(b.object.get(), "FillPicture", f.get());
  b.host->setObject(b.object.get(), "Location", where.get());
  b.host->setDouble(b.object.get(), "Opacity", 0.5);
  b.mode(5);
  source->ensureMask();
  HostRef s = PluginHost::wrapPicture(source);
  PicturePtr out = PluginHost::adoptPicture(call<BrisolaObject>(
      *b.host, b.object.get(), "BlendEffect", "Apply(source as Picture) as Picture", s.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out, 2, 3), rgb(150, 150, 150));
  EXPECT_EQ(at(out, 1, 3), rgb(100, 100, 100));
  EXPECT_FALSE(out->hasMask());  // the source's transparency mask is not carried over
  EXPECT_EQ(PluginHost::referenceCount(f.get()), 2);
  b.object = HostRef();
  EXPECT_EQ(PluginHost::referenceCount(f.get()), 1);
  EXPECT_EQ(PluginHost::referenceCount(where.get()), 1);
}
