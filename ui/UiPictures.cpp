/*
 * Loads pictures from the resources, trying .png before .jpg, and caches them by name under a
 * lock.
 */
#include "ui/UiPictures.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <map>
#include <mutex>

PicturePtr UiPicture(const QString& name) {
  static std::mutex lock;
  static std::map<QString, PicturePtr> cache;
  std::lock_guard<std::mutex> g(lock);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  PicturePtr picture;
  for (const char* ext : {".png", ".jpg"}) {
    const QString path = QStringLiteral(":/pictures/") + name + QLatin1String(ext);
    if (!QFile::exists(path)) continue;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (!image.isNull()) picture = Picture::fromImage(image);
    // The first file that exists decides, even if it cannot be read.
    break;
  }
  // A null result is cached too, so a missing picture is searched for once.
  cache[name] = picture;
  return picture;
}
