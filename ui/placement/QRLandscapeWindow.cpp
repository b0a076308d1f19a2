/*
 * Sets up the shared placement window for the QR code on a landscape page, writing to its own
 * position fields but using the landscape border and watermark.
 */
#include "ui/placement/QRLandscapeWindow.h"

#include "core/Setup.h"

// Slots is filled by position: the nulls stand for the crop coordinates and the shrink settings.
QRLandscapeWindow::QRLandscapeWindow(const PlacementInputs& inputs)
    : PagePlacementWindow(
          Family::QR, placement::PageKind::Landscape, QStringLiteral("QR Code Position (Landscape)"),
          {&Setup.QRLandscapeCrop, &Setup.QRLSset, nullptr, nullptr, &Setup.QRLandscapeDrawLeft,
           &Setup.QRLandscapeDrawTop, nullptr, nullptr, &Setup.BordersLandscape, &Setup.WatermarkLandscape},
          inputs) {
  setObjectName(QStringLiteral("QRLandscapeWindow"));
}

QRLandscapeWindow* QRLandscapeWindow::instance(const PlacementInputs& inputs) {
  return static_cast<QRLandscapeWindow*>(
      obtain(Family::QR, placement::PageKind::Landscape, [&] { return new QRLandscapeWindow(inputs); }));
}

bool QRLandscapeWindow::exists() { return isOpen(Family::QR, placement::PageKind::Landscape); }
