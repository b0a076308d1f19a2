#include "engine/ImageAssembly.h"

#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "platform/QREncoder.h"

// ---- cover resize -------------------------------------------------------------

ImageAssembly::CoverPlacement ImageAssembly::CoverGeometry(int W, int H, int a, int b) {
  // Sizes, scale factors and offsets in double precision; every whole pixel
  // count or position truncates toward zero.
  const double L = b < a ? a : b;
  const double s = std::min(L / H, L / W);
  int t = int(s * W), u = int(s * H);
  if (t < a) {
    const double k = double(a) / t;
    t = int(k * t);
    u = int(k * u);
  } else if (u < b) {
    const double k = double(b) / u;
    t = int(k * t);
    u = int(k * u);
  }
  // k x t can come out a hair below the target and truncate one pixel short
  // (4288 x 2848 into 2100 x 1500 gives 1499 rows), which would leave a white
  // row or column on the print. Bring a short side up to the target.
  t = std::max(t, a);
  u = std::max(u, b);
  CoverPlacement p;
  p.t = t;
  p.u = u;
  p.x = int((L - t) / 2) + int(a / 2.0 - L / 2);
  p.y = int((L - u) / 2) + int(b / 2.0 - L / 2);
  return p;
}

PicturePtr ImageAssembly::MasterResize(const PicturePtr& picture, int width, int height) {
  if (!picture || picture->isNull() || width < 1 || height < 1) return nullptr;
  const CoverPlacement p = CoverGeometry(picture->width(), picture->height(), width, height);
  auto out = Picture::create(width, height);
  if (out->isNull()) return nullptr;
  // One scaled draw at the combined offset: the same pixels as scaling into
  // an L x L square and drawing that centred on the result.
  platform::drawScaled(platform::flattenedOnWhite(*picture), out->image(), p.x, p.y, p.t, p.u);
  return out;
}

// ---- white frame --------------------------------------------------------------

PicturePtr ImageAssembly::WhiteFrame(const PicturePtr& picture, int percent, bool evenBorders,
                                     FrameMargins margins, EvenBands bands, int depth) {
  if (!picture || picture->isNull()) return nullptr;
  const int W = picture->width(), H = picture->height();
  const double f = percent * 0.01;
  const int w = int(W * f), h = int(H * f);
  if (w < 1 || h < 1) return nullptr;
  QImage frame(W, H, QImage::Format_RGB32);
  if (frame.isNull()) return nullptr;
  platform::fill(frame, Qt::white);
  const int x = int((W - w) / 2.0), y = int((H - h) / 2.0);
  platform::drawScaled(platform::flattenedOnWhite(*picture), frame, x, y, w, h);

  // The even-border bands: as thick as the side borders, along the top and
  // bottom, or as thick as the top border, along the sides.
  QRect band1, band2;
  if (evenBorders) {
    const bool topAndBottom = bands == EvenBands::ByShape ? W >= H : bands == EvenBands::TopAndBottom;
    if (topAndBottom) {
      const int T = int((W - w) / 2.0);
      if (T > 0) {
        band1 = QRect(0, 0, W, T);
        band2 = QRect(0, H - T, W, T);
      }
    } else {
      const int T = int((H - h) / 2.0);
      if (T > 0) {
        band1 = QRect(0, 0, T, H);
        band2 = QRect(W - T, 0, T, H);
      }
    }
  }

  if (margins == FrameMargins::Transparent) {
    // The colours stay as drawn; the mask leaves the reduced photo, less the
    // bands, opaque.
    auto out = std::make_shared<Picture>(frame);
    auto mask = Picture::create(W, H);  // white: transparent
    if (mask->isNull()) return nullptr;
    QPainter p(&mask->image());
    p.fillRect(QRect(x, y, w, h), Qt::black);
    if (!band1.isEmpty()) {
      p.fillRect(band1, Qt::white);
      p.fillRect(band2, Qt::white);
    }
    p.end();
    out->setMask(mask);
    return out;
  }
  if (!band1.isEmpty()) {
    QPainter p(&frame);
    p.fillRect(band1, Qt::white);
    p.fillRect(band2, Qt::white);
  }
  if (depth == 32) return std::make_shared<Picture>(std::move(frame));
  return std::make_shared<Picture>(frame.convertToFormat(QImage::Format_RGB888));
}

// ---- caption strip ------------------------------------------------------------

