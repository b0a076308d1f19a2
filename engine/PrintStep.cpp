#include "engine/PrintStep.h"

#include <cmath>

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

QPoint placement(QSize page, QSize picture, bool turned, int topOffset, int leftOffset) {
  const double cx = page.width() / 2.0 - picture.width() / 2.0;
  const double cy = page.height() / 2.0 - picture.height() / 2.0;
  if (!turned) return QPoint(int(std::trunc(cx + leftOffset)), int(std::trunc(cy + topOffset)));
  return QPoint(int(std::trunc(cx - topOffset)), int(std::trunc(cy + leftOffset)));
}

QString printerFor(const QString& processPrinter, const platform::PrinterPageSetup& setup) {
  if (!processPrinter.isEmpty()) return processPrinter;
  if (!setup.printerName.isEmpty()) return setup.printerName;
  return platform::defaultPrinterName();
}

Laid lay(const QImage& picture, QSize area, QSize page, const Layout& layout) {
  if (layout.kind == Layout::Kind::PixelPerDot) {
    const bool turned = needsTurn(page, picture.size());
    QImage image = turned ? Orientation::rotate(picture, 90) : picture;
    const QPoint at = placement(area, image.size(), turned, layout.topOffset, layout.leftOffset);
    return {std::move(image), at};
  }
  if (area.width() < 1 || area.height() < 1) return {};
  // Scaled first, at the size it has before its turn, so only the small
  // picture is turned.
  const bool turned = area.width() < area.height();
  const QSize before = turned ? area.transposed() : area;
  QImage scaled(before, QImage::Format_RGB32);
  if (scaled.isNull()) return {};
  scaled.fill(Qt::white);
  platform::drawScaled(picture, scaled, 0, 0, before.width(), before.height());
  return {turned ? Orientation::rotate(scaled, 270) : std::move(scaled), QPoint(0, 0)};
}

CopyResult printCopy(const QImage& picture, platform::PrinterPageSetup setup, const QString& printerName,
                     const QString& jobName, const Layout& layout) {
  CopyResult r;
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
  platform::PrintPage page;
  if (!page.begin(setup, printerName, jobName, &r.error)) return r;
  r.resolution = page.resolution();
  const Laid laid = lay(picture, page.printableSize(), setup.pageSize().toSize(), layout);
  if (laid.image.isNull()) {
    r.error = QStringLiteral("The picture could not be laid on a printable area of %1 x %2 dots.")
                  .arg(page.printableSize().width())
                  .arg(page.printableSize().height());
    return r;  // the page is dropped unprinted
  }
  page.painter().drawImage(laid.at, laid.image);
  r.ok = page.end(&r.error);
  return r;
}

}  // namespace PrintStep
