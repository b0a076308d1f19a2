#pragma once
// Turning a camera picture upright from its orientation tag, and turning
// pictures by quarter turns (also used to lay a print on its page).
#include <QByteArray>
#include <QString>

#include "platform/Picture.h"

namespace Orientation {

// The display text of an orientation tag value 1..8 ("Normal (0 deg)" ..
// "90 deg CW"); "Unknown " and the value in hexadecimal otherwise.
QString tagText(int value);

// The angle an orientation text stands for: "90 deg CW" 90, "Upsidedown"
// 180, "90 deg CCW" 270 (letter case ignored); any other text 0. Mirrored
// orientations are neither mirrored back nor turned.
int angleForText(const QString& text);

// The clockwise turn that makes a picture of that angle upright.
int uprightTurn(int angle);

// The picture turned clockwise by 90, 180 or 270 degrees (a new picture,
// its mask turned with it); any other angle returns the given picture itself.
PicturePtr rotate(const PicturePtr& picture, int angle);
QImage rotate(const QImage& image, int angle);

// The angle of a picture file's orientation tag (0, 90, 180 or 270), read
// with the metadata reader; 0 for a file without a usable tag, or one the
// reader cannot understand. `fileName` only names the file to the reader.
int angleOfFile(const QByteArray& bytes, const QString& fileName = {});

struct Upright {
  PicturePtr picture;  // turned upright; null when the bytes decode to none
  int angle = 0;       // of the file's orientation tag
};
// A picture file turned upright by its orientation tag: `decoded` when the
// caller has decoded it already (the pass decodes at a reduced scale),
// otherwise the bytes decoded. With standWideUp a picture whose tag asks for
// no turn is turned a quarter clockwise when it is wider than tall (the
// portrait crop window stands its sample up that way).
Upright uprightFromFile(const QByteArray& bytes, const PicturePtr& decoded = nullptr,
                        const QString& fileName = {}, bool standWideUp = false);

}  // namespace Orientation
