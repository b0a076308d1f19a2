#pragma once
// Pictures the engine's operation tests start from.
#include <random>

#include "platform/Picture.h"

namespace testpictures {

// A w x h picture of one colour.
inline PicturePtr filled(int w, int h, QRgb colour) {
  auto pic = Picture::create(w, h);
  pic->image().fill(colour);
  return pic;
}

// A w x h picture of random colours, the same for the same seed.
inline PicturePtr noise(int w, int h, unsigned seed) {
  auto pic = Picture::create(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic->image().setPixel(x, y, qRgb(rng() & 255, rng() & 255, rng() & 255));
  return pic;
}

}  // namespace testpictures
