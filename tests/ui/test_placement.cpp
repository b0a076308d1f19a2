// The crop and QR placement windows: the preview's composition as a function
// of its inputs, then the four windows driven with QTest events, the dialog
// recorder choosing the sample photos and the modifier override holding Shift.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/kit/LiveModifiers.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/PlacementScene.h"
#include "ui/placement/PortraitCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"
#include "ui/placement/QRPortraitWindow.h"

using placement::PageKind;

namespace {

// A one-colour picture for tests that look at sizes and places rather than content. The result of
// create is used unchecked, so the sizes passed must be ones it accepts.
PicturePtr filled(int w, int h, QColor c) {
  auto p = Picture::create(w, h);
  p->image().fill(c);
  return p;
}

// Alpha is forced to 255 so that the value compares equal to qRgb(), which is opaque by
// definition. A transparent pixel therefore can't be told from an opaque one here; tests about
// transparency use opaqueArea instead.
QRgb at(const QImage& im, int x, int y) { return im.pixel(x, y) | 0xff000000u; }

// ---- the composition, without a window ----------------------------------------

TEST(PlacementScene, PageSizingKeepsTheLongerSideAt400) {
  // The page kind decides which way the longer paper side lies, not the order of w and h: 6 x 4
  // and 4 x 6 give the same page. For 6 x 4 the short side is 400 x 4 / 6 = 266.7, rounded to 267,
  // and the page is centred in the 400 square with the odd half pixel dropped: (400 - 267) / 2 =
  // 66.
  struct Case {
    double w, h;
    PageKind kind;
    int pw, ph, x, y;
  } cases[] = {
      {6, 4, PageKind::Landscape, 400, 267, 0, 66},      {6, 4, PageKind::Portrait, 267, 400, 66, 0},
      {4, 6, PageKind::Landscape, 400, 267, 0, 66},      {4, 6, PageKind::Portrait, 267, 400, 66, 0},
      {11.7, 8.3, PageKind::Landscape, 400, 284, 0, 58}, {8, 8, PageKind::Portrait, 400, 400, 0, 0},
  };
  for (const Case& c : cases) {
    const placement::Page p = placement::pageSizing(c.w, c.h, c.kind);
    EXPECT_EQ(QRect(p.x, p.y, p.width, p.height), QRect(c.x, c.y, c.pw, c.ph)) << c.w << "x" << c.h;
  }
  // A zero or negative paper side gives an invalid page instead of a division by zero or a
  // mirrored rectangle.
  EXPECT_FALSE(placement::pageSizing(0, 4, PageKind::Landscape).isValid());
  EXPECT_FALSE(placement::pageSizing(6, -1, PageKind::Portrait).isValid());
}

TEST(PlacementScene, FramingFiguresAndQRSizes) {
  // The inches are the border on one side: the part of the paper not covered, halved. At 75
  // percent of 8 inches that is 8 x 0.25 / 2 = 1, and at 11 percent 8 x 0.89 / 2 = 3.56.
  EXPECT_EQ(platform::displayNumber(placement::inchOf(75, 8)), "1");
  EXPECT_EQ(platform::displayNumber(placement::inchOf(90, 8)), "0.4");
  EXPECT_EQ(platform::displayNumber(placement::inchOf(11, 8)), "3.56");
  EXPECT_EQ(placement::percentOf(1, 8), 75);
  // The way back takes the border off twice: 100 - 2 x 0.5 / 8 x 100 = 87.5, which must come out
  // as 87, not 88.
  EXPECT_EQ(placement::percentOf(0.5, 8), 87);
  EXPECT_EQ(placement::positionText(0, -12), "X=0 Y=-12");

  // The preview shows the code at print scale: 300 pixels are one inch at 300 dots per inch, and
  // the page's 400 preview pixels stand for its longer side. On 6 inches that is 400 / 6 = 66.7,
  // cut to 66; on 4 inches it is 100.
  EXPECT_EQ(placement::qrPreviewSize({300, 300}, 6, 4), QSize(66, 66));
  EXPECT_EQ(placement::qrPreviewSize({300, 300}, 4, 6), QSize(66, 66));  // the longer side
  EXPECT_EQ(placement::qrPreviewSize({300, 300}, 4, 3), QSize(100, 100));

  // w x h is the source, a x b the box to cover, rw x rh the expected result. The larger of the
  // two ratios wins: 100 x 50 into 70 x 40 has ratios 0.7 and 0.8, so it becomes 80 x 40 and
  // overhangs the box in width. Nothing is cut off here, unlike in the crop fit below.
  struct Fit {
    int w, h, a, b, rw, rh;
  } fits[] = {{100, 50, 40, 40, 80, 40},
              {50, 100, 40, 40, 40, 80},
              {100, 50, 30, 10, 30, 15},
              {100, 50, 70, 40, 80, 40},
              {300, 300, 66, 66, 66, 66}};
  for (const Fit& f : fits) {
    const PicturePtr r = placement::coverKeepingAspect(filled(f.w, f.h, Qt::black), f.a, f.b);
    ASSERT_TRUE(r);
    EXPECT_EQ(QSize(r->width(), r->height()), QSize(f.rw, f.rh)) << f.w << "x" << f.h << " into " << f.a;
  }
  // A box with a zero side has no cover, and the answer is a null picture.
  EXPECT_FALSE(placement::coverKeepingAspect(filled(10, 10, Qt::black), 0, 5));
}

TEST(PlacementScene, CropFitIsACentredCover) {
  // 3000 x 2000 covers 400 x 267 as 401 x 267, less its last column; 2000 x
  // 3000 shows rows 166 to 432 of 601: a red top band of 170 rows (of 3000)
  // scales to 34 rows and is cut off.
  QImage wide(3000, 2000, QImage::Format_RGB32);
  wide.fill(Qt::white);
  wide.setPixel(2999, 1000, qRgb(0, 0, 255));
  PicturePtr w = ImageAssembly::MasterResize(std::make_shared<Picture>(wide), 400, 267);
  ASSERT_TRUE(w);
  EXPECT_EQ(QSize(w->width(), w->height()), QSize(400, 267));

  QImage tall(2000, 3000, QImage::Format_RGB32);
  tall.fill(Qt::white);
  // The red band must end above the first row shown, so that one white pixel in the top row proves
  // the cut is centred. A fit aligned to the top would show red there.
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 2000; ++x) tall.setPixel(x, y, qRgb(255, 0, 0));
  PicturePtr t = ImageAssembly::MasterResize(std::make_shared<Picture>(tall), 400, 267);
  ASSERT_TRUE(t);
  EXPECT_EQ(QSize(t->width(), t->height()), QSize(400, 267));
  // 800 rows of 3000 scale to 160 of 601; rows 166 on are shown: no red left.
  EXPECT_EQ(at(t->image(), 200, 0), qRgb(255, 255, 255));
}

