#pragma once
// Output names of one camera picture (the composite's file name and the name
// its original is archived under, which is also the caption), the counter
// naming, and the moves of a camera file into "Archive" or "Rejected".
//
// Two rules hold for every name made here:
//  - a name built from a camera file name and the operator's prefix and
//    suffix stays inside its folder (separators are replaced);
//  - a name already taken gets a free one ("IMG_0001-1.jpg"), because camera
//    numbers repeat after a card change and nothing may be overwritten.
#include <QDir>
#include <QString>
#include <functional>

namespace OutputNaming {

// Name fields, cut at ".": the base is the text before the first "."; the
// extension the text between the first and the second "." (the rest when
// there is only one; empty when there is none).
struct NameFields {
  QString base;
  QString extension;
};
NameFields splitName(const QString& name);

// The counter as text: padded with zeros to four characters ("0007"),
// negative values as "000-5", 1000 and more as plain digits.
QString counterText(qint32 n);

// A single file-name component made from outside text: path separators and
// NUL become "_", and "." or ".." become "_" so the name cannot leave its
// folder.
QString safeComponent(const QString& name);

// Inserts "-k" before the name's extension (its last "."), or appends it
// when the name carries no extension.
QString numbered(const QString& name, int k, bool hasExtension = true);

// The composite name as saving completes it: ".png" or ".jpg" appended
// unless the name already ends in "jpg" or "png" (any letter case).
QString completeCompositeName(const QString& name, bool png);

struct Settings {
  bool autoInc = false;
  QString autoIncStartValue;
  bool fileNameAppend = false;
  QString filePrefix;
  QString fileSuffix;
  bool isPNGFormat = false;
  bool compositeSave = false;
  bool moveImages = false;  // the counter search also looks into "Archive"
  bool archive = false;     // the original is moved into "Archive" (else deleted)
};

struct Names {
  QString filename;           // archive name and caption
  QString compositeFileName;  // without extension under counter naming
  QString filetypeSuffix;     // the camera file's extension, counter naming only
};

// The names of the picture in hand. `yield` is called after every counter
// number probed. Makes "Composites" or "Archive" when the counter search
// needs them, as the counter naming does.
Names makeNames(const QString& cameraFileName, const QDir& watchFolder, const Settings& s,
                const std::function<void()>& yield = {});

// Makes the names free: when the composite name is taken in "Composites"
// (saving on) or the archive name in "Archive" (archiving on), both get the
// same smallest number k >= 1 that frees them ("IMG_0001-1.jpg" and
// "IMG_0001-1.JPG"), so the archive name keeps following the composite's.
Names freeNames(const Names& names, const QDir& watchFolder, const Settings& s);

// A free name for `name` inside `folder`: the name itself or numbered(name, k).
QString freeNameIn(const QDir& folder, const QString& name);

// Moves `file` into the subfolder `sub` of `watchFolder` (made when missing)
// under `name`, or a free variant of it. The move is a rename inside one file
// system, so the file is either still where it was or complete in its new
// place. Returns the final path, or an empty text with `error` set.
QString moveInto(const QString& file, const QDir& watchFolder, const QString& sub, const QString& name,
                 QString* error);

}  // namespace OutputNaming
