// ImageAssembly's picture operations, called as the previews call them: no
// window, no processing pass.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QRect>
#include <random>

#include "PictureFixtures.h"
#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "platform/Graphics.h"
#include "platform/PictureServices.h"
#include "support/TestSupport.h"

namespace {

using testpictures::filled;

using testsupport::LogCapture;

// Bounding box of the pixels for which pred holds.
template <typename Pred>
QRect boxOf(const QImage& im, Pred pred) {
  // Starts as a null rectangle, which uniting replaces with the first matching pixel. If no pixel
  // matches it stays empty, which callers test with isEmpty().
  QRect r;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (pred(im.pixel(x, y))) r |= QRect(x, y, 1, 1);
  return r;
}

}  // namespace

TEST(MasterResize, WorkedPlacements) {
  // W x H is the picture, a x b the target, t x u the scaled size, and x, y where its top left
  // corner falls on the target; negative means cut off.
  struct Case {
    int W, H, a, b, t, u, x, y;
  };
  // The larger of the two scales wins. For 4000 x 3000 into 1800 x 1200, fitting the height would
  // give a width of only 1600, so the width is fitted: 3000 x 0.45 = 1350 rows, 150 too many, half
  // of them above, hence y = -75. In the last case half of the 159 spare columns is 79.5, cut to
  // 79.
  for (const Case c : {
           Case{4000, 3000, 1800, 1200, 1800, 1350, 0, -75},
           Case{3000, 4000, 1800, 1200, 1800, 2400, 0, -600},
           Case{4000, 3000, 1200, 1800, 2400, 1800, -600, 0},
           Case{3000, 4000, 1200, 1800, 1350, 1800, -75, 0},
           Case{1000, 1000, 1800, 1200, 1800, 1800, 0, -300},
           Case{5184, 3456, 1800, 1200, 1800, 1200, 0, 0},
           // rounding would leave one row short: the short side is brought up
           Case{4288, 2848, 2100, 1500, 2259, 1500, -79, 0},
       }) {
    const auto p = ImageAssembly::CoverGeometry(c.W, c.H, c.a, c.b);
    EXPECT_EQ(p.t, c.t) << c.W << "x" << c.H << " into " << c.a << "x" << c.b;
    EXPECT_EQ(p.u, c.u) << c.W << "x" << c.H << " into " << c.a << "x" << c.b;
    EXPECT_EQ(p.x, c.x) << c.W << "x" << c.H << " into " << c.a << "x" << c.b;
    EXPECT_EQ(p.y, c.y) << c.W << "x" << c.H << " into " << c.a << "x" << c.b;
  }
}

TEST(MasterResize, EveryShapeCoversTheTarget) {
  for (const QSize target : {QSize(1800, 1200), QSize(1200, 1800), QSize(2550, 3300), QSize(1500, 1500)}) {
    for (int W = 10; W < 3000; W += 37)
      for (int H = 10; H < 3000; H += 41) {
        // The scaled picture must start at or before the target's top left corner and reach its
        // far edges, or a strip of the target would stay bare. ASSERT stops at the first bad size
        // instead of reporting thousands.
        const auto p = ImageAssembly::CoverGeometry(W, H, target.width(), target.height());
        ASSERT_TRUE(p.x <= 0 && p.y <= 0 && p.x + p.t >= target.width() && p.y + p.u >= target.height())
            << W << "x" << H << " into " << target.width() << "x" << target.height() << ": " << p.t << "x"
            << p.u << " at " << p.x << "," << p.y;
      }
  }
}

TEST(MasterResize, CropsCentredAndLeavesNoWhiteEdge) {
  // A portrait picture into a landscape target: the top and bottom are cut.
  auto src = filled(30, 40, qRgb(0, 200, 0));
  // Red fills 10 of the 40 rows, so a picture placed too low would show red in row 0 of the
  // result.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) src->image().setPixel(x, y, qRgb(200, 0, 0));
  auto out = ImageAssembly::MasterResize(src, 18, 12);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->image().size(), QSize(18, 12));
  EXPECT_EQ(out->depth(), 32);
  // Scaled to 18 x 24 at (0, -6): the red top quarter (6 rows) is cut away.
  EXPECT_EQ(out->image().pixel(9, 0), qRgb(0, 200, 0));
  EXPECT_EQ(src->image().pixel(0, 0), qRgb(200, 0, 0));  // the given picture is unchanged

  // The size whose rounding could leave one row short, in WorkedPlacements above. Row 1499 is the
  // last one, where a gap would show.
  auto camera = filled(4288, 2848, qRgb(10, 20, 30));
  auto print = ImageAssembly::MasterResize(camera, 2100, 1500);
  ASSERT_TRUE(print);
  for (int x : {0, 1000, 2099}) EXPECT_EQ(print->image().pixel(x, 1499), qRgb(10, 20, 30));
  // A small picture is enlarged.
  auto small = ImageAssembly::MasterResize(filled(10, 10, qRgb(1, 2, 3)), 180, 120);
  EXPECT_EQ(small->image().pixel(179, 119), qRgb(1, 2, 3));
}

