/*
 * Turns paper sizes, framing values and pictures into the geometry and image layers of a preview,
 * keeping no state between calls. The rectangle from pageSizing gives the background and overlay
 * builders their size, framedPhoto or drawable prepares the picture, and compose stacks the
 * results. A layer that could not be made is a null image, which compose skips, so the rest of the
 * preview still appears.
 */
#include "ui/placement/PlacementScene.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/ImageAssembly.h"
#include "platform/PictureServices.h"

namespace placement {

Page pageSizing(double paperWidth, double paperHeight, PageKind kind) {
  Page p;
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(paperWidth > 0) || !(paperHeight > 0)) return p;
  // The paper in whole points; the longer side becomes 400 pixels whichever
  // way round the paper is stored, so the page has the print's proportions
  // and the QR code's print scale (longer side / 400) holds.
  const int w = int(std::max(paperWidth, paperHeight) * 72);
  const int h = int(std::min(paperWidth, paperHeight) * 72);
  // A side under 1/72 inch truncates to zero points, and the division below needs both above zero.
  if (w < 1 || h < 1) return p;
  // Paper of 6 x 4 inches is 432 x 288 points, ratio 1.5, so the shorter side is 266.67, rounded
  // to 267; its origin on that axis is 200 - 133.5, cut to 66.
  const int shorter = int(std::lround(kCanvasSide / (double(w) / h)));
  if (shorter < 1) return p;
  p.width = kind == PageKind::Landscape ? kCanvasSide : shorter;
  p.height = kind == PageKind::Landscape ? shorter : kCanvasSide;
  p.x = int(kCanvasSide / 2 - p.width / 2.0);
  p.y = int(kCanvasSide / 2 - p.height / 2.0);
  return p;
}

double longerSide(double paperWidth, double paperHeight) { return std::max(paperWidth, paperHeight); }

double inchOf(int percent, double paperSide) { return (paperSide - (percent * paperSide) * 0.01) / 2; }

// Not limited to 0..100: on a 6 inch side, 1 inch gives 66, but 4 inches gives -33. Because the
// fraction is lost, inchOf(66, 6) returns 1.02, not the 1 inch entered.
int percentOf(double inches, double paperSide) {
  if (!(paperSide > 0)) return 0;
  const double p = ((paperSide - inches * 2) / paperSide) * 100;
  // Converting an out-of-range double to int is undefined, hence the clamp before the cast.
  return std::isfinite(p) ? int(std::clamp(p, -1e9, 1e9)) : 0;
}

QString positionText(int left, int top) { return QStringLiteral("X=%1 Y=%2").arg(left).arg(top); }

PicturePtr coverKeepingAspect(const PicturePtr& source, int a, int b) {
  if (!source || source->isNull() || a < 1 || b < 1) return nullptr;
  const double W = source->width(), H = source->height();
  const QSize toHeight(int(b * W / H), b), toWidth(a, int(a * H / W));
  // Just a first guess; the check below swaps to the other size if a side falls short. A 50 x 100
  // picture for 40 x 70 tries 35 x 70, finds 35 below 40 and takes 40 x 80.
  bool heightFirst = H <= W ? a <= b : a < b;
  QSize s = heightFirst ? toHeight : toWidth;
  if (heightFirst && s.width() < a)
    s = toWidth;
  else if (!heightFirst && s.height() < b)
    s = toHeight;
  if (s.width() < 1 || s.height() < 1) return nullptr;
  auto out = Picture::create(s.width(), s.height());
  if (out->isNull()) return nullptr;
  platform::drawScaled(platform::flattenedOnWhite(*source), out->image(), 0, 0, s.width(), s.height());
  return out;
}

QSize qrPreviewSize(QSize qrPixels, double paperWidth, double paperHeight) {
  const double side = longerSide(paperWidth, paperHeight);
  if (!(side > 0)) return {};
  // Pixels per point on the preview. For 6 inch paper it is 400 / 432, so a 300 pixel code, 72
  // points wide, becomes 66 pixels.
  const double f = kCanvasSide / (side * 72);
  const double w = (qrPixels.width() / 300.0 * 72) * f, h = (qrPixels.height() / 300.0 * 72) * f;
  return QSize(int(std::min(w, 1e6)), int(std::min(h, 1e6)));
}

