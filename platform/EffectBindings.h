#pragma once
// The main program's typed bindings to the picture-effect plug-ins. Each
// binding is resolved once, by its exact declaration, when Load() runs; a
// binding that could not be resolved (plug-in missing, class refused) gives
// "no picture" (a null PicturePtr) and writes one log line when called.
//
// The effects work on the program's own Picture: no pixels are copied on
// the way in, and a result shares the source's transparency mask.
#include <QString>

#include "platform/Picture.h"

namespace EffectBindings {

// The program's own plug-in folder: the executable's folder + "/plugins".
QString DefaultFolder();

// Loads EffectsPlugin, then ChromaKeyPlugin, from `folder` (an absolute
// path; nothing is looked up in the working directory or a search path) and
// resolves every binding. Returns false when nothing could be bound; the
// program still runs, every binding then gives no picture. Only the first
// call loads; later ones return its result. A binding called before Load()
// loads from DefaultFolder().
bool Load(const QString& folder);

// Forgets the bindings and the plug-ins loaded for them, as a program that
// has not loaded them yet: the next Load() or binding call loads again (into
// a fresh host; objects made by the old one stay valid).
void Unload();

// True once a binding resolved (for diagnostics and tests).
bool IsBound(const char* declaration);

PicturePtr GrayscaleApply(const PicturePtr& source, int grayscaleType);
PicturePtr SepiaApply(const PicturePtr& source, int value);
PicturePtr ColorFilterApply(const PicturePtr& source, int red, int green, int blue);
PicturePtr ContrastApply(const PicturePtr& source, int value);
void BrightnessApplyInPlace(const PicturePtr& source, int value);
PicturePtr InvertApply(const PicturePtr& source);
// The key mask of a photograph taken in front of a green screen: black where
// the screen does not show, grey to white where it does.
PicturePtr CreateKeyMask(const PicturePtr& source, double baseLevel, double shadowThreshold,
                         const PicturePtr& mask = nullptr);

}  // namespace EffectBindings
