#include "platform/EffectBindings.h"

#include "platform/Log.h"

#include <QCoreApplication>

// Interim: no plug-in host yet, every binding gives no picture.
namespace EffectBindings {

QString DefaultFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"); }

bool Load(const QString&) { return false; }

bool IsBound(const char*) { return false; }

PicturePtr GrayscaleApply(const PicturePtr&, int) { return nullptr; }
PicturePtr SepiaApply(const PicturePtr&, int) { return nullptr; }
PicturePtr ColorFilterApply(const PicturePtr&, int, int, int) { return nullptr; }
PicturePtr ContrastApply(const PicturePtr&, int) { return nullptr; }
void BrightnessApplyInPlace(const PicturePtr&, int) {}
PicturePtr InvertApply(const PicturePtr&) { return nullptr; }
PicturePtr CreateKeyMask(const PicturePtr&, double, double, const PicturePtr&) { return nullptr; }

}  // namespace EffectBindings
