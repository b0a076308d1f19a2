// The settings editor's side of the placement windows (ui/placement/): the
// four boxes that open them act on the release of a press, and each window
// takes the editor's overlay boxes, its colour adjustment and, for the QR
// windows, the QR code made from the QR Code tab as it stands.
#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "platform/DialogService.h"
#include "ui/editor/PreferencesPictureRules.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/PortraitCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"
#include "ui/placement/QRPortraitWindow.h"

PlacementInputs PreferencesWindow::placementInputs(bool withQR) {
  PlacementInputs in;
  in.editor = this;
  in.BorderCheckbox = BorderCheckbox()->isChecked();
  in.WatermarkPrintsCheck = WatermarkPrintsCheck()->isChecked();
  in.WatermarkSaveCheckbox = WatermarkSaveCheckbox()->isChecked();
  in.colourAdjust = [this](const PicturePtr& p) { return PrefsColorAdjustment(p, false); };
  if (withQR) {
    PrefsQRGenerate();
    in.qrPicture = PrefsQRPic;
  }
  return in;
}

void PreferencesWindow::placementBoxReleased(ClaimingCheckBox* box, bool& windowSwitch,
                                             PagePlacementWindow* (*open)(const PlacementInputs&),
                                             bool withQR) {
  if (box->isChecked()) {
    windowSwitch = false;
    box->setChecked(false);
    return;
  }
  windowSwitch = true;
  box->setChecked(true);
  PagePlacementWindow* w = open(placementInputs(withQR));
  if (!w) {
    // The window closed itself while opening (no sample photo) and cleared
    // its switch.
    box->setChecked(false);
    return;
  }
  connect(w, &PagePlacementWindow::cancelled, box, [box] { box->setChecked(false); });
  w->show();
}

bool PreferencesWindow::LandScapeCropCheckbox_MouseDown(int, int) { return true; }
bool PreferencesWindow::LandScapeCropCheckbox_MouseUp(int, int) {
  placementBoxReleased(
      LandScapeCropCheckbox(), Setup.LandscapeCrop,
      [](const PlacementInputs& in) -> PagePlacementWindow* { return LandscapeCropWindow::instance(in); },
      false);
  return false;
}

bool PreferencesWindow::PortraitCropCheckbox_MouseDown(int, int) { return true; }
bool PreferencesWindow::PortraitCropCheckbox_MouseUp(int, int) {
  placementBoxReleased(
      PortraitCropCheckbox(), Setup.PortraitCrop,
      [](const PlacementInputs& in) -> PagePlacementWindow* { return PortraitCropWindow::instance(in); },
      false);
  return false;
}

// The QR boxes take every press, so a refused one cannot tick the box by
// itself. Without an output size the press is refused whatever the box
// shows; a press that would open a window is refused as well when the QR
// Code tab gives no code, so no window opens without one. The release does
// nothing after a refused press.
bool PreferencesWindow::qrPlacementRefused() const {
  return editor::rules::qrPlacementRefused(PrintSizePop()->currentText());
}

bool PreferencesWindow::qrPlacementPressed(ClaimingCheckBox* box) {
  qrPressRefused_ = true;
  if (qrPlacementRefused()) {
    platform::messageBox(editor::rules::kQRNeedsSizeMessage, platform::DialogIcon::Caution);
    return true;
  }
  if (!box->isChecked()) {
    PrefsQRGenerate();
    if (!PrefsQRPic) {
      platform::messageBox(editor::rules::qrNeedsCodeMessage(ValueText()->toPlainText(), qrFailure_),
                           platform::DialogIcon::Caution);
      return true;
    }
  }
  qrPressRefused_ = false;
  return true;
}

bool PreferencesWindow::QRLandscapeCheckbox_MouseDown(int, int) {
  return qrPlacementPressed(QRLandscapeCheckbox());
}
bool PreferencesWindow::QRLandscapeCheckbox_MouseUp(int, int) {
  if (qrPressRefused_) return false;
  placementBoxReleased(
      QRLandscapeCheckbox(), Setup.QRLandscapeCrop,
      [](const PlacementInputs& in) -> PagePlacementWindow* { return QRLandscapeWindow::instance(in); },
      true);
  return false;
}

bool PreferencesWindow::QRPortraitCheckbox_MouseDown(int, int) {
  return qrPlacementPressed(QRPortraitCheckbox());
}
bool PreferencesWindow::QRPortraitCheckbox_MouseUp(int, int) {
  if (qrPressRefused_) return false;
  placementBoxReleased(
      QRPortraitCheckbox(), Setup.QRPortraitCrop,
      [](const PlacementInputs& in) -> PagePlacementWindow* { return QRPortraitWindow::instance(in); }, true);
  return false;
}
