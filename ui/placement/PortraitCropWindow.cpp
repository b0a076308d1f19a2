/*
 * Binds the shared placement window to the portrait crop settings; the base class does the work,
 * and this file supplies addresses inside Setup and the key for finding the open window.
 */
#include "ui/placement/PortraitCropWindow.h"

#include "core/Setup.h"

// The braces fill Slots by position, so their order must follow its declaration; the two nulls are
// the QR coordinates.
PortraitCropWindow::PortraitCropWindow(const PlacementInputs& inputs)
    : PagePlacementWindow(Family::Crop, placement::PageKind::Portrait,
                          QStringLiteral("Portrait Crop Positioning"),
                          {&Setup.PortraitCrop, &Setup.PTCropSet, &Setup.PortraitCropLeft,
                           &Setup.PortraitCropTop, nullptr, nullptr, &Setup.ShrinkPortrait,
                           &Setup.ShrinkPortraitEven, &Setup.BordersPortrait, &Setup.WatermarkPortrait},
                          inputs) {
  setObjectName(QStringLiteral("PortraitCropWindow"));
}

PortraitCropWindow* PortraitCropWindow::instance(const PlacementInputs& inputs) {
  return static_cast<PortraitCropWindow*>(
      obtain(Family::Crop, placement::PageKind::Portrait, [&] { return new PortraitCropWindow(inputs); }));
}

bool PortraitCropWindow::exists() { return isOpen(Family::Crop, placement::PageKind::Portrait); }
