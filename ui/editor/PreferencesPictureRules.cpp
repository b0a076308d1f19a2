#include "ui/editor/PreferencesPictureRules.h"

#include <algorithm>

#include "platform/NumberText.h"

namespace editor::rules {

// ---- Color Adjust -------------------------------------------------------------

int colourSliderValue(const QString& fieldText, int minimum, int maximum) {
  return std::clamp<int>(platform::wholeNumberValue(fieldText), minimum, maximum);
}

// ---- QR Code --------------------------------------------------------------------

bool qrGroupEnabled(bool changedTicked, bool otherTicked, bool enabledBefore) {
  if (changedTicked) return true;
  if (!otherTicked) return false;
  return enabledBefore;
}

QString qrNeedsCodeMessage(const QString& valueText, const QString& failure) {
  if (valueText.isEmpty()) return QStringLiteral("QR Value must be set before positioning your QR Code.");
  return QStringLiteral("Your QR Code could not be made.\n") + failure;
}

bool qrPlacementRefused(const QString& printSizeText) {
  return printSizeText == QLatin1String("Select Size...");
}

QRGeometry qrGeometry(const QString& dotSizeText, const QString& marginSizeText) {
  const double dot = platform::numberValue(dotSizeText);
  const double margin = platform::numberValue(marginSizeText);
  QRGeometry g;
  g.moduleWidth = std::max(1, platform::wholeNumber(dot));
  // dot x dot x margin, not dot x margin: the default 4 and 2 give 32 pixels.
  // A negative margin would cut into the symbol: no border then.
  g.border = std::max(0.0, dot * dot * margin);
  return g;
}

// ---- framing ----------------------------------------------------------------------

QString framingInches(int percent, double paperWidth) {
  // The product p x W first, then the hundredth: the figures the field has
  // always shown.
  const double reduced = (percent * paperWidth) * 0.01;
  return platform::displayNumber((paperWidth - reduced) / 2);
}

FramingEdit framingPercentLeft(const QString& percentText, double paperWidth) {
  const double v = platform::numberValue(percentText);
  if (v > 100) return {.percent = QStringLiteral("100"), .slider = 100, .inches = QStringLiteral("0")};
  if (v < 10) return {.percent = QStringLiteral("10"), .slider = 10, .inches = framingInches(10, paperWidth)};
  const int p = platform::wholeNumber(v);
  return {.percent = std::nullopt, .slider = p, .inches = framingInches(p, paperWidth)};
}

FramingEdit framingSliderMoved(int percent, double paperWidth) {
  if (percent > 100) return {.percent = QStringLiteral("100"), .slider = 100, .inches = QStringLiteral("0")};
  if (percent < 10)
    return {.percent = QStringLiteral("10"), .slider = 10, .inches = framingInches(10, paperWidth)};
  return {.percent = QString::number(percent),
          .slider = std::nullopt,
          .inches = framingInches(percent, paperWidth)};
}

FramingEdit framingInchesLeft(const QString& inchText, double paperWidth) {
  const double x = platform::numberValue(inchText);
  if (x < 0) return {.percent = QStringLiteral("100"), .slider = 100, .inches = QStringLiteral("0")};
  // With no paper width (no size chosen) every entry lands here: nothing is
  // divided by it.
  if (x < paperWidth / 2)
    return {.percent = std::nullopt,
            .slider = platform::wholeNumber(((paperWidth - x * 2) / paperWidth) * 100),
            .inches = std::nullopt};
  return {.percent = QStringLiteral("10"), .slider = 10, .inches = std::nullopt};
}

}  // namespace editor::rules
