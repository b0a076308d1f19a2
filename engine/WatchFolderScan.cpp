#include "engine/WatchFolderScan.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

#include "platform/Log.h"
#include "platform/PictureServices.h"

namespace {

bool endsWithCI(const QString& name, const char* tail) {
  return name.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

}  // namespace

bool WatchFolderScan::hasJpegName(const QString& name) {
  return endsWithCI(name, "jpg") || endsWithCI(name, "jpeg") || endsWithCI(name, "jpe");
}

bool WatchFolderScan::isExcludedName(const QString& name) { return endsWithCI(name, "tmp"); }

bool WatchFolderScan::hasEndOfImage(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  qsizetype pos = 2;
  while (pos + 1 < n) {
    if (b[pos] != 0xFF) return false;  // not at a marker: damaged
    const unsigned char m = b[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (m == 0xD9) return true;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a segment
      pos += 2;
      continue;
    }
    if (pos + 3 >= n) return false;
    const qsizetype length = (qsizetype(b[pos + 2]) << 8) | b[pos + 3];
    if (length < 2 || pos + 2 + length > n) return false;
    pos += 2 + length;
    if (m != 0xDA) continue;
    // Entropy-coded data: up to the next marker that is neither a stuffed
    // zero nor a restart marker.
    while (pos + 1 < n &&
           !(b[pos] == 0xFF && b[pos + 1] != 0x00 && !(b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7)))
      ++pos;
  }
  return false;
}

int WatchFolderScan::reductionFor(QSize stored, QSize cover) {
  if (!stored.isValid() || !cover.isValid() || cover.isEmpty()) return 1;
  const int sLong = qMax(stored.width(), stored.height());
  const int sShort = qMin(stored.width(), stored.height());
  const int cLong = qMax(cover.width(), cover.height());
  const int cShort = qMin(cover.width(), cover.height());
  // The cover resize lays the photo's longer side along the composite's
  // longer side, so each must stay at least as long as its counterpart.
  int best = 1;
  for (int d : {2, 4, 8}) {
    // libjpeg rounds a reduced size up.
    if ((sLong + d - 1) / d >= cLong && (sShort + d - 1) / d >= cShort)
      best = d;
    else
      break;
  }
  return best;
}

QImage WatchFolderScan::decode(const QByteArray& bytes, QSize cover, QSize* storedSize, bool* complete) {
  // A JPEG goes through the picture services' TurboJPEG decode at the
  // reduced scale; what that cannot read (other formats, CMYK JPEGs) through
  // Qt's readers.
  QSize jpegStored;
  bool early = false;
  if (complete) *complete = true;
  if (const PicturePtr pic = platform::decodeJpegAtScale(
          bytes, [&cover](QSize stored) { return 8 / reductionFor(stored, cover); }, &jpegStored, &early)) {
    if (storedSize) *storedSize = jpegStored;
    if (complete) *complete = !early;
    return pic->image();
  }
  platform::raiseAllocationLimit();  // camera files of up to 100 megapixels must decode
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QSize stored = reader.size();
  if (storedSize) *storedSize = stored;
  const int d = reductionFor(stored, cover);
  if (d > 1 && reader.format() == "jpeg")
    reader.setScaledSize(QSize((stored.width() + d - 1) / d, (stored.height() + d - 1) / d));
  if (complete && reader.format() == "jpeg") *complete = hasEndOfImage(bytes);
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (storedSize && !stored.isValid()) *storedSize = image.size();
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  return image;
}

WatchFolderScan::Outcome WatchFolderScan::scan(const QString& folderPath, const Options& options,
                                               ScannedPicture* out) {
  const QFileInfo folderInfo(folderPath);
  if (folderPath.isEmpty() || !folderInfo.isDir()) return Outcome::MissingFolder;
  const QDir folder(folderInfo.absoluteFilePath());
  // Sorted by name, so pictures are taken in the order the camera numbered them.
  const QFileInfoList entries = folder.entryInfoList(
      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QSet<QString> present;
  for (const QFileInfo& entry : entries) {
    const QString path = entry.absoluteFilePath();
    present.insert(path);
    const QString name = entry.fileName();
    const bool usable = !entry.isSymLink() && !entry.isDir() && !entry.isHidden() &&
                        !name.startsWith(QLatin1Char('.')) && !isExcludedName(name) && entry.isFile();
    if (!usable) continue;
    const bool jpeg = hasJpegName(name);
    if (!jpeg && !options.qtInstalled) continue;

    const qint64 size = entry.size();
    const QDateTime mtime = entry.lastModified();
    {
      QMutexLocker lock(&mutex_);
      if (skipped_.contains(path)) continue;
      Seen& seen = seen_[path];
      if (seen.size != size || seen.mtime != mtime) {
        // New or still growing: look again at the next pass.
        seen.size = size;
        seen.mtime = mtime;
        seen.refused = false;
        if (options.yield) options.yield();
        continue;
      }
      if (seen.refused) continue;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      skipForRun(path,
                 QStringLiteral("Unable to read the camera file \"%1\": %2").arg(path, file.errorString()));
      continue;
    }
    QByteArray bytes = file.readAll();
    file.close();
    QString refusal;  // why an undecodable or incomplete file is refused
    bool refuse = false;
    QImage image;
    QSize stored;
    if (bytes.size() != size) {
      // Changed between the listing and the read: look again next pass.
      QMutexLocker lock(&mutex_);
      seen_[path].size = -1;
      continue;
    }
    if (jpeg) {
      bool complete = true;
      image = decode(bytes, options.coverSize, &stored, &complete);
      if (image.isNull())
        refusal = QStringLiteral("its JPEG data cannot be decoded");
      else if (!complete)
        refusal = QStringLiteral("its JPEG data ends before the picture does (an incomplete copy)");
    } else {
      QBuffer probe(&bytes);
      probe.open(QIODevice::ReadOnly);
      if (QImageReader(&probe).canRead()) {
        image = decode(bytes, QSize(), &stored);
        if (image.isNull()) refusal = QStringLiteral("its picture data cannot be decoded");
      }
      bytes.clear();
    }
    refuse = !refusal.isEmpty() || image.isNull() || stored.width() < 10 || stored.height() < 10;
    if (refuse) {
      {
        QMutexLocker lock(&mutex_);
        seen_[path].refused = true;
      }
      // Once for this size and time: a refused file is not read again until it changes.
      if (!refusal.isEmpty())
        platform::log(QStringLiteral("The camera file \"%1\" is not taken: %2. It is left in place.")
                          .arg(path, refusal));
      if (options.yield) options.yield();
      continue;
    }
    if (out) {
      out->path = path;
      out->bytes = jpeg ? std::move(bytes) : QByteArray();
      out->image = std::move(image);
      out->fullSize = stored;
      out->isJpeg = jpeg;
      out->size = size;
      out->modified = mtime;
    }
    QMutexLocker lock(&mutex_);
    seen_.remove(path);
    return Outcome::Found;
  }
  // Forget files that have left this folder.
  QMutexLocker lock(&mutex_);
  const QString prefix = folder.absolutePath() + QLatin1Char('/');
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (it.key().startsWith(prefix) && !present.contains(it.key()))
      it = seen_.erase(it);
    else
      ++it;
  }
  return Outcome::NoPicture;
}

void WatchFolderScan::skipForRun(const QString& path, const QString& why) {
  {
    QMutexLocker lock(&mutex_);
    if (skipped_.contains(path)) return;
    skipped_.insert(path);
  }
  platform::log(
      why + QStringLiteral("\nThe file is left in place and not taken again until the program restarts."));
}

bool WatchFolderScan::isSkipped(const QString& path) const {
  QMutexLocker lock(&mutex_);
  return skipped_.contains(path);
}

bool WatchFolderScan::firstReportOfMissingFolder(const QString& processID) {
  QMutexLocker lock(&mutex_);
  if (reportedMissing_.contains(processID)) return false;
  reportedMissing_.insert(processID);
  return true;
}

void WatchFolderScan::folderFound(const QString& processID) {
  QMutexLocker lock(&mutex_);
  reportedMissing_.remove(processID);
}

void WatchFolderScan::reset() {
  QMutexLocker lock(&mutex_);
  seen_.clear();
  skipped_.clear();
  reportedMissing_.clear();
}
