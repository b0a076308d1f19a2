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

}  // namespace Orientation