TEST(WhiteFrame, ReducesCentresAndEvensTheBorders) {
  struct Case {
    int W, H, percent;
    bool even;
    QRect photo;  // where the photo shows
  };
  // Without even, each side keeps its own border: 90 percent of 3000 x 2000 leaves 150 at the
  // sides and 100 above and below. With even, the wider border is used all round, so the height
  // shrinks to 2000 - 2 x 150 = 1700 and the photo's proportions change. Half pixels are dropped:
  // 3001 - 2700 leaves 150.5, placed at 150. The widths 869 and 1739 are one below the exact 870
  // and 1740, so a change in the order of the arithmetic can show here.
  for (const Case c : {
           Case{3000, 2000, 90, false, QRect(150, 100, 2700, 1800)},
           Case{3000, 2000, 90, true, QRect(150, 150, 2700, 1700)},
           Case{2000, 3000, 90, true, QRect(150, 150, 1700, 2700)},
           Case{3001, 2000, 90, false, QRect(150, 100, 2700, 1800)},
           Case{3001, 2000, 90, true, QRect(150, 150, 2700, 1700)},
           Case{3000, 300, 29, false, QRect(1065, 106, 869, 87)},
           Case{3000, 300, 58, false, QRect(630, 63, 1739, 174)},
           Case{1000, 1000, 80, true, QRect(100, 100, 800, 800)},
       }) {
    auto framed = ImageAssembly::WhiteFrame(filled(c.W, c.H, qRgb(0, 0, 0)), c.percent, c.even);
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->depth(), 24);
    EXPECT_FALSE(framed->hasMask());
    EXPECT_EQ(framed->image().size(), QSize(c.W, c.H));
    // The photo is black and the frame white, so the middle value 128 separates them even if
    // scaling blends the edge pixels.
    const QRect dark = boxOf(framed->image(), [](QRgb p) { return qRed(p) < 128; });
    EXPECT_EQ(dark, c.photo) << c.W << "x" << c.H << " at " << c.percent << (c.even ? " even" : "");
  }
}

TEST(Caption, FontSizeFollowsHundredthsOfAnInch) {
  struct Case {
    const char* size;
    int pixels;
  };
  // The size is multiplied by 300 / 100 and rounded up: 24 gives 72, and 24.5 gives 73.5, so 74.
  // For 7 and 14 the expected values are one above the exact 21 and 42; do not tidy them. Text
  // after the number is ignored, and zero or unreadable sizes give 1 pixel, never 0.
  for (const Case c : {Case{"7", 22}, Case{"14", 43}, Case{"24", 72}, Case{"24.5 pt", 74}, Case{"0", 1},
                       Case{"", 1}, Case{"abc", 1}}) {
    EXPECT_EQ(ImageAssembly::CaptionFontPixels(c.size, 300), c.pixels) << c.size;
  }
}

