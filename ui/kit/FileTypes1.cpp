/*
 * Sorts paths into folder, PNG or JPEG. The disk is asked only whether a path is a directory;
 * pictures are told by the ending of the name, and contents are never read.
 */
#include "ui/kit/FileTypes1.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const FileType kFolder{QStringLiteral("special/folder"), QString(), QStringLiteral("fold"),
                       QStringLiteral("MACS")};
const FileType kPng{QStringLiteral("image/png"), QStringLiteral(".png"), QStringLiteral("PNGf"),
                    QStringLiteral("ogle")};
const FileType kJpeg{QStringLiteral("image/jpeg"), QStringLiteral(".jfif;.jpe;.jpeg;.jpg"),
                     QStringLiteral("JPEG"), QStringLiteral("prvw")};

bool hasExtension(const FileType& type, const QString& path) {
  // Empty parts must go, since every path ends with an empty string and would match.
  for (const QString& ext : type.Extensions.split(';', Qt::SkipEmptyParts)) {
    if (path.endsWith(ext, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

namespace FileTypes1 {

const FileType& pSpecialFolder = kFolder;
const FileType& pImagePng = kPng;
const FileType& pImageJpeg = kJpeg;

bool matches(const QString& typeName, const QString& path) {
  const QFileInfo info(path);
  if (typeName == kFolder.Name) return info.isDir();
  // A directory named "a.png" is a folder, not a picture; a path that does not exist gets past
  // this and is judged by its name.
  if (info.isDir()) return false;
  if (typeName == kPng.Name) return hasExtension(kPng, path);
  if (typeName == kJpeg.Name) return hasExtension(kJpeg, path);
  return false;
}

QString kindOf(const QString& path) {
  for (const FileType* t : {&kFolder, &kPng, &kJpeg}) {
    if (matches(t->Name, path)) return t->Name;
  }
  return {};
}

}  // namespace FileTypes1
