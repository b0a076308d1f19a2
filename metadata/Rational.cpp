/*
 * Turns a fraction's quotient into display text and an integer, leaving rounding and saturation to
 * the tagvalue helpers.
 */
#include "metadata/Rational.h"

#include "metadata/TagValue.h"

QString Rational::StringValue() const {
  QString text = tagvalue::formatHashPattern(Value(), 2);
  if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(','))) text.chop(1);
  return text;
}

int32_t Rational::Operator_Convert() const { return tagvalue::saturateToInt32(Value()); }
