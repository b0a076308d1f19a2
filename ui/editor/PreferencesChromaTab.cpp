// The Chroma Key tab: the switch, the landscape and portrait backdrop slots
// (JPEG, dropped on their group boxes) and the hidden sample button. The
// keyed preview is ChromaInit's; the chroma key window is opened in
// PreferencesChroma.cpp.
#include <QFile>
#include <QImageReader>

#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PictureServices.h"
#include "ui/editor/PictureSlot.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

enum class Backdrop { Landscape, Portrait };

editor::PictureSlot slotOf(PreferencesWindow& w, Backdrop which) {
  const QString prompt =
      QStringLiteral(" Please select a JPEG image. Use an image that is the same as your page size. ");
  editor::PictureSlot s;
  if (which == Backdrop::Landscape)
    s = {w.ChromaLandscapeText,
         w.ChromaLandscapeCanvas,
         &Setup.ChromaLandscape,
         &Setup.ChromaLandscapeName,
         QStringLiteral("Landscape Chroma Key Background: Select a JPEG image."),
         prompt,
         editor::PictureSlot::Kind::Jpeg,
         &w.LandscapeSampleImage};
  else
    s = {w.ChromaPortraitText,
         w.ChromaPortraitCanvas,
         &Setup.ChromaPortrait,
         &Setup.ChromaPortraitName,
         QStringLiteral("Portrait Chroma Key Background: Select a JPEG image."),
         prompt,
         editor::PictureSlot::Kind::Jpeg,
         &w.PortraitSampleImage};
  return s;
}

// The dialog, the picture taken in when one was chosen, and in every case
// the preview anew.
void load(PreferencesWindow& w, Backdrop which) {
  const editor::PictureSlot s = slotOf(w, which);
  const QString path = editor::askForFile(s);
  if (!path.isEmpty()) editor::takeIn(s, path);
  w.ChromaInit();
}

// "Delete Image" keeps the decoded backdrop, and the preview with it, until
// another picture is taken in or the editor opens anew.
bool menuChosen(PreferencesWindow& w, Backdrop which, QAction* item) {
  return editor::menuChosen(slotOf(w, which), item, [&] { load(w, which); });
}

// The label's and the thumbnail's menus alike follow the name.
bool menuFor(PreferencesWindow& w, Backdrop which, QMenu* menu, bool /*thumbnail*/) {
  return editor::fillMenu(menu, !slotOf(w, which).name->isEmpty());
}

void dropped(PreferencesWindow& w, Backdrop which, const QString& path) {
  if (!path.isEmpty()) editor::takeIn(slotOf(w, which), path);
  w.ChromaInit();
}

}  // namespace

void PreferencesWindow::ChromaSampleCanvas_Paint() {}

void PreferencesWindow::chromacheckbox_Action() {
  const bool on = chromacheckbox()->isChecked();
  Setup.ChromaCheck = on;
  LandscapeGroup()->setEnabled(on);
  PortraitGroup()->setEnabled(on);
  CHromaKeyControlsBtn()->setEnabled(on);
}

void PreferencesWindow::LandscapeGroup_DropObject(const QString& path) {
  dropped(*this, Backdrop::Landscape, path);
}
void PreferencesWindow::PortraitGroup_DropObject(const QString& path) {
  dropped(*this, Backdrop::Portrait, path);
}

// Only the group boxes take drops (above).
EDITOR_PICTURE_SLOT_HANDLERS(ChromaLandscapeText, ChromaLandscapeBtn, ChromaLandscapeCanvas,
                             Backdrop::Landscape)
EDITOR_PICTURE_SLOT_HANDLERS(ChromaPortraitText, ChromaPortraitBtn, ChromaPortraitCanvas, Backdrop::Portrait)

bool PreferencesWindow::ChromaSampleBtn_MouseDown(int, int) { return true; }

bool PreferencesWindow::ChromaSampleBtn_MouseUp(int, int) {
  platform::FileDialogOptions options;
  options.filter = QStringLiteral("image/jpeg (*.jpg *.jpeg)");
  const QString path = platform::openFileDialog(options);
  if (path.isEmpty()) return false;
  // Only a JPEG becomes the sample; anything else keeps the one there is.
  // The preview shows it at the next rebuild.
  if (QImageReader(path, "JPEG").canRead()) {
    if (PicturePtr sample = platform::loadPicture(path)) Setup.ChromaSample = sample;
  }
  return false;
}
