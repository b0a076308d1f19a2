#pragma once
// What the crop and QR placement windows show, as functions of their inputs:
// the preview page of the process's paper on the 400 x 400 canvas, the
// framing arithmetic, the QR code's preview size, and the composition of one
// preview from its layers. The windows keep the layers (they change only
// with the page, the framing or the sample) and compose them again for every
// move, so a drag step costs a few canvas-sized draws.
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <functional>

#include "platform/Picture.h"

namespace placement {

inline constexpr int kCanvasSide = 400;

// A landscape page lies with the paper's longer side horizontal, a portrait
// page with it vertical.
enum class PageKind { Landscape, Portrait };

struct Page {
  int width = 0, height = 0;  // canvas pixels
  int x = 0, y = 0;           // the page origin: its top-left corner on the canvas
  bool isValid() const { return width > 0 && height > 0; }
};

// The preview page: the paper in whole points, its longer side 400 pixels,
// the other side rounded to the paper's aspect; centred on the canvas (the
// origin truncated toward zero). Invalid when a side is not positive.
Page pageSizing(double paperWidth, double paperHeight, PageKind kind);

// The paper's longer side in inches: what the frame's inch figure and the
// QR code's print scale are measured along.
double longerSide(double paperWidth, double paperHeight);

// The frame's margin in inches on each side of a photo reduced to percent %.
double inchOf(int percent, double paperSide);
// The percentage whose margin is `inches` (fraction dropped).
int percentOf(double inches, double paperSide);

// "X=0 Y=-12".
QString positionText(int left, int top);

// A picture scaled, aspect kept, to cover a x b without cropping: the QR
// windows' fit (100 x 50 into 70 x 40 gives 80 x 40). Null without a picture
// or for a size below one pixel.
PicturePtr coverKeepingAspect(const PicturePtr& source, int a, int b);

// The size on the preview of a QR picture made at 300 dots per inch, at print
// scale: pixels / 300 x 72 points, times 400 / (longer side x 72).
QSize qrPreviewSize(QSize qrPixels, double paperWidth, double paperHeight);

using ColourAdjust = std::function<PicturePtr(const PicturePtr&)>;

// ---- layers -------------------------------------------------------------------

// The page covered with the tile at natural size from its top-left corner.
QImage tiledPage(QSize page, const QImage& tile);
// The silhouette scaled to the page over white, colour-adjusted.
QImage silhouettePage(QSize page, const PicturePtr& silhouette, const ColourAdjust& adjust);
// The watermark, then the border over it, each scaled to the page; null when
// there is neither.
QImage overlaysOnPage(QSize page, const PicturePtr& watermark, const PicturePtr& border);
// The fitted photo reduced to percent % inside its transparent frame (even
// borders: top and bottom bands on a landscape page, side bands on a
// portrait one), colour-adjusted with the frame's mask put back. Null when
// no picture results.
QImage framedPhoto(const PicturePtr& fitted, int percent, bool evenBorders, PageKind kind,
                   const ColourAdjust& adjust);
// A picture as drawn (its mask as alpha), ready for repeated drawing.
QImage drawable(const PicturePtr& picture);

struct Layers {
  QRgb canvasColour = qRgb(200, 200, 200);
  QImage background;          // page-sized, at the page origin; null: the canvas colour
  bool whitePage = false;     // fill the page white under the background
  QImage picture;             // the photo or the QR code, at `corner`
  QImage overlays;            // page-sized, at the page origin; null: none
  bool pictureOnTop = false;  // the QR code lies over the overlays, the photo under them
  int outlineWidth = 1;       // the page outline, drawn inside the page
};

// One preview: the canvas colour, the page, the picture at `corner` (not
// clipped to the page), the overlays, the page outline.
QImage compose(const Page& page, const Layers& layers, QPoint corner);

}  // namespace placement
