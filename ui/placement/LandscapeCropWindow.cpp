/*
 * Sets up the shared placement window for a photo on a landscape page by passing it pointers to
 * the Setup fields it reads and saves; the behaviour itself is in the base class.
 */
#include "ui/placement/LandscapeCropWindow.h"

#include "core/Setup.h"

// The two null slots are the QR positions, which the Crop paths do not touch.
LandscapeCropWindow::LandscapeCropWindow(const PlacementInputs& inputs)
    : PagePlacementWindow(Family::Crop, placement::PageKind::Landscape,
                          QStringLiteral("Landscape Crop Positioning"),
                          {&Setup.LandscapeCrop, &Setup.LSCropSet, &Setup.LandscapeCropLeft,
                           &Setup.LandscapeCropTop, nullptr, nullptr, &Setup.ShrinkLandscape,
                           &Setup.ShrinkLandscapeEven, &Setup.BordersLandscape, &Setup.WatermarkLandscape},
                          inputs) {
  setObjectName(QStringLiteral("LandscapeCropWindow"));
}

LandscapeCropWindow* LandscapeCropWindow::instance(const PlacementInputs& inputs) {
  return static_cast<LandscapeCropWindow*>(
      obtain(Family::Crop, placement::PageKind::Landscape, [&] { return new LandscapeCropWindow(inputs); }));
}

bool LandscapeCropWindow::exists() { return isOpen(Family::Crop, placement::PageKind::Landscape); }