QImage drawable(const PicturePtr& picture) {
  if (!picture || picture->isNull()) return {};
  // Premultiplied alpha is the form QPainter blends fastest, so the conversion is paid once here
  // and not at each redraw.
  return picture->toArgb().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage tiledPage(QSize page, const QImage& tile) {
  QImage out(page, QImage::Format_RGB32);
  if (out.isNull()) return {};
  out.fill(Qt::white);
  // Also guards the loops: a null tile has zero height and width, so they would never advance.
  if (tile.isNull()) return out;
  QPainter p(&out);
  for (int y = 0; y < page.height(); y += tile.height())
    for (int x = 0; x < page.width(); x += tile.width()) p.drawImage(x, y, tile);
  return out;
}

QImage silhouettePage(QSize page, const PicturePtr& silhouette, const ColourAdjust& adjust) {
  auto pic = Picture::create(page.width(), page.height());
  if (pic->isNull()) return {};
  pic->image().fill(Qt::white);
  if (silhouette && !silhouette->isNull())
    platform::drawScaled(platform::flattenedOnWhite(*silhouette), pic->image(), 0, 0, page.width(),
                         page.height());
  PicturePtr adjusted = adjust ? adjust(pic) : pic;
  // An adjustment that yields nothing falls back to the unadjusted page, whereas framedPhoto gives
  // up with a null image.
  if (!adjusted) adjusted = pic;
  return adjusted->toArgb().convertToFormat(QImage::Format_RGB32);
}

QImage overlaysOnPage(QSize page, const PicturePtr& watermark, const PicturePtr& border) {
  const bool wm = watermark && !watermark->isNull(), bd = border && !border->isNull();
  if (!wm && !bd) return {};
  QImage out(page, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  // A new QImage has uninitialised pixels, which would show over the photo wherever neither
  // overlay paints.
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect r(QPoint(0, 0), page);
  if (wm) p.drawImage(r, watermark->toArgb());
  if (bd) p.drawImage(r, border->toArgb());
  return out;
}

QImage framedPhoto(const PicturePtr& fitted, int percent, bool evenBorders, PageKind kind,
                   const ColourAdjust& adjust) {
  PicturePtr framed =
      ImageAssembly::WhiteFrame(fitted, percent, evenBorders, ImageAssembly::FrameMargins::Transparent,
                                kind == PageKind::Landscape ? ImageAssembly::EvenBands::TopAndBottom
                                                            : ImageAssembly::EvenBands::LeftAndRight);
  if (!framed) return {};
  // The colour adjustment must not fill the frame: its mask is put back on
  // whatever the adjustment returns.
  const PicturePtr mask = framed->mask();
  PicturePtr adjusted = adjust ? adjust(framed) : framed;
  if (!adjusted) return {};
  // Without an adjustment, or when it returns its argument, both pointers name one picture; the
  // copy keeps setMask from writing to the framed original.
  if (adjusted == framed) adjusted = framed->clone();
  adjusted->setMask(mask);
  return drawable(adjusted);
}

QImage compose(const Page& page, const Layers& layers, QPoint corner) {
  QImage canvas(kCanvasSide, kCanvasSide, QImage::Format_RGB32);
  // Filled before the page check, so an invalid page still gives a plain canvas and not
  // uninitialised pixels.
  canvas.fill(layers.canvasColour);
  if (!page.isValid()) return canvas;
  const QRect pageRect(page.x, page.y, page.width, page.height);
  QPainter p(&canvas);
  if (layers.whitePage) p.fillRect(pageRect, Qt::white);
  if (!layers.background.isNull()) p.drawImage(page.x, page.y, layers.background);
  if (!layers.pictureOnTop && !layers.picture.isNull()) p.drawImage(corner, layers.picture);
  if (!layers.overlays.isNull()) p.drawImage(page.x, page.y, layers.overlays);
  if (layers.pictureOnTop && !layers.picture.isNull()) p.drawImage(corner, layers.picture);
  // The outline lies inside the page rectangle.
  const int t = std::max(1, layers.outlineWidth);
  // Drawn last, so neither picture nor overlays can hide the outline. With x 66, width 267 and
  // thickness 1, the right bar sits at 332, the page's last column.
  p.fillRect(QRect(page.x, page.y, page.width, t), Qt::black);
  p.fillRect(QRect(page.x, page.y + page.height - t, page.width, t), Qt::black);
  p.fillRect(QRect(page.x, page.y, t, page.height), Qt::black);
  p.fillRect(QRect(page.x + page.width - t, page.y, t, page.height), Qt::black);
  return canvas;
}

}  // namespace placement
