/*
 * Builds the output names as text, then tests them against the folders on disk. makeNames derives
 * them from a counter or from the camera name, freeNames numbers a pair that is taken, and
 * moveInto carries out the rename. Nothing is reserved or remembered between calls: a free name is
 * one that was absent when probed, so moveInto probes again and lets the rename decide.
 */
#include "engine/OutputNaming.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "platform/NumberText.h"

namespace OutputNaming {

// Text after a second dot is dropped: "IMG.0001.JPG" gives base "IMG" and extension "0001".
NameFields splitName(const QString& name) {
  NameFields f;
  const qsizetype first = name.indexOf(QLatin1Char('.'));
  if (first < 0) {
    f.base = name;
    return f;
  }
  f.base = name.left(first);
  const qsizetype second = name.indexOf(QLatin1Char('.'), first + 1);
  f.extension = second < 0 ? name.mid(first + 1) : name.mid(first + 1, second - first - 1);
  return f;
}

QString counterText(qint32 n) {
  if (n >= 1000) return QString::number(n);
  if (n >= 100) return QStringLiteral("0") + QString::number(n);
  if (n >= 10) return QStringLiteral("00") + QString::number(n);
  return QStringLiteral("000") + QString::number(n);  // 0..9, and "000-5" below 0
}

QString safeComponent(const QString& name) {
  QString out = name;
  for (QChar& c : out) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) c = QLatin1Char('_');
  }
  // With the separators gone, only these two whole names still point to a folder; "../x" has
  // already become ".._x", an ordinary name. An empty name stays empty.
  if (out == QLatin1String(".") || out == QLatin1String("..")) out = QStringLiteral("_");
  return out;
}

QString numbered(const QString& name, int k, bool hasExtension) {
  const QString tag = QLatin1Char('-') + QString::number(k);
  // Cuts at the last dot, unlike splitName: "a.b.jpg" with 2 gives "a.b-2.jpg". Without an
  // extension, a dot belongs to the name itself, so "v1.2_0007" becomes "v1.2_0007-1" and not
  // "v1-1.2_0007".
  const qsizetype dot = hasExtension ? name.lastIndexOf(QLatin1Char('.')) : -1;
  if (dot < 0) return name + tag;
  return name.left(dot) + tag + name.mid(dot);
}

