#pragma once
// The pixel work of chroma keying: the key mask from hue, saturation and
// value ranges, spill removal, the blur made of shifted half-transparent
// redraws, the resizes it rests on, the fits of pictures to the preview
// canvases, and the default backdrop of the chroma previews.
//
// Hue, saturation and value are on 0..1 scales (hue 0 red, 1/3 green, 2/3
// blue); every range is closed and the hue range does not wrap. Every routine
// works only on its arguments, on the caller's thread.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ImageAssembly.h"
#include "platform/Picture.h"

namespace ChromaKeyModule {

// A new picture of the source's size, white where the pixel's hue, value and
// saturation all lie in their ranges (the screen), black elsewhere. Null for
// a null picture.
PicturePtr ChromaKeyHSV(const PicturePtr& picture, double hueMin, double hueMax, double saturationMin,
                        double saturationMax, double valueMin, double valueMax);

// Moves the colours of the pixels whose hue lies in [hueMin, hueMax] (inside
// true) or outside it (inside false) toward their grey: C + trunc(f x (C - L))
// with L = trunc(0.3 R + 0.59 G + 0.11 B); f = -1 makes them grey, 0 leaves
// them. Results are clamped to 0..255. In place; nothing for a null picture.
void SelectiveLuminance(const PicturePtr& picture, double hueMin, double hueMax, bool inside, double dropOff);

// Blur made of shifted half-opacity redraws. amount in pixels; mode 0
// direct, 1 or 2 through a half- or quarter-size copy; direction 0 diagonal,
// any other horizontal and vertical; overlay lays the picture over the
// result at half opacity; expand enlarges the result by 2 x trunc(3.3 x
// amount) on each axis. The same picture back for amount 0; null for null.
PicturePtr Blur(const PicturePtr& picture, double amount, int mode, int direction, bool overlay, bool expand);
PicturePtr Blur(const PicturePtr& picture, double amount, int mode, int direction, bool overlay);
PicturePtr Blur(const PicturePtr& picture, double amount, int mode);

// A grey picture of one byte per pixel (0 black, 255 white), as the keys
// are: the same work as on a 32-bit grey picture, on a quarter of the bytes.
struct GreyPlane {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows of `width` bytes, top first
  // A plane of w x h pixels, all 0.
  static GreyPlane sized(int w, int h) { return {w, h, std::vector<uint8_t>(size_t(w) * size_t(h))}; }
  uint8_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint8_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
};
// The key of ChromaKeyHSV as a plane (255 where ChromaKeyHSV is white, 0
// where black). An empty plane for a null picture.
GreyPlane ChromaKeyPlane(const PicturePtr& picture, double hueMin, double hueMax, double saturationMin,
                         double saturationMax, double valueMin, double valueMax);
// Blur(picture, amount, mode) of the grey picture the plane holds, done on
// the plane (a grey picture's blur is grey). False where Blur gives no
// picture.
bool BlurPlane(GreyPlane& plane, double amount, int mode);
// The plane scaled to w x h as the smooth scaled draw scales its grey
// picture (enlargements and reductions on both sides computed on the plane
// itself, in rows on the row workers).
GreyPlane ScaledPlane(const GreyPlane& plane, int w, int h);
// The plane as a 32-bit grey picture, and a grey picture's plane (its blue
// channel).
PicturePtr PictureOf(const GreyPlane& plane);
GreyPlane PlaneOf(const Picture& grey);

// Resize by percent. mode 0 scaled draw, 1 picks by factor, 2 four-sample box
// resampling, 3 row by row, 4 nearest neighbour; inPlace (honoured only when
// enlarging) keeps the picture's size and shows the centre of the
// enlargement. Pass the percent as a double.
PicturePtr Resize(const PicturePtr& picture, double percent, int mode, bool inPlace);
PicturePtr Resize(const PicturePtr& picture, double percent);
// Resize to a size. mode 0 exact size, 1 percentages of the sides, 2 fit
// within; mode 4 is not implemented (null); other modes give the picture back.
PicturePtr Resize(const PicturePtr& picture, int width, int height, int mode);

// Four-sample box resampling to width x height.
PicturePtr ScalePicture(const PicturePtr& picture, int width, int height);

// The picture fitted to a preview canvas of width x height: the width
// decides for landscape pictures, the height for the others. Thumb: centred
// on a white canvas of the given size, transparent outside the picture.
// Pref: the fitted picture alone. Null for a null picture.
PicturePtr ChromaThumbResize(const PicturePtr& picture, int width, int height);
PicturePtr ChromaPrefThumbResize(const PicturePtr& picture, int width, int height);

// The keyed preview of the chroma windows, at the size of the pictures given
// (fitted to the canvas by their callers, so the cost follows the canvas,
// not the photo). The sample is keyed by the hue, saturation and value
// ranges, its key blurred once, its edge hues turned toward grey and laid
// over the background (through the sample's own mask, so its margins take
// the key's colour); the key, softened again by ChromaBlur when that is
// not 0, then lays that composite over the background. With colour settings
// the composite is colour-adjusted first (automatic levels after the tone
// step), so the colour changes the keyed subject and its edge, never the
// background away from it; without them (the editor's tab) it is not. The
// result is a new picture of the background's size carrying the
// background's mask. A missing sample keys everything out: the background
// alone. Null for a missing background or when a step gives no picture.
PicturePtr ChromaPreview(const PicturePtr& sample, const PicturePtr& background,
                         const ImageAssembly::ChromaKeyValues& key,
                         const std::optional<ImageAssembly::ColorSettings>& colour);

// The default backdrop of the chroma previews (null until the main window
// sets it). Only the GUI thread touches it.
extern PicturePtr ChromaBG;

}  // namespace ChromaKeyModule
