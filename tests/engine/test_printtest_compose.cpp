// The test print's composition: the crop to the paper's proportions, the
// turn table, portrait backgrounds and overlays turned into the landscape
// frame, the chroma path and the failures that stop it. Real plug-ins, real
// metadata reader, fixtures from tests/fixtures/make-fixtures.sh.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <functional>

#include "PrintTestCases.h"
#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "engine/PrintTest.h"
#include "metadata/ImageMetaData.h"
#include "metadata/TIFFDataObject.h"
#include "platform/EffectBindings.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"
#include "support/Encoded.h"
#include "support/TestSupport.h"

namespace {

class PrintTestCompose : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a missing plug-in is reported once
    // and not as a string of wrong pixels.
    ASSERT_TRUE(EffectBindings::Load(qEnvironmentVariable("BRISOLA_PLUGIN_DIR")))
        << "the effect plug-ins cannot be loaded from BRISOLA_PLUGIN_DIR";
  }
};

// A 6 x 4 process with nothing on, printing `file`.
SetupRecord process(const QString& file, double paperW = 6, double paperH = 4) {
  SetupRecord r;
  // Clearing comes first, so each test starts with the effects off and switches on just what it
  // examines.
  r.ClearSet();
  r.PaperWidth = paperW;
  r.Paperheight = paperH;
  r.TestPrintItem = file;
  return r;
}

QString fixture(const char* name) { return testsupport::fixturePath(QString::fromLatin1(name)); }

// Writes `img` into the test's home as `format` and returns the path.
QString written(const QImage& img, const QString& name, const char* format = "JPG") {
  // The same name overwrites the earlier file, so a picture has to be used before the next one is
  // written under that name.
  const QString path = QDir(testsupport::homeDir()).filePath(name);
  EXPECT_TRUE(img.save(path, format, 95));
  return path;
}

QByteArray bytesOf(const QImage& img, const char* format) { return testsupport::encoded(img, format, 95); }

QImage solid(int w, int h, QColor c) {
  // The format has an alpha channel because the borders and watermarks below start out
  // transparent.
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

// R red, G lime, B blue, W white, K black, '.' anything else.
char colourAt(const PicturePtr& pic, int x, int y) {
  const QColor c = pic->image().pixelColor(x, y);
  const int r = c.red(), g = c.green(), b = c.blue();
  // The limits leave room for JPEG loss. Lime has to exceed 200, so the green-screen colour (0,
  // 200, 0) is not itself a 'G'.
  if (r > 200 && g < 70 && b < 70) return 'R';
  if (g > 200 && r < 70 && b < 70) return 'G';
  if (b > 200 && r < 70 && g < 70) return 'B';
  if (r > 230 && g > 230 && b > 230) return 'W';
  if (r < 30 && g < 30 && b < 30) return 'K';
  return '.';
}

}  // namespace

TEST_F(PrintTestCompose, OrientationTextTurnsAndTagLookUp) {
  struct C {
    const char* text;
    int angle;
  };
  // Mirrored orientations, unknown text and no text all mean no turn; a mirrored text must not
  // match on the "90 deg CW" or "Upsidedown" it begins with.
  for (const C& c : {C{"+00", 0}, C{"Normal (0 deg)", 0}, C{"90 deg CW", 90}, C{"Upsidedown", 180},
                     C{"90 deg CCW", 270}, C{"", 0}, C{"Mirrored", 0}, C{"Upsidedown Mirrored", 0},
                     C{"90 deg CW Mirrored", 0}, C{"90 deg CCW Mirrored", 0}})
    EXPECT_EQ(PrintTest::GetOrientation(QString::fromLatin1(c.text)), c.angle) << c.text;

  QImage img(6, 4, QImage::Format_RGB32);
  img.fill(Qt::gray);
  for (int x = 0; x < 6; ++x) img.setPixel(x, 0, qRgb(255, 0, 0));  // the top row
  const PicturePtr pic = std::make_shared<Picture>(img);
  // An angle that is no quarter turn hands back the very same picture, not a copy.
  EXPECT_EQ(PrintTest::RotateImage(pic, 45), pic);
  const PicturePtr cw = PrintTest::RotateImage(pic, 90);
  ASSERT_EQ(cw->image().size(), QSize(4, 6));
  // The red top row tells the directions apart: clockwise it becomes the right column, x = 3 of a
  // width of 4; counter-clockwise, the left column; after a half turn, the bottom row.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(cw->image().pixel(3, y), qRgb(255, 0, 0));
  const PicturePtr ccw = PrintTest::RotateImage(pic, 270);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(ccw->image().pixel(0, y), qRgb(255, 0, 0));
  const PicturePtr half = PrintTest::RotateImage(pic, 180);
  EXPECT_EQ(half->image().size(), QSize(6, 4));
  for (int x = 0; x < 6; ++x) EXPECT_EQ(half->image().pixel(x, 3), qRgb(255, 0, 0));

  ImageMetaData tagged;
  tagged.ReadFile(testsupport::readFile(fixture("testprint_o6.jpg")), fixture("testprint_o6.jpg"), false);
  ASSERT_TRUE(tagged.TIFFData);
  // This text goes through GetOrientation as 270, which links the photo's tag to the turn.
  EXPECT_EQ(PrintTest::InsertTIFFDataBlock(tagged.TIFFData.get()), QStringLiteral("90 deg CCW"));
  TIFFDataObject empty;
  // No orientation tag and no tag block both give an empty text, which GetOrientation reads as 0,
  // so an untagged photo needs no special case.
  EXPECT_EQ(PrintTest::InsertTIFFDataBlock(&empty), QString());
  EXPECT_EQ(PrintTest::InsertTIFFDataBlock(nullptr), QString());
}

