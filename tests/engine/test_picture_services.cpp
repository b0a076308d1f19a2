// Picture services: box blur against its definition, automatic levels,
// rotation, codecs, the reduced-scale JPEG decode, scaled drawing, and the QR
// encoder read back by zbarimg.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>

#include "platform/PictureServices.h"
#include "platform/QREncoder.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

// The same seed gives the same picture within one build. The three draws are arguments of one
// call, whose order of evaluation C++ leaves open, so channels may differ between compilers;
// compare against the picture made, not against fixed colours.
PicturePtr noise(int w, int h, unsigned seed, int depth = 32) {
  auto pic = Picture::create(w, h, depth);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic->image().setPixel(x, y, qRgb(rng() & 255, rng() & 255, rng() & 255));
  return pic;
}

// The box blur by its definition: the rounded mean over the square, edges
// repeated.
QRgb blurredByDefinition(const QImage& im, int x0, int y0, int r) {
  long sum[3] = {0, 0, 0};
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      // Clamping each axis on its own repeats the edge pixels: at x0 = 0 with r = 2, offsets -2,
      // -1 and 0 all read column 0, which then counts three times.
      const QRgb p =
          im.pixel(std::clamp(x0 + dx, 0, im.width() - 1), std::clamp(y0 + dy, 0, im.height() - 1));
      sum[0] += qRed(p);
      sum[1] += qGreen(p);
      sum[2] += qBlue(p);
    }
  const long area = long(2 * r + 1) * (2 * r + 1);
  // Adds half the area before dividing, in whole numbers: for area 9, a sum of 40 gives 89 / 18 =
  // 4 and 41 gives 91 / 18 = 5. The area is odd, so an exact half cannot occur.
  auto mean = [area](long s) { return int((s * 2 + area) / (2 * area)); };
  return qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

}  // namespace

TEST(PictureServices, BoxBlurMatchesTheSquareMeanWithRepeatedEdges) {
  struct Case {
    int w, h, r, depth;
  };
  // Radii smaller and larger than the picture, both depths.
  for (const Case c : {Case{17, 11, 1, 32}, Case{17, 11, 2, 32}, Case{23, 9, 4, 24}, Case{5, 3, 7, 32},
                       Case{1, 6, 2, 32}, Case{30, 40, 12, 32}}) {
    // The radius is part of the seed, so the two 17 x 11 cases at 32 bits get different pictures
    // (seeds 528 and 529).
    auto pic = noise(c.w, c.h, unsigned(c.w * 31 + c.r), c.depth);
    auto out = boxBlur(*pic, c.r);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->depth(), c.depth);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(out->image().pixel(x, y), blurredByDefinition(pic->image(), x, y, c.r))
            << c.w << "x" << c.h << " r" << c.r << " at " << x << "," << y;
  }
  // The grey-plane form gives the same values.
  std::vector<uchar> plane(13 * 7);
  // Holds each plane value in all three channels, so the red of the reference blur can stand for
  // the grey result.
  auto grey = Picture::create(13, 7);
  std::mt19937 rng(5);
  for (int i = 0; i < 13 * 7; ++i) {
    plane[i] = uchar(rng() & 255);
    grey->image().setPixel(i % 13, i / 13, qRgb(plane[i], plane[i], plane[i]));
  }
  // The plane is blurred in place, so the expected values below must come from the grey picture,
  // which still has the input.
  boxBlurPlane(plane.data(), 13, 7, 13, 3);
  for (int i = 0; i < 13 * 7; ++i)
    ASSERT_EQ(plane[i], qRed(blurredByDefinition(grey->image(), i % 13, i / 13, 3)));
}

