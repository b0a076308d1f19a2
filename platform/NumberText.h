#pragma once
// Numbers as text, always with a decimal point whatever the user's locale:
// settings rows store numbers as text and must read back the same on every
// machine.
#include <QString>

namespace platform {

// Shortest text that reads back as the same double: "1.8", "300", "-0.25",
// "0.0001". Large or tiny magnitudes use an exponent ("1e+20"). NaN gives "0".
QString numberText(double value);
QString numberText(qint64 value);
inline QString numberText(int value) { return numberText(static_cast<qint64>(value)); }

// Reads the leading number of a text the way a lenient reader does: spaces
// before it are skipped, a sign, digits, a decimal point and an exponent are
// taken, the rest is ignored; no number gives 0.
double numberValue(const QString& text);
// The same, truncated toward zero into a 64-bit integer (clamped).
qint64 integerValue(const QString& text);

}  // namespace platform
