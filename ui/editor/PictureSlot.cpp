/*
 * Carries out the steps that picture slots share, working through the pointers in a PictureSlot
 * and keeping no state of its own. takeIn reads and decodes a file, encodes its pixels again,
 * makes a thumbnail and only then writes to the slot. fillMenu and menuChosen belong together: the
 * first adds the menu items and the second recognises them by their text. Loading from the menu
 * goes back to the caller's function, since each tab does its own work around it.
 */
#include "ui/editor/PictureSlot.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>

#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PictureServices.h"
#include "ui/kit/LabelAutoSize.h"
#include "ui/kit/PictureCanvas.h"

namespace editor {

namespace {

const char* formatOf(PictureSlot::Kind kind) { return kind == PictureSlot::Kind::Png ? "PNG" : "JPEG"; }

// The file's picture when the file is one of the kind; null otherwise.
PicturePtr readAs(const QString& path, PictureSlot::Kind kind) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  // The file is read once, so the format check and the decoding below work on the same bytes.
  QByteArray bytes = file.readAll();
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOf(kind));
    if (!reader.canRead()) return nullptr;
  }
  return platform::decodePicture(bytes);
}

// The pixels alone: no text chunk or comment of the file is written again.
Picture pixelsOnly(const Picture& pic) {
  const QImage& img = pic.image();
  // The inner QImage only borrows the pixel memory and knows nothing of the source's text; copy()
  // then gives the result memory of its own, so it does not depend on pic staying alive.
  Picture out(QImage(img.constBits(), img.width(), img.height(), img.bytesPerLine(), img.format()).copy());
  // The mask is held beside the image and has to be carried over separately.
  out.setMask(pic.mask());
  return out;
}

}  // namespace

bool takeIn(const PictureSlot& slot, const QString& path) {
  // Everything is made before anything changes: a file that does not
  // decode leaves the slot as it was.
  PicturePtr picture = readAs(path, slot.kind);
  if (!picture) return false;
  const Picture pixels = pixelsOnly(*picture);
  const QByteArray data =
      slot.kind == PictureSlot::Kind::Png ? platform::encodePng(pixels) : platform::encodeJpeg(pixels, 100);
  if (data.isEmpty()) return false;
  // The thumbnail is picked up from the shared Setup.ImageTemp, so it has to be used before
  // another resize replaces it.
  const bool thumb =
      slot.kind == PictureSlot::Kind::Png ? Setup.ThumbResize(data) : Setup.ThumbResizeJPG(data);
  if (!thumb || !Setup.ImageTemp) return false;

  const QString name = QFileInfo(path).fileName();
  slot.label->setText(name);
  *slot.name = name;
  *slot.data = data;
  // This keeps the picture as decoded from the file, not the version encoded again for storage.
  if (slot.decoded) *slot.decoded = picture;
  slot.thumbnail->setBackdrop(Setup.ImageTemp->toArgb());
  return true;
}

QString askForFile(const PictureSlot& slot) {
  platform::FileDialogOptions options;
  options.prompt = slot.prompt;
  options.title = slot.title;
  options.acceptCaption = QStringLiteral("Select");
  options.filter = slot.kind == PictureSlot::Kind::Png ? QStringLiteral("image/png (*.png)")
                                                       : QStringLiteral("image/jpeg (*.jpg *.jpeg)");
  return platform::openFileDialog(options);
}

bool fillMenu(QMenu* menu, bool set) {
  if (!menu) return false;
  menu->addAction(QStringLiteral("Load Image..."));
  if (set) menu->addAction(QStringLiteral("Delete Image"));
  return true;
}

bool menuChosen(const PictureSlot& slot, const QAction* item, const std::function<void()>& load) {
  if (!item) return false;
  // The text is the only link to fillMenu, so a caption changed there must be changed here too, or
  // the item does nothing.
  if (item->text() == QLatin1String("Load Image...")) {
    load();
  } else if (item->text() == QLatin1String("Delete Image")) {
    slot.label->setText(QStringLiteral("Not Set"));
    slot.name->clear();
    slot.data->clear();
    slot.thumbnail->setBackdrop(QImage());
  }
  return false;
}

}  // namespace editor