TEST(Caption, StripBlockAndMask) {
  ImageAssembly::CaptionSettings s;
  s.FontSize = "24";
  // With this true the last four characters are dropped: the block below is measured for IMG_0001
  // alone, and the name .jpg leaves nothing to draw.
  s.IncludeExtension = true;
  const auto strip = ImageAssembly::RenderCaption("IMG_0001.jpg", 1800, 300, s);
  ASSERT_TRUE(strip.TextTag);
  // The strip's mask is the very object attached to the picture, not a copy.
  ASSERT_EQ(strip.TextTag->mask(), strip.TextTagMask);
  EXPECT_EQ(strip.fontPixels, 72);
  // "Select Font..." asks for Verdana: whatever fontconfig draws for it.
  EXPECT_EQ(strip.drawnFamily, QFontInfo(QFont("Verdana")).family());

  // Measure as the caption does, with the font actually drawn.
  auto probe = Picture::create(1, 1);
  Graphics g = probe->graphics();
  g.setTextFont("Verdana");
  g.setTextSize(72);
  const double Ht = g.textHeight();
  const int Wd = int(g.stringWidth("IMG_0001"));
  EXPECT_EQ(strip.TextTag->width(), 1800);
  // The strip is one and a half text heights tall, with the fraction cut off.
  EXPECT_EQ(strip.TextTag->height(), int(Ht + Ht / 2));
  // Without backing only the glyphs are opaque, within the centred block.
  const QRect glyphs = boxOf(strip.TextTagMask->image(), [](QRgb p) { return qRed(p) < 128; });
  // In the mask black is opaque and white transparent, so an empty box would mean that no text was
  // drawn.
  ASSERT_FALSE(glyphs.isEmpty());
  // The block is the text width plus an eighth, centred on the strip: a text 400 wide would give a
  // block of 450 starting at 675.
  const int bw = int(Wd + Wd / 8.0);
  const int bx = int(1800 / 2.0 - bw / 2.0);
  EXPECT_GE(glyphs.left(), bx);
  EXPECT_LE(glyphs.right(), bx + bw);
  // Drawn glyphs do not fill their measured width evenly, so the centre may be off by a tenth of
  // the text.
  EXPECT_NEAR(glyphs.center().x(), 900, Wd / 10.0);
  EXPECT_EQ(strip.TextTagMask->image().pixel(0, 0), qRgb(255, 255, 255));

  // The glyphs are drawn in the colour of the CMY settings.
  s.CyanVal = 100;
  // Full cyan and yellow without magenta take away red and blue and leave pure green, 0, 255, 0.
  s.MagentaVal = 0;
  s.YellowVal = 100;
  const auto green = ImageAssembly::RenderCaption("IMG_0001.jpg", 1800, 300, s);
  // Only fully opaque pixels are sure to carry the plain text colour; glyph edges may be partly
  // transparent. The box also encloses other pixels, so the loop tests the mask again and checks
  // the first solid one.
  const QRect solid = boxOf(green.TextTagMask->image(), [](QRgb p) { return qRed(p) == 0; });
  ASSERT_FALSE(solid.isEmpty());
  bool found = false;
  for (int y = solid.top(); y <= solid.bottom() && !found; ++y)
    for (int x = solid.left(); x <= solid.right() && !found; ++x)
      if (qRed(green.TextTagMask->image().pixel(x, y)) == 0) {
        EXPECT_EQ(green.TextTag->image().pixel(x, y), qRgb(0, 255, 0));
        found = true;
      }
  EXPECT_TRUE(found);

  // Four characters with the extension dropped: an empty, transparent strip.
  const auto empty = ImageAssembly::RenderCaption(".jpg", 600, 300, s);
  // An empty caption still gives a strip, not a null picture. The limit of 255 catches even the
  // faintest trace of ink.
  ASSERT_TRUE(empty.TextTag);
  EXPECT_TRUE(boxOf(empty.TextTagMask->image(), [](QRgb p) { return qRed(p) < 255; }).isEmpty());
}

TEST(Caption, AlignmentPlacesTheBlock) {
  ImageAssembly::CaptionSettings s;
  // Size 10 at a resolution of 300 is 30 pixels, the size set on the probe below. The two must
  // change together, or the measured block no longer matches the drawn one.
  s.FontSize = "10";
  s.TypeFontName = "DejaVu Sans";
  s.TextBackingVal = true;  // the backing makes the whole block opaque
  auto probe = Picture::create(1, 1);
  Graphics g = probe->graphics();
  g.setTextFont("DejaVu Sans");
  g.setTextSize(30);
  const int Wd = int(g.stringWidth("Party 2026"));
  const int bw = int(Wd + Wd / 8.0);
  struct Case {
    const char* align;
    int width, left, right;  // the opaque columns on the strip
  };
  // Cut to a whole number just as the block's width is, so that the expected columns match to the
  // pixel.
  const int cx = int(600 / 2.0 - bw / 2.0);
  // Letter case does not matter, and an unknown or empty alignment means centred. On the strip 100
  // wide the block covers every column, whichever way it is aligned.
  for (const Case c : {Case{"Left", 600, 0, bw - 1}, Case{"Right", 600, 600 - bw, 599},
                       Case{"Center", 600, cx, cx + bw - 1}, Case{"", 600, cx, cx + bw - 1},
                       Case{"Centre", 600, cx, cx + bw - 1}, Case{"right", 600, 600 - bw, 599},
                       // wider than the strip: cut at the far end(s)
                       Case{"Left", 100, 0, 99}, Case{"Right", 100, 0, 99}, Case{"Center", 100, 0, 99}}) {
    s.TextAlign = c.align;
    const auto strip = ImageAssembly::RenderCaption("Party 2026", c.width, 300, s);
    const QRect opaque = boxOf(strip.TextTagMask->image(), [](QRgb p) { return qRed(p) < 128; });
    EXPECT_EQ(opaque.left(), c.left) << c.align << " " << c.width;
    EXPECT_EQ(opaque.right(), c.right) << c.align << " " << c.width;
    EXPECT_EQ(opaque.top(), 0);
  }
}

