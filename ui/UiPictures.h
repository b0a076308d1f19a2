#pragma once
// The user interface's pictures, loaded by name ("Indicator_off") from the
// program's resources when first used and kept for the run.
#include <QString>

#include "platform/Picture.h"

// The picture of that name, or null when there is none.
PicturePtr UiPicture(const QString& name);
