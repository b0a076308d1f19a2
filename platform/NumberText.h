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

// The one rule for a number typed or stored as text. Reads the leading
// number the way a lenient reader does, in the C locale whatever the user's:
// spaces before it are skipped, a sign, digits, a decimal point and an
// exponent are taken, the rest is ignored; text that does not begin with a
// number gives 0. Always finite: a magnitude beyond a double's range gives
// the largest double of that sign.
double numberValue(const QString& text);
// The same number made whole: the fraction dropped (toward zero), then held
// to the 32-bit range ("1e12" gives 2147483647, "-1e12" -2147483648).
qint32 wholeNumberValue(const QString& text);
// A real number made whole the same way: truncated toward zero, held to the
// 32-bit range; NaN gives 0.
qint32 wholeNumber(double value);
// The same text truncated toward zero into a 64-bit integer (clamped).
qint64 integerValue(const QString& text);

// A number as the windows show it: plain decimal (never an exponent),
// rounded to at most 6 decimals, without trailing zeros or a trailing point,
// and -0 (or anything that rounds to it) as "0": 0.3 "0.3", 90 "90", 1.0 / 3
// "0.333333", 2.5e-7 "0". NaN and infinities give "0".
QString displayNumber(double value);

}  // namespace platform
