#pragma once
// "QR Code Position (Portrait)": the QR code's place on the portrait page (PagePlacementWindow).
#include "ui/placement/PagePlacementWindow.h"

class QRPortraitWindow : public PagePlacementWindow {
  Q_OBJECT
 public:
  // The open window, or a new one whose opening has run; null when the
  // opening closed it again. The caller shows it.
  static QRPortraitWindow* instance(const PlacementInputs& inputs);
  static bool exists();

  int& PortraitImageX = imageX_;
  int& PortraitImageY = imageY_;
  PicturePtr& PortraitImage = image_;

  PicturePtr& LSBorder = border_;

  void DrawPortraitImage() { Redraw(); }

 private:
  explicit QRPortraitWindow(const PlacementInputs& inputs);
};