// The opaque rectangle of a drawn picture.
QRect opaqueArea(const QImage& im) {
  // Starts as a null rectangle, which a union ignores, so a picture without opaque pixels yields
  // an empty result. It is a bounding box: holes inside it go unnoticed, and half transparent edge
  // pixels don't count.
  QRect r;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (qAlpha(im.pixel(x, y)) == 255) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(PlacementScene, WhiteFrameLeavesTransparentMarginsAndBands) {
  const PicturePtr photo = filled(400, 267, QColor(10, 120, 30));
  // At 50 percent the photo is 200 x 133, centred, which leaves 100 columns at each side and 67
  // rows above and below.
  EXPECT_EQ(opaqueArea(placement::framedPhoto(photo, 50, false, PageKind::Landscape, {})),
            QRect(100, 67, 200, 133));
  // With even borders the side margin of 100 is also applied at top and bottom, cutting bands off
  // the photo: 267 - 2 x 100 = 67 rows remain.
  EXPECT_EQ(opaqueArea(placement::framedPhoto(photo, 50, true, PageKind::Landscape, {})),
            QRect(100, 100, 200, 67));
  // At 33 percent the photo is 132 wide and the side margin 134. Two such margins need 268 rows
  // and the page has 267, so nothing of the photo is left.
  EXPECT_TRUE(opaqueArea(placement::framedPhoto(photo, 33, true, PageKind::Landscape, {})).isEmpty());
  EXPECT_EQ(opaqueArea(placement::framedPhoto(photo, 100, true, PageKind::Landscape, {})),
            QRect(0, 0, 400, 267));
  // Portrait pages cut side bands.
  const PicturePtr upright = filled(267, 400, QColor(10, 120, 30));
  // The same rule turned round: the margin of 100 above and below is applied to the sides, and 267
  // - 200 = 67 columns remain.
  EXPECT_EQ(opaqueArea(placement::framedPhoto(upright, 50, true, PageKind::Portrait, {})),
            QRect(100, 100, 67, 200));

  // The colour adjustment never fills the frame.
  int calls = 0;
  // Returns a fully opaque picture of whatever size it is given. Were it run on the framed picture
  // instead of the bare photo, the margins would turn opaque and the area checked below would grow
  // to 400 x 267.
  const placement::ColourAdjust grey = [&](const PicturePtr& p) {
    ++calls;
    auto out = Picture::create(p->width(), p->height());
    out->image().fill(QColor(128, 128, 128));
    return out;
  };
  const QImage adjusted = placement::framedPhoto(photo, 50, false, PageKind::Landscape, grey);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(opaqueArea(adjusted), QRect(100, 67, 200, 133));
  EXPECT_EQ(at(adjusted, 200, 130), qRgb(128, 128, 128));
}

TEST(PlacementScene, ComposeLayersInOrder) {
  const placement::Page page = placement::pageSizing(6, 4, PageKind::Landscape);
  QImage picture(50, 50, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(255, 0, 0));
  // Overlays are in page coordinates, while compose places the picture in canvas coordinates. The
  // page starts at canvas row 66, so the blue rows 100 to 119 appear at 166 to 185, and the checks
  // read row 66 + 105.
  QImage overlays(page.width, page.height, QImage::Format_ARGB32_Premultiplied);
  overlays.fill(Qt::transparent);
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < 400; ++x) overlays.setPixel(x, y, qRgb(0, 0, 255));

  placement::Layers crop;
  crop.background = placement::tiledPage({page.width, page.height}, QImage());
  crop.picture = picture;
  // At (100, 40) the photo fills rows 40 to 89. It crosses the page's top edge at 66 and ends well
  // above the blue band, so photo and overlay can be checked apart from each other.
  crop.overlays = overlays;
  // The photo lies partly above the page, over the grey.
  const QImage c = placement::compose(page, crop, QPoint(100, 40));
  EXPECT_EQ(at(c, 5, 5), qRgb(200, 200, 200));       // canvas
  EXPECT_EQ(at(c, 120, 50), qRgb(255, 0, 0));        // photo beyond the page
  EXPECT_EQ(at(c, 120, 66 + 105), qRgb(0, 0, 255));  // overlay over nothing
  EXPECT_EQ(at(c, 0, 200), qRgb(0, 0, 0));           // outline, inside the page
  // The outline is one pixel wide unless a layer set says otherwise, so the second column still
  // shows the page. With outlineWidth 2 the same pixel turns black further down.
  EXPECT_EQ(at(c, 1, 200), qRgb(255, 255, 255));
  // Photo under the overlay, QR code over it.
  const QImage under = placement::compose(page, crop, QPoint(100, 150));
  EXPECT_EQ(at(under, 120, 66 + 105), qRgb(0, 0, 255));
  crop.pictureOnTop = true;
  crop.outlineWidth = 2;
  crop.canvasColour = qRgb(150, 150, 150);
  const QImage over = placement::compose(page, crop, QPoint(100, 150));
  EXPECT_EQ(at(over, 120, 66 + 105), qRgb(255, 0, 0));
  EXPECT_EQ(at(over, 1, 200), qRgb(0, 0, 0));
  EXPECT_EQ(at(over, 5, 5), qRgb(150, 150, 150));
}