namespace {

void setCaptionFont(Graphics& g, const ImageAssembly::CaptionStyle& s) {
  g.setTextFont(s.family);
  g.setTextSize(s.pixels);
  g.setBold(s.bold);
  g.setItalic(s.italic);
  g.setUnderline(s.underline);
}

// Copies src onto dst at (x, y) as it is, without blending.
void copyAt(QImage& dst, const QImage& src, int x, int y) {
  QPainter p(&dst);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(x, y, src);
}

}  // namespace

int ImageAssembly::CaptionFontPixels(const QString& fontSize, double rez) {
  const double inches = platform::numberValue(fontSize) * 0.01;
  const double px = std::ceil(inches * rez);
  return px >= 1 && px < 100000 ? int(px) : 1;
}

PicturePtr ImageAssembly::TextBacking() {
  static const PicturePtr backing = [] {
    // The program's resource when it is linked in; a plain black backing otherwise.
    QImage res(QStringLiteral(":/pictures/Text-Backing.png"));
    if (!res.isNull()) return Picture::fromImage(res);
    auto pic = Picture::create(64, 16);
    pic->image().fill(Qt::black);
    pic->ensureMask();  // opaque
    return pic;
  }();
  return backing;
}

QColor ImageAssembly::CaptionColour(int cyan, int magenta, int yellow) {
  const double c = std::clamp(cyan, 0, 100) * 0.01, m = std::clamp(magenta, 0, 100) * 0.01,
               y = std::clamp(yellow, 0, 100) * 0.01;
  return QColor::fromRgbF(float(1 - c), float(1 - m), float(1 - y));
}

ImageAssembly::CaptionBlock ImageAssembly::RenderCaptionBlock(const QString& text,
                                                              const CaptionStyle& style) {
  CaptionBlock out;
  // Measure with the font that will be drawn.
  auto probe = Picture::create(1, 1);
  Graphics pg = probe->graphics();
  setCaptionFont(pg, style);
  out.drawnFamily = QFontInfo(pg.font()).family();
  const double A = pg.textAscent(), Ht = pg.textHeight();
  const int Wd = int(pg.stringWidth(text));

  const int bw = int(Wd + Wd / 8.0), bh = std::max(1, int(Ht + Ht / 2));
  out.width = std::max(0, bw);
  out.height = bh;
  if (bw < 1) return out;  // nothing to draw

  auto block = Picture::create(bw, bh);
  if (block->isNull()) return out;
  auto blockMask = block->ensureMask();
  blockMask->image().fill(Qt::white);
  if (style.backing) {
    const PicturePtr backing = style.backingPicture ? style.backingPicture : TextBacking();
    platform::drawScaled(platform::rgb32(*backing), block->image(), 0, 0, bw, bh);
    if (backing->hasMask()) {
      platform::drawScaled(platform::rgb32(*backing->mask()), blockMask->image(), 0, 0, bw, bh);
    } else {
      blockMask->image().fill(Qt::black);
    }
  }
  const int tx = int(bw / 2.0 - Wd / 2.0), ty = int(A + Ht / 4);
  {
    Graphics g = block->graphics();
    setCaptionFont(g, style);
    g.setForeColor(style.colour);
    g.drawString(text, tx, ty);
  }
  {
    Graphics g = blockMask->graphics();
    setCaptionFont(g, style);
    g.setForeColor(Qt::black);
    g.drawString(text, tx, ty);
  }
  out.block = block;
  return out;
}

