/*
 * Pins down what the plug-ins register with the host and how the host treats them: names, order,
 * flags, property access, load rules, object layout, defaults and reference counts. The expected
 * interface is a literal table compared index by index with the host's registry. describe turns a
 * registered property into the table's text form, so one string comparison covers its name, type
 * and access. The remaining tests each build their own host and look at one rule.
 */
#include "../../plugins/effects/MPImageFilter.h"
#include "PluginTestSupport.h"

using namespace plugintest;

namespace {

// The plug-in interface as the program and other clients rely on it: kept
// here as a literal copy, so any change to a name, blank or order shows.
struct Expected {
  const char* name;
  // Empty for the base class. The others name MPImageFilter, which must be registered before them.
  const char* super;
  const char* interfaces;
  // Declaration text and flags, in registration order. Both are compared exactly.
  std::vector<std::pair<const char*, uint32_t>> methods;
  std::vector<const char*> properties;  // "Name Type access"
};

// The order of classes, methods and properties is part of the check: moving an entry fails the
// test even if nothing else changed. The uneven blanks in the declarations are intended, because
// lookup goes by exact text.
const std::vector<Expected> kClasses = {
    {"MPImageFilter",
     "",
     "",
     {},
     {"ProgressHandler IProgressHandler accessors", "ErrorCode Integer field-readonly",
      "MultiprocessingHint Integer field", "CPUCoreCount Integer getter-readonly"}},
    {"ColorFilterEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,red as Integer, green as Integer, blue as Integer,mask as Picture) as "
       "Picture",
       4},
      {"ApplyInPlace(source as Picture, red as Integer, green as Integer, blue as Integer,mask as Picture)",
       4},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field", "Red Integer field", "Green Integer field",
      "Blue Integer field"}},
    {"ContrastEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,value as Integer,mask as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture, value as Integer,mask as Picture)", 0},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field", "ContrastValue Integer field"}},
    {"BrightnessEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,value as Integer,mask as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture, value as Integer,mask as Picture)", 0},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field", "BrightnessValue Integer field"}},
    {"SepiaEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,value as Integer,mask as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture, value as Integer,mask as Picture)", 0},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field", "SepiaValue Integer field"}},
    {"BlendEffect",
     "MPImageFilter",
     "IGraphicsEffect",
     {{"Apply(source as Picture, fillPicture as Picture,opacity as Double,fillMask as Picture,location as "
       "Point,size as Point) as Picture",
       0},
      {"Apply(source as Picture) as Picture", 0}},
     {"BlendMode Integer accessors", "FillPicture Picture field", "FillMask Picture field",
      "Location Point field", "Size Point field", "Opacity Double field"}},
    {"InvertEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,mask as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture,mask as Picture)", 0},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field"}},
    {"GrayscaleEffect",
     "MPImageFilter",
     "IGraphicsEffect,IGraphicsEffectInPlace",
     {{"Apply(source as Picture,grayscaleTypeValue as Integer,mask as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture,grayscaleTypeValue as Integer,mask as Picture)", 0},
      {"Apply(source as Picture) as Picture", 0},
      {"ApplyInPlace(source as Picture)", 0}},
     {"IgnoreAlpha Boolean field", "Mask Picture field", "GrayscaleType Integer field"}},
    {"ChromaKeyEffect",
     "MPImageFilter",
     "",
     {{"CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask as Picture) as "
       "Picture",
       0}},
     {}},
};

// A property with a field offset is stored directly in the object's data and is read without code,
// so the offset is tested first. Without one, a setter means a pair of accessors, and no setter
// means a getter alone. BlendMode thus reads "BlendMode Integer accessors" and CPUCoreCount
// "CPUCoreCount Integer getter-readonly".
QByteArray describe(const PluginHost::Property& p) {
  QByteArray access;
  if (p.fieldOffset >= 0)
    access = p.readOnly ? "field-readonly" : "field";
  else if (p.setter)
    access = "accessors";
  else
    access = "getter-readonly";
  return p.name + ' ' + p.type + ' ' + access;
}

}  // namespace