// ---- the windows ------------------------------------------------------------------

class PlacementWindows : public ::testing::Test {
 protected:
  // The settings record is global and outlives a test, so each test starts from a cleared one on 6
  // x 4 paper and sets what it needs before opening a window, since the window reads the record as
  // it opens.
  void SetUp() override {
    ::Setup.ClearSet();
    ::Setup.PaperWidth = 6;
    ::Setup.Paperheight = 4;
  }
  void TearDown() override {
    // The modifier override is global as well; left in place, a held Shift would change the arrow
    // steps of the next test.
    LiveModifiers::setOverride(std::nullopt);
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QTest::qWait(0);
    // Windows that were closed may still be waiting for their deferred deletion. It is carried out
    // here, before the next test asks whether a window exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <class W>
  W* openCrop(const QString& fixture, PlacementInputs inputs = {}) {
    // The path has to be queued first, because instance() asks for the sample photo before it
    // returns. A null result is passed on without a failure: some tests expect the refusal, the
    // others assert on it.
    dialogs.queuePath(testsupport::fixturePath(fixture));
    W* w = W::instance(inputs);
    if (w) {
      EXPECT_TRUE(testsupport::showActive(w));
    }
    return w;
  }
  template <class W>
  W* openQR(PicturePtr qr, PlacementInputs inputs = {}) {
    // A QR window gets its picture through the inputs and asks for no file, so nothing is queued
    // on the dialog recorder.
    inputs.qrPicture = std::move(qr);
    W* w = W::instance(inputs);
    if (w) {
      EXPECT_TRUE(testsupport::showActive(w));
    }
    return w;
  }

  // The operator's pointer on the preview, at points of the canvas.
  static void press(PagePlacementWindow* w, QPoint p) { testsupport::press(w->CropCanvas(), p); }
  // Coordinates are canvas points, not page points. A drag is press, one or more of these, then
  // release at the last point.
  static void drag(PagePlacementWindow* w, QPoint p) { testsupport::moveTo(w->CropCanvas(), p); }
  static void release(PagePlacementWindow* w, QPoint p) { testsupport::release(w->CropCanvas(), p); }
  static QString position(PagePlacementWindow* w) { return w->PositionTxt->text(); }
  // Types into the field and leaves it by Tab: its focus-loss rule runs.
  static void commit(QLineEdit* field, const QString& text) {
    // If typing fails no Tab is sent, since the focus-loss rule would then run on the old text.
    if (testsupport::typeInto(field, text)) testsupport::tabAway(field);
    EXPECT_NE(QApplication::focusWidget(), field) << "Tab left the field";
  }

  // Built anew with the fixture for each test, so its counts and queued answers start empty. With
  // nothing queued a file dialog counts as cancelled.
  platform::DialogRecorder dialogs;
};

TEST_F(PlacementWindows, CancelledSampleDialogOpensNothing) {
  ::Setup.LandscapeCrop = true;
  // The switch is on beforehand, as a ticked box leaves it. A window that doesn't open must turn
  // it off again, or the record would claim a crop that was never placed.
  EXPECT_EQ(LandscapeCropWindow::instance({}), nullptr);
  EXPECT_FALSE(LandscapeCropWindow::exists());
  EXPECT_FALSE(::Setup.LandscapeCrop);
  // Asserted rather than expected, because front() on an empty list is undefined.
  ASSERT_EQ(dialogs.count(), 1);
  const platform::DialogRequest r = dialogs.requests().front();
  EXPECT_EQ(r.kind, platform::DialogKind::OpenFile);
  EXPECT_EQ(r.title, "Select a JPEG image.");
  EXPECT_EQ(r.text,
            " Please select a sample JPEG image. Use an image similar to those you will need to process. ");
  EXPECT_EQ(r.acceptCaption, "Select");
  EXPECT_TRUE(r.filter.contains("*.jpg") && r.filter.contains("*.jpeg")) << r.filter.toStdString();

  // A file that is no picture, or paper without a size, ends the same way.
  const QString bad = testsupport::homeDir() + "/not-a-picture.jpg";
  ASSERT_TRUE(testsupport::writeFile(bad, "no picture here"));
  ::Setup.PortraitCrop = true;
  dialogs.queuePath(bad);
  EXPECT_EQ(PortraitCropWindow::instance({}), nullptr);
  EXPECT_FALSE(::Setup.PortraitCrop);
  ::Setup.LandscapeCrop = true;
  ::Setup.Paperheight = 0;
  // The photo is a good one this time, so the refusal can come from the zero paper height alone.
  EXPECT_EQ(openCrop<LandscapeCropWindow>("testprint_landscape.jpg"), nullptr);
  EXPECT_FALSE(::Setup.LandscapeCrop);
}

TEST_F(PlacementWindows, CropWindowPlacesDragsNudgesAndSaves) {
  ::Setup.LandscapeCrop = true;
  LandscapeCropWindow* w = openCrop<LandscapeCropWindow>("testprint_landscape.jpg");
  ASSERT_TRUE(w);
  EXPECT_TRUE(LandscapeCropWindow::exists());
  // While a window is open, instance() hands out that same window and ignores the new inputs.
  EXPECT_EQ(LandscapeCropWindow::instance({}), w);
  EXPECT_EQ(w->size(), QSize(446, 594));
  EXPECT_EQ(w->Label1->text(), "Page Size: 6x4");
  EXPECT_EQ(QSize(w->LandScapeImage->width(), w->LandScapeImage->height()), QSize(400, 267));
  // corner() is in canvas pixels and the position text in page pixels; on a landscape page they
  // differ by the 66 rows above the page.
  EXPECT_EQ(w->corner(), QPoint(0, 66));
  EXPECT_EQ(position(w), "X=0 Y=0");
  EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);

