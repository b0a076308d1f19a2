#pragma once
// Shared by the plug-in tests: a host with the real plug-ins loaded, typed
// calls by declaration, and small pictures.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/Picture.h"
#include "platform/PluginHost.h"
#include "support/TestSupport.h"

namespace plugintest {

using platform::HostRef;
using platform::PluginHost;

inline QString pluginPath(const char* file) {
  return QString::fromLocal8Bit(qgetenv("BRISOLA_PLUGIN_DIR")) + QLatin1Char('/') + QLatin1String(file);
}

// A host with EffectsPlugin and ChromaKeyPlugin loaded, in that order.
inline std::unique_ptr<PluginHost> loadedHost(double version = PluginHost::kHostVersion) {
  auto host = std::make_unique<PluginHost>(version);
  EXPECT_TRUE(host->load(pluginPath("EffectsPlugin.so")));
  EXPECT_TRUE(host->load(pluginPath("ChromaKeyPlugin.so")));
  return host;
}

// Calls a method found by its exact declaration.
template <typename R, typename... A>
R call(const PluginHost& host, BrisolaObject self, const char* cls, const char* declaration, A... args) {
  BrisolaFunction f = host.findMethod(cls, declaration);
  if (!f) {
    ADD_FAILURE() << cls << " has no " << declaration;
    if constexpr (!std::is_void_v<R>)
      return R{};
    else
      return;
  }
  return reinterpret_cast<R (*)(BrisolaObject, A...)>(f)(self, args...);
}

inline PicturePtr solid(int w, int h, QRgb color, int depth = 32) {
  auto p = Picture::create(w, h, depth);
  p->image().fill(color);
  return p;
}

// Pixels filled from a seed, so that every channel value appears.
inline PicturePtr noise(int w, int h, int depth, unsigned seed) {
  auto p = Picture::create(w, h, depth);
  unsigned v = seed * 2654435761u + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      v = v * 1103515245u + 12345u;
      p->image().setPixel(x, y, qRgb((v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 255));
    }
  return p;
}

inline QRgb at(const PicturePtr& p, int x = 0, int y = 0) { return p->image().pixel(x, y) & 0xffffffu; }
inline QRgb rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xffffffu; }

inline bool samePixels(const PicturePtr& a, const PicturePtr& b) {
  if (a->width() != b->width() || a->height() != b->height()) return false;
  for (int y = 0; y < a->height(); ++y)
    for (int x = 0; x < a->width(); ++x)
      if (at(a, x, y) != at(b, x, y)) return false;
  return true;
}

using testsupport::LogCapture;

inline int32_t errorCode(const PluginHost& host, BrisolaObject object) {
  return host.integer(object, "ErrorCode").value_or(-1);
}

}  // namespace plugintest
