#pragma once
// "Landscape Crop Positioning": the sample photo's place on the landscape page and its white frame
// (PagePlacementWindow).
#include "ui/placement/PagePlacementWindow.h"

class LandscapeCropWindow : public PagePlacementWindow {
  Q_OBJECT
 public:
  // The open window, or a new one whose opening has run; null when the
  // opening closed it again. The caller shows it.
  static LandscapeCropWindow* instance(const PlacementInputs& inputs);
  static bool exists();

  int& LandScapeImageX = imageX_;
  int& LandScapeImageY = imageY_;
  PicturePtr& LandScapeImage = image_;
  PicturePtr& LandscapeOrgImage = orgImage_;
  PicturePtr& LSBorder = border_;

  void DrawLandScapeImage() { Redraw(); }

 private:
  explicit LandscapeCropWindow(const PlacementInputs& inputs);
};