  // Keys: Shift+Up by 5 (the live state, not the event's), right by 1, any
  // other key and Return and Escape nothing.
  LiveModifiers::setOverride(Qt::ShiftModifier);
  // The key event carries no Shift and the override does, and the step is 5. The Right key below
  // has it the other way round and moves by 1.
  testsupport::key(w, Qt::Key_Up);
  EXPECT_EQ(position(w), "X=0 Y=-5");
  LiveModifiers::setOverride(Qt::NoModifier);
  testsupport::key(w, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(position(w), "X=1 Y=-5");
  for (Qt::Key k : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape}) testsupport::key(w, k);
  EXPECT_EQ(position(w), "X=1 Y=-5");
  EXPECT_TRUE(w->isVisible());

  // Reset by a release away from the button.
  testsupport::press(w->BevelButton1(), QPoint(5, 5));
  testsupport::release(w->BevelButton1(), QPoint(300, 300));
  EXPECT_EQ(position(w), "X=0 Y=0");

  // A press on the photo's first column misses; its far corner grabs (the
  // photo follows the pointer and goes back with it).
  press(w, {0, 80});
  drag(w, {30, 30});
  release(w, {30, 30});
  EXPECT_EQ(position(w), "X=0 Y=0");
  // (399, 332) is the photo's last pixel: 0 + 400 - 1 and 66 + 267 - 1.
  press(w, {399, 332});
  drag(w, {398, 331});
  EXPECT_EQ(position(w), "X=-1 Y=-1");
  drag(w, {399, 332});
  release(w, {399, 332});
  EXPECT_EQ(position(w), "X=0 Y=0");
  press(w, {10, 80});
  drag(w, {60, 40});
  release(w, {60, 40});
  EXPECT_EQ(position(w), "X=50 Y=-40");
  EXPECT_EQ(w->corner(), QPoint(50, 26));

