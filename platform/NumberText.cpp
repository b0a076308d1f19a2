#include "platform/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

QString numberText(double value) {
  if (std::isnan(value)) return QStringLiteral("0");
  if (value == 0) return QStringLiteral("0");  // also -0
  const double mag = std::fabs(value);
  // QString::number is locale-independent (always a decimal point).
  if (mag >= 1e-5 && mag < 1e15) {
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return t;
  }
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString numberText(qint64 value) { return QString::number(value); }

namespace {

// Length of the leading number in s starting at i (sign, digits, point,
// exponent); 0 when there is none.
qsizetype scanNumber(const QString& s, qsizetype i) {
  const qsizetype start = i;
  const qsizetype n = s.size();
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
  qsizetype digits = 0;
  while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
  if (i < n && s[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
    qsizetype expDigits = 0;
    while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i - start;
}

}  // namespace

double numberValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const qsizetype len = scanNumber(text, i);
  if (len == 0) return 0;
  bool ok = false;
  const QStringView number = QStringView(text).mid(i, len);
  const double v = QLocale::c().toDouble(number, &ok);
  if (ok) return v;
  // Out of range, too large or too small: toDouble refuses both. The order
  // of magnitude of the first non-zero digit tells which.
  const bool negative = number.startsWith(QLatin1Char('-'));
  qsizetype k = negative || number.startsWith(QLatin1Char('+')) ? 1 : 0;
  bool seenPoint = false, seenDigit = false;
  qint64 integerDigits = 0, zerosAfterPoint = 0;
  for (; k < number.size(); ++k) {
    const QChar c = number[k];
    if (c == QLatin1Char('.')) {
      seenPoint = true;
    } else if (c.isDigit()) {
      if (!seenPoint) {
        if (seenDigit || c != QLatin1Char('0')) ++integerDigits, seenDigit = true;
      } else if (!seenDigit) {
        if (c == QLatin1Char('0'))
          ++zerosAfterPoint;
        else
          seenDigit = true;
      }
    } else {
      break;  // the exponent
    }
  }
  if (!seenDigit) return 0;  // all zeros: toDouble does not refuse those, but be sure
  // The order of magnitude of the first significant digit.
  qint64 order = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
  if (k < number.size()) {
    bool expOk = false;
    const qint64 e = number.mid(k + 1).toLongLong(&expOk);
    // An exponent beyond 64 bits is far beyond any double either way.
    const qint64 far = number.mid(k + 1).startsWith(QLatin1Char('-')) ? -100000 : 100000;
    order += expOk ? std::clamp<qint64>(e, -100000, 100000) : far;
  }
  if (order < 0) return negative ? -0.0 : 0.0;  // underflow
  return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
}

qint32 wholeNumber(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<qint32>::max();
  if (value <= -2147483648.0) return std::numeric_limits<qint32>::min();
  return static_cast<qint32>(value);  // in range: truncates toward zero
}

qint32 wholeNumberValue(const QString& text) { return wholeNumber(numberValue(text)); }

QString displayNumber(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  QString t = QString::number(value, 'f', 6);  // C locale, never an exponent
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  if (t == QLatin1String("-0")) return QStringLiteral("0");
  return t;
}

qint64 integerValue(const QString& text) {
  const double v = numberValue(text);
  if (v >= 9.2233720368547748e18) return std::numeric_limits<qint64>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(v);
}

}  // namespace platform
