#pragma once
// The value of the TIFF field types RATIONAL (5) and SRATIONAL (10). Held by
// reference (RationalRef): a store, its value lists and the code that read a
// value share one object.
#include <QString>
#include <cstdint>
#include <memory>

class Rational {
 public:
  double numerator = 0;
  double denominator = 0;
  // `signed` is a C++ keyword: true for SRATIONAL.
  bool isSigned = false;

  Rational() = default;
  Rational(double numerator, double denominator, bool isSigned)
      : numerator(numerator), denominator(denominator), isSigned(isSigned) {}

  static std::shared_ptr<Rational> make(double numerator, double denominator, bool isSigned = false) {
    return std::make_shared<Rational>(numerator, denominator, isSigned);
  }

  // numerator / denominator as a plain IEEE division: x/0 is infinite, 0/0 NaN.
  double Value() const { return numerator / denominator; }
  // "-#.##" with a trailing separator removed: 72/1 "72", 1/4 ".25", 0/1 "".
  // An infinite value shows INF or -INF, not-a-number NAN.
  QString StringValue() const;
  // The integer conversion: Value with its fraction dropped towards zero,
  // saturating at the 32-bit limits; not-a-number gives 0.
  int32_t Operator_Convert() const;
};

using RationalRef = std::shared_ptr<Rational>;