  const QPointer<LandscapeCropWindow> saved(w);
  testsupport::click(w->PushButton1());
  // The record keeps the offset from the page's corner, not the canvas corner, which is (50, 26)
  // at this point. Negative values are legal: the photo may overhang the page.
  EXPECT_EQ(::Setup.LandscapeCropLeft, 50.0);
  EXPECT_EQ(::Setup.LandscapeCropTop, -40.0);
  EXPECT_TRUE(::Setup.LSCropSet);
  EXPECT_EQ(::Setup.ShrinkLandscape, 100);
  EXPECT_TRUE(::Setup.LandscapeCrop);
  EXPECT_FALSE(LandscapeCropWindow::exists());

  // A saved place is where the next window starts.
  ::Setup.LandscapeCropLeft = 12;
  ::Setup.LandscapeCropTop = -5;
  LandscapeCropWindow* again = openCrop<LandscapeCropWindow>("testprint_landscape.jpg");
  ASSERT_TRUE(again);
  // The first window may have been destroyed and its address used again. The QPointer turns null
  // in that case, so an equal address is not mistaken for the same window.
  EXPECT_TRUE(saved.isNull() || again != saved.data()) << "a new window";
  EXPECT_EQ(again->corner(), QPoint(12, 61));
}

// The "%" beside the percent field is a system-size label inside the 11
// point "Resize" group, in both windows; "Inches" keeps its 11.
TEST_F(PlacementWindows, ThePercentLabelTakesTheSystemSize) {
  const int system = QFontInfo(QApplication::font()).pixelSize();
  // With a system size of 11 a label that inherits the group's font would look the same as one
  // that has its own, and the check would prove nothing.
  ASSERT_NE(system, 11) << "the check needs a system size other than 11";
  ::Setup.LandscapeCrop = true;
  ::Setup.PortraitCrop = true;
  // Both windows are opened while the list is built, before the first pass. The casts give the
  // list one element type and keep a null pointer null for the assertion.
  for (PagePlacementWindow* w :
       {static_cast<PagePlacementWindow*>(openCrop<LandscapeCropWindow>("testprint_landscape.jpg")),
        static_cast<PagePlacementWindow*>(openCrop<PortraitCropWindow>("testprint_portrait.jpg"))}) {
    ASSERT_TRUE(w);
    EXPECT_EQ(w->StaticText21->text(), "%");
    EXPECT_EQ(QFontInfo(w->StaticText21->font()).pixelSize(), system) << w->windowTitle().toStdString();
    EXPECT_EQ(QFontInfo(w->StaticText25->font()).pixelSize(), 11) << w->windowTitle().toStdString();
    EXPECT_EQ(QFontInfo(w->GroupBox3->font()).pixelSize(), 11) << w->windowTitle().toStdString();
  }
}

