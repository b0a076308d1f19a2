// The Border Graphics tab: the landscape and portrait border and watermark
// slots, and the three boxes that switch them.
#include <QWidget>
#include <initializer_list>

#include "core/Setup.h"
#include "platform/DialogService.h"
#include "ui/editor/PictureSlot.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

enum class Overlay { BorderLandscape, BorderPortrait, WatermarkLandscape, WatermarkPortrait };

// Builds the slot anew on each call from pointers to the window's controls and to fields of Setup.
// The slot owns none of them, so writing through it changes the settings record at once. The
// initialisers stop before decoded, which stays null: takeIn therefore keeps no decoded picture
// for an overlay.
editor::PictureSlot slotOf(PreferencesWindow& w, Overlay which) {
  editor::PictureSlot s;
  switch (which) {
    case Overlay::BorderLandscape:
      s = {w.BorderLandscapeText,
           w.BorderLandscapeCanvas,
           &Setup.BordersLandscape,
           &Setup.BorderLandscapeName,
           QStringLiteral("Landscape Border: Select a PNG image."),
           QStringLiteral(" Please select a PNG image for your Landscape Border. ")};
      break;
    case Overlay::BorderPortrait:
      s = {w.BorderPortraitText,
           w.BorderPortraitCanvas,
           &Setup.BordersPortrait,
           &Setup.BorderPortraitName,
           QStringLiteral("Portrait Border: Select a PNG image."),
           QStringLiteral(" Please select a PNG image for your Portrait Border. ")};
      break;
    case Overlay::WatermarkLandscape:
      s = {w.WatermarkLandscapeText,
           w.watermarkLandscapeCanvas,
           &Setup.WatermarkLandscape,
           &Setup.WatermarkLandscapeName,
           QStringLiteral("Landscape Watermark: Select a PNG image."),
           QStringLiteral(" Please select a PNG image for your Landscape Watermark. ")};
      break;
    case Overlay::WatermarkPortrait:
      s = {w.WatermarkPortraitText,
           w.watermarkPortraitCanvas,
           &Setup.WatermarkPortrait,
           &Setup.WatermarkPortraitName,
           QStringLiteral("Portrait Watermark: Select a PNG image."),
           QStringLiteral(" Please select a PNG image for your Portrait Watermark. ")};
      break;
  }
  s.kind = editor::PictureSlot::Kind::Png;
  return s;
}

// The label's menu and the border thumbnails' follow the name; the
// watermark thumbnails' follow the picture data.
bool slotIsSet(const editor::PictureSlot& s, Overlay which, bool thumbnail) {
  // With picture data stored but an empty name, a watermark's thumbnail menu offers "Delete Image"
  // while its label's menu does not. For a border both menus go by the name and neither offers it.
  const bool byData =
      thumbnail && (which == Overlay::WatermarkLandscape || which == Overlay::WatermarkPortrait);
  return byData ? !s.data->isEmpty() : !s.name->isEmpty();
}

void load(PreferencesWindow& w, Overlay which) {
  const editor::PictureSlot s = slotOf(w, which);
  const QString path = editor::askForFile(s);
  // An empty path means the dialog was cancelled, and the slot stays as it was.
  if (!path.isEmpty()) editor::takeIn(s, path);
}

bool menuFor(PreferencesWindow& w, Overlay which, QMenu* menu, bool thumbnail) {
  const editor::PictureSlot s = slotOf(w, which);
  // The state is read each time a menu is built, so the items match the record at that moment.
  return editor::fillMenu(menu, slotIsSet(s, which, thumbnail));
}

bool menuChosen(PreferencesWindow& w, Overlay which, QAction* item) {
  // The lambda may capture by reference because menuChosen calls it before returning and does not
  // keep it.
  return editor::menuChosen(slotOf(w, which), item, [&] { load(w, which); });
}

void dropped(PreferencesWindow& w, Overlay which, const QString& path) {
  // A drop takes the same path as a chosen file, without the dialog; an empty path is ignored.
  if (!path.isEmpty()) editor::takeIn(slotOf(w, which), path);
}

void enableAll(bool on, std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls) c->setEnabled(on);
}

}  // namespace

// ---- the slots ------------------------------------------------------------------

// The drops come on the label and the thumbnail alike.
#define OVERLAY_SLOT(Label, Button, Thumbnail, which)                                              \
  EDITOR_PICTURE_SLOT_HANDLERS(Label, Button, Thumbnail, which)                                    \
  void PreferencesWindow::Label##_DropObject(const QString& path) { dropped(*this, which, path); } \
  void PreferencesWindow::Thumbnail##_DropObject(const QString& path) { dropped(*this, which, path); }