TEST_F(PrintTestCompose, PhotoIsCutToThePapersProportionsWithoutScaling) {
  struct C {
    QSize photo;
    double pw, ph;
    QSize canvas;
    int x;
  };
  // The sizes of the worked examples, scaled by ten.
  for (const C& c : {C{{600, 400}, 6, 4, {600, 400}, 0}, C{{600, 400}, 7, 5, {560, 400}, -20},
                     C{{400, 300}, 6, 4, {400, 266}, 0}, C{{600, 400}, 4, 6, {266, 400}, -167}}) {
    QImage img(c.photo, QImage::Format_RGB32);
    // Neighbouring pixels differ, so that a crop off by a pixel, or any scaling, has a chance to
    // show.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x % 251, y % 241, (x * 7 + y) % 239));
    const QString path = written(img, QStringLiteral("photo.jpg"));
    // JPEG changes the pixels, so the composite is compared with the file as loaded again, not
    // with the image drawn above.
    const PicturePtr photo = platform::loadPicture(path);
    ASSERT_TRUE(photo);
    PrintTest t(process(path, c.pw, c.ph));
    const PrintTest::Composite out = t.Compose();
    ASSERT_TRUE(out.picture) << t.Failure.toStdString();
    EXPECT_EQ(out.ImageOrientation, 0);
    EXPECT_EQ(out.picture->image().size(), c.canvas) << c.pw << "x" << c.ph;
    // Every kept pixel is the photo's own, shifted by x; the top row stays.
    for (int y : {0, c.canvas.height() / 2, c.canvas.height() - 1})
      for (int x : {0, c.canvas.width() / 3, c.canvas.width() - 1})
        EXPECT_EQ(out.picture->image().pixel(x, y), photo->image().pixel(x - c.x, y))
            << c.pw << "x" << c.ph << " at " << x << "," << y;
  }
}

TEST_F(PrintTestCompose, TurnTableOfTheTagsAndOfUntaggedPortraits) {
  struct C {
    const char* file;
    int orientation;
    // Where the red, lime and blue markers lie in the 600 x 400 composite.
    const char* corners;  // top-left, top-right, bottom-left, bottom-right
  };
  // The o2, o4, o5 and o7 files come out like the plain landscape photo, in line with mirrored
  // texts giving no turn. The untagged portrait is turned clockwise: its red top-left corner lands
  // top-right and its blue bottom-left corner top-left, hence "BR.G".
  for (const C& c :
       {C{"testprint_landscape.jpg", 0, "RGB."}, C{"testprint_o3.jpg", 0, ".BGR"},
        C{"testprint_o6.jpg", 1, ".BGR"}, C{"testprint_o8.jpg", 1, "RGB."}, C{"testprint_o2.jpg", 0, "RGB."},
        C{"testprint_o4.jpg", 0, "RGB."}, C{"testprint_o5.jpg", 0, "RGB."}, C{"testprint_o7.jpg", 0, "RGB."},
        C{"testprint_portrait.jpg", 1, "BR.G"}}) {
    PrintTest t(process(fixture(c.file)));
    const PrintTest::Composite out = t.Compose();
    ASSERT_TRUE(out.picture) << c.file << ": " << t.Failure.toStdString();
    ASSERT_EQ(out.picture->image().size(), QSize(600, 400)) << c.file;
    EXPECT_EQ(out.ImageOrientation, c.orientation) << c.file;
    // The object keeps the same orientation that it returns with the composite.
    EXPECT_EQ(t.ImageOrientation, c.orientation) << c.file;
    // Each sample lies 10 pixels in from the edges, 589 being 599 - 10, clear of the outermost
    // pixels.
    const std::string corners{colourAt(out.picture, 10, 10), colourAt(out.picture, 589, 10),
                              colourAt(out.picture, 10, 389), colourAt(out.picture, 589, 389)};
    EXPECT_EQ(corners, c.corners) << c.file;
  }
}

