#pragma once
// A picture slot of the settings editor: a label naming the file, a "Set..."
// button, a thumbnail canvas, and in the settings record the picture
// re-encoded (PNG for the border and watermark overlays, JPEG at quality 100
// for the chroma backdrops) with the file's name. The Border Graphics and
// Chroma Key tabs share these steps; what differs is data here.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/Picture.h"

class LabelAutoSize;
class PictureCanvas;
class QAction;
class QMenu;

namespace editor {

struct PictureSlot {
  enum class Kind { Png, Jpeg };
  LabelAutoSize* label = nullptr;
  PictureCanvas* thumbnail = nullptr;
  QByteArray* data = nullptr;  // the re-encoded picture; empty when none
  QString* name = nullptr;     // the file's name; empty when none
  QString title;               // of the open dialog
  QString prompt;              // of the open dialog
  Kind kind = Kind::Png;
  PicturePtr* decoded = nullptr;  // the chroma backdrops keep the picture read
};

// Reads the file as the slot's kind and stores it re-encoded, with its
// name, label and thumbnail. A file that is not a picture of that kind
// changes nothing and gives false.
bool takeIn(const PictureSlot& slot, const QString& path);
// The slot's open dialog ("Select"); empty when cancelled.
QString askForFile(const PictureSlot& slot);
// "Load Image...", then "Delete Image" when the slot counts as set.
bool fillMenu(QMenu* menu, bool set);
// The chosen item: "Load Image..." runs load; "Delete Image" empties the
// slot (label "Not Set", both values empty, no thumbnail; a decoded picture
// is kept). Always false.
bool menuChosen(const PictureSlot& slot, const QAction* item, const std::function<void()>& load);

}  // namespace editor

// The handlers every slot has: the label's and the thumbnail's menus and the
// "Set..." button. The tab that expands it defines, for its own kind of
// `which`, menuFor(window, which, menu, thumbnail), menuChosen(window,
// which, item) and load(window, which).
#define EDITOR_PICTURE_SLOT_HANDLERS(Label, Button, Thumbnail, which)        \
  bool PreferencesWindow::Label##_ConstructContextualMenu(QMenu* menu) {     \
    return menuFor(*this, which, menu, false);                               \
  }                                                                          \
  bool PreferencesWindow::Label##_ContextualMenuAction(QAction* item) {      \
    return menuChosen(*this, which, item);                                   \
  }                                                                          \
  bool PreferencesWindow::Thumbnail##_ConstructContextualMenu(QMenu* menu) { \
    return menuFor(*this, which, menu, true);                                \
  }                                                                          \
  bool PreferencesWindow::Thumbnail##_ContextualMenuAction(QAction* item) {  \
    return menuChosen(*this, which, item);                                   \
  }                                                                          \
  bool PreferencesWindow::Button##_MouseDown(int, int) { return true; }      \
  bool PreferencesWindow::Button##_MouseUp(int, int) {                       \
    load(*this, which);                                                      \
    return false;                                                            \
  }
