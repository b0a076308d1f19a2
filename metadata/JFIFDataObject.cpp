/*
 * Turns the density unit code into display text, with an empty string for unknown codes.
 */
#include "metadata/JFIFDataObject.h"

QString JFIFDataObject::unitsText() const {
  switch (units) {
    case 0:
      return QStringLiteral("no units");
    case 1:
      return QStringLiteral("dpi (Dots Per Inch)");
    case 2:
      return QStringLiteral("dpc (Dots per Centimeter)");
    default:
      return QString();
  }
}