TEST(PluginHost, RegistryHoldsTheInterfaceInRegistrationOrder) {
  auto host = loadedHost();
  // ASSERT, as the loop indexes both lists with the same i and a shorter registry would be read
  // past its end. The size checks for methods and properties serve the same purpose.
  ASSERT_EQ(host->classes().size(), kClasses.size());
  int methodCount = 0;
  for (size_t i = 0; i < kClasses.size(); ++i) {
    const Expected& e = kClasses[i];
    const PluginHost::Class& c = *host->classes()[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(c.name, QByteArray(e.name));
    EXPECT_EQ(c.superName, QByteArray(e.super));
    EXPECT_EQ(c.interfaces, QByteArray(e.interfaces));
    ASSERT_EQ(c.methods.size(), e.methods.size());
    for (size_t m = 0; m < e.methods.size(); ++m) {
      EXPECT_EQ(c.methods[m].declaration, QByteArray(e.methods[m].first));
      EXPECT_EQ(c.methods[m].flags, e.methods[m].second) << e.methods[m].first;
      // Lookup by name must lead to the very function that was registered, which also shows that
      // no other entry hides it.
      EXPECT_EQ(host->findMethod(e.name, e.methods[m].first), c.methods[m].function);
      ++methodCount;
    }
    ASSERT_EQ(c.properties.size(), e.properties.size());
    for (size_t p = 0; p < e.properties.size(); ++p)
      EXPECT_EQ(describe(c.properties[p]), QByteArray(e.properties[p]));
  }
  // A second guard on the table itself: 4 methods for each of the six effects with in-place forms,
  // 2 for BlendEffect and 1 for ChromaKeyEffect. Removing a method from both the plug-in and the
  // table would still fail here.
  EXPECT_EQ(methodCount, 27);
  ASSERT_EQ(host->globals().size(), 2u);
  EXPECT_EQ(host->globals()[0].declaration,
            QByteArray("EnsurePictureBits(src as Picture,depth as Integer) as Picture"));
  EXPECT_EQ(host->globals()[1].declaration, QByteArray("EnsurePictureCompatible(src as Picture) as Picture"));
  EXPECT_EQ(host->declaredVersions(), (std::vector<int>{9, 9}));
}

TEST(PluginHost, DeclarationsAreFoundOnlyInTheirExactForm) {
  auto host = loadedHost();
  EXPECT_TRUE(host->findMethod("BrightnessEffect",
                               "ApplyInPlace(source as Picture, value as Integer,mask as Picture)"));
  // The variants drop the blank after the first comma, add one after the second, double one, and
  // change the case. None of them may match, so a client has to use the declaration letter for
  // letter.
  for (const char* variant : {"ApplyInPlace(source as Picture,value as Integer,mask as Picture)",
                              "ApplyInPlace(source as Picture, value as Integer, mask as Picture)",
                              "ApplyInPlace(source as Picture,  value as Integer,mask as Picture)",
                              "applyinplace(source as Picture, value as Integer,mask as Picture)"})
    EXPECT_FALSE(host->findMethod("BrightnessEffect", variant)) << variant;
  // Class names are case-sensitive as well.
  EXPECT_FALSE(host->findMethod("brightnesseffect",
                                "ApplyInPlace(source as Picture, value as Integer,mask as Picture)"));
  EXPECT_FALSE(host->findGlobal("EnsurePictureBits(src as Picture, depth as Integer) as Picture"));
  EXPECT_TRUE(host->findGlobal("EnsurePictureBits(src as Picture,depth as Integer) as Picture"));
}

TEST(PluginHost, HostBelowVersionFiveFiveGetsNothingRegistered) {
  // The argument is the version the host reports. The plug-ins register nothing at 5.4, so the
  // class needed by newObject is unknown and it gives null.
  auto old = loadedHost(5.4);
  EXPECT_TRUE(old->classes().empty());
  EXPECT_TRUE(old->globals().empty());
  EXPECT_FALSE(old->newObject("InvertEffect"));
}

TEST(PluginHost, ChromaKeyPluginAloneIsRefusedAndTheHostCarriesOn) {
  // Created before the host loads anything, so that it catches the message written during load.
  LogCapture log;
  PluginHost host;
  // Loading succeeds even though its class is then refused: the base class MPImageFilter comes
  // from the effects plug-in, which is not loaded yet.
  EXPECT_TRUE(host.load(pluginPath("ChromaKeyPlugin.so")));
  EXPECT_TRUE(host.classes().empty());
  EXPECT_FALSE(
      host.findMethod("ChromaKeyEffect",
                      "CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask "
                      "as Picture) as Picture"));
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines[0].contains("ChromaKeyEffect")) << log.lines[0].toStdString();
  EXPECT_TRUE(log.lines[0].contains("MPImageFilter")) << log.lines[0].toStdString();
  // Effects still load and work afterwards.
  EXPECT_TRUE(host.load(pluginPath("EffectsPlugin.so")));
  EXPECT_TRUE(host.findClass("InvertEffect"));
  // A refused class is not tried again when its base class appears later. The effects plug-in must
  // therefore be loaded first for the chroma key to be available.
  EXPECT_FALSE(host.findClass("ChromaKeyEffect"));
}