TEST_F(PlacementWindows, CropFramingFieldsFollowEachOther) {
  ::Setup.PaperWidth = 8;
  ::Setup.Paperheight = 6;
  ::Setup.ShrinkLandscape = 55;
  ::Setup.ShrinkLandscapeEven = true;
  LandscapeCropWindow* w = openCrop<LandscapeCropWindow>("testprint_landscape.jpg");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->WhiteSpaceSlider->value(), 55);
  EXPECT_TRUE(w->EvenBorderscheckbox->isChecked());  // opens from the saved setting

  // One entry typed into either field and the state all three controls must reach. The percentage
  // is held between 11 and 100: 4 inches would be 0 percent and becomes 11, -1 inch would be 125
  // and becomes 100.
  struct Step {
    QLineEdit* field;
    const char* typed;
    int slider;
    const char *percent, *inches;
  } steps[] = {
      {w->WhiteSpaceText, "150", 100, "100", "0"},    {w->WhiteSpaceText, "abc", 11, "11", "3.56"},
      {w->WhiteSpaceText, "5", 11, "11", "3.56"},     {w->WhiteSpaceInchText, "1", 75, "75", "1"},
      {w->WhiteSpaceInchText, "4", 11, "11", "3.56"}, {w->WhiteSpaceInchText, "-1", 100, "100", "0"},
      {w->WhiteSpaceText, "90", 90, "90", "0.4"},
  };
  // The steps share one window, so each starts where the last ended. That matters for "5": the
  // slider already stands at 11 and doesn't move, yet the text typed must still be replaced by 11.
  for (const Step& s : steps) {
    commit(s.field, s.typed);
    EXPECT_EQ(w->WhiteSpaceSlider->value(), s.slider) << s.typed;
    EXPECT_EQ(w->WhiteSpaceText->text(), s.percent) << s.typed;
    EXPECT_EQ(w->WhiteSpaceInchText->text(), s.inches) << s.typed;
  }
  ASSERT_TRUE(testsupport::slideTo(w->WhiteSpaceSlider, 75));
  EXPECT_EQ(w->WhiteSpaceText->text(), "75");
  EXPECT_EQ(w->WhiteSpaceInchText->text(), "1");

  // Save commits a figure typed and not yet committed.
  ASSERT_TRUE(testsupport::typeInto(w->WhiteSpaceText, "50"));
  // Arrows in a text field move its cursor, not the photo.
  const QString before = position(w);
  // The key is sent to the window, but the field keeps the focus, and the focus decides who gets
  // the arrow.
  testsupport::key(w, Qt::Key_Left);
  EXPECT_EQ(position(w), before);
  EXPECT_EQ(QApplication::focusWidget(), w->WhiteSpaceText.get());
  testsupport::click(w->PushButton1());
  EXPECT_EQ(::Setup.ShrinkLandscape, 50);
  EXPECT_TRUE(::Setup.ShrinkLandscapeEven);
}

TEST_F(PlacementWindows, CropCancelKeepsTheRecordAndClearsTheSwitch) {
  ::Setup.PortraitCrop = true;
  ::Setup.PTCropSet = true;
  ::Setup.PortraitCropLeft = 3;
  ::Setup.PortraitCropTop = 4;
  ::Setup.ShrinkPortrait = 80;
  PortraitCropWindow* w = openCrop<PortraitCropWindow>("testprint_portrait.jpg");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size(), QSize(446, 599));
  EXPECT_EQ(w->Label1->text(), "Page Size: 4x6");
  // A portrait page starts at canvas column 66 and row 0, so the saved (3, 4) appears at (69, 4).
  EXPECT_EQ(w->corner(), QPoint(69, 4));
  QSignalSpy cancelled(w, &PagePlacementWindow::cancelled);
  testsupport::key(w, Qt::Key_Down);
  EXPECT_EQ(w->corner(), QPoint(69, 5));
  // Position, size and even borders are now all changed, so that the checks after Cancel can show
  // that none of the three reaches the record.
  ASSERT_TRUE(testsupport::slideTo(w->WhiteSpaceSlider, 40));
  testsupport::click(w->EvenBorderscheckbox());
  EXPECT_TRUE(w->EvenBorderscheckbox->isChecked());

  // "Select Image..." with a file that is no picture keeps the sample.
  const QString bad = testsupport::homeDir() + "/bad.jpg";
  ASSERT_TRUE(testsupport::writeFile(bad, "x"));
  const PicturePtr sample = w->PortraitImage;
  dialogs.queuePath(bad);
  testsupport::click(w->ChromaBackgroundBtn());
  EXPECT_EQ(dialogs.count(), 2) << "the sample's dialog and the button's";
  // This compares pointers, so loading an equal copy would fail too. The reference held in sample
  // keeps the picture alive, so its address can't be reused.
  EXPECT_EQ(w->PortraitImage, sample);

  testsupport::click(w->PushButton2());
  // The button also closes the window, and closing counts as Cancel by itself, yet the signal must
  // come once, not twice.
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_FALSE(::Setup.PortraitCrop);
  EXPECT_TRUE(::Setup.PTCropSet);
  EXPECT_EQ(::Setup.PortraitCropLeft, 3.0);
  EXPECT_EQ(::Setup.PortraitCropTop, 4.0);
  EXPECT_EQ(::Setup.ShrinkPortrait, 80);
  EXPECT_FALSE(::Setup.ShrinkPortraitEven);
  EXPECT_FALSE(PortraitCropWindow::exists());

  // The window manager's close is Cancel too.
  ::Setup.PortraitCrop = true;
  PortraitCropWindow* again = openCrop<PortraitCropWindow>("testprint_portrait.jpg");
  ASSERT_TRUE(again);
  QSignalSpy closed(again, &PagePlacementWindow::cancelled);
  again->close();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(::Setup.PortraitCrop);
}

// The colour at the turned sample's top-left corner names which corner of
// the 600 x 400 fixture came up there (red top-left, lime top-right, blue
// bottom-left, grey elsewhere).
QString cornerColour(const PicturePtr& p) {
  // Read ten pixels in and compared with wide limits, because JPEG blurs colour edges and shifts
  // pure colours a little.
  const QColor c(p->image().pixel(10, 10));
  if (c.red() > 200 && c.green() < 60) return "red";
  if (c.green() > 200 && c.red() < 60) return "lime";
  if (c.blue() > 200 && c.red() < 60) return "blue";
  return "grey";
}

