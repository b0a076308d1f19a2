/*
 * Exercises EffectBindings, the static calls through which the program applies plug-in effects to
 * its own pictures. One test feeds each effect's result into the next at both depths; the others
 * load from an empty, partial or relative folder and expect null pictures and log lines instead of
 * failures. The loaded state is shared by the whole process, so the fixture unloads it before each
 * case.
 */
#include <QDir>
#include <QTemporaryDir>

#include "PluginTestSupport.h"
#include "platform/EffectBindings.h"

using namespace plugintest;

namespace {

QString pluginDir() { return QString::fromLocal8Bit(qgetenv("BRISOLA_PLUGIN_DIR")); }

// Each case loads as a program that has loaded nothing yet.
class Bindings : public ::testing::Test {
 protected:
  void SetUp() override { EffectBindings::Unload(); }
};

}  // namespace

TEST_F(Bindings, ColourChainWorksOnTheProgramsPictures) {
  ASSERT_TRUE(EffectBindings::Load(pluginDir()));
  for (int depth : {32, 24}) {
    auto source = solid(40, 30, qRgb(255, 0, 0), depth);
    PicturePtr mask = source->ensureMask();
    const QImage alias = source->image();  // shares the pixels: a copy would detach
    PicturePtr gray = EffectBindings::GrayscaleApply(source, 1);
    ASSERT_TRUE(gray);
    EXPECT_EQ(at(gray, 39, 29), rgb(54, 54, 54));
    EXPECT_EQ(gray->depth(), depth);
    EXPECT_EQ(gray->mask().get(), mask.get());
    // Had the effect written to source through QImage, the pixels shared with alias would have
    // been detached and the two pointers would differ.
    EXPECT_EQ(alias.constBits(), source->image().constBits());
    EXPECT_EQ(at(source), rgb(255, 0, 0));

    PicturePtr sepia = EffectBindings::SepiaApply(solid(2, 2, qRgb(255, 255, 255), depth), 15);
    ASSERT_TRUE(sepia);
    EXPECT_EQ(at(sepia), rgb(255, 250, 238));
    PicturePtr filtered = EffectBindings::ColorFilterApply(gray, 10, -4, 300);
    EXPECT_FALSE(filtered);  // blue out of range: no picture
    filtered = EffectBindings::ColorFilterApply(gray, 10, -4, 201);
    ASSERT_TRUE(filtered);
    // Each offset is added to the grey 54: 54 + 10 = 64, 54 - 4 = 50 and 54 + 201 = 255.
    EXPECT_EQ(at(filtered), rgb(64, 50, 255));
    PicturePtr contrasted = EffectBindings::ContrastApply(filtered, 100);
    ASSERT_TRUE(contrasted);
    // Full contrast drives channels to the ends: 64 and 50 fall to 0, while 255 stays.
    EXPECT_EQ(at(contrasted), rgb(0, 0, 255));
    // constBits does not detach, so taking this pointer leaves the buffer where it is.
    const uchar* before = contrasted->image().constBits();
    EffectBindings::BrightnessApplyInPlace(contrasted, 20);
    EXPECT_EQ(contrasted->image().constBits(), before);  // changed in place
    // 0 + 20 gives 20, while 255 + 20 is held at 255.
    EXPECT_EQ(at(contrasted), rgb(20, 20, 255));
    PicturePtr inverted = EffectBindings::InvertApply(contrasted);
    ASSERT_TRUE(inverted);
    // Each channel becomes 255 minus itself: 255 - 20 = 235 and 255 - 255 = 0.
    EXPECT_EQ(at(inverted), rgb(235, 235, 0));

    PicturePtr key = EffectBindings::CreateKeyMask(solid(4, 4, qRgb(0, 255, 0), depth), 0, 1);
    ASSERT_TRUE(key);
    EXPECT_EQ(at(key, 3, 3), rgb(156, 156, 156));
    EXPECT_FALSE(EffectBindings::CreateKeyMask(source, 2, 0));
    EXPECT_FALSE(EffectBindings::GrayscaleApply(nullptr, 1));
  }
}

TEST_F(Bindings, MissingPlugInsGiveNoPictureAndOneLogLineEach) {
  QTemporaryDir empty;
  LogCapture log;
  EXPECT_FALSE(EffectBindings::Load(empty.path()));
  // Drops what Load logged, so the counts below cover only the effect calls.
  log.lines.clear();
  auto source = solid(4, 4, qRgb(10, 20, 30));
  EXPECT_FALSE(EffectBindings::GrayscaleApply(source, 1));
  EXPECT_EQ(log.lines.size(), 1);
  EXPECT_FALSE(EffectBindings::CreateKeyMask(source, 0, 0));
  // This call returns nothing, so the unchanged pixel and the third log line are what show that it
  // did nothing.
  EffectBindings::BrightnessApplyInPlace(source, 50);
  EXPECT_EQ(at(source), rgb(10, 20, 30));
  EXPECT_EQ(log.lines.size(), 3);
  EXPECT_TRUE(log.lines[1].contains("ChromaKeyEffect"));
}

TEST_F(Bindings, WithoutChromaKeyPluginTheColourEffectsStillBind) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(pluginPath("EffectsPlugin.so"), dir.filePath("EffectsPlugin.so")));
  LogCapture log;
  // One plug-in is enough for Load to succeed, unlike the empty folder above.
  EXPECT_TRUE(EffectBindings::Load(dir.path()));
  EXPECT_TRUE(EffectBindings::InvertApply(solid(2, 2, qRgb(1, 2, 3))));
  EXPECT_FALSE(EffectBindings::CreateKeyMask(solid(2, 2, qRgb(0, 255, 0)), 0, 0));
  EXPECT_TRUE(log.lines.last().contains("ChromaKeyEffect"));
}

TEST_F(Bindings, RelativeFolderLoadsNothing) {
  // Even run from the build folder, where "bin/plugins" holds the plug-ins.
  ASSERT_TRUE(QDir::setCurrent(QString::fromLocal8Bit(qgetenv("BRISOLA_PLUGIN_DIR")) + "/../.."));
  LogCapture log;
  EXPECT_FALSE(EffectBindings::Load("bin/plugins"));
  EXPECT_FALSE(EffectBindings::InvertApply(solid(2, 2, qRgb(1, 2, 3))));
  EXPECT_FALSE(log.lines.isEmpty());
}
