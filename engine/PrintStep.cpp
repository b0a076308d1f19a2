#include "engine/PrintStep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Orientation.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "platform/PrinterService.h"

namespace PrintStep {

int copiesFrom(const QString& countText) {
  const double v = platform::numberValue(countText);
  if (!(v >= 1)) return 0;
  return v >= 1000000 ? 1000000 : int(std::floor(v));
}

bool needsTurn(QSize page, QSize picture) {
  const bool portraitPage = page.width() < page.height();
  if (portraitPage) return picture.height() < picture.width();
  return picture.width() < picture.height();
}

namespace {

struct Place {
  qint64 x = 0, y = 0;
};

// trunc(page / 2 - picture / 2 + offset) without rounding: twice the sum is
// whole, and integer division drops the fraction toward zero as trunc does.
// Sizes and offsets are 32-bit, so nothing here comes near 64 bits.
qint64 along(int page, int picture, qint64 offset) { return (qint64(page) - picture + 2 * offset) / 2; }

Place place(QSize page, QSize picture, bool turned, int topOffset, int leftOffset) {
  if (!turned)
    return {along(page.width(), picture.width(), leftOffset),
            along(page.height(), picture.height(), topOffset)};
  return {along(page.width(), picture.width(), -qint64(topOffset)),
          along(page.height(), picture.height(), leftOffset)};
}

int saturated(qint64 v) {
  return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// True when a picture of `size` at `at` covers some of `sheet`.
bool onSheet(const Place& at, QSize size, const QRect& sheet) {
  return at.x < qint64(sheet.x()) + sheet.width() && at.x + size.width() > sheet.x() &&
         at.y < qint64(sheet.y()) + sheet.height() && at.y + size.height() > sheet.y();
}

}  // namespace

QPoint placement(QSize page, QSize picture, bool turned, int topOffset, int leftOffset) {
  const Place p = place(page, picture, turned, topOffset, leftOffset);
  return QPoint(saturated(p.x), saturated(p.y));
}

QString printerFor(const QString& processPrinter, const platform::PrinterPageSetup& setup) {
  if (!processPrinter.isEmpty()) return processPrinter;
  if (!setup.printerName.isEmpty()) return setup.printerName;
  return platform::defaultPrinterName();
}

namespace {

// What a copy prints with: 300 dpi, and the printer's default paper for a
// setup that is not one of ours.
platform::PrinterPageSetup effectiveSetup(platform::PrinterPageSetup setup, const QString& printerName) {
  // One picture pixel to one printer dot.
  setup.resolution = 300;
  // Without a page setup of ours the copy goes on the paper the printer
  // holds by default, not on a size of our choosing; the layout turns the
  // picture to it.
  if (!setup.parsed) {
    if (const auto paper = platform::defaultPaperSize(printerName)) {
      setup.paperWidth = paper->width();
      setup.paperHeight = paper->height();
      setup.landscape = false;
    }
  }
  return setup;
}

}  // namespace

QSize printableArea(platform::PrinterPageSetup setup, const QString& printerName) {
  setup = effectiveSetup(std::move(setup), printerName);
  // As the page opened for it measures it: the page less its margins,
  // rounded to whole dots.
  const double dotsPerPoint = setup.resolution / 72.0;
  const QSizeF page = setup.pageSize();
  const double w = (page.width() - setup.marginLeft - setup.marginRight) * dotsPerPoint;
  const double h = (page.height() - setup.marginTop - setup.marginBottom) * dotsPerPoint;
  if (!(w >= 1) || !(h >= 1) || w > 1e6 || h > 1e6) return {};
  return QSize(int(std::floor(w + 0.5)), int(std::floor(h + 0.5)));
}

QSize stretchFrame(QSize area) { return area.width() < area.height() ? area.transposed() : area; }

Laid lay(const QImage& picture, QSize area, QSize page, const Layout& layout, QRect sheet) {
  if (picture.isNull() || area.width() < 1 || area.height() < 1) return {};
  if (sheet.isEmpty()) sheet = QRect(QPoint(0, 0), area);
  if (layout.kind == Layout::Kind::PixelPerDot) {
    const bool turned = needsTurn(page, picture.size());
    QImage image = turned ? Orientation::rotate(picture, 90) : picture;
    if (image.isNull()) return {};
    Place at = place(area, image.size(), turned, layout.topOffset, layout.leftOffset);
    bool leftOut = false;
    if (!onSheet(at, image.size(), sheet)) {
      at = place(area, image.size(), turned, 0, 0);
      leftOut = true;
      if (!onSheet(at, image.size(), sheet)) return {};
    }
    return {std::move(image), QPoint(saturated(at.x), saturated(at.y)), leftOut};
  }
  // Scaled first, at the size it has before its turn, so only the small
  // picture is turned.
  const bool turned = area.width() < area.height();
  const QSize before = stretchFrame(area);
  QImage scaled(before, QImage::Format_RGB32);
  if (scaled.isNull()) return {};
  scaled.fill(Qt::white);
  platform::drawScaled(picture, scaled, 0, 0, before.width(), before.height());
  return {turned ? Orientation::rotate(scaled, 270) : std::move(scaled), QPoint(0, 0)};
}

CopyResult printCopy(const QImage& picture, platform::PrinterPageSetup setup, const QString& printerName,
                     const QString& jobName, const Layout& layout) {
  CopyResult r;
  setup = effectiveSetup(std::move(setup), printerName);
  platform::PrintPage page;
  if (!page.begin(setup, printerName, jobName, &r.error)) return r;
  r.resolution = page.resolution();
  const Laid laid = lay(picture, page.printableSize(), setup.pageSize().toSize(), layout, page.sheet());
  if (laid.image.isNull()) {
    r.error = QStringLiteral("The picture could not be laid on a printable area of %1 x %2 dots.")
                  .arg(page.printableSize().width())
                  .arg(page.printableSize().height());
    return r;  // the page is dropped, never submitted
  }
  r.offsetsLeftOut = laid.offsetsLeftOut;
  page.painter().drawImage(laid.at, laid.image);
  r.ok = page.end(&r.error);
  r.jobId = page.jobId();
  return r;
}

}  // namespace PrintStep
