#pragma once
// The rules behind the settings editor's picture tabs (Border Graphics,
// Chroma Key, Color Adjust, QR Code) and its framing group, free of widgets
// so that each is tested as a table. Numbers are read with
// platform::numberValue; whole numbers saturate to 32 bits.
#include <QString>
#include <optional>

namespace editor::rules {

// ---- Color Adjust -----------------------------------------------------------

// What a colour field hands its slider when it loses the focus: the number
// its text begins with (0 for none), the fraction dropped, held to the
// slider's range.
int colourSliderValue(const QString& fieldText, int minimum, int maximum);

// ---- QR Code ------------------------------------------------------------------

// The group of the code's settings after one output box changed: enabled
// when the box is ticked, disabled when both are clear, else as it was.
bool qrGroupEnabled(bool changedTicked, bool otherTicked, bool enabledBefore);

inline const QString kQRNeedsSizeMessage =
    QStringLiteral("Output Size must be set before positioning your QR Code.");
// The caution when the QR Code tab gives no code to place: an empty value,
// or the encoder's reason (a value too long for any symbol).
QString qrNeedsCodeMessage(const QString& valueText, const QString& failure);
// A press on a placement box is refused while no output size is chosen.
bool qrPlacementRefused(const QString& printSizeText);
// The code's geometry from the dot-size and margin fields: modules of the
// dot size made whole (at least one pixel), and a white border of dot size
// x dot size x margin pixels, a real number (never below 0).
struct QRGeometry {
  int moduleWidth = 1;
  double border = 0;
};
QRGeometry qrGeometry(const QString& dotSizeText, const QString& marginSizeText);

// ---- framing --------------------------------------------------------------------

// What a framing rule writes; unset parts are left as they are. A caller
// writes the percentage first, then the slider (whose own rule runs when its
// value changes), then the inches.
struct FramingEdit {
  std::optional<QString> percent;
  std::optional<int> slider;
  std::optional<QString> inches;
};
// The frame width in inches across a paper of paperWidth inches for a
// reduction to percent %: (W - p x W x 0.01) / 2, as the field shows it.
QString framingInches(int percent, double paperWidth);
FramingEdit framingPercentLeft(const QString& percentText, double paperWidth);
FramingEdit framingSliderMoved(int percent, double paperWidth);
FramingEdit framingInchesLeft(const QString& inchText, double paperWidth);

}  // namespace editor::rules
