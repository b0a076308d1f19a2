#pragma once
// The program's picture: pixels, an optional separate mask, and the flag by
// which pure white is not drawn. Shared by reference (PicturePtr), because a
// mask may be shared between several pictures.
//
// Pixels: depth 32 is QImage::Format_RGB32 (one 32-bit word per pixel, the
// top byte unused); depth 24 is QImage::Format_RGB888. Code that walks bytes
// must use redOffset()/greenOffset()/blueOffset() rather than assuming an
// order.
//
// Mask: a grey picture of the same size; black is opaque, white is fully
// transparent, greys are partly transparent.
#include <QImage>
#include <memory>

class Graphics;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class Picture {
 public:
  Picture(int width, int height, int depth = 32);
  explicit Picture(QImage image);

  static PicturePtr create(int width, int height, int depth = 32);
  // Adopts an image (converted to RGB32 unless it is RGB888). A picture with
  // an alpha channel gets a mask built from it.
  static PicturePtr fromImage(const QImage& image);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  int depth() const { return depth_; }
  bool isNull() const { return image_.isNull(); }

  QImage& image() { return image_; }
  const QImage& image() const { return image_; }

  // Byte offsets of the channels inside one pixel, and the pixel size.
  int redOffset() const;
  int greenOffset() const;
  int blueOffset() const;
  int bytesPerPixel() const { return depth_ == 24 ? 3 : 4; }
  uchar* bits() { return image_.bits(); }
  const uchar* constBits() const { return image_.constBits(); }
  qsizetype bytesPerLine() const { return image_.bytesPerLine(); }

  // The mask, or null when the picture has none.
  PicturePtr mask() const { return mask_; }
  void setMask(PicturePtr mask) { mask_ = std::move(mask); }
  bool hasMask() const { return mask_ != nullptr; }
  // The mask, created fully opaque (black) when there is none yet.
  PicturePtr ensureMask();

  // When set, pure white (255, 255, 255) pixels are not drawn.
  bool transparentWhite() const { return transparentWhite_; }
  void setTransparentWhite(bool on) { transparentWhite_ = on; }

  // The picture as ARGB32 with its mask (and transparent white) applied as
  // alpha: what drawing it puts on a page.
  QImage toArgb() const;

  // A copy of the pixels (the mask is shared, not copied).
  PicturePtr clone() const;

  Graphics graphics();

 private:
  QImage image_;
  int depth_ = 32;
  PicturePtr mask_;
  bool transparentWhite_ = false;
};
