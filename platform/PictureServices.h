#pragma once
// Picture services the engine and the windows rest on: JPEG and PNG to and
// from bytes and files, the is-a-picture test, a JPEG decode at a reduced DCT
// scale, quarter-turn rotation, box blur, automatic levels and a
// high-quality scaled draw.
//
// Every function works on its arguments only and may be called from any
// thread. A function that yields a picture returns null when it has none
// (bytes that do not decode, a picture that cannot be allocated).
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/Picture.h"

namespace platform {

// ---- codecs -------------------------------------------------------------

// Decodes JPEG, PNG or any format Qt's readers know (TIFF with the image
// formats plug-ins). Never applies the EXIF orientation; accepts pictures of
// up to about 100 megapixels. A PNG's transparency becomes the mask.
PicturePtr decodePicture(const QByteArray& bytes);
PicturePtr loadPicture(const QString& path);
// Lets Qt's readers allocate what a camera file of up to about 100
// megapixels needs (the functions here do it themselves; for callers reading
// with a QImageReader of their own).
void raiseAllocationLimit();
// True when the file holds a picture a reader can decode (the header is
// checked, the pixels are not decoded).
bool isPicture(const QString& path);

// Decodes a JPEG at the smallest DCT scale (1/8, 1/4, 3/8 or 1/2) whose
// result still covers width x height when scaled with its aspect ratio kept;
// at full size when the picture is less than twice the target in both
// directions or the bytes are no JPEG TurboJPEG can read (then through the
// general decoder).
PicturePtr decodeJpegCovering(const QByteArray& bytes, int width, int height);
// The JPEG decode beneath it, through TurboJPEG at the DCT scale of
// eighthsFor(stored size) eighths (1 to 8; each side rounded up); the size in
// the file is put in *storedSize. Null, and nothing put, when TurboJPEG cannot
// decode the bytes (no JPEG, CMYK or YCCK, or above about 110 megapixels once
// scaled): the caller picks its own fallback. *prematureEnd tells whether the
// data ended before the picture did (the rest of it is grey).
PicturePtr decodeJpegAtScale(const QByteArray& bytes, const std::function<int(QSize)>& eighthsFor,
                             QSize* storedSize = nullptr, bool* prematureEnd = nullptr);

// The one JPEG encoder of the program: baseline JPEG at quality 0..100 (the
// mask is not stored: JPEG has none). Any pixel format is written as its
// colours (RGB32); empty bytes for a null picture or a failed write.
QByteArray encodeJpeg(const QImage& image, int quality);
QByteArray encodeJpeg(const Picture& pic, int quality);
// PNG; compression 0 (none, fastest) to 9 (smallest), -1 for the default.
// With keepMask the mask is written as the alpha channel.
QByteArray encodePng(const Picture& pic, int compression = -1, bool keepMask = true);
// Written through a temporary file renamed into place.
bool saveJpeg(const Picture& pic, const QString& path, int quality);
bool savePng(const Picture& pic, const QString& path, int compression = -1, bool keepMask = true);

// ---- geometry -------------------------------------------------------------

// The one fit of a picture into a canvas: a picture wider than tall takes
// the box's width and trunc(H x box width / W) rows, any other the box's
// height and trunc(W x box height / H) columns (multiplied first, divided
// last, exactly); centred, each offset
// trunc((box side - fitted side) / 2) (negative when the fitted side is the
// larger, as a near-square picture in a narrower box). A side that would
// come out below one pixel is one pixel. An empty rectangle for an empty
// picture or box.
QRect fitInto(QSize picture, QSize box);

// A new picture turned clockwise by quarterTurns x 90 degrees (any integer;
// negative turns go anticlockwise). The mask turns with it.
PicturePtr rotateQuarterTurns(const Picture& pic, int quarterTurns);

// Draws src scaled to w x h with its top-left corner at (x, y) of dst,
// clipped to dst. Reduction averages every source pixel the target pixel
// covers (area filter); enlargement interpolates linearly. src's mask is not
// applied: colours are copied. dst must be RGB32.
void drawScaled(const QImage& src, QImage& dst, int x, int y, int w, int h);
// A new RGB32 picture of w x h holding src scaled (src's mask is not
// carried); null for a size below 1.
PicturePtr scaled(const Picture& src, int w, int h);

// ---- filters ----------------------------------------------------------------

// Box blur: every channel becomes the rounded mean over the (2r + 1) x
// (2r + 1) square around the pixel, pixels beyond the edges repeating the
// edge pixel. Separable running sums: the cost per pixel does not grow with
// the radius. A radius below 1 gives an unchanged copy. The mask is kept.
PicturePtr boxBlur(const Picture& pic, int radius);
// The same on a grey plane of one byte per pixel, in place.
void boxBlurPlane(uchar* plane, int width, int height, qsizetype stride, int radius);

// Automatic levels: a copy whose red, green and blue channels are each
// stretched to the full 0..255 range. See the definition beside the code.
PicturePtr autoLevels(const Picture& pic);

// One table per channel (red, green, blue): a channel value's new value.
struct ChannelTables {
  uchar red[256], green[256], blue[256];
  uchar* of(int c) { return c == 0 ? red : (c == 1 ? green : blue); }
  const uchar* of(int c) const { return c == 0 ? red : (c == 1 ? green : blue); }
  // An RGB32 pixel's channels looked up, the pixel made opaque.
  uint32_t map(uint32_t p) const {
    return 0xff000000u | (uint32_t(red[(p >> 16) & 0xff]) << 16) | (uint32_t(green[(p >> 8) & 0xff]) << 8) |
           blue[p & 0xff];
  }
};
// How many pixels of a picture have each red, green and blue value (its
// mask not consulted), counted on the row workers.
struct ChannelCounts {
  uint64_t red[256], green[256], blue[256];
  uint64_t* of(int c) { return c == 0 ? red : (c == 1 ? green : blue); }
  const uint64_t* of(int c) const { return c == 0 ? red : (c == 1 ? green : blue); }
};
// Counts a picture's channels (its pixels of 4 bytes or else of 3).
ChannelCounts channelCounts(const Picture& pic);
// The tables of automatic levels for a picture with these counts.
ChannelTables autoLevelsTables(const ChannelCounts& counts);
// A new picture of the same size and format (RGB32 or RGB888; null for any
// other) whose red, green and blue are the picture's looked up in the
// tables, carrying the picture's mask; its rows written on the row workers.
PicturePtr mappedChannels(const Picture& pic, const ChannelTables& tables);

// ---- helpers ------------------------------------------------------------------

// The picture's pixels as RGB32 (a shallow copy when they already are).
QImage rgb32(const Picture& pic);
// The picture as drawn on white: its mask (and transparent white) applied,
// RGB32, no mask.
QImage flattenedOnWhite(const Picture& pic);

// Fills the image with one colour as QImage::fill does, its rows on several
// threads: most of the cost of filling a new full-size picture is the first
// touch of its memory, which then happens on all of them at once.
void fill(QImage& image, const QColor& colour);

}  // namespace platform