TEST(PictureServices, LargeGreyPlaneIsBlurredInBandsAsAWhole) {
  // Planes above a megapixel are worked in bands; every row must come out
  // as the interleaved blur of the whole picture gives it, band edges and
  // picture edges alike, with a stride wider than the rows.
  const int w = 1500, h = 1000, stride = w + 3;
  std::mt19937 rng(9);
  // The three spare bytes at the end of each row get random values too, so that a write into them
  // shows up in the check below.
  std::vector<uchar> source(size_t(stride) * h);
  for (auto& v : source) v = uchar(rng() & 255);
  auto grey = Picture::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uchar v = source[size_t(y) * stride + x];
      grey->image().setPixel(x, y, qRgb(v, v, v));
    }
  for (int r : {1, 3, 20}) {
    // Each radius starts from a fresh copy, because the blur overwrites its input; the source
    // stays as the reference for the spare bytes.
    std::vector<uchar> plane = source;
    boxBlurPlane(plane.data(), w, h, stride, r);
    // The whole-picture blur is the reference here because the definition would be slow: at radius
    // 20 it reads 41 x 41 = 1681 pixels for each of 1.5 million results.
    const auto whole = boxBlur(*grey, r);
    for (int y = 0; y < h; ++y) {
      // Reading a row as QRgb needs 32 bits per pixel, so the grey picture must keep that depth.
      const QRgb* row = reinterpret_cast<const QRgb*>(whole->image().constScanLine(y));
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(plane[size_t(y) * stride + x], qRed(row[x])) << "r" << r << " at " << x << "," << y;
      for (int x = w; x < stride; ++x)
        ASSERT_EQ(plane[size_t(y) * stride + x], source[size_t(y) * stride + x]);
    }
  }
}

TEST(PictureServices, BoxBlurBelowRadiusOneIsAnUnchangedCopyKeepingTheMask) {
  auto pic = noise(8, 8, 1);
  pic->ensureMask();
  for (int r : {0, -3}) {
    auto out = boxBlur(*pic, r);
    EXPECT_NE(out.get(), pic.get());
    EXPECT_EQ(out->image(), pic->image());
    // Compares the masks themselves, not their pixels, so an equal but separate mask would fail.
    EXPECT_EQ(out->mask(), pic->mask());
  }
}

TEST(PictureServices, AutoLevelsStretchesEachChannelAndKeepsTheMask) {
  auto pic = Picture::create(100, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 100; ++x)
      // red spans 50..149, green is flat, blue spans 0..99
      pic->image().setPixel(x, y, qRgb(50 + x, 77, x));
  pic->ensureMask();
  auto out = autoLevels(*pic);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->mask(), pic->mask());
  EXPECT_EQ(qRed(out->image().pixel(0, 0)), 0);
  EXPECT_EQ(qRed(out->image().pixel(99, 0)), 255);
  EXPECT_EQ(qBlue(out->image().pixel(0, 0)), 0);
  EXPECT_EQ(qBlue(out->image().pixel(99, 0)), 255);
  // Red is 100 here, 50 above the minimum in a range of 99: 50 * 255 / 99 = 128.8. The tolerance
  // of 1 leaves the rounding open.
  EXPECT_NEAR(qRed(out->image().pixel(50, 0)), 129, 1);
  // With minimum and maximum both 77 there is no range to divide by.
  EXPECT_EQ(qGreen(out->image().pixel(40, 5)), 77);  // a flat channel is left alone
  EXPECT_EQ(qRed(pic->image().pixel(0, 0)), 50);     // the source is untouched
}

TEST(PictureServices, QuarterTurnsMoveCornersClockwiseWithTheMask) {
  auto pic = Picture::create(3, 2);
  pic->image().setPixel(0, 0, qRgb(255, 0, 0));
  pic->ensureMask()->image().setPixel(0, 0, qRgb(255, 255, 255));
  // The turns to make, then the expected size and the place where the top-left marker must land.
  struct Case {
    int turns, w, h, x, y;
  };
  // One clockwise turn takes (x, y) to (height - 1 - y, x), so (0, 0) of the 3 x 2 picture lands
  // on (1, 0) of a 2 x 3 one. Counts wrap by four: -1 equals 3 and 5 equals 1.
  for (const Case c : {Case{0, 3, 2, 0, 0}, Case{1, 2, 3, 1, 0}, Case{2, 3, 2, 2, 1}, Case{3, 2, 3, 0, 2},
                       Case{-1, 2, 3, 0, 2}, Case{5, 2, 3, 1, 0}}) {
    auto out = rotateQuarterTurns(*pic, c.turns);
    ASSERT_EQ(out->width(), c.w) << c.turns;
    ASSERT_EQ(out->height(), c.h) << c.turns;
    EXPECT_EQ(out->image().pixel(c.x, c.y), qRgb(255, 0, 0)) << c.turns;
    EXPECT_EQ(out->mask()->image().pixel(c.x, c.y), qRgb(255, 255, 255)) << c.turns;
  }
}

