/*
 * Keeps pixels in one of two layouts, 32-bit words or packed 24-bit RGB, with transparency held
 * apart in a second picture. fromImage splits an incoming alpha channel off into that mask, and
 * toArgb joins pixels, mask and the white flag again for drawing. The constructors set depth_ to
 * match the image's format, which the channel offsets rely on.
 */
#include "platform/Picture.h"

#include <QtEndian>

#include "platform/Graphics.h"
#include "platform/PictureServices.h"

namespace {

QImage::Format formatFor(int depth) { return depth == 24 ? QImage::Format_RGB888 : QImage::Format_RGB32; }

}  // namespace

Picture::Picture(int width, int height, int depth)
    : image_(width, height, formatFor(depth)), depth_(depth == 24 ? 24 : 32) {
  // A new QImage has uninitialised pixels; fill does nothing if the allocation failed and left it
  // null.
  platform::fill(image_, Qt::white);
}

// Conversion to RGB32 drops alpha, so fromImage reads it from the original image.
Picture::Picture(QImage image) {
  if (image.format() == QImage::Format_RGB888) {
    depth_ = 24;
    image_ = std::move(image);
  } else {
    depth_ = 32;
    image_ = image.format() == QImage::Format_RGB32 ? std::move(image)
                                                    : image.convertToFormat(QImage::Format_RGB32);
  }
}

PicturePtr Picture::create(int width, int height, int depth) {
  return std::make_shared<Picture>(width, height, depth);
}

PicturePtr Picture::fromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto pic = std::make_shared<Picture>(image);
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage m(argb.width(), argb.height(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      QRgb* dst = reinterpret_cast<QRgb*>(m.scanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        // The mask is inverted alpha: alpha 255 gives 0 (black), alpha 64 gives 191.
        const int g = 255 - qAlpha(src[x]);
        dst[x] = qRgb(g, g, g);
      }
    }
    pic->setMask(std::make_shared<Picture>(std::move(m)));
  }
  return pic;
}

// Format_RGB32 stores 0xffRRGGBB as a native 32-bit word; Format_RGB888
// stores R, G, B in that order.
int Picture::redOffset() const {
  if (depth_ == 24) return 0;
  // In little-endian memory the word lies as B, G, R, 0xff, so red is byte 2.
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 2 : 1;
}
int Picture::greenOffset() const {
  if (depth_ == 24) return 1;
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 2;
}
int Picture::blueOffset() const {
  if (depth_ == 24) return 2;
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0 : 3;
}

PicturePtr Picture::ensureMask() {
  if (!mask_) {
    mask_ = std::make_shared<Picture>(width(), height(), 32);
    // The constructor left the mask white, which would hide the whole picture.
    mask_->image().fill(Qt::black);
  }
  return mask_;
}

QImage Picture::toArgb() const {
  QImage out = image_.convertToFormat(QImage::Format_ARGB32);
  if (!mask_ && !transparentWhite_) return out;
  QImage maskImage;
  if (mask_) {
    maskImage = mask_->image();
    // Stretched to fit, so that the loop below finds a mask pixel for each picture pixel.
    if (maskImage.size() != out.size()) maskImage = maskImage.scaled(out.size());
    if (maskImage.format() != QImage::Format_RGB32)
      maskImage = maskImage.convertToFormat(QImage::Format_RGB32);
  }
  for (int y = 0; y < out.height(); ++y) {
    QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    const QRgb* mk = mask_ ? reinterpret_cast<const QRgb*>(maskImage.constScanLine(y)) : nullptr;
    for (int x = 0; x < out.width(); ++x) {
      int alpha = mk ? 255 - qGray(mk[x]) : 255;
      // White overrides the mask: grey 100 gives alpha 155, but a white pixel there still gets 0.
      if (transparentWhite_ && (px[x] & 0x00ffffffu) == 0x00ffffffu) alpha = 0;
      px[x] = (px[x] & 0x00ffffffu) | (static_cast<QRgb>(alpha) << 24);
    }
  }
  return out;
}

PicturePtr Picture::clone() const {
  auto copy = std::make_shared<Picture>(image_.copy());
  // Painting into the mask through either picture shows in both; setMask on one leaves the other's
  // alone.
  copy->mask_ = mask_;
  copy->transparentWhite_ = transparentWhite_;
  return copy;
}

Graphics Picture::graphics() { return Graphics(*this); }