// Each expansion defines the menu, button and drop handlers of one slot. The type of the last
// argument, Overlay, selects this tab's menuFor, menuChosen, load and dropped. The names must
// match members declared in PreferencesWindow.
OVERLAY_SLOT(BorderLandscapeText, BorderLandscapeBtn, BorderLandscapeCanvas, Overlay::BorderLandscape)
OVERLAY_SLOT(BorderPortraitText, BorderPortraitBtn, BorderPortraitCanvas, Overlay::BorderPortrait)
OVERLAY_SLOT(WatermarkLandscapeText, watermarkLandscapeBtn, watermarkLandscapeCanvas,
             Overlay::WatermarkLandscape)
OVERLAY_SLOT(WatermarkPortraitText, watermarkPortraitBtn, watermarkPortraitCanvas, Overlay::WatermarkPortrait)

#undef OVERLAY_SLOT

// ---- the switches ---------------------------------------------------------------

void PreferencesWindow::BorderCheckbox_Action() {
  const bool on = BorderCheckbox()->isChecked();
  // Only the switch is recorded; the border pictures and names stay stored while the box is off.
  Setup.BorderCheck = on;
  enableAll(on, {BorderLandscapeCanvas(), BorderPortraitCanvas(), StaticText8(), StaticText11(),
                 BorderLandscapeText(), BorderPortraitText(), BorderLandscapeBtn(), BorderPortraitBtn()});
}

namespace {

// The two watermark boxes share one set of controls, so the state is worked out from both: with
// prints off and saves on the controls stay enabled, and they go grey only when both are off.
// Unticking one box must not disable what the other still needs.
void watermarkGroup(PreferencesWindow& w) {
  enableAll(w.WatermarkPrintsCheck()->isChecked() || w.WatermarkSaveCheckbox()->isChecked(),
            {w.watermarkLandscapeCanvas(), w.watermarkPortraitCanvas(), w.StaticText9(), w.StaticText15(),
             w.WatermarkLandscapeText(), w.WatermarkPortraitText(), w.watermarkLandscapeBtn(),
             w.watermarkPortraitBtn()});
}

// A watermark needs its output: ticking it while the output is off says so
// and ticks the output (its value only: the output's own rules answer the
// operator's press, not a change of value). While the editor opens no
// notice is shown; the output is still ticked.
void needsOutput(PreferencesWindow& w, bool watermarkOn, QCheckBox* output, const QString& notice) {
  // Unticking a watermark leaves its output alone, and an output that is already on needs no
  // notice.
  if (!watermarkOn || output->isChecked()) return;
  // The notice comes first, so the output box is ticked only after the operator has closed it.
  if (w.stupidprintnotification > 0) platform::messageBox(notice, platform::DialogIcon::Caution);
  output->setChecked(true);
}

}  // namespace

void PreferencesWindow::WatermarkPrintsCheck_Action() {
  Setup.WatermarkCheck = WatermarkPrintsCheck()->isChecked();
  // The value just recorded is passed on, so the record already holds the new state while the
  // notice is open.
  needsOutput(*this, Setup.WatermarkCheck, PrintImagesCheckbox(),
              QStringLiteral("Print Images is not active.\nActivating Print Images now."));
  watermarkGroup(*this);
}

void PreferencesWindow::WatermarkSaveCheckbox_Action() {
  Setup.WatermarkSave = WatermarkSaveCheckbox()->isChecked();
  needsOutput(*this, Setup.WatermarkSave, CompositeSaveCheckbox(),
              QStringLiteral("Composite Save is not active.\nActivating Save Composites now."));
  watermarkGroup(*this);
}

// Brings the controls in line once the boxes have their values. They must be set before this call,
// because BorderCheckbox_Action copies the border box back into Setup and would otherwise
// overwrite the stored switch.
void PreferencesWindow::OverlaySwitchesAfterOpening() {
  BorderCheckbox_Action();
  // The output is ticked directly instead of through needsOutput, so no notice can appear here.
  if (WatermarkPrintsCheck()->isChecked()) PrintImagesCheckbox()->setChecked(true);
  if (WatermarkSaveCheckbox()->isChecked()) CompositeSaveCheckbox()->setChecked(true);
  // One call after both boxes are dealt with is enough, as it reads the two together.
  watermarkGroup(*this);
}