TEST(Caption, DrawTextSetsTheTagAndItsMask) {
  ImageAssembly ia;
  ImageAssembly::CaptionSettings s;
  s.FontSize = "12";
  // The member function keeps its result in the object, where RenderCaption above returns it.
  ia.DrawText("IMG_7.jpg", 900, s);
  ASSERT_TRUE(ia.TextTag);
  EXPECT_EQ(ia.TextTag->width(), 900);
  EXPECT_EQ(ia.TextTagMask, ia.TextTag->mask());
}

TEST(QRPicture, SizeQuietZoneAndContent) {
  ImageAssembly::QRSettings s;
  s.QRStringVal = "Brisola";
  s.QRAppendName = true;
  s.QRCorrectionValue = "M";
  s.QRDotSize = 4;
  // The quiet zone is dot size x dot size x margin, here 4 x 4 x 2 = 32 pixels on each side, so
  // the margin is not simply a number of modules.
  s.QRMarginSize = 2;
  EXPECT_EQ(ImageAssembly::QRContent(s, "IMG_0001.jpg"), "Brisola/IMG_0001.jpg");
  s.QRStringVal.clear();
  // The slash before the name stays even when there is no text to put in front of it.
  EXPECT_EQ(ImageAssembly::QRContent(s, "0001"), "/0001");
  s.QRAppendName = false;
  s.QRStringVal = "Brisola";
  EXPECT_EQ(ImageAssembly::QRContent(s, "IMG_0001.jpg"), "Brisola");

  // 20 bytes at L: version 2, 25 modules: 100 pixels, a 32-pixel zone.
  s.QRCorrectionValue = "L";
  const auto qr = ImageAssembly::RenderQR("https://brisola.test", s);
  ASSERT_TRUE(qr.QRPic);
  EXPECT_EQ(qr.modules, 25);
  // PQR is the bare symbol and QRPic the same symbol with its white zone: 100 + 2 x 32 = 164.
  EXPECT_EQ(qr.PQR->image().size(), QSize(100, 100));
  EXPECT_EQ(qr.QRPic->image().size(), QSize(164, 164));
  EXPECT_FALSE(qr.QRPic->hasMask());
  // The finder pattern's corner sits at (32, 32); the zone is white.
  EXPECT_EQ(qr.QRPic->image().pixel(32, 32), qRgb(0, 0, 0));
  EXPECT_EQ(qr.QRPic->image().pixel(31, 32), qRgb(255, 255, 255));
  EXPECT_EQ(qr.QRPic->image().pixel(32, 31), qRgb(255, 255, 255));
  // Finder patterns fill three corners of the symbol, so the box around the black pixels is
  // exactly the symbol's area.
  EXPECT_EQ(boxOf(qr.QRPic->image(), [](QRgb p) { return qRed(p) == 0; }), QRect(32, 32, 100, 100));

  // Margin 0: the picture is the symbol alone.
  s.QRMarginSize = 0;
  EXPECT_EQ(ImageAssembly::RenderQR("https://brisola.test", s).QRPic->image().size(), QSize(100, 100));

  // Level letters: anything but M, Q or H is L.
  s.QRDotSize = 1;
  const QString text(21, QLatin1Char('x'));  // version 2 holds 32 bytes at L, 26 at M, 20 at Q
  struct Case {
    const char* letter;
    int version;
  };
  // The 21 bytes fit version 2 at L and M but not at Q or H, which need version 3. The small q
  // shows that letter case is ignored.
  for (const Case c :
       {Case{"L", 2}, Case{"", 2}, Case{"Z", 2}, Case{"M", 2}, Case{"Q", 3}, Case{"H", 3}, Case{"q", 3}}) {
    EXPECT_EQ(ImageAssembly::RenderQR(text, ImageAssembly::QRSettings{"", false, c.letter, 1, 0}).version,
              c.version)
        << c.letter;
  }
}

