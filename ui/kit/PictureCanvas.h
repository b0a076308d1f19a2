#pragma once
// A canvas: it paints its backdrop picture at its top-left corner, then lets
// its Paint handler draw over it. The picture is kept as it was given, so a
// repaint never recomputes it; whoever changes what it shows sets a new one.
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

class QPainter;

class PictureCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit PictureCanvas(QWidget* parent = nullptr);

  void setBackdrop(const QImage& image);
  QImage backdrop() const { return backdrop_; }
  // The same picture, for code written against a label's picture.
  void setPixmap(const QPixmap& pixmap) { setBackdrop(pixmap.toImage()); }
  QPixmap pixmap() const { return QPixmap::fromImage(backdrop_); }

 signals:
  // After the backdrop, on the canvas's own painter.
  void paint(QPainter* painter, const QRegion& region);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage backdrop_;
};
