#include "platform/NumberText.h"

#include <QLocale>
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
  const double v = QLocale::c().toDouble(QStringView(text).mid(i, len), &ok);
  if (ok) return v;
  // Out of range: toDouble refuses; give the signed infinity's finite bound.
  return text.mid(i, len).startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::max()
                                                       : std::numeric_limits<double>::max();
}

qint64 integerValue(const QString& text) {
  const double v = numberValue(text);
  if (v >= 9.2233720368547748e18) return std::numeric_limits<qint64>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(v);
}

}  // namespace platform
