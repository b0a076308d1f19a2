#pragma once
// The fields of a JFIF APP0 segment. The metadata reader fills them.
#include <QString>
#include <cstdint>

class JFIFDataObject {
 public:
  // The JFIF major version (1 for 1.00 to 1.02).
  int32_t Version = 0;
  int32_t Xdensity = 0;
  int32_t Ydensity = 0;
  // 0 no unit (aspect ratio only), 1 dots per inch, 2 dots per centimetre.
  int32_t units = 0;
  int32_t Xthumbnail = 0;
  int32_t Ythumbnail = 0;

  // The text of the `units` field ("no units", "dpi (Dots Per Inch)",
  // "dpc (Dots per Centimeter)", empty for any other value). Named apart
  // from the field, which C++ cannot share a name with.
  QString unitsText() const;
};
