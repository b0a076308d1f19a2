#include "engine/PrintStep.h"

#include <cmath>

#include "engine/Orientation.h"
#include "platform/NumberText.h"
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

CopyResult printCopy(const QImage& picture, platform::PrinterPageSetup setup, const QString& printerName,
                     const QString& jobName, int topOffset, int leftOffset) {
  CopyResult r;
  // One picture pixel to one printer dot.
  setup.resolution = 300;
  platform::PrintPage page;
  if (!page.begin(setup, printerName, jobName, &r.error)) return r;
  r.resolution = page.resolution();
  const QSize area = page.printableSize();
  const bool turned = needsTurn(setup.pageSize().toSize(), picture.size());
  const QImage laid = turned ? Orientation::rotate(picture, 90) : picture;
  const QPoint at = placement(area, laid.size(), turned, topOffset, leftOffset);
  page.painter().drawImage(at, laid);
  r.ok = page.end(&r.error);
  return r;
}

}  // namespace PrintStep