TEST_F(PlacementWindows, PortraitSampleStandsUpright) {
  // A clockwise quarter turn brings the bottom-left corner, blue, to the top left; a
  // counterclockwise one brings the top-right, lime. A half turn brings the grey corner there, and
  // red means the picture was not turned.
  struct Case {
    const char* file;
    const char* corner;
  } cases[] = {
      {"testprint_landscape.jpg", "blue"},  // no tag, wide: a quarter turn clockwise
      {"testprint_o1.jpg", "blue"},        {"testprint_o2.jpg", "blue"}, {"testprint_o3.jpg", "grey"},
      {"testprint_o4.jpg", "blue"},        {"testprint_o5.jpg", "blue"}, {"testprint_o6.jpg", "blue"},
      {"testprint_o7.jpg", "blue"},        {"testprint_o8.jpg", "lime"}, {"testprint_portrait.jpg", "red"},
  };
  for (const Case& c : cases) {
    PortraitCropWindow* w = openCrop<PortraitCropWindow>(c.file);
    ASSERT_TRUE(w) << c.file;
    const PicturePtr org = w->PortraitOrgImage;
    // False for the one file that is still wide afterwards: a half turn leaves 600 x 400 as it is.
    // The portrait fixture counts as true because it is 400 x 600 without a turn.
    const bool quarter = QString(c.file) != "testprint_o3.jpg";
    EXPECT_EQ(QSize(org->width(), org->height()), quarter ? QSize(400, 600) : QSize(600, 400)) << c.file;
    EXPECT_EQ(cornerColour(org), c.corner) << c.file;
    // The preview is fitted to the page whichever way the sample lies, so it starts at the page's
    // corner even for the wide one.
    EXPECT_EQ(w->corner(), QPoint(66, 0)) << c.file;
    // The window has to go before the next pass, because instance() would return the open one and
    // the next file would never be loaded.
    testsupport::click(w->PushButton2());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PlacementWindows, QRWindowPlacesAtPrintScale) {
  ::Setup.QRLandscapeCrop = true;
  QRLandscapeWindow* w = openQR<QRLandscapeWindow>(filled(300, 300, Qt::black));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size(), QSize(446, 510));
  EXPECT_EQ(w->Label1->text(), "Page Size: 6x4");
  EXPECT_EQ(QSize(w->LandScapeImage->width(), w->LandScapeImage->height()), QSize(66, 66));
  // The default place is 5 pixels inside the page's left and bottom edges: 267 - 66 - 5 = 196 on
  // the page, plus the 66 rows above it makes 262 on the canvas.
  EXPECT_EQ(w->corner(), QPoint(5, 262));
  EXPECT_EQ(position(w), "X=5 Y=196");
  // The code lies over the page, the page outline two pixels wide.
  EXPECT_EQ(at(w->CropRefreshPic, 30, 290), qRgb(0, 0, 0));
  EXPECT_EQ(at(w->CropRefreshPic, 200, 10), qRgb(150, 150, 150));

  LiveModifiers::setOverride(Qt::ShiftModifier);
  testsupport::key(w, Qt::Key_Up);
  EXPECT_EQ(position(w), "X=5 Y=191");
  LiveModifiers::setOverride(Qt::NoModifier);
  testsupport::press(w->BevelButton1(), QPoint(5, 5));
  testsupport::release(w->BevelButton1(), QPoint(-40, 200));
  // Reset returns a QR code to its default place, not to the page's corner as it does a photo.
  EXPECT_EQ(position(w), "X=5 Y=196");

  // Presses on the code's left and right edges miss; one pixel inside the
  // right edge grabs: the code follows the pointer and goes back with it.
  for (const QPoint miss : {QPoint(5, 280), QPoint(71, 280)}) {
    press(w, miss);
    drag(w, miss + QPoint(10, 10));
    release(w, miss + QPoint(10, 10));
    EXPECT_EQ(position(w), "X=5 Y=196") << miss.x();
  }
  press(w, {70, 280});
  drag(w, {71, 281});
  EXPECT_EQ(position(w), "X=6 Y=197");
  drag(w, {70, 280});
  release(w, {70, 280});
  EXPECT_EQ(position(w), "X=5 Y=196");
  // From (20, 280) to (120, 100) is +100 and -180, so (5, 196) becomes (105, 16). The second move
  // is -10 and -250 from the press and ends at (-5, -54), off the page, which Save accepts.
  press(w, {20, 280});
  drag(w, {120, 100});
  EXPECT_EQ(position(w), "X=105 Y=16");
  drag(w, {10, 30});
  release(w, {10, 30});
  EXPECT_EQ(position(w), "X=-5 Y=-54");
  testsupport::click(w->PushButton1());
  EXPECT_EQ(::Setup.QRLandscapeDrawLeft, -5);
  EXPECT_EQ(::Setup.QRLandscapeDrawTop, -54);
  EXPECT_TRUE(::Setup.QRLSset);
  EXPECT_TRUE(::Setup.QRLandscapeCrop);
  EXPECT_FALSE(QRLandscapeWindow::exists());

  ::Setup.QRLandscapeDrawLeft = 10;
  ::Setup.QRLandscapeDrawTop = 20;
  QRLandscapeWindow* again = openQR<QRLandscapeWindow>(filled(300, 300, Qt::black));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->corner(), QPoint(10, 86));
}

