#pragma once
// Drawing into a Picture: pictures whole, scaled or at a point (their masks
// honoured), text with font, size, bold and colour, rectangles and fills.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <memory>

class Picture;

class Graphics {
 public:
  explicit Graphics(Picture& target);
  ~Graphics();
  Graphics(Graphics&&) noexcept;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  void setForeColor(const QColor& c) { foreColor_ = c; }
  QColor foreColor() const { return foreColor_; }
  void setTextFont(const QString& family) { fontFamily_ = family; }
  void setTextSize(double points) { textSize_ = points; }
  void setBold(bool bold) { bold_ = bold; }
  void setItalic(bool italic) { italic_ = italic; }
  void setUnderline(bool underline) { underline_ = underline; }

  // Draws a picture at (x, y) at its own size, or scaled into w x h.
  void drawPicture(const Picture& pic, int x, int y);
  void drawPicture(const Picture& pic, int x, int y, int w, int h);
  // Draws the source rectangle (sx, sy, sw, sh) of pic into (x, y, w, h).
  void drawPicture(const Picture& pic, int x, int y, int w, int h, int sx, int sy, int sw, int sh);

  void fillRect(int x, int y, int w, int h);
  void drawRect(int x, int y, int w, int h);
  // Text at baseline (x, y) in the current font and colour.
  void drawString(const QString& text, int x, int y);
  double stringWidth(const QString& text);
  double textAscent();
  double textHeight();

  QFont font() const;
  QPainter& painter();

 private:
  Picture* target_;
  std::unique_ptr<QPainter> painter_;
  QColor foreColor_ = Qt::black;
  QString fontFamily_ = QStringLiteral("DejaVu Sans");
  double textSize_ = 12;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
};