QString completeCompositeName(const QString& name, bool png) {
  // Looks at three characters without the dot, and an ending already there wins over `png`:
  // "a.jpg" stays "a.jpg" even for PNG.
  const QString tail = name.right(3);
  if (tail.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
      tail.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
    return name;
  return name + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

namespace {

bool existsIn(const QDir& folder, const QString& name) { return QFileInfo::exists(folder.filePath(name)); }

QDir sub(const QDir& watch, const char* name) { return QDir(watch.filePath(QLatin1String(name))); }

// The counter naming: the first number from the start value whose names are
// free in the folders the process writes to.
void autoIncFileName(Names& names, const QDir& watch, const Settings& s, const std::function<void()>& yield) {
  qint32 n = platform::wholeNumberValue(s.autoIncStartValue);
  names.filetypeSuffix = safeComponent(splitName(names.filename).extension);
  // At most one folder is made here. With composites saved, "Archive" is only probed, and a
  // missing folder simply holds no taken name.
  const bool probeComposites = s.compositeSave;
  const bool probeArchive = s.moveImages;
  if (probeComposites)
    watch.mkpath(QStringLiteral("Composites"));
  else if (probeArchive)
    watch.mkpath(QStringLiteral("Archive"));
  QString text;
  for (;;) {
    text = counterText(n);
    // The prefix and suffix are part of the name probed, so another prefix can reuse numbers
    // already taken under the old one.
    if (s.fileNameAppend) text = safeComponent(s.filePrefix + text + s.fileSuffix);
    bool taken = false;
    if (probeComposites) {
      taken = existsIn(sub(watch, "Composites"),
                       text + (s.isPNGFormat ? QStringLiteral(".png") : QStringLiteral(".jpg")));
    }
    if (!taken && probeArchive)
      taken = existsIn(sub(watch, "Archive"), text + QLatin1Char('.') + names.filetypeSuffix);
    // Starting at 7 with "0007.jpg" and "0008.jpg" in "Composites", the search ends at "0009". At
    // the largest number it stops with a name that may be taken, because one more step would
    // overflow.
    if (!taken || n == std::numeric_limits<qint32>::max()) break;
    ++n;
    if (yield) yield();
  }
  names.compositeFileName = text;
  names.filename = text + QLatin1Char('.') + names.filetypeSuffix;
}

}  // namespace

Names makeNames(const QString& cameraFileName, const QDir& watchFolder, const Settings& s,
                const std::function<void()>& yield) {
  Names names;
  // Set before the branch because the counter naming takes the extension from it.
  names.filename = cameraFileName;
  if (s.autoInc) {
    autoIncFileName(names, watchFolder, s, yield);
    return names;
  }
  const NameFields f = splitName(cameraFileName);
  const QString ext = s.isPNGFormat ? QStringLiteral(".png") : QStringLiteral(".jpg");
  if (s.fileNameAppend) {
    // Prefix "A_" and suffix "_x" turn "IMG_1.JPG" into "A_IMG_1_x.JPG" for the archive and
    // "A_IMG_1_x.jpg" for the composite; the camera extension keeps its letter case.
    const QString stem = safeComponent(s.filePrefix + f.base + s.fileSuffix);
    names.filename = stem + QLatin1Char('.') + safeComponent(f.extension);
    names.compositeFileName = stem + ext;
  } else {
    names.compositeFileName = safeComponent(f.base) + ext;
  }
  names.filename = safeComponent(names.filename);
  return names;
}

Names freeNames(const Names& names, const QDir& watchFolder, const Settings& s) {
  // A counter name carries no extension until saving completes it.
  const bool counterForm = s.autoInc;
  // The probe needs the name as it will stand on disk, while the names returned keep their own
  // form.
  const QString composite = completeCompositeName(names.compositeFileName, s.isPNGFormat);
  const QDir composites = sub(watchFolder, "Composites");
  const QDir archive = sub(watchFolder, "Archive");
  // Both names are tried with the same k, so one collision renumbers both: if only the archive
  // name is taken, the composite still gets "-1". A folder whose setting is off is not probed, and
  // with both off the names come back unchanged.
  auto taken = [&](int k) {
    const QString c = k == 0 ? composite : numbered(composite, k);
    const QString a = k == 0 ? names.filename : numbered(names.filename, k);
    return (s.compositeSave && existsIn(composites, c)) || (s.archive && existsIn(archive, a));
  };
  int k = 0;
  while (taken(k) && k < std::numeric_limits<int>::max()) ++k;
  if (k == 0) return names;
  Names out = names;
  out.compositeFileName = numbered(names.compositeFileName, k, !counterForm);
  out.filename = numbered(names.filename, k);
  return out;
}

QString freeNameIn(const QDir& folder, const QString& name) {
  if (!existsIn(folder, name)) return name;
  for (int k = 1; k < std::numeric_limits<int>::max(); ++k) {
    const QString candidate = numbered(name, k);
    if (!existsIn(folder, candidate)) return candidate;
  }
  return {};
}

QString moveInto(const QString& file, const QDir& watchFolder, const QString& subName, const QString& name,
                 QString* error) {
  if (!watchFolder.mkpath(subName)) {
    if (error)
      *error = QStringLiteral("Unable to create the folder \"%1\".").arg(watchFolder.filePath(subName));
    return {};
  }
  const QDir target(watchFolder.filePath(subName));
  const QString safe = safeComponent(name);
  // Another writer could take the name between the probe and the rename, so
  // the rename itself refuses to replace (QFile::rename never overwrites).
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Probed afresh on each attempt, so a name lost to another writer is passed over next time.
    const QString free = freeNameIn(target, safe);
    if (free.isEmpty()) break;
    const QString dest = target.filePath(free);
    if (QFile::rename(file, dest)) return dest;
    if (!QFileInfo::exists(file)) {
      if (error) *error = QStringLiteral("The file \"%1\" is no longer there.").arg(file);
      return {};
    }
    // A target that now exists means another writer took the name, so the loop tries again, up to
    // 100 times. If it is still absent, the name was not the obstacle and a new one would not
    // help.
    if (!QFileInfo::exists(dest)) {
      if (error) *error = QStringLiteral("Unable to move \"%1\" to \"%2\".").arg(file, dest);
      return {};
    }
  }
  if (error) *error = QStringLiteral("No free name for \"%1\" in \"%2\".").arg(name, target.path());
  return {};
}

}  // namespace OutputNaming