TEST_F(PrintTestCompose, GreenScreenKeysOverTheBackgroundOrWhite) {
  SetupRecord r = process(fixture("greenscreen.jpg"));
  r.ChromaCheck = true;
  r.ChromaLandscape = bytesOf(solid(600, 400, Qt::blue), "JPG");
  // The red portrait background is a decoy: a landscape photo must show the blue one.
  r.ChromaPortrait = bytesOf(solid(400, 600, Qt::red), "JPG");
  {
    PrintTest t(r);
    const PrintTest::Composite out = t.Compose();
    ASSERT_TRUE(out.picture) << t.Failure.toStdString();
    EXPECT_EQ(out.ImageOrientation, 0);
    for (QPoint p : {QPoint(20, 20), QPoint(580, 20), QPoint(20, 380), QPoint(300, 40)})
      EXPECT_EQ(colourAt(out.picture, p.x(), p.y()), 'B') << p.x() << "," << p.y();
    const QColor subject = out.picture->image().pixelColor(300, 200);
    // The grey subject must survive the keying; the tolerance of 8 covers JPEG loss.
    EXPECT_NEAR(subject.red(), 128, 8);
    EXPECT_NEAR(subject.green(), 128, 8);
  }
  // With the landscape background gone, the portrait one is still set, yet it must not be
  // borrowed: the keyed area turns white.
  r.ChromaLandscape.clear();
  PrintTest t(r);
  const PrintTest::Composite out = t.Compose();
  ASSERT_TRUE(out.picture) << t.Failure.toStdString();
  EXPECT_EQ(colourAt(out.picture, 20, 20), 'W');
  EXPECT_EQ(colourAt(out.picture, 580, 380), 'W');
  EXPECT_NEAR(out.picture->image().pixelColor(300, 200).red(), 128, 8);
}

TEST_F(PrintTestCompose, PortraitBackgroundBorderAndWatermarkAreTurnedIntoTheFrame) {
  // A portrait photo that is all green screen: the background shows whole.
  SetupRecord r = process(written(solid(400, 600, QColor(0, 200, 0)), QStringLiteral("green.jpg")));
  r.ChromaCheck = true;
  QImage bg = solid(400, 600, Qt::blue);
  // The temporary painter ends with this statement, so the drawing is finished before the image is
  // encoded.
  QPainter(&bg).fillRect(0, 0, 200, 300, Qt::red);  // its top-left quarter
  r.ChromaPortrait = bytesOf(bg, "JPG");
  // The landscape versions carry colours that none of the checks below expect, so choosing the
  // wrong orientation fails at once.
  r.ChromaLandscape = bytesOf(solid(600, 400, Qt::yellow), "JPG");
  QImage border = solid(400, 600, Qt::transparent);
  QPainter(&border).fillRect(0, 0, 50, 50, Qt::black);  // top-left
  QImage mark = solid(400, 600, Qt::transparent);
  QPainter(&mark).fillRect(0, 550, 50, 50, Qt::white);  // bottom-left
  r.BorderCheck = true;
  // PNG keeps the transparency; as JPEG the border would be opaque and hide the photo beneath it.
  r.BordersPortrait = bytesOf(border, "PNG");
  r.BordersLandscape = bytesOf(solid(600, 400, Qt::green), "PNG");
  r.WatermarkCheck = true;
  r.WatermarkPortrait = bytesOf(mark, "PNG");
  r.WatermarkLandscape = bytesOf(solid(600, 400, Qt::green), "PNG");

  PrintTest t(r);
  const PrintTest::Composite out = t.Compose();
  ASSERT_TRUE(out.picture) << t.Failure.toStdString();
  EXPECT_EQ(out.ImageOrientation, 1);
  ASSERT_EQ(out.picture->image().size(), QSize(600, 400));
  // A quarter turn clockwise: top-left goes to top-right, bottom-left to
  // top-left.
  EXPECT_EQ(colourAt(out.picture, 400, 100), 'R');  // the background's red quarter
  EXPECT_EQ(colourAt(out.picture, 100, 300), 'B');
  EXPECT_EQ(colourAt(out.picture, 590, 10), 'K');  // the border's square
  EXPECT_EQ(colourAt(out.picture, 10, 10), 'W');   // the watermark's square
  EXPECT_EQ(colourAt(out.picture, 10, 390), 'B');  // nothing drawn there
}

