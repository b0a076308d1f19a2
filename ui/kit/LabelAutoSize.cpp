#include "ui/kit/LabelAutoSize.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>

#include "ui/kit/TextSize.h"

namespace {

// One scratch picture for every instance: only its metrics are used.
QImage* scratchPicture() {
  static QImage* picture = nullptr;
  if (!picture) picture = new QImage(1, 1, QImage::Format_RGB32);
  return picture;
}

// Far beyond any label; only keeps a size that starts outside the bounds
// from walking forever.
constexpr int kSizeLimit = 1000;

}  // namespace

LabelAutoSize::LabelAutoSize(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void LabelAutoSize::setText(const QString& value) {
  mcaption = value;
  QLabel::setText(value);
  AutoSize(value);
}

int LabelAutoSize::textSize() const { return kit::textSizeOf(font()); }

void LabelAutoSize::setTextSize(int points) {
  QFont f = font();
  kit::applyTextSize(f, points);
  setFont(f);
}

int LabelAutoSize::measure() const {
  // Only the font name, the size and bold are carried over.
  const QFont own = font();
  QFont f(own.family());
  kit::applyTextSize(f, textSize());
  f.setBold(own.bold());
  const QFontMetricsF metrics(f, scratchPicture());
  return static_cast<int>(std::floor(metrics.horizontalAdvance(mcaption)));
}

void LabelAutoSize::AutoSize(const QString&) {
  if (mcaption.isEmpty()) {
    emit ItemChanged(textSize());
    return;
  }
  scratchPicture();
  if (MultiLine()) {
    emit ItemChanged(textSize());
    return;
  }
  int w = measure();
  if (width() < w) {
    if (textSize() == minsize) return;
    while (width() < w) {
      if (textSize() == minsize || textSize() <= 1) break;
      setTextSize(textSize() - 1);
      w = measure();
    }
  } else {
    if (textSize() == maxsize) return;
    while (w < width()) {
      if (textSize() == maxsize || textSize() >= kSizeLimit) break;
      setTextSize(textSize() + 1);
      w = measure();
    }
  }
  emit ItemChanged(textSize());
}
