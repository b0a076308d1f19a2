/*
 * Turns a byte string into a QR symbol with libqrencode and paints it as filled rectangles.
 * encode() copies the finished modules into dark_ and paint() reads only that copy, so a change of
 * content, eci or level shows after the next encode(), while sizes and colours count at the next
 * paint().
 */
#include "platform/QREncoder.h"

#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <cerrno>

namespace platform {

void QREncoder::setText(const QString& text) {
  // One character above U+00FF moves the whole text to UTF-8: "é" alone is one byte, but in "é€"
  // it takes two and the euro sign three.
  const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
  content = latin1 ? text.toLatin1() : text.toUtf8();
  eci = latin1 ? 0 : kUtf8Eci;
}

bool QREncoder::encode() {
  // The old symbol goes first, so after a failure isEncoded() is false and paint() draws nothing.
  version_ = 0;
  modules_ = 0;
  dark_.clear();
  error_.clear();
  if (content.isEmpty()) {
    error_ = QStringLiteral("There is no text to encode.");
    return false;
  }
  QRecLevel lv = QR_ECLEVEL_L;
  switch (level) {
    case Level::L:
      lv = QR_ECLEVEL_L;
      break;
    case Level::M:
      lv = QR_ECLEVEL_M;
      break;
    case Level::Q:
      lv = QR_ECLEVEL_Q;
      break;
    case Level::H:
      lv = QR_ECLEVEL_H;
      break;
  }
  // Cleared so that an ERANGE left by an earlier call cannot pass for "too long" below.
  errno = 0;
  QRcode* code = nullptr;
  // Version 0: the smallest that holds the content at the level.
  if (QRinput* input = QRinput_new2(0, lv)) {
    // The ECI header has to precede the data, as it governs the segments after it.
    const bool appended = (eci == 0 || QRinput_appendECIheader(input, static_cast<unsigned int>(eci)) == 0) &&
                          QRinput_append(input, QR_MODE_8, int(content.size()),
                                         reinterpret_cast<const unsigned char*>(content.constData())) == 0;
    if (appended) code = QRcode_encodeInput(input);
    QRinput_free(input);
  }
  if (!code) {
    error_ = errno == ERANGE ? QStringLiteral("The text of %1 bytes is too long for a QR code at this level.")
                                   .arg(content.size())
                             : QStringLiteral("The QR code could not be encoded.");
    return false;
  }
  version_ = code->version;
  modules_ = code->width;
  dark_.resize(size_t(modules_) * modules_);
  // libqrencode keeps other flags in the higher bits of a module's byte; bit 0 alone means dark.
  for (size_t i = 0; i < dark_.size(); ++i) dark_[i] = code->data[i] & 1;
  QRcode_free(code);
  return true;
}

void QREncoder::paint(Picture& target, int x, int y, bool paintBackground) const {
  if (!isEncoded() || target.isNull() || moduleSize < 1) return;
  QPainter p(&target.image());
  p.setRenderHint(QPainter::Antialiasing, false);
  if (paintBackground) p.fillRect(QRect(x, y, paintedWidth(), paintedHeight()), backColor);
  const int ox = x + margin, oy = y + margin;
  for (int row = 0; row < modules_; ++row) {
    int col = 0;
    while (col < modules_) {
      // One rectangle per run of dark modules in a row.
      if (!isDark(col, row)) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < modules_ && isDark(col, row)) ++col;
      // With moduleSize 3, a run over columns 0 to 6 is one rectangle 21 pixels wide.
      p.fillRect(
          QRect(ox + start * moduleSize, oy + row * moduleSize, (col - start) * moduleSize, moduleSize),
          foreColor);
    }
  }
}

}  // namespace platform