TEST(PictureServices, CodecsRoundTripAndRefuseWhatIsNoPicture) {
  auto pic = noise(40, 30, 9);
  auto mask = pic->ensureMask();
  mask->image().fill(Qt::black);
  // White marks a transparent pixel. The colour check below uses (7, 8), which lies under the
  // black, opaque part.
  mask->image().setPixel(3, 4, qRgb(255, 255, 255));
  for (int compression : {0, 1, 9, -1}) {
    // The last argument says whether the mask is written. Compression may change the size of the
    // file but not a pixel.
    const QByteArray png = encodePng(*pic, compression, true);
    auto back = decodePicture(png);
    ASSERT_TRUE(back) << compression;
    ASSERT_TRUE(back->hasMask());
    EXPECT_EQ(back->mask()->image().pixel(3, 4), qRgb(255, 255, 255));
    EXPECT_EQ(back->mask()->image().pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(back->image().pixel(7, 8), pic->image().pixel(7, 8));
    auto opaque = decodePicture(encodePng(*pic, compression, false));
    ASSERT_TRUE(opaque) << compression;
    EXPECT_FALSE(opaque->hasMask());
    EXPECT_EQ(opaque->image(), pic->image());
  }
  // Stored PNG spans several deflate blocks on a larger picture.
  auto large = noise(300, 200, 4);
  // A stored deflate block holds at most 65535 bytes, and 300 x 200 pixels at three bytes each
  // make 180000, so at least three blocks are needed.
  auto largeBack = decodePicture(encodePng(*large, 0, false));
  ASSERT_TRUE(largeBack);
  EXPECT_EQ(largeBack->image(), large->image());

  const QString dir = testsupport::homeDir();
  // JPEG is lossy and has no mask, so size and the missing mask are checked rather than pixels.
  ASSERT_TRUE(saveJpeg(*pic, dir + "/a.jpg", 90));
  EXPECT_TRUE(isPicture(dir + "/a.jpg"));
  auto jpeg = loadPicture(dir + "/a.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width(), 40);
  EXPECT_FALSE(jpeg->hasMask());

  testsupport::writeFile(dir + "/not.jpg", "this is text, not a picture");
  EXPECT_FALSE(isPicture(dir + "/not.jpg"));
  EXPECT_FALSE(loadPicture(dir + "/not.jpg"));
  // Starts with the JPEG marker, so a look at the first bytes is not enough to refuse it. The
  // length is 2 marker bytes plus 7 letters.
  EXPECT_FALSE(decodePicture(QByteArray("\xff\xd8garbage", 9)));
  EXPECT_FALSE(decodePicture({}));
  EXPECT_FALSE(decodeJpegCovering("nonsense", 10, 10));
}

TEST(PictureServices, JpegDecodesAtTheSmallestScaleThatStillCovers) {
  QImage im(1600, 1200, QImage::Format_RGB32);
  im.fill(qRgb(200, 100, 50));
  const QByteArray jpeg = encodeJpeg(Picture(im), 90);
  struct Case {
    int a, b, w, h;
  };
  // The reduced sizes expected are eighths of 1600 x 1200 up to one half. A width of 500 needs 3/8
  // (600), since 2/8 gives 400. Both sides must be covered: 300 x 1000 gets the full size because
  // of its height.
  for (const Case c : {Case{400, 300, 400, 300}, Case{200, 100, 200, 150}, Case{500, 300, 600, 450},
                       Case{800, 600, 800, 600}, Case{900, 600, 1600, 1200}, Case{300, 1000, 1600, 1200}}) {
    auto pic = decodeJpegCovering(jpeg, c.a, c.b);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), c.w) << c.a << "x" << c.b;
    EXPECT_EQ(pic->height(), c.h) << c.a << "x" << c.b;
    EXPECT_NEAR(qRed(pic->image().pixel(c.w / 2, c.h / 2)), 200, 3);
  }
}