PicturePtr ImageAssembly::PlaceCaption(const CaptionBlock& block, int width, int height,
                                       const QString& align) {
  if (width < 1 || height < 1) return nullptr;
  auto out = Picture::create(width, height);
  if (out->isNull()) return nullptr;
  PicturePtr mask = out->ensureMask();
  mask->image().fill(Qt::white);
  if (!block.block) return out;  // nothing to place: all transparent
  const int bw = block.width, bh = block.height;
  int x;
  if (align.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
    x = width - bw;
  else if (align.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
    x = 0;
  else
    x = int(width / 2.0 - bw / 2.0);
  const int y = int(height / 2.0 - bh / 2.0);
  // The block's colours go on as they are and the mask takes the block's
  // mask, so only glyphs (and backing) show.
  copyAt(out->image(), block.block->image(), x, y);
  copyAt(mask->image(), block.block->mask()->image(), x, y);
  return out;
}

ImageAssembly::CaptionStrip ImageAssembly::RenderCaption(const QString& textIn, int width, double rez,
                                                         const CaptionSettings& s,
                                                         const PicturePtr& backingIn) {
  CaptionStrip out;
  QString text = textIn;
  if (s.IncludeExtension) text.chop(4);
  CaptionStyle style;
  style.family =
      s.TypeFontName == QLatin1String("Select Font...") ? QStringLiteral("Verdana") : s.TypeFontName;
  style.pixels = CaptionFontPixels(s.FontSize, rez);
  style.bold = s.BoldVal;
  style.underline = s.UnderlineVal;
  style.italic = s.ItalicVal;
  style.colour = CaptionColour(s.CyanVal, s.MagentaVal, s.YellowVal);
  style.backing = s.TextBackingVal;
  style.backingPicture = backingIn;
  out.fontPixels = style.pixels;

  const CaptionBlock block = RenderCaptionBlock(text, style);
  out.drawnFamily = block.drawnFamily;
  // The strip is as high as the block, so the block lies at its top.
  out.TextTag = PlaceCaption(block, width, block.height, s.TextAlign);
  if (out.TextTag) out.TextTagMask = out.TextTag->mask();
  return out;
}

void ImageAssembly::DrawText(const QString& text, int width, const CaptionSettings& s) {
  CaptionStrip strip = RenderCaption(text, width, rez, s);
  TextTag = strip.TextTag;
  TextTagMask = strip.TextTagMask;
}

// ---- QR code picture ------------------------------------------------------------

QString ImageAssembly::QRContent(const QRSettings& s, const QString& compositeFileName) {
  return s.QRAppendName ? s.QRStringVal + QLatin1Char('/') + compositeFileName : s.QRStringVal;
}

ImageAssembly::QRPicture ImageAssembly::RenderQR(const QString& content, const QRSettings& s,
                                                 std::optional<double> border) {
  QRPicture out;
  platform::QREncoder enc;
  // One byte per character while every character fits one, else UTF-8
  // announced by its ECI: the preview, the placement windows and the
  // composites all come through here.
  enc.setText(content);
  const QString lv = s.QRCorrectionValue;
  if (lv.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
    enc.level = platform::QREncoder::Level::M;
  else if (lv.compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0)
    enc.level = platform::QREncoder::Level::Q;
  else if (lv.compare(QLatin1String("H"), Qt::CaseInsensitive) == 0)
    enc.level = platform::QREncoder::Level::H;
  else
    enc.level = platform::QREncoder::Level::L;
  const int dot = std::max(1, s.QRDotSize);
  const int marginFactor = std::max(0, s.QRMarginSize);
  enc.moduleSize = dot;
  enc.margin = 0;
  if (!enc.encode()) {
    out.failure = enc.errorText();
    return out;
  }
  const qint64 P = qint64(enc.modules()) * dot;
  const double B = border ? std::max(0.0, *border) : double(dot) * dot * marginFactor;
  const double sideReal = double(P) + 2 * B;
  // Far beyond any print; refused rather than allocating gigabytes.
  if (!(sideReal <= 20000)) {
    out.failure = QStringLiteral("a dot size of %1 and a margin of %2 make a code of %3 pixels.")
                      .arg(s.QRDotSize)
                      .arg(s.QRMarginSize)
                      .arg(sideReal);
    return out;
  }
  const int side = int(sideReal);  // each made whole, fraction dropped
  const int D = int(B);
  out.version = enc.version();
  out.modules = enc.modules();
  // The symbol's canvas is the symbol itself, so no symbol is ever clipped.
  out.PQR = Picture::create(int(P), int(P));
  enc.paint(*out.PQR, 0, 0, false);
  out.PQR->ensureMask();  // opaque over the whole symbol
  out.QRPic = Picture::create(side, side);
  enc.paint(*out.QRPic, D, D, false);
  return out;
}

void ImageAssembly::QRGenerate(const QRSettings& s) {
  QRPicture qr = RenderQR(QRContent(s, CompositeFileName), s);
  if (!qr.failure.isEmpty()) platform::log(QStringLiteral("No QR code drawn: %1").arg(qr.failure));
  PQR = qr.PQR;
  QRPic = qr.QRPic;
}

// ---- stored pictures -----------------------------------------------------------

PicturePtr ImageAssembly::DecodeStoredPicture(const QByteArray& bytes, const QString& what, bool goesOn) {
  if (bytes.isEmpty()) return nullptr;
  PicturePtr pic = platform::decodePicture(bytes);
  if (!pic)
    platform::log(QStringLiteral("The %1 (%2 bytes) could not be read as a picture%3")
                      .arg(what)
                      .arg(bytes.size())
                      .arg(goesOn ? QStringLiteral("; going on without it.") : QStringLiteral(".")));
  return pic;
}
