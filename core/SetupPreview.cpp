// The small preview pictures of the settings windows, and the Temp folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/Graphics.h"
#include "platform/PictureServices.h"

namespace {

PicturePtr decode(const QByteArray& data, const char* format) {
  if (data.isEmpty()) return nullptr;
  QImage img;
  if (!img.loadFromData(data, format) || img.isNull()) return nullptr;
  return Picture::fromImage(img);
}

// Steps shared by both thumbnails; `jpeg` selects the JPEG variant.
PicturePtr makeThumb(const Picture& S, bool jpeg) {
  // The fit gives the scaled size and the place inside the 55 x 55 square. With a fit of 55 x 37
  // at y = 9, rows 0 to 8 and 46 to 54 stay white and belong to no picture.
  const QRect fit = platform::fitInto(QSize(S.width(), S.height()), QSize(55, 55));
  if (fit.isEmpty()) return nullptr;
  const int w = fit.width(), h = fit.height();

  PicturePtr P = Picture::create(w, h, jpeg ? 24 : 32);
  {
    Graphics g = P->graphics();
    Picture opaque(S.image());  // the pixels alone; the mask is scaled separately
    g.drawPicture(opaque, 0, 0, w, h);
  }
  if (jpeg) {
    P->setTransparentWhite(true);
  } else if (S.hasMask()) {
    Graphics gm = P->ensureMask()->graphics();
    gm.drawPicture(*S.mask(), 0, 0, w, h);
  }

  const int x = fit.x(), y = fit.y();

  PicturePtr T = Picture::create(55, 55, 32);
  T->image().fill(Qt::white);
  {
    Graphics g = T->graphics();
    if (jpeg) {
      g.setForeColor(Qt::black);
      g.fillRect(x, y, w, h);  // the outline flood-filled: the whole rectangle
    } else {
      PicturePtr maskOfP = P->hasMask() ? P->mask() : nullptr;
      if (maskOfP) {
        g.drawPicture(*maskOfP, x, y);
      } else {
        g.setForeColor(Qt::black);
        g.fillRect(x, y, w, h);  // no mask of its own: fully opaque
      }
    }
  }
  // At this point the canvas holds only the mask: black shows, white hides. The copy has to be
  // taken before the picture is drawn on the same canvas, or the picture's colours would end up in
  // the mask.
  T->setMask(std::make_shared<Picture>(T->image().copy()));
  {
    Graphics g = T->graphics();
    g.drawPicture(*P, x, y);
  }
  return T;
}

}  // namespace

bool SetupRecord::ThumbResize(const QByteArray& data) {
  PicturePtr S = decode(data, "PNG");
  if (!S) return false;
  ImageTemp = makeThumb(*S, false);
  return true;
}

bool SetupRecord::ThumbResizeJPG(const QByteArray& data) {
  PicturePtr S = decode(data, "JPEG");
  if (!S) return false;
  ImageTemp = makeThumb(*S, true);
  return true;
}

bool SetupRecord::ThumbResizeJPG(const PicturePtr& decoded) {
  if (!decoded || decoded->isNull()) return false;
  ImageTemp = makeThumb(*decoded, true);
  return true;
}

bool SetupRecord::ColorAdjustResize() {
  if (!ColorAdjustCanvasImage || ColorAdjustCanvasImage->isNull()) return false;
  const Picture& S = *ColorAdjustCanvasImage;
  const QRect fit = platform::fitInto(QSize(S.width(), S.height()), QSize(242, 252));
  if (fit.isEmpty()) return false;
  const int pw = fit.width(), ph = fit.height();

  PicturePtr P = Picture::create(pw, ph, 32);
  {
    Graphics g = P->graphics();
    g.drawPicture(S, 0, 0, pw, ph);
  }
  PicturePtr C = Picture::create(242, 252, 32);
  C->image().fill(Qt::white);
  // K is a black block of the scaled picture's size. Stamped on white, it gives the same
  // silhouette twice: as the mask of C and as the separate CACIMask.
  PicturePtr K = Picture::create(pw, ph, 24);
  K->image().fill(Qt::black);
  const int x = fit.x(), y = fit.y();
  {
    Graphics g = C->graphics();
    g.drawPicture(*K, x, y);
  }
  PicturePtr M = Picture::create(242, 252, 24);
  M->image().fill(Qt::white);
  {
    Graphics g = M->graphics();
    g.drawPicture(*K, x, y);
  }
  C->setMask(std::make_shared<Picture>(C->image().copy()));
  {
    Graphics g = C->graphics();
    g.drawPicture(*P, x, y);
  }
  CACIMask = M;
  // S refers to the picture held by this member, so the replacement waits until S is no longer
  // needed. Afterwards the member holds the padded 242 x 252 preview, and another call would fit
  // that, not the original.
  ColorAdjustCanvasImage = C;
  return true;
}

bool SetupRecord::ClearTempFolder() {
  const QString temp = App::PrefsFolder() + QStringLiteral("/Temp");
  QDir dir(temp);
  if (!dir.exists()) return true;
  const QFileInfoList items =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  // Last to first, every item present at the start.
  for (auto it = items.crbegin(); it != items.crend(); ++it) {
    // isDir() follows links, so a link to a folder must take the other branch: removeRecursively()
    // would empty the folder it points to.
    if (it->isDir() && !it->isSymLink()) {
      QDir(it->absoluteFilePath()).removeRecursively();
    } else {
      QFile::remove(it->absoluteFilePath());
    }
    QCoreApplication::processEvents();
  }
  // rmdir() deletes only an empty folder, so its result also covers the removals above: one item
  // left over, or added while events ran, gives false.
  return QDir().rmdir(temp);
}