TEST(PictureServices, ScaledDrawAveragesOnReductionAndCopiesAtTheSameSize) {
  auto pic = Picture::create(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pic->image().setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(200, 100, 50));
  // Each target pixel covers a 2 x 2 square with two bright and two black pixels, so red is (200 +
  // 200) / 4 = 100.
  auto half = scaled(*pic, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(half->image().pixel(x, y), qRgb(100, 50, 25));
  auto same = scaled(*pic, 8, 8);
  EXPECT_EQ(same->image(), pic->image());
  // Clipped into a larger target at a negative offset.
  QImage dst(4, 4, QImage::Format_RGB32);
  dst.fill(Qt::white);
  // Target (0, 0) shows source (2, 2) and target (3, 0) shows (5, 2). One is bright and the other
  // black, so a shift by one pixel fails.
  drawScaled(pic->image(), dst, -2, -2, 8, 8);
  EXPECT_EQ(dst.pixel(0, 0), pic->image().pixel(2, 2));
  EXPECT_EQ(dst.pixel(3, 0), pic->image().pixel(5, 2));
}

TEST(QREncoder, ZbarReadsBackEveryLevelDotSizeAndMargin) {
  const QString dir = testsupport::homeDir();
  const QByteArray text = "https://example.org/album/IMG_0042.jpg";
  int n = 0;
  for (auto level : {QREncoder::Level::L, QREncoder::Level::M, QREncoder::Level::Q, QREncoder::Level::H}) {
    for (int dot : {2, 3, 5}) {
      for (int margin : {dot * 2, dot * 4}) {
        QREncoder enc;
        enc.content = text;
        enc.level = level;
        enc.moduleSize = dot;
        enc.margin = margin;
        ASSERT_TRUE(enc.encode());
        // Version 1 has 21 modules a side and each further version adds four.
        ASSERT_EQ(enc.modules(), 17 + 4 * enc.version());
        auto pic = Picture::create(enc.paintedWidth(), enc.paintedHeight());
        pic->image().fill(Qt::red);  // every pixel must be painted
        enc.paint(*pic, 0, 0);
        // The corner lies in the margin, which paint must fill with white as well.
        EXPECT_EQ(pic->image().pixel(0, 0), qRgb(255, 255, 255));
        const QString file = dir + QStringLiteral("/qr%1.png").arg(n++);
        ASSERT_TRUE(savePng(*pic, file));
        // Starts as a failure, so a run that leaves it unset does not pass.
        int rc = -1;
        // With --raw the program prints the bare text without the symbol type in front; the line
        // end it adds is trimmed below.
        const QByteArray out = testsupport::runProgram("zbarimg", {"--raw", "-q", file}, &rc);
        EXPECT_EQ(rc, 0) << file.toStdString();
        EXPECT_EQ(out.trimmed(), text) << "level " << int(level) << " dot " << dot << " margin " << margin;
      }
    }
  }
}

TEST(QREncoder, ChoosesTheSmallestVersionAndRefusesTooMuch) {
  // One encoder is reused throughout, so each encode must choose its version afresh and leave
  // nothing over from the one before.
  QREncoder enc;
  enc.content = QByteArray(15, 'a');  // 17 bytes fit version 1 at L; at H version 2 holds 14, version 3 24
  enc.level = QREncoder::Level::L;
  ASSERT_TRUE(enc.encode());
  EXPECT_EQ(enc.version(), 1);
  enc.level = QREncoder::Level::H;
  ASSERT_TRUE(enc.encode());
  EXPECT_EQ(enc.version(), 3);
  enc.content = QByteArray(2954, 'a');  // version 40 at L holds 2953 bytes
  enc.level = QREncoder::Level::L;
  EXPECT_FALSE(enc.encode());
  // The earlier success must not remain visible after a failed encode.
  EXPECT_FALSE(enc.isEncoded());
  EXPECT_FALSE(enc.errorText().isEmpty());
  // Exactly the limit must still fit, and a failure must not stop the next encode.
  enc.content = QByteArray(2953, 'a');
  ASSERT_TRUE(enc.encode());
  EXPECT_EQ(enc.version(), 40);
}
