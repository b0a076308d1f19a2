#pragma once
// "QR Code Position (Landscape)": the QR code's place on the landscape page (PagePlacementWindow).
#include "ui/placement/PagePlacementWindow.h"

class QRLandscapeWindow : public PagePlacementWindow {
  Q_OBJECT
 public:
  // The open window, or a new one whose opening has run; null when the
  // opening closed it again. The caller shows it.
  static QRLandscapeWindow* instance(const PlacementInputs& inputs);
  static bool exists();

  int& LandScapeImageX = imageX_;
  int& LandScapeImageY = imageY_;
  PicturePtr& LandScapeImage = image_;

  PicturePtr& LSBorder = border_;

  void DrawLandScapeImage() { Redraw(); }

 private:
  explicit QRLandscapeWindow(const PlacementInputs& inputs);
};
