#pragma once
// A one-line label that fits its font size to its own width whenever its text
// is set: one layout point (one pixel) at a time, between minsize and maxsize.
#include <QLabel>

class LabelAutoSize : public QLabel {
  Q_OBJECT
 public:
  explicit LabelAutoSize(QWidget* parent = nullptr);

  int maxsize = 11;
  int minsize = 5;

  // The label's text. Writing it shows it and sizes it (AutoSize).
  QString text() const { return mcaption; }
  void setText(const QString& value);

  // Sizes the current text; the argument is not used.
  void AutoSize(const QString& unused = {});

  // Multi-line labels are never resized.
  bool MultiLine() const { return wordWrap(); }
  void setMultiLine(bool on) { setWordWrap(on); }

 signals:
  // The text size in whole layout points (pixels) after sizing.
  void ItemChanged(int textSize);

 private:
  int measure() const;
  void setTextSize(int points);
  int textSize() const;

  QString mcaption;
};