TEST(PluginHost, LoadsOnlyByAbsolutePath) {
  LogCapture log;
  PluginHost host;
  EXPECT_FALSE(host.load("EffectsPlugin.so"));
  EXPECT_FALSE(host.load("plugins/EffectsPlugin.so"));
  EXPECT_FALSE(host.load(pluginPath("NoSuchPlugin.so")));
  // One line for each refusal: a bare file name, a relative path, and an absolute path where no
  // such file exists.
  EXPECT_EQ(log.lines.size(), 3);
  EXPECT_TRUE(host.classes().empty());
}

TEST(PluginHost, ObjectsHaveBaseDataDirectlyBeforeSubclassDataAndTheirDefaults) {
  auto host = loadedHost();
  const PluginHost::Class* base = host->findClass("MPImageFilter");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->dataOffset, BRISOLA_OBJECT_DATA_OFFSET);
  for (const auto& c : host->classes()) {
    // The base class has its own offset, checked above; the rule that follows is for its
    // subclasses.
    if (c.get() == base) continue;
    // Each subclass's data starts right where the base data ends. Adding a field to
    // MPImageFilterData moves it for every effect, so all plug-ins must be built with the same
    // struct.
    EXPECT_EQ(c->dataOffset, base->dataOffset + static_cast<int>(sizeof(MPImageFilterData)))
        << c->name.constData();
    HostRef obj = host->newObject(c->name);
    ASSERT_TRUE(obj);
    // The base part is reached through the base class, whatever the object's own class. Its
    // function pointers must be filled in already, since tests and effects call through them.
    auto* data = static_cast<MPImageFilterData*>(PluginHost::instanceData(obj.get(), base));
    EXPECT_NE(data->apply, nullptr);
    EXPECT_NE(data->execute, nullptr);
    EXPECT_EQ(data->errorCode, 0);
    EXPECT_EQ(host->integer(obj.get(), "MultiprocessingHint"), 0);
    EXPECT_GE(host->integer(obj.get(), "CPUCoreCount").value_or(0), 1);
    auto handler = host->objectProperty(obj.get(), "ProgressHandler");
    // Two levels: the optional tells that the property exists, and the handle inside is null
    // because no handler was set.
    ASSERT_TRUE(handler);
    EXPECT_FALSE(*handler);
  }
  HostRef gray = host->newObject("GrayscaleEffect");
  EXPECT_EQ(host->integer(gray.get(), "GrayscaleType"), 2);
  EXPECT_EQ(host->boolean(gray.get(), "IgnoreAlpha"), false);
  HostRef filter = host->newObject("ColorFilterEffect");
  for (const char* p : {"Red", "Green", "Blue"}) EXPECT_EQ(host->integer(filter.get(), p), 0);
  HostRef blend = host->newObject("BlendEffect");
  EXPECT_EQ(host->real(blend.get(), "Opacity"), 1.0);
  EXPECT_EQ(host->integer(blend.get(), "BlendMode"), 0);
  EXPECT_FALSE(host->objectProperty(blend.get(), "FillPicture").value());
  // ErrorCode and CPUCoreCount are read only.
  EXPECT_FALSE(host->setInteger(gray.get(), "ErrorCode", 3));
  EXPECT_FALSE(host->setInteger(gray.get(), "CPUCoreCount", 3));
  EXPECT_TRUE(host->setInteger(gray.get(), "MultiprocessingHint", -1));
  EXPECT_EQ(host->integer(gray.get(), "MultiprocessingHint"), -1);
}

TEST(PluginHost, StoredObjectsAreRetainedAndReleasedWithTheirObject) {
  auto host = loadedHost();
  // Both are created outside the inner block so that they outlive the effect object and their
  // counts can still be read after it is gone.
  HostRef pic = PluginHost::wrapPicture(solid(2, 2, qRgb(1, 2, 3)));
  HostRef handler = PluginHost::newProgressHandler([](int32_t, int32_t) {});
  {
    HostRef invert = host->newObject("InvertEffect");
    EXPECT_TRUE(host->setObject(invert.get(), "Mask", pic.get()));
    EXPECT_TRUE(host->setObject(invert.get(), "ProgressHandler", handler.get()));
    // One reference is held by pic here and one by the effect's property.
    EXPECT_EQ(PluginHost::referenceCount(pic.get()), 2);
    EXPECT_EQ(PluginHost::referenceCount(handler.get()), 2);
    auto got = host->objectProperty(invert.get(), "ProgressHandler");
    EXPECT_EQ(got->get(), handler.get());
    // Reading the property hands out a counted reference: handler, the property and got make
    // three.
    EXPECT_EQ(PluginHost::referenceCount(handler.get()), 3);
  }
  // At the end of the block got is released first, then invert, which has to release what its
  // properties hold. A count still at 2 would mean a leaked reference, and one below 1 a double
  // release.
  EXPECT_EQ(PluginHost::referenceCount(pic.get()), 1);
  EXPECT_EQ(PluginHost::referenceCount(handler.get()), 1);
}
