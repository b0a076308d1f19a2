/*
 * The portrait counterpart for the QR code: it hands the base class the portrait fields of Setup
 * and looks up its open window by family and page kind.
 */
#include "ui/placement/QRPortraitWindow.h"

#include "core/Setup.h"

QRPortraitWindow::QRPortraitWindow(const PlacementInputs& inputs)
    : PagePlacementWindow(
          Family::QR, placement::PageKind::Portrait, QStringLiteral("QR Code Position (Portrait)"),
          {&Setup.QRPortraitCrop, &Setup.QRPTset, nullptr, nullptr, &Setup.QRPortraitDrawLeft,
           &Setup.QRPortraitDrawTop, nullptr, nullptr, &Setup.BordersPortrait, &Setup.WatermarkPortrait},
          inputs) {
  setObjectName(QStringLiteral("QRPortraitWindow"));
}

QRPortraitWindow* QRPortraitWindow::instance(const PlacementInputs& inputs) {
  // The unchecked cast holds because this key is paired with a factory making this class.
  return static_cast<QRPortraitWindow*>(
      obtain(Family::QR, placement::PageKind::Portrait, [&] { return new QRPortraitWindow(inputs); }));
}

bool QRPortraitWindow::exists() { return isOpen(Family::QR, placement::PageKind::Portrait); }
