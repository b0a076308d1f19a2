#include <gtest/gtest.h>

#include <QImage>

#include "platform/PictureServices.h"

// One fit for every preview: the longer side decides, the other is
// truncated, the picture centred (negative when it overhangs).
TEST(PictureFit, FitIntoCanvasTable) {
  struct Case {
    QSize picture, box;
    QRect fit;
  } cases[] = {
      {{3000, 2000}, {242, 252}, {0, 45, 242, 161}},  // landscape: width decides
      {{2000, 3000}, {242, 252}, {37, 0, 168, 252}},  // portrait: height decides
      {{1000, 1000}, {261, 202}, {29, 0, 202, 202}},  // square counts as portrait
      {{250, 252}, {242, 252}, {-4, 0, 250, 252}},    // near-square overhangs a narrower box
      {{1600, 1200}, {585, 585}, {0, 73, 585, 438}},  // the chroma window's canvas
      {{1, 600}, {55, 55}, {27, 0, 1, 55}},           // never below one pixel
      // Multiplied first: 99 x 585 / 135 is 429 exactly, where 99 / 135 x
      // 585 falls short of it in doubles.
      {{135, 99}, {585, 585}, {0, 78, 585, 429}},
      {{99, 135}, {585, 585}, {78, 0, 429, 585}},
      {{100, 57}, {400, 400}, {0, 86, 400, 228}},
      {{0, 10}, {55, 55}, {}},  // no picture
      {{10, 10}, {0, 55}, {}},  // no canvas
  };
  for (const auto& c : cases) EXPECT_EQ(platform::fitInto(c.picture, c.box), c.fit) << c.picture.width();
}

// One JPEG encoder: RGB888 and RGB32 pictures of the same colours give the
// same bytes; the quality is honoured; grey and alpha pictures are written
// as colour pictures.
TEST(PictureJpeg, OneEncoderForEveryFormat) {
  QImage rgb(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) rgb.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
  const QByteArray a = platform::encodeJpeg(rgb, 90);
  ASSERT_TRUE(a.startsWith("\xFF\xD8"));
  EXPECT_EQ(platform::encodeJpeg(rgb.convertToFormat(QImage::Format_RGB888), 90), a);
  EXPECT_EQ(platform::encodeJpeg(Picture(rgb), 90), a);
  EXPECT_EQ(platform::encodeJpeg(rgb.convertToFormat(QImage::Format_ARGB32), 90), a);
  EXPECT_LT(platform::encodeJpeg(rgb, 20).size(), a.size());
  const QImage grey =
      QImage::fromData(platform::encodeJpeg(rgb.convertToFormat(QImage::Format_Grayscale8), 90), "JPEG");
  EXPECT_FALSE(grey.isGrayscale() && grey.format() == QImage::Format_Grayscale8);
  EXPECT_TRUE(platform::encodeJpeg(QImage(), 90).isEmpty());
}