TEST(QRPicture, ARealBorderIsMadeWholeAndHugeMarginsGiveNoPicture) {
  ImageAssembly::QRSettings s;
  s.QRCorrectionValue = "L";
  s.QRDotSize = 4;
  s.QRMarginSize = 2;
  // The editor's border from a typed dot size of 4.5: 4.5 x 4.5 x 2 = 40.5.
  const auto qr = ImageAssembly::RenderQR("https://brisola.test", s, 40.5);
  ASSERT_TRUE(qr.QRPic);
  // The border is doubled before it is made whole: 2 x 40.5 = 81 extra pixels. The symbol starts
  // at 40, which leaves 41 at the far side.
  EXPECT_EQ(qr.QRPic->image().size(), QSize(100 + 81, 100 + 81));
  EXPECT_EQ(boxOf(qr.QRPic->image(), [](QRgb p) { return qRed(p) == 0; }), QRect(40, 40, 100, 100));
  // A negative border is none.
  EXPECT_EQ(ImageAssembly::RenderQR("https://brisola.test", s, -7.0).QRPic->image().size(), QSize(100, 100));

  // Dot size and margin whose product leaves every integer type: refused.
  LogCapture log;
  // Dot size squared times margin is 8 x 10^27, far beyond the 64-bit limit of about 9.2 x 10^18.
  s.QRDotSize = 2000000000;
  s.QRMarginSize = 2000000000;
  EXPECT_FALSE(ImageAssembly::RenderQR("x", s).QRPic);
  // Back to a normal dot size, so this refusal is due to the border passed in.
  s.QRDotSize = 4;
  EXPECT_FALSE(ImageAssembly::RenderQR("x", s, 1e300).QRPic);
}

TEST(QRPicture, LargeSymbolsAreNotClippedAndZbarReadsThem) {
  ImageAssembly ia;
  // QRGenerate takes the name to append from this member, so it must be set before the call.
  ia.CompositeFileName = "IMG_0001.jpg";
  ImageAssembly::QRSettings s;
  // With the slash and file name this makes 1213 bytes, enough to force a large symbol.
  s.QRStringVal = QString(1200, QLatin1Char('b'));
  s.QRAppendName = true;
  s.QRCorrectionValue = "L";
  s.QRDotSize = 4;
  s.QRMarginSize = 1;
  ia.QRGenerate(s);
  ASSERT_TRUE(ia.QRPic);
  const int symbol = ia.PQR->width();
  EXPECT_GT(symbol, 300);  // a symbol of more than 75 modules
  // Dot size 4 and margin 1 give a zone of 4 x 4 x 1 = 16 pixels on each side.
  EXPECT_EQ(ia.QRPic->width(), symbol + 2 * 16);
  const QString file = testsupport::homeDir() + "/qr.png";
  ASSERT_TRUE(platform::savePng(*ia.QRPic, file));
  int rc = -1;
  // With --raw, zbarimg prints the bare content without the symbol type in front; the line end is
  // trimmed before comparing.
  const QByteArray out = testsupport::runProgram("zbarimg", {"--raw", "-q", file}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(QString::fromUtf8(out.trimmed()), s.QRStringVal + "/IMG_0001.jpg");
}

TEST(QRPicture, TextBeyondVersion40GivesNoPictureAndOneLogLine) {
  LogCapture log;
  ImageAssembly ia;
  ImageAssembly::QRSettings s;
  // Even version 40 at level L holds at most 2953 bytes, so 3000 fit at no level.
  s.QRStringVal = QString(3000, QLatin1Char('z'));
  ia.QRGenerate(s);
  EXPECT_FALSE(ia.QRPic);
  EXPECT_FALSE(ia.PQR);
  EXPECT_EQ(log.lines.size(), 1);
}

TEST(StoredPictures, UndecodableDataIsNoPictureAndOneLogLine) {
  LogCapture log;
  // Empty data means that no picture was stored, which is no error and logs nothing. Damaged data
  // logs one line, which must name the picture's purpose.
  EXPECT_FALSE(ImageAssembly::DecodeStoredPicture({}, "chroma background"));
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_FALSE(ImageAssembly::DecodeStoredPicture("\xff\xd8\xff\xe0 broken", "chroma background"));
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines[0].contains("chroma background"));
  auto ok = ImageAssembly::DecodeStoredPicture(platform::encodePng(*filled(4, 4, qRgb(1, 2, 3))), "border");
  ASSERT_TRUE(ok);
  // Still the one line from before: a good picture logs nothing.
  EXPECT_EQ(log.lines.size(), 1);
}