TEST_F(PlacementWindows, QRPortraitOverlaysCancelAndNoPicture) {
  // A border the editor has switched off stays away; a watermark for saved
  // composites only is shown.
  ::Setup.BordersPortrait = platform::encodePng(*filled(60, 90, Qt::red));
  ::Setup.WatermarkPortrait = platform::encodePng(*filled(60, 90, Qt::blue));
  ::Setup.QRPortraitCrop = true;
  PlacementInputs in;
  in.WatermarkSaveCheckbox = true;
  QRPortraitWindow* w = openQR<QRPortraitWindow>(filled(300, 300, Qt::black), in);
  ASSERT_TRUE(w);
  // The record holds a border picture, but the inputs leave its switch off, and the inputs decide.
  EXPECT_FALSE(w->LSBorder);
  EXPECT_TRUE(w->WMBorder);
  EXPECT_EQ(w->corner(), QPoint(71, 329));
  EXPECT_EQ(position(w), "X=5 Y=329");
  // This point is on the page and clear of the code, which covers columns 71 to 136 from row 329
  // down, so the blue must come from the watermark.
  EXPECT_EQ(at(w->CropRefreshPic, 200, 100), qRgb(0, 0, 255));

  QSignalSpy cancelled(w, &PagePlacementWindow::cancelled);
  testsupport::key(w, Qt::Key_Left);
  EXPECT_EQ(position(w), "X=4 Y=329");
  testsupport::click(w->PushButton2());
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_FALSE(::Setup.QRPortraitCrop);
  EXPECT_FALSE(::Setup.QRPTset);
  EXPECT_EQ(::Setup.QRPortraitDrawLeft, 0);

  // A QR picture under one preview pixel counts as none: Save keeps the record.
  ::Setup.QRPortraitCrop = true;
  ::Setup.PaperWidth = 2000;
  QRPortraitWindow* tiny = openQR<QRPortraitWindow>(filled(3, 3, Qt::black));
  ASSERT_TRUE(tiny);
  // 3 x 400 / (2000 x 300) is 0.002 of a pixel, so there is no picture to place. The arrow key and
  // Save below must cope with the null picture.
  EXPECT_FALSE(tiny->PortraitImage);
  testsupport::key(tiny, Qt::Key_Left);
  testsupport::click(tiny->PushButton1());
  EXPECT_FALSE(::Setup.QRPTset);
  EXPECT_EQ(::Setup.QRPortraitDrawTop, 0);
  EXPECT_TRUE(::Setup.QRPortraitCrop);
}

// One crop and one QR window as drawn; on Xvfb the pictures are kept in
// <build>/artifacts.
TEST_F(PlacementWindows, Screens) {
  const QString dir = testsupport::binaryDir() + "/artifacts";
  // Saving an image doesn't create folders, so the folder is made first.
  QDir().mkpath(dir);
  ::Setup.BordersLandscape = platform::encodePng(*filled(4, 3, QColor(250, 250, 250)));
  LandscapeCropWindow* crop = openCrop<LandscapeCropWindow>("testprint_landscape.jpg");
  ASSERT_TRUE(crop);
  ASSERT_TRUE(testsupport::slideTo(crop->WhiteSpaceSlider, 80));
  const QImage cropShot = crop->grab().toImage();
  // The grab is in device pixels, which on a scaled screen are more than the window's logical 446
  // x 594.
  EXPECT_EQ(cropShot.size(), QSize(446, 594) * crop->devicePixelRatio());
  EXPECT_TRUE(cropShot.save(dir + "/placement-landscape-crop.png"));
  testsupport::click(crop->PushButton2());

  QRLandscapeWindow* qr =
      openQR<QRLandscapeWindow>(ImageAssembly::RenderQR("https://example.org/booth", {}).QRPic);
  ASSERT_TRUE(qr);
  const QImage qrShot = qr->grab().toImage();
  EXPECT_TRUE(qrShot.save(dir + "/placement-qr-landscape.png"));
}

}  // namespace
