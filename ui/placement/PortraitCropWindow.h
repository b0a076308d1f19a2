#pragma once
// "Portrait Crop Positioning": the sample photo's place on the portrait page and its white frame
// (PagePlacementWindow).
#include "ui/placement/PagePlacementWindow.h"

class PortraitCropWindow : public PagePlacementWindow {
  Q_OBJECT
 public:
  // The open window, or a new one whose opening has run; null when the
  // opening closed it again. The caller shows it.
  static PortraitCropWindow* instance(const PlacementInputs& inputs);
  static bool exists();

  int& PortraitImageX = imageX_;
  int& PortraitImageY = imageY_;
  PicturePtr& PortraitImage = image_;
  PicturePtr& PortraitOrgImage = orgImage_;
  PicturePtr& PTBorder = border_;

  void DrawPortraitImage() { Redraw(); }

 private:
  explicit PortraitCropWindow(const PlacementInputs& inputs);
};
