#include <gtest/gtest.h>

#include "core/Setup.h"
#include "support/Encoded.h"

namespace {
QByteArray encode(const QImage& img, const char* fmt) {
  return testsupport::encoded(img, fmt, fmt == QByteArray("JPEG") ? 100 : -1);
}
// Alpha of the thumbnail as drawn (mask applied).
int alphaAt(const Picture& p, int x, int y) { return qAlpha(p.toArgb().pixel(x, y)); }
}  // namespace

TEST(Previews, PngThumbnailFitsAndKeepsTransparency) {
  QImage src(200, 100, QImage::Format_ARGB32);
  src.fill(qRgba(255, 0, 0, 255));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) src.setPixel(x, y, qRgba(0, 0, 0, 0));  // left quarter clear
  SetupRecord r;
  ASSERT_TRUE(r.ThumbResize(encode(src, "PNG")));
  const Picture& t = *r.ImageTemp;
  ASSERT_EQ(t.width(), 55);
  ASSERT_EQ(t.height(), 55);
  // 55 x 27 at y = 14: clear above and below, red in the middle.
  EXPECT_EQ(alphaAt(t, 40, 5), 0);
  EXPECT_EQ(alphaAt(t, 40, 50), 0);
  EXPECT_EQ(alphaAt(t, 40, 27), 255);
  EXPECT_EQ(qRed(t.toArgb().pixel(40, 27)), 255);
  EXPECT_EQ(alphaAt(t, 3, 27), 0);  // the picture's own clear part stays clear

  PicturePtr before = r.ImageTemp;
  EXPECT_FALSE(r.ThumbResize(QByteArray("not a picture")));
  EXPECT_FALSE(r.ThumbResize(QByteArray()));
  EXPECT_EQ(r.ImageTemp, before);
}

TEST(Previews, JpegThumbnailIsOpaqueInsideWithWhiteShownBlack) {
  QImage src(100, 100, QImage::Format_RGB32);
  src.fill(Qt::white);
  for (int y = 0; y < 100; ++y)
    for (int x = 50; x < 100; ++x) src.setPixel(x, y, qRgb(0, 0, 255));
  SetupRecord r;
  ASSERT_TRUE(r.ThumbResizeJPG(encode(src, "JPEG")));
  const QImage t = r.ImageTemp->toArgb();
  EXPECT_EQ(qAlpha(t.pixel(10, 10)), 255);  // a square fills the whole thumbnail
  EXPECT_LT(qGray(t.pixel(10, 10)), 40);    // white shows the black behind it
  EXPECT_GT(qBlue(t.pixel(45, 30)), 200);
}

TEST(Previews, ColorAdjustResizeCentresAndMasks) {
  SetupRecord r;
  EXPECT_FALSE(r.ColorAdjustResize());
  QImage src(300, 200, QImage::Format_RGB32);
  src.fill(qRgb(0, 200, 0));
  r.ColorAdjustCanvasImage = Picture::fromImage(src);
  ASSERT_TRUE(r.ColorAdjustResize());
  const Picture& c = *r.ColorAdjustCanvasImage;
  ASSERT_EQ(c.width(), 242);
  ASSERT_EQ(c.height(), 252);
  // 242 x 161 at y = 45: mask black exactly there.
  const QImage m = r.CACIMask->image();
  EXPECT_EQ(r.CACIMask->depth(), 24);
  EXPECT_EQ(qGray(m.pixel(0, 44)), 255);
  EXPECT_EQ(qGray(m.pixel(0, 45)), 0);
  EXPECT_EQ(qGray(m.pixel(241, 205)), 0);
  EXPECT_EQ(qGray(m.pixel(241, 206)), 255);
  const QImage shown = c.toArgb();
  EXPECT_EQ(qAlpha(shown.pixel(100, 10)), 0);
  EXPECT_EQ(qAlpha(shown.pixel(100, 100)), 255);
  EXPECT_EQ(qGreen(shown.pixel(100, 100)), 200);
}
