#pragma once
// QR Code symbols (ISO/IEC 18004) over libqrencode: the content's bytes in
// byte mode, an error-correction level, the smallest version from 1 up that
// holds the content, painted module by module. A text goes in as one byte
// per character (ISO 8859-1, what a reader assumes without an ECI) when
// every character fits one; otherwise as UTF-8 behind the ECI designator 26,
// so a reader knows the bytes are UTF-8.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

#include "platform/Picture.h"

namespace platform {

class QREncoder {
 public:
  enum class Level { L, M, Q, H };

  // The ECI designator of UTF-8.
  static constexpr int kUtf8Eci = 26;

  // What to encode and how to paint it.
  QByteArray content;  // encoded as it is, byte by byte
  int eci = 0;         // the ECI designator put before the content; 0: none

  // Sets content and eci for a text: Latin-1 bytes without an ECI when
  // every character is below U+0100, else UTF-8 with designator 26.
  void setText(const QString& text);
  Level level = Level::L;
  int moduleSize = 1;  // pixels per module
  int margin = 0;      // pixels of background around the symbol
  QColor foreColor = Qt::black;
  QColor backColor = Qt::white;

  // Encodes the content. False when it cannot be encoded (empty, or too long
  // for version 40 at the level); errorText() then says why.
  bool encode();
  bool isEncoded() const { return modules_ > 0; }
  QString errorText() const { return error_; }

  // The chosen version (1..40) and the number of modules per side.
  int version() const { return version_; }
  int modules() const { return modules_; }
  bool isDark(int column, int row) const { return dark_[size_t(row) * modules_ + column] != 0; }

  // The painted size in pixels: modules x moduleSize + 2 x margin.
  int paintedWidth() const { return modules_ * moduleSize + 2 * margin; }
  int paintedHeight() const { return paintedWidth(); }

  // Paints the symbol with its top-left corner at (x, y): the margin and the
  // light modules in the back colour when paintBackground is set (otherwise
  // left as they are), the dark modules in the fore colour.
  void paint(Picture& target, int x, int y, bool paintBackground = true) const;

 private:
  int version_ = 0;
  int modules_ = 0;
  std::vector<unsigned char> dark_;
  QString error_;
};

}  // namespace platform