TEST(Settings, TakenFromARecordFieldByField) {
  SetupRecord r;
  // The numbers within each group differ, and of the gray and sepia flags only one is set, so a
  // value taken from a neighbouring field shows up.
  r.graychecker = true;
  r.sepiachecker = false;
  r.RedSliderval = 1;
  r.GreenSliderVal = 2;
  r.BlueSliderVal = 3;
  r.contrastsliderval = 4;
  r.brightnesssliderval = 5;
  r.AutoLevelsCheck = true;
  r.ChromaColorMin = 0.11;
  r.ChromaColorMax = 0.12;
  r.ChromaSaturationMin = 0.13;
  r.ChromaSaturationMax = 0.14;
  r.ChromaBrightnessMin = 0.15;
  r.ChromaBrightnessMax = 0.16;
  r.ChromaLuminanceMin = 0.17;
  r.ChromaLuminanceMax = 0.18;
  r.ChromaDropOff = -0.5;
  r.ChromaBlur = 6;
  r.ColorAdjustCheck = true;
  r.IncludeExtension = true;
  r.TypeFontName = "DejaVu Serif";
  r.FontSize = "18";
  r.UnderlineVal = true;
  r.CyanVal = 7;
  r.MagentaVal = 8;
  r.YellowVal = 9;
  r.TextAlign = "Right";
  r.QRStringVal = "text";
  r.QRAppendName = true;
  r.QRCorrectionValue = "Q";
  r.QRDotSize = 5;
  r.QRMarginSize = 3;
  const auto c = ImageAssembly::ChromaOf(r);
  // Exact comparison of doubles is right here, since the values are only copied. A range scaled or
  // rounded on the way would fail.
  EXPECT_EQ(std::vector<double>({c.ChromaColorMin, c.ChromaColorMax, c.ChromaSaturationMin,
                                 c.ChromaSaturationMax, c.ChromaBrightnessMin, c.ChromaBrightnessMax,
                                 c.ChromaLuminanceMin, c.ChromaLuminanceMax, c.ChromaDropOff}),
            std::vector<double>({0.11, 0.12, 0.13, 0.14, 0.15, 0.16, 0.17, 0.18, -0.5}));
  EXPECT_EQ(c.ChromaBlur, 6);
  EXPECT_TRUE(c.ColorAdjustCheck);
  EXPECT_EQ(std::vector<int>({c.color.RedSliderval, c.color.GreenSliderVal, c.color.BlueSliderVal,
                              c.color.contrastsliderval, c.color.brightnesssliderval}),
            std::vector<int>({1, 2, 3, 4, 5}));
  EXPECT_TRUE(c.color.graychecker && !c.color.sepiachecker && c.color.AutoLevelsCheck);
  const auto t = ImageAssembly::CaptionOf(r);
  // Bold, italic and backing were never set on the record, so they must come out false beside the
  // two flags that were.
  EXPECT_TRUE(t.IncludeExtension && t.UnderlineVal && !t.BoldVal && !t.ItalicVal && !t.TextBackingVal);
  EXPECT_EQ(t.TypeFontName, "DejaVu Serif");
  EXPECT_EQ(t.FontSize, "18");
  EXPECT_EQ(std::vector<int>({t.CyanVal, t.MagentaVal, t.YellowVal}), std::vector<int>({7, 8, 9}));
  EXPECT_EQ(t.TextAlign, "Right");
  const auto q = ImageAssembly::QROf(r);
  EXPECT_EQ(q.QRStringVal, "text");
  EXPECT_TRUE(q.QRAppendName);
  EXPECT_EQ(q.QRCorrectionValue, "Q");
  EXPECT_EQ(q.QRDotSize, 5);
  EXPECT_EQ(q.QRMarginSize, 3);
}
