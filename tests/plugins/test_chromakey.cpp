/*
 * Runs the key-mask method of ChromaKeyEffect through the plug-in host and compares the gray level
 * it gives with fixed numbers. Key owns a host and one effect object; its value helper builds on
 * make, which wraps the pictures, calls the method by its declaration and adopts the result. The
 * error code is kept on the effect object and changes from call to call, so the tests read it
 * right after the call it belongs to.
 */
#include <cmath>

#include "PluginTestSupport.h"

using namespace plugintest;

namespace {

const char* kCreate =
    "CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask as Picture) as "
    "Picture";

struct Key {
  // Declared before object because members are initialised in this order and destroyed in reverse:
  // the host must exist to create the object.
  std::unique_ptr<PluginHost> host = loadedHost();
  HostRef object = host->newObject("ChromaKeyEffect");
  PicturePtr make(const PicturePtr& source, double base, double shadow, const PicturePtr& mask = nullptr) {
    HostRef s = PluginHost::wrapPicture(source), m = PluginHost::wrapPicture(mask);
    return PluginHost::adoptPicture(
        call<BrisolaObject>(*host, object.get(), "ChromaKeyEffect", kCreate, s.get(), base, shadow, m.get()));
  }
  int value(QRgb color, double base, double shadow, int depth = 32) {
    PicturePtr out = make(solid(2, 2, color, depth), base, shadow);
    // -1 lies outside 0 to 255, so a missing picture cannot pass for a key level.
    if (!out) return -1;
    const QRgb v = at(out, 1, 1);
    EXPECT_TRUE(qRed(v) == qGreen(v) && qGreen(v) == qBlue(v));
    return qRed(v);
  }
  int error() { return errorCode(*host, object.get()); }
};

}  // namespace

TEST(ChromaKey, KeyValues) {
  struct Case {
    QRgb color;
    double base, shadow;
    int expected;
  };
  const Case cases[] = {
      {rgb(158, 229, 113), 0, 0, 255},   {rgb(0, 255, 0), 0, 0, 255},     {rgb(100, 150, 100), 0, 0, 255},
      {rgb(128, 128, 128), 0, 0, 0},     {rgb(255, 255, 255), 0, 0, 0},   {rgb(0, 0, 0), 0, 0, 0},
      {rgb(50, 120, 100), 0, 0, 0},      {rgb(0, 255, 0), 0, 1, 156},     {rgb(60, 200, 60), 0, 1, 195},
      {rgb(30, 90, 20), 0, 1, 135},      {rgb(158, 229, 113), 0, 1, 255}, {rgb(100, 150, 100), 0.5, 0, 0},
      {rgb(30, 90, 20), 1, 1, 0},        {rgb(0, 255, 0), 1, 1, 156},     {rgb(158, 229, 113), -1, 0, 0},
      {rgb(0, 255, 0), -1, 0, 255},      {rgb(0, 255, 0), 0, -3, 255},    {rgb(0, 255, 0), -1e300, 0, 255},
      {rgb(0, 255, 0), -INFINITY, 1, 0},
  };
  Key k;
  for (const Case& c : cases)
    for (int depth : {32, 24}) {
      EXPECT_EQ(k.value(c.color, c.base, c.shadow, depth), c.expected)
          << std::hex << c.color << std::dec << " base " << c.base << " shadow " << c.shadow << " depth "
          << depth;
      EXPECT_EQ(k.error(), 0);
    }
}

TEST(ChromaKey, RefusedLevelsGiveErrorFourAndNoPicture) {
  Key k;
  // Only the upper side is limited: 1.0001 and INFINITY are refused as base level, while -1e300
  // and -INFINITY still give a key in KeyValues. NAN is refused for either level.
  const std::pair<double, double> refused[] = {{1.0001, 0}, {0, 1.5}, {NAN, 0}, {0, NAN}, {INFINITY, 0}};
  for (auto [base, shadow] : refused) {
    EXPECT_FALSE(k.make(solid(2, 2, qRgb(0, 255, 0)), base, shadow)) << base << " " << shadow;
    EXPECT_EQ(k.error(), 4);
  }
  EXPECT_FALSE(k.make(nullptr, 0, 0));
  EXPECT_EQ(k.error(), 4);
}

TEST(ChromaKey, MaskDarkensTheKeyAndNoTransparencyIsCarried) {
  Key k;
  auto source = solid(3, 1, qRgb(0, 255, 0));
  source->ensureMask();
  auto mask = Picture::create(3, 1);
  mask->image().setPixel(0, 0, qRgb(255, 255, 255));
  mask->image().setPixel(1, 0, qRgb(128, 0, 0));
  mask->image().setPixel(2, 0, qRgb(0, 0, 0));
  PicturePtr out = k.make(source, 0, 0, mask);
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out, 0), rgb(0, 0, 0));
  // Red has mask 128, so 255 * (255 - 128) / 256 gives 126; the zero channels give 255 * 255 / 256
  // = 254. An all-black mask pixel keeps the full 255.
  EXPECT_EQ(at(out, 1), rgb(126, 254, 254));
  EXPECT_EQ(at(out, 2), rgb(255, 255, 255));
  EXPECT_FALSE(out->hasMask());
  // The engine's mask rule holds for the key too.
  EXPECT_TRUE(k.make(source, 0, 0, solid(2, 1, qRgb(0, 0, 0))));
  EXPECT_EQ(k.error(), 1);
}
