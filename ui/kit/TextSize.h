#pragma once
// Text sizes of the window layouts. The layouts were drawn on screens where a
// point is one pixel (72 dpi); handed to Qt as typographic points they would be
// drawn a third larger at 96 dpi and clip in their boxes. So a layout size is
// applied as a pixel size: one layout point, one pixel.
#include <QFont>

class QWidget;

namespace kit {

// The pixel size for a layout size: fractional sizes round to the nearest
// whole pixel (halves up), never below one.
int layoutPixels(double layoutPoints);

// Sets the font's size to a layout size.
void applyTextSize(QFont& font, double layoutPoints);

// Sets the font's size to the platform's size for the widget's kind. A row
// that asks for no size of its own gets it explicitly, so it never takes
// the size its container was given (a group box at 11 points, a tab panel
// at 8).
void applySystemTextSize(QFont& font, const QWidget* widget);

// The font's size in layout points (pixels), whichever unit it was set in.
int textSizeOf(const QFont& font);

}  // namespace kit
