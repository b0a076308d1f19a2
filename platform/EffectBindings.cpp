/*
 * Loads the effect plug-ins on first use, resolves a table of functions by class name and
 * declaration, and calls them on the program's pictures. An effect call goes through Bound(),
 * which triggers the load, makes a fresh effect object and hands back the function cast to its C++
 * signature; the caller then wraps the source picture, makes the call and adopts any picture
 * returned. The table, the two load flags and the host pointer are shared state, changed under
 * gLoadLock by LoadOnce() and Unload(). To use another folder, call Load() before the first
 * effect, since the first load decides.
 */
#include "platform/EffectBindings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Log.h"
#include "platform/PluginHost.h"

namespace EffectBindings {
namespace {

using platform::HostRef;
using platform::PluginHost;

// The members the program uses, by class and exact declaration.
struct Binding {
  const char* className;
  const char* declaration;
  BrisolaFunction function = nullptr;
};

// The values index gBindings, so their order must match the order of its rows: kSepia is 1 and
// picks the second row. kCount stays last because it gives the array its size.
enum Id { kGrayscale, kSepia, kColorFilter, kContrast, kBrightnessInPlace, kInvert, kKeyMask, kCount };

// Each declaration is a look-up key, spacing included. Its parameters must also agree with the
// function type given to Bound(), where Integer is int32_t and Double is double.
Binding gBindings[kCount] = {
    {"GrayscaleEffect", "Apply(source as Picture,grayscaleTypeValue as Integer,mask as Picture) as Picture"},
    {"SepiaEffect", "Apply(source as Picture,value as Integer,mask as Picture) as Picture"},
    {"ColorFilterEffect",
     "Apply(source as Picture,red as Integer, green as Integer, blue as Integer,mask as Picture) as Picture"},
    {"ContrastEffect", "Apply(source as Picture,value as Integer,mask as Picture) as Picture"},
    {"BrightnessEffect", "ApplyInPlace(source as Picture, value as Integer,mask as Picture)"},
    {"InvertEffect", "Apply(source as Picture,mask as Picture) as Picture"},
    {"ChromaKeyEffect",
     "CreateKeyMask(source as Picture,baseLevel as Double,shadowThreshold as Double,mask as Picture) as "
     "Picture"},
};

std::mutex gLoadLock;
bool gTried = false;  // a load ran (whatever it found)
bool gLoaded = false;
// The host the bindings come from: the program's, until Unload() gives a
// fresh one. Hosts of earlier loads are kept, since objects they made may
// still be alive.
PluginHost* gHost = nullptr;

PluginHost& host() { return gHost ? *gHost : PluginHost::program(); }

bool DoLoad(const QString& folder) {
  PluginHost& plugins = host();
  // Only the program's own folder, by absolute path: a relative one would
  // depend on the working folder.
  if (QDir::isAbsolutePath(folder)) {
    const QString dir = QDir::cleanPath(folder);
    for (const char* name : {"EffectsPlugin.so", "ChromaKeyPlugin.so"}) {
      const QString path = dir + QLatin1Char('/') + QLatin1String(name);
      if (QFileInfo::exists(path))
        plugins.load(path);
      else
        platform::log(QStringLiteral("Plug-in %1 not found").arg(path));
    }
  } else {
    platform::log(QStringLiteral("Plug-in folder %1 is not an absolute path; no plug-in loaded").arg(folder));
  }
  bool any = false;
  for (Binding& b : gBindings) {
    // Runs even when no file was loaded, so each row gets a new result. One bound row is enough
    // for the load to return true.
    b.function = plugins.findMethod(b.className, b.declaration);
    any = any || b.function;
  }
  return any;
}

bool LoadOnce(const QString& folder) {
  std::lock_guard<std::mutex> lock(gLoadLock);
  if (!gTried) {
    // Set whatever comes of the load, so a failed one is not repeated at each effect call; only
    // Unload() clears it.
    gTried = true;
    gLoaded = DoLoad(folder);
  }
  return gLoaded;
}

void EnsureLoaded() { LoadOnce(DefaultFolder()); }

// The bound function and a fresh effect object for one call, or nothing
// (and one log line) when the member is not bound.
template <typename Fn>
Fn Bound(Id id, HostRef* object) {
  // Must come before the table is read, as the function pointers are null until a load has run.
  EnsureLoaded();
  const Binding& b = gBindings[id];
  if (b.function) *object = host().newObject(b.className);
  if (!b.function || !*object) {
    platform::log(QStringLiteral("Picture effect %1.%2 is not available: no picture")
                      .arg(QLatin1String(b.className), QLatin1String(b.declaration)));
    return nullptr;
  }
  // The compiler cannot check this cast: Fn has to fit the declaration in the row that id picks.
  return reinterpret_cast<Fn>(b.function);
}

using ValueApply = BrisolaObject (*)(BrisolaObject, BrisolaObject, int32_t, BrisolaObject);

// Serves the effects whose functions take the same list: object, source, one integer and a mask,
// which is null here. The two HostRef locals last until the call has returned.
PicturePtr ApplyValue(Id id, const PicturePtr& source, int value) {
  HostRef object;
  auto fn = Bound<ValueApply>(id, &object);
  if (!fn) return nullptr;
  HostRef src = PluginHost::wrapPicture(source);
  return PluginHost::adoptPicture(fn(object.get(), src.get(), value, nullptr));
}

}  // namespace

QString DefaultFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"); }

bool Load(const QString& folder) { return LoadOnce(folder); }

void Unload() {
  static std::vector<std::unique_ptr<PluginHost>> earlier;
  std::lock_guard<std::mutex> lock(gLoadLock);
  for (Binding& b : gBindings) b.function = nullptr;
  // With the flags down, the next Load() or effect call loads again and may use another folder.
  gTried = false;
  gLoaded = false;
  earlier.push_back(std::make_unique<PluginHost>());
  gHost = earlier.back().get();
}

// Only looks at the table and starts no load, so it gives false until Load() or an effect call has
// run.
bool IsBound(const char* declaration) {
  for (const Binding& b : gBindings)
    if (b.function && qstrcmp(b.declaration, declaration) == 0) return true;
  return false;
}

PicturePtr GrayscaleApply(const PicturePtr& source, int grayscaleType) {
  return ApplyValue(kGrayscale, source, grayscaleType);
}

PicturePtr SepiaApply(const PicturePtr& source, int value) { return ApplyValue(kSepia, source, value); }

PicturePtr ColorFilterApply(const PicturePtr& source, int red, int green, int blue) {
  HostRef object;
  auto fn = Bound<BrisolaObject (*)(BrisolaObject, BrisolaObject, int32_t, int32_t, int32_t, BrisolaObject)>(
      kColorFilter, &object);
  if (!fn) return nullptr;
  HostRef src = PluginHost::wrapPicture(source);
  return PluginHost::adoptPicture(fn(object.get(), src.get(), red, green, blue, nullptr));
}

PicturePtr ContrastApply(const PicturePtr& source, int value) { return ApplyValue(kContrast, source, value); }

// The function returns no picture: the change is made in source itself, which is left as it was
// when the effect is not bound.
void BrightnessApplyInPlace(const PicturePtr& source, int value) {
  HostRef object;
  auto fn =
      Bound<void (*)(BrisolaObject, BrisolaObject, int32_t, BrisolaObject)>(kBrightnessInPlace, &object);
  if (!fn) return;
  HostRef src = PluginHost::wrapPicture(source);
  fn(object.get(), src.get(), value, nullptr);
}

PicturePtr InvertApply(const PicturePtr& source) {
  HostRef object;
  auto fn = Bound<BrisolaObject (*)(BrisolaObject, BrisolaObject, BrisolaObject)>(kInvert, &object);
  if (!fn) return nullptr;
  HostRef src = PluginHost::wrapPicture(source);
  return PluginHost::adoptPicture(fn(object.get(), src.get(), nullptr));
}

PicturePtr CreateKeyMask(const PicturePtr& source, double baseLevel, double shadowThreshold,
                         const PicturePtr& mask) {
  HostRef object;
  auto fn = Bound<BrisolaObject (*)(BrisolaObject, BrisolaObject, double, double, BrisolaObject)>(kKeyMask,
                                                                                                  &object);
  if (!fn) return nullptr;
  HostRef src = PluginHost::wrapPicture(source);
  // This effect alone passes on a mask from its caller; the others give null in that place.
  HostRef msk = PluginHost::wrapPicture(mask);
  return PluginHost::adoptPicture(fn(object.get(), src.get(), baseLevel, shadowThreshold, msk.get()));
}

}  // namespace EffectBindings