TEST_F(PrintTestCompose, FrameIsTheEnginesAndWidensTheSidesOfATallComposite) {
  // 4 wide and 6 high: a 266 x 400 composite; at 90 % the top and bottom
  // margins are 20, the sides 13, widened to 20 with even borders.
  SetupRecord r = process(fixture("testprint_landscape.jpg"), 4, 6);
  // The landscape value applies although the composite is tall, because the photo itself is
  // landscape.
  r.ShrinkLandscape = 90;
  for (bool even : {false, true}) {
    r.EvenBorder = even;
    PrintTest t(r);
    const PrintTest::Composite out = t.Compose();
    ASSERT_TRUE(out.picture) << t.Failure.toStdString();
    ASSERT_EQ(out.picture->image().size(), QSize(266, 400));
    EXPECT_EQ(colourAt(out.picture, 133, 10), 'W');
    EXPECT_EQ(colourAt(out.picture, 5, 200), 'W');
    // Column 16 lies between the plain side margin of 13 and the widened one of 20, so it is white
    // with even borders alone.
    EXPECT_EQ(colourAt(out.picture, 16, 200) == 'W', even) << even;
  }
  // 10 and 100 draw no frame.
  for (int f : {0, 10, 100}) {
    // Even borders are still on from the last pass above, and they must not draw a frame by
    // themselves.
    r.ShrinkLandscape = f;
    PrintTest t(r);
    const PrintTest::Composite out = t.Compose();
    ASSERT_TRUE(out.picture);
    EXPECT_NE(colourAt(out.picture, 133, 2), 'W') << f;
  }
}

TEST_F(PrintTestCompose, FailuresGiveNoComposite) {
  for (const printtestcases::Failure& c : printtestcases::compositionFailures()) {
    // Every case starts from a fresh record that would compose, so a failure comes from that one
    // change and not from an earlier one.
    SetupRecord r = process(fixture("testprint_landscape.jpg"));
    c.change(r);
    PrintTest t(r);
    const PrintTest::Composite out = t.Compose();
    EXPECT_FALSE(out.picture) << c.what;
    // A missing picture must come with a reason in Failure, which the other tests print when they
    // stop.
    EXPECT_FALSE(t.Failure.isEmpty()) << c.what;
  }
}

TEST(PassBleed, CopyIsSizedIn64BitsAndAnImpossibleBleedIsNotApplied) {
  QStringList lines;
  platform::setLogSink([&](const QString& line) { lines << line; });
  const PicturePtr composite = Picture::create(1800, 1200);
  struct C {
    qint32 bleed;
    QSize size;  // empty: the composite itself
  };
  // Each side grows by 50 plus the bleed: 1800 + 50 - 1000 = 850 and 1200 + 50 - 1000 = 250. At
  // -1250 the height would be 0, and at 1151 the copy is one pixel past the largest size accepted
  // here. For 2147483647 the sum does not fit in 32 bits, so it has to be formed in 64. The
  // smallest value is written as a subtraction because 2147483648 is no int.
  for (const C& c : {C{0, {1850, 1250}}, C{-50, {1800, 1200}}, C{-1000, {850, 250}}, C{1150, {3000, 2400}},
                     C{2147483647, {}}, C{-2147483647 - 1, {}}, C{-1250, {}}, C{1151, {}}, C{1800, {}}}) {
    // The count below is for one bleed, so lines from the case before must go.
    lines.clear();
    const PicturePtr copy = ImageAssembly::BleedCopy(composite, c.bleed);
    ASSERT_TRUE(copy) << c.bleed;
    if (c.size.isEmpty()) {
      // A refused bleed gives back the composite itself, the same pointer, and logs exactly one
      // line; printing can go on without the bleed.
      EXPECT_EQ(copy, composite) << c.bleed;
      EXPECT_EQ(lines.size(), 1) << c.bleed;
    } else {
      EXPECT_EQ(copy->image().size(), c.size) << c.bleed;
      EXPECT_TRUE(lines.isEmpty()) << c.bleed;
    }
  }
  platform::setLogSink({});
}
