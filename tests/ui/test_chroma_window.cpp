// The chroma key window: opening through the progress window, fitting the
// pictures, hover texts, the re-keying rule, the resets, the picture buttons,
// save and cancel; the preview checked by its structure on a synthetic
// green-screen sample.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <optional>

#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/UiPictures.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/kit/LiveModifiers.h"

namespace {

// The four colours are told apart by hue. On a 0 to 1 hue scale the screen lies near 0.35, inside
// the 0.178 to 0.478 hue range that SetUp stores. The red subject (0), the blue (0.65) and the
// yellow (0.158) lie outside it, so a new test colour has to keep clear of that range unless it is
// meant to be keyed.
const QRgb kScreen = qRgb(20, 190, 40);
const QRgb kSubject = qRgb(200, 30, 30);
const QRgb kBlue = qRgb(20, 40, 220);
const QRgb kYellow = qRgb(230, 220, 30);

PicturePtr filled(int w, int h, QRgb colour) {
  PicturePtr p = Picture::create(w, h);
  p->image().fill(colour);
  return p;
}

// A green screen with a red square in its middle third.
PicturePtr greenScreen(int w, int h) {
  // Integer division sets the square's edges: at 300 x 200 it covers columns 100 to 199 and rows
  // 66 to 132.
  PicturePtr p = filled(w, h, kScreen);
  for (int y = h / 3; y < 2 * h / 3; ++y)
    for (int x = w / 3; x < 2 * w / 3; ++x) p->image().setPixel(x, y, kSubject);
  return p;
}

// Records what the window hands back.
struct Receiver {
  // The slot captures this object's address, so the connection is kept and cut in the destructor;
  // otherwise a later save would write into a dead receiver.
  Receiver() {
    connection = QObject::connect(&ChromaWindow::events(), &ChromaWindowEvents::saved,
                                  [this](bool on, const ImageAssembly::ColorSettings& c) {
                                    // The count lets a test tell "not emitted" from "emitted with
                                    // the same values as before".
                                    ++count;
                                    colourOn = on;
                                    colour = c;
                                  });
  }
  ~Receiver() { QObject::disconnect(connection); }
  QMetaObject::Connection connection;
  int count = 0;
  bool colourOn = false;
  ImageAssembly::ColorSettings colour;
};

using namespace testsupport;

// The column of a range slider's knob centre: the knob is 19 pixels wide and
// travels over the control's width less its own.
int knobCentre(const RangeSlider* s) {
  // The value is scaled to the travel, and half a knob (9.5) is added to get from its left edge to
  // its centre. With a travel of 183, the value 0.5 gives 91.5 + 9.5 = column 101.
  const double travel = s->width() - 19;
  return static_cast<int>((s->myvalue - s->minimum) * travel / (s->maximum - s->minimum) + 9.5);
}

// Drags a range slider's knob to the place of `value` (a bound: past the
// end of the strip) and releases it there.
void dragKnob(RangeSlider* s, double value) {
  const double travel = s->width() - 19;
  // Columns are whole pixels, so the value reached is the nearest knob place, not the one asked
  // for: 0.9 gives 174.2, rounded to 174, and the slider ends at 164.5 / 183 = 0.8989. The two
  // ends are overshot by 20 pixels because a rounded column would miss them: the minimum would
  // land on column 10 and leave 0.5 / 183 instead of 0.
  int x = static_cast<int>(std::lround((value - s->minimum) * travel / (s->maximum - s->minimum) + 9.5));
  if (value <= s->minimum) x = -20;
  if (value >= s->maximum) x = s->width() + 20;
  drag(s, QPoint(knobCentre(s), 9), {}, QPoint(x, 9));
}

// The value a knob left at column x - 9.5 of a 0 to 1 slider takes.
double valueAtColumn(double column) { return column / 183; }

// Compares channel by channel, with a difference equal to the tolerance still passing. Keying and
// scaling may shift a colour slightly, so composite pixels are compared this way rather than for
// equality.
bool near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Gives each case a fresh Setup with known keying bounds and a small landscape sample. The bounds
// are knob places of a slider with a travel of 183: 32.5 / 183 = 0.1776, 43.5 / 183 = 0.2377 and
// 87.5 / 183 = 0.4781. A slider opened on them therefore stands on a place a drag could also
// reach.
class ChromaWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::Setup = SetupRecord();
    ::Setup.ChromaColorMin = 0.1775956284153005;
    ::Setup.ChromaColorMax = 0.4781420765027322;
    ::Setup.ChromaBrightnessMin = 0.1775956284153005;
    ::Setup.ChromaBrightnessMax = 1;
    ::Setup.ChromaSaturationMin = 0.2377049180327869;
    ::Setup.ChromaSaturationMax = 1;
    ::Setup.ChromaLuminanceMin = 0.1775956284153005;
    ::Setup.ChromaLuminanceMax = 0.4781420765027322;
    ::Setup.ChromaDropOff = -1;
    ::Setup.ChromaBlur = 0;
    ::Setup.ChromaSample = greenScreen(300, 200);
    // Fixes the modifier state, so a key held on the machine running the tests cannot turn a plain
    // reset into the Control variant.
    LiveModifiers::setOverride(Qt::NoModifier);
  }
  void TearDown() override {
    // Asks exists() first, because instance() is also the call through which open() obtains a new
    // window.
    if (ChromaWindow::exists()) ChromaWindow::instance()->close();
    if (InitChromaWindow::exists()) InitChromaWindow::instance()->close();
    // Deletions posted with deleteLater are carried out here, since no event loop runs between
    // cases; a window left waiting could otherwise reach into the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiveModifiers::setOverride(std::nullopt);
  }

  // Without arguments the window gets a blue landscape background and no portrait one, which suits
  // SetUp's landscape sample. A case that opens several windows closes the old one and flushes its
  // deferred deletion before calling this again. The check is an EXPECT because an ASSERT cannot
  // be used in a function that returns a value.
  ChromaWindow* open(PicturePtr landscape = filled(1600, 1200, kBlue), PicturePtr portrait = {}) {
    ChromaWindow* w = ChromaWindow::instance(std::move(landscape), std::move(portrait));
    EXPECT_TRUE(showActive(w));
    return w;
  }

  // The composite's pixel where the sample's pixel (x, y) lands.
  static QRgb shown(ChromaWindow* w, double fx, double fy) {
    // The coordinates are fractions of the composite's size, not pixels: (0.5, 0.5) of 585 x 438
    // reads pixel (292, 219). They must stay below 1, since 1.0 would address the column or row
    // just past the edge.
    const QImage& c = w->ChromaComposite->image();
    return c.pixel(static_cast<int>(fx * c.width()), static_cast<int>(fy * c.height()));
  }
};

}  // namespace

TEST_F(ChromaWindowTest, OpensThroughTheProgressWindowWithOnePreview) {
  InitChromaWindow* progress = InitChromaWindow::open(filled(1600, 1200, kBlue), nullptr);
  ASSERT_TRUE(progress->isVisible());
  // Has to be checked before any event is processed, as the building of the chroma window waits
  // for the event loop.
  EXPECT_FALSE(ChromaWindow::exists()) << "the chroma window is built 50 ms later";
  EXPECT_EQ(progress->Label1->text(), "Initializing Chroma Key...");
  EXPECT_EQ(progress->Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(progress->windowTitle(), "");
  EXPECT_EQ(progress->size(), QSize(290, 89));
  const QRect screen = QGuiApplication::screens().first()->geometry();
  // The window is centred on the first screen by half its size, 145 and 44.5, and the fraction is
  // cut off: a screen 1080 high gives 495.5, so row 495.
  EXPECT_EQ(progress->pos(), QPoint(static_cast<int>(screen.width() / 2.0 - 145),
                                    static_cast<int>(screen.height() / 2.0 - 44.5)));
  // QProgressBar shows a moving busy bar when its minimum and maximum are both 0.
  EXPECT_EQ(progress->ProgressBar1->maximum(), 0) << "a busy bar";

  // QTRY_VERIFY keeps the event loop turning until the condition holds, which lets the delayed
  // building happen. The test for existence stands first so that instance() is not called too
  // early.
  QTRY_VERIFY(ChromaWindow::exists() && ChromaWindow::instance()->isVisible());
  ChromaWindow* w = ChromaWindow::instance();
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Brisola™ Chroma Key Settings"));
  QTRY_VERIFY(!InitChromaWindow::exists());
  // Filling the controls while the window is built must not count as changes by the operator, so
  // the opening comes to a single run.
  EXPECT_EQ(w->previewRuns(), 1);
  EXPECT_TRUE(w->NotNewOpen);
  EXPECT_TRUE(w->ProgressWheel1->isVisibleTo(w));
  EXPECT_TRUE(w->isModal());
}

// Pins down the object names, places, ranges and captions the other cases rely on.
TEST_F(ChromaWindowTest, BuildsItsControlsAsDesigned) {
  ChromaWindow* w = open(filled(1000, 1000, kBlue), filled(1000, 1000, kYellow));
  int named = 0;
  for (const char* name : {"ChromaSampleCanvas",
                           "OpenBtn",
                           "BackgroundBtn",
                           "ProgressWheel1",
                           "SaveBtn",
                           "PushButton1",
                           "GroupBox1",
                           "Blurcheck",
                           "Label1",
                           "ColorMaxSlider",
                           "ColorMinSlider",
                           "BrightnessMinSlider",
                           "BrightnessMaxSlider",
                           "SaturationMinSlider",
                           "SaturationMaxSlider",
                           "Label2",
                           "Label3",
                           "Label4",
                           "LuminanceMinSlider",
                           "LuminanceMaxSlider",
                           "DropOffSlider",
                           "Label5",
                           "Canvas1",
                           "Label6",
                           "BevelButton1",
                           "BandCGroup",
                           "contrastslider",
                           "ContrastText",
                           "brightnessslider",
                           "BrightnessText",
                           "RedText",
                           "RedChannelSlider",
                           "GreenChannelSlider",
                           "GreenText",
                           "BlueText",
                           "BlueChannelSlider",
                           "GroupBox2",
                           "sepiacheck",
                           "AutoLevelsCheckBox",
                           "grayscalecheck",
                           "ResetValBtn1"})
    named += w->findChild<QWidget*>(name) != nullptr;
  // The names are summed, so a failure tells how many controls are missing but not which. The list
  // and this number have to change together.
  EXPECT_EQ(named, 41);
  // Window coordinates, also inside the group boxes.
  EXPECT_EQ(w->ColorMinSlider->mapTo(w, QPoint(0, 0)), QPoint(27, 49));
  EXPECT_EQ(w->sepiacheck->mapTo(w, QPoint(0, 0)), QPoint(998, 43));
  // The button ends at row -40, above the window's top edge, which is why the dialog case has to
  // call its click() directly.
  EXPECT_EQ(w->BackgroundBtn->geometry(), QRect(4, -59, 113, 20));
  EXPECT_EQ(w->BackgroundBtn->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(w->DropOffSlider->minimum, -1);
  EXPECT_EQ(w->DropOffSlider->maximum, 0);
  EXPECT_EQ(w->ColorMaxSlider->sliderClass(), RangeSlider::ColorBtmSlider);
  EXPECT_EQ(w->Blurcheck->maximum(), 3);
  // Without tracking a QSlider reports its value at the release of the handle, not during the
  // drag. The soften slider thus re-keys once per drag, while the colour sliders, which track,
  // re-key at each step.
  EXPECT_FALSE(w->Blurcheck->hasTracking());
  EXPECT_TRUE(w->RedChannelSlider->hasTracking());
  EXPECT_EQ(w->RedChannelSlider->minimum(), -255);
  EXPECT_EQ(w->GroupBox1->title(), "    Keying Controls    ");
  EXPECT_EQ(w->sepiacheck->toolTip(),
            "Adds sepia tone to your photo. Adjusting RGB values will create a duotone effect.");
  EXPECT_EQ(w->Label5->text(), "Edge Desaturation");
  // The default button answers the Return key; the save case depends on this.
  EXPECT_TRUE(w->SaveBtn->isDefault());
  // The canvas refuses drops.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
  // The event is built by hand and sent straight to the canvas, so no real drag is needed. It
  // carries a .jpg path, so the refusal is not owed to an unsuitable file type.
  QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->ChromaSampleCanvas, &drag);
  EXPECT_FALSE(drag.isAccepted());
}

TEST_F(ChromaWindowTest, FitsTheCanvasAndTheWindowToTheBackground) {
  // The canvas is the background fitted into 585 x 585 with fractions cut off: 1600 x 1200 gives
  // 585 x 438.75, so 438, and 1600 x 900 gives 329. The window's height doesn't simply follow the
  // canvas: it is 523 for the first case but the full 670 for the low 16:9 one.
  struct Case {
    QSize background;
    QSize canvas, window;
  } cases[] = {{{1600, 1200}, {585, 438}, {1091, 523}},
               {{1200, 1600}, {438, 585}, {1238, 670}},
               {{1600, 900}, {585, 329}, {1091, 670}}};
  for (const Case& c : cases) {
    // The sample is given the background's orientation, because the window picks its background by
    // the sample's shape. With a mismatched sample it would use the built-in picture and the sizes
    // would say nothing about this background.
    const bool landscape = c.background.width() > c.background.height();
    ::Setup.ChromaSample = landscape ? greenScreen(3000, 2000) : greenScreen(2000, 3000);
    PicturePtr bg = filled(c.background.width(), c.background.height(), kBlue);
    ChromaWindow* w = landscape ? open(bg, nullptr) : open(nullptr, bg);
    EXPECT_EQ(w->ChromaSampleCanvas->size(), c.canvas);
    EXPECT_EQ(w->ChromaSampleCanvas->pos(), QPoint(250, 26));
    EXPECT_EQ(w->size(), c.window);
    EXPECT_EQ(w->backgroundSample()->width(), c.canvas.width());
    // The sample is laid out on a picture as wide as the canvas, so it can be combined with the
    // background pixel by pixel.
    EXPECT_EQ(w->imageSample()->width(), c.canvas.width());
    // Right and bottom anchored buttons follow the window's edges.
    EXPECT_EQ(w->SaveBtn->pos(), QPoint(991 + c.window.width() - 1091, 630 + c.window.height() - 670));
    EXPECT_EQ(w->OpenBtn->pos(), QPoint(253, 630 + c.window.height() - 670));
    EXPECT_EQ(w->BevelButton1->mapTo(w, QPoint(0, 0)), QPoint(61, 357))
        << "group box controls keep their place";
    // The window has to be closed and really deleted before the next round, or the next open()
    // would not start from a new one.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A 3000 x 2000 photo over a 1600 x 1200 background lies 24 pixels down.
  ::Setup.ChromaSample = greenScreen(3000, 2000);
  // The photo is fitted to 585 x 390 on a canvas 438 high, and the 48 spare rows are split evenly:
  // (438 - 390) / 2 = 24.
  ChromaWindow* w = open(filled(1600, 1200, kBlue));
  const PicturePtr s = w->imageSample();
  ASSERT_TRUE(s->hasMask());
  const QImage mask = s->mask()->image();
  // In the mask 255 stands for transparent and 0 for opaque. The photo fills rows 24 to 413, so
  // both edges are checked on the last row outside and the first row inside.
  EXPECT_EQ(qRed(mask.pixel(300, 23)), 255) << "transparent above the photo";
  EXPECT_EQ(qRed(mask.pixel(300, 24)), 0);
  EXPECT_EQ(qRed(mask.pixel(300, 24 + 389)), 0);
  EXPECT_EQ(qRed(mask.pixel(300, 24 + 390)), 255);
}

TEST_F(ChromaWindowTest, ChoosesTheEditorsBackgroundByTheSamplesShape) {
  // The expected colour is taken from the built-in background after the same fitting to 585 x 585.
  // Column 292 is half of 585 and row 100 is the row read from the window below; the two reads
  // have to stay in step.
  const QRgb holiday =
      ChromaKeyModule::ChromaPrefThumbResize(UiPicture("holdaybg"), 585, 585)->image().pixel(292, 100);
  // A sample counts as landscape when it is wider than high, so the square one takes the portrait
  // background. Where the background of the matching shape is missing, the built-in picture is
  // used, not the editor's other one.
  struct Case {
    QSize sample;
    bool landscape, portrait;
    QRgb expected;
  } cases[] = {{{1200, 800}, true, true, kBlue},
               {{800, 1200}, true, true, kYellow},
               {{1000, 1000}, true, true, kYellow},
               {{1200, 800}, false, true, holiday},
               {{800, 1200}, true, false, holiday}};
  for (const Case& c : cases) {
    ::Setup.ChromaSample = greenScreen(c.sample.width(), c.sample.height());
    ChromaWindow* w = open(c.landscape ? filled(1600, 1200, kBlue) : nullptr,
                           c.portrait ? filled(1200, 1600, kYellow) : nullptr);
    EXPECT_EQ(w->backgroundSample()->image().pixel(w->backgroundSample()->width() / 2, 100), c.expected)
        << c.sample.width() << "x" << c.sample.height();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // No sample yet: the built-in one, which stays after a cancel.
  ::Setup.ChromaSample = nullptr;
  ChromaWindow* w = open();
  // Pictures are shared pointers, so this compares identity: Setup must hold the built-in picture
  // object itself, not a copy with the same pixels.
  EXPECT_EQ(::Setup.ChromaSample, UiPicture("GS_Sample"));
  key(w, Qt::Key_Escape);
  EXPECT_FALSE(ChromaWindow::exists());
  EXPECT_EQ(::Setup.ChromaSample, UiPicture("GS_Sample"));
}

TEST_F(ChromaWindowTest, OpensFilledFromSetup) {
  ::Setup.ChromaBlur = 3;
  ::Setup.ChromaColorMin = 0.25;
  ::Setup.ChromaDropOff = -0.5;
  ::Setup.ColorAdjustCheck = false;
  ::Setup.RedSliderval = 40;
  ::Setup.contrastsliderval = -25;
  ::Setup.sepiachecker = true;
  // The stored values have to reach the controls without being taken for operator changes, hence
  // the single run and the unchanged soften value.
  ChromaWindow* w = open();
  EXPECT_EQ(w->previewRuns(), 1);
  EXPECT_EQ(w->Blurcheck->value(), 3);
  EXPECT_EQ(::Setup.ChromaBlur, 3);
  // The slider works out its knob place in single precision and then divides by the travel, so the
  // expected value takes the same route. 0.25 * 183 = 45.75 is exact in a float, but other
  // fractions would differ in the last digits.
  EXPECT_EQ(w->ColorMinSlider->myvalue, static_cast<float>(0.25 * 183) / 183.0);
  EXPECT_EQ(w->DropOffSlider->myvalue, -0.5 + 0) << "-0.5 lies on a knob place";
  EXPECT_EQ(w->RedChannelSlider->value(), 40) << "the sliders open at their stored values";
  EXPECT_EQ(w->contrastslider->value(), -25);
  EXPECT_FALSE(w->sepiacheck->isChecked()) << "with colour adjustment off the boxes stay unticked";
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  ::Setup.ColorAdjustCheck = true;
  ::Setup.graychecker = true;
  ::Setup.sepiachecker = false;
  ::Setup.AutoLevelsCheck = true;
  // The second opening has colour adjustment on, so this time the stored tone flags do tick their
  // boxes.
  w = open();
  EXPECT_TRUE(w->grayscalecheck->isChecked());
  EXPECT_TRUE(w->AutoLevelsCheckBox->isChecked());
  EXPECT_EQ(w->previewRuns(), 1);
}

TEST_F(ChromaWindowTest, HoverTextsShowTheValuesOnEntry) {
  ::Setup.ChromaBlur = 2;
  ::Setup.contrastsliderval = -25;
  ::Setup.RedSliderval = -255;
  ::Setup.brightnesssliderval = 100;
  ChromaWindow* w = open();
  struct Case {
    QWidget* control;
    QString text;
  } cases[] = {
      {w->DropOffSlider, "Deasaturation Value: -1"},
      {w->Blurcheck, "Soften Value: 2"},
      {w->contrastslider, "Contrast Value: -25"},
      {w->RedChannelSlider, "Red Value: -255"},
      {w->brightnessslider, "Brightness Value: 100"},
      {w->ColorMaxSlider, "Maximum Value: " + platform::displayNumber(w->ColorMaxSlider->myvalue)},
      {w->SaturationMinSlider, "Minimum Value: " + platform::displayNumber(w->SaturationMinSlider->myvalue)}};
  // The texts are compared letter by letter as the window spells them, "Deasaturation" included.
  for (const Case& c : cases) {
    hover(c.control);
    EXPECT_EQ(c.control->toolTip(), c.text);
  }
  // The number is shown with six significant digits: 43.5 / 183 = 0.23770492 becomes 0.237705.
  EXPECT_EQ(platform::displayNumber(w->SaturationMinSlider->myvalue), "0.237705");
  // The hue minimum's text follows every change; the others wait for entry
  // (the press that starts a drag enters with the value before it).
  dragKnob(w->ColorMinSlider, 0.3);
  // One column is worth 1 / 183 = 0.0055, so the tolerance of 0.006 covers the rounding to a whole
  // column. Here the knob lands on column 64, which is 54.5 / 183 = 0.2978.
  EXPECT_NEAR(w->ColorMinSlider->myvalue, 0.3, 0.006);
  EXPECT_EQ(w->ColorMinSlider->toolTip(),
            "Minimum Value: " + platform::displayNumber(w->ColorMinSlider->myvalue));
  dragKnob(w->DropOffSlider, 0);
  EXPECT_EQ(w->DropOffSlider->myvalue, 0.0);
  // The value has moved to 0 but the text is still that of the entry, because nothing re-enters
  // the control after the drag.
  EXPECT_EQ(w->DropOffSlider->toolTip(), "Deasaturation Value: -1");
}

TEST_F(ChromaWindowTest, EveryChangeReKeysOnceAndTheHueMinimumStaysBelowItsMaximum) {
  ChromaWindow* w = open();
  // Each of the operator's changes, one run each.
  int before = w->previewRuns();
  dragKnob(w->SaturationMaxSlider, 0.9);
  // Column 174 less half a knob is 164.5, so the value is exact and needs no tolerance.
  EXPECT_EQ(w->SaturationMaxSlider->myvalue, valueAtColumn(164.5));
  EXPECT_EQ(w->previewRuns(), before + 1);
  before = w->previewRuns();
  ASSERT_TRUE(slideTo(w->Blurcheck, 2));
  EXPECT_EQ(w->previewRuns(), before + 1) << "the soften slider reports at the release";
  before = w->previewRuns();
  // The range runs from -255 to 255, so at 0 the handle sits in the middle, where this press
  // lands. The single move makes one value step and so one run; the release adds none.
  press(w->RedChannelSlider);  // its handle, in the middle at 0
  moveTo(w->RedChannelSlider, w->RedChannelSlider->rect().center() + QPoint(20, 0));
  release(w->RedChannelSlider, w->RedChannelSlider->rect().center() + QPoint(20, 0));
  EXPECT_GT(w->RedChannelSlider->value(), 0);
  EXPECT_EQ(w->previewRuns(), before + 1) << "one step of a drag";
  before = w->previewRuns();
  click(w->AutoLevelsCheckBox);
  EXPECT_TRUE(w->AutoLevelsCheckBox->isChecked());
  EXPECT_EQ(w->previewRuns(), before + 1);
  EXPECT_EQ(::Setup.ChromaBlur, 2) << "every run stores the soften value";

  // The hue minimum released above the maximum takes its value: two runs.
  const int runs = w->previewRuns();
  // The knob's centre stands at 32.5 + 9.5 = column 42 when the drag begins.
  press(w->ColorMinSlider, QPoint(20, 9));
  moveTo(w->ColorMinSlider, QPoint(150, 9));
  EXPECT_EQ(w->previewRuns(), runs) << "no run during the drag";
  // Column 150 would mean 140.5 / 183 = 0.768, above the maximum of 0.478, so the slider is set
  // back to the maximum. The release makes one run and the correction is a further change that
  // makes the second.
  release(w->ColorMinSlider, QPoint(150, 9));
  EXPECT_EQ(w->ColorMinSlider->myvalue, w->ColorMaxSlider->myvalue);
  EXPECT_EQ(w->previewRuns(), runs + 2);

  // The maximum may pass below the minimum.
  dragKnob(w->ColorMaxSlider, 0.1);
  // The limit works in one direction: a minimum is held at the maximum, but a maximum is left
  // where it was dropped, here at 18.5 / 183 = 0.101.
  EXPECT_EQ(w->ColorMaxSlider->myvalue, valueAtColumn(18.5));
  EXPECT_LT(w->ColorMaxSlider->myvalue, w->ColorMinSlider->myvalue);
}

TEST_F(ChromaWindowTest, KeyingResetPlainAndWithControlHeld) {
  ChromaWindow* w = open();
  dragKnob(w->ColorMinSlider, 0.3);
  // These moves take the controls away from the built-in values, so that storing them and
  // resetting them can be told apart.
  dragKnob(w->DropOffSlider, -0.2);
  ASSERT_TRUE(slideTo(w->Blurcheck, 3));

  // Control held: the current values become the operator's own; nothing moves.
  LiveModifiers::setOverride(Qt::ControlModifier);
  // The override has to be in place before the pointer enters, as the caption is chosen at that
  // moment and not at the click.
  hover(w->BevelButton1);
  EXPECT_EQ(w->BevelButton1->text(), "Set Default Values");
  int runs = w->previewRuns();
  click(w->BevelButton1);
  // Storing the values moves no control, yet the click still makes its one run.
  EXPECT_EQ(w->previewRuns(), runs + 1);
  EXPECT_EQ(::Setup.UserChromaColorMin, w->ColorMinSlider->myvalue);
  EXPECT_EQ(::Setup.UserChromaDropOff, w->DropOffSlider->myvalue);
  EXPECT_NEAR(w->DropOffSlider->myvalue, -0.2, 0.006);
  EXPECT_EQ(::Setup.UserChromaBlur, 3.0);
  EXPECT_EQ(::Setup.UserChromaSaturationMax, w->SaturationMaxSlider->myvalue);
  EXPECT_EQ(w->Blurcheck->value(), 3);
  EXPECT_NEAR(w->ColorMinSlider->myvalue, 0.3, 0.006);
  LiveModifiers::setOverride(Qt::NoModifier);
  EXPECT_EQ(w->BevelButton1->text(), "Set Default Values") << "the caption is decided on entry";
  hover(w->Label1);  // the pointer leaves the button
  EXPECT_EQ(w->BevelButton1->text(), "Reset Values");

  // Plain: the built-in values, one run, also when they are already there.
  for (int i = 0; i < 2; ++i) {
    // The first round moves the controls back, the second finds them there. Both must make exactly
    // one run, so several controls changing together are not counted singly.
    runs = w->previewRuns();
    click(w->BevelButton1);
    EXPECT_EQ(w->previewRuns(), runs + 1);
    // 32.5 / 183 is the same 0.1776 that SetUp stores as the hue minimum.
    EXPECT_EQ(w->ColorMinSlider->myvalue, 32.5 / 183);
    EXPECT_EQ(w->BrightnessMaxSlider->myvalue, 1.0);
    EXPECT_EQ(w->DropOffSlider->myvalue, -1.0);
    EXPECT_EQ(w->Blurcheck->value(), 0);
    EXPECT_EQ(::Setup.ChromaBlur, 0);
  }
  EXPECT_EQ(::Setup.UserChromaBlur, 3.0) << "a plain reset never reads or clears the operator's values";
}

TEST_F(ChromaWindowTest, ColourControlsToneBoxesAndTheirReset) {
  ChromaWindow* w = open();
  click(w->grayscalecheck);
  EXPECT_TRUE(w->grayscalecheck->isChecked());
  click(w->sepiacheck);
  EXPECT_TRUE(w->sepiacheck->isChecked());
  EXPECT_FALSE(w->grayscalecheck->isChecked()) << "Sepia unticks Grayscale";
  click(w->sepiacheck);
  EXPECT_FALSE(w->sepiacheck->isChecked());
  EXPECT_FALSE(w->grayscalecheck->isChecked()) << "unticking ticks nothing";
  // Grayscale, Auto Levels and two sliders are set first, so the reset has something to clear and
  // something to leave alone.
  click(w->grayscalecheck);
  click(w->AutoLevelsCheckBox);
  ASSERT_TRUE(slideTo(w->contrastslider, 30));
  ASSERT_TRUE(slideTo(w->BlueChannelSlider, -40));

  const int runs = w->previewRuns();
  click(w->ResetValBtn1);
  // Two sliders and a box change here, but their changes must be gathered into one run.
  EXPECT_EQ(w->previewRuns(), runs + 1);
  EXPECT_EQ(w->contrastslider->value(), 0);
  EXPECT_EQ(w->BlueChannelSlider->value(), 0);
  EXPECT_FALSE(w->grayscalecheck->isChecked());
  EXPECT_FALSE(w->sepiacheck->isChecked());
  EXPECT_TRUE(w->AutoLevelsCheckBox->isChecked()) << "Auto Levels keeps its state";
  click(w->ResetValBtn1);
  EXPECT_EQ(w->previewRuns(), runs + 2) << "a reset of neutral values still runs once";
}

TEST_F(ChromaWindowTest, PreviewShowsTheBackgroundWhereTheScreenWasAndGreysOnlyTheSubject) {
  ChromaWindow* w = open();
  // Stops the case when there is no composite, as the lines after it dereference the pointer.
  ASSERT_TRUE(w->ChromaComposite);
  EXPECT_EQ(w->ChromaComposite->width(), 585);
  EXPECT_EQ(w->ChromaComposite->height(), 438);
  // The sample 300 x 200 lies at y 24, 585 x 390; its red square covers the
  // middle third.
  auto sampleY = [](double fy) { return (24 + fy * 390) / 438; };
  // Fractions of the sample's height are turned into fractions of the composite's: 0.5 gives (24 +
  // 195) / 438 = 0.5 and 0.1 gives 63 / 438 = 0.144. Across, the sample fills the full width, so
  // 0.1 lies on the green left of the square and 0.5 inside it.
  EXPECT_TRUE(near(shown(w, 0.1, sampleY(0.5)), kBlue));
  EXPECT_TRUE(near(shown(w, 0.5, sampleY(0.5)), kSubject));
  EXPECT_TRUE(near(shown(w, 0.9, sampleY(0.1)), kBlue));
  // The canvas shows the composite.
  const QImage canvas = w->ChromaSampleCanvas->grab().toImage();
  // The grabbed canvas is read with composite coordinates, which match as long as the device pixel
  // ratio is 1.
  EXPECT_TRUE(near(canvas.pixel(292, static_cast<int>(sampleY(0.5) * 438)), kSubject));
  EXPECT_TRUE(near(canvas.pixel(40, static_cast<int>(sampleY(0.5) * 438)), kBlue));

  click(w->grayscalecheck);
  const QRgb subject = shown(w, 0.5, sampleY(0.5));
  // Equal channels mean grey. The exact shade is left open, so the test does not depend on how the
  // channels are weighted.
  EXPECT_EQ(qRed(subject), qGreen(subject));
  EXPECT_EQ(qGreen(subject), qBlue(subject));
  EXPECT_TRUE(near(shown(w, 0.1, sampleY(0.5)), kBlue)) << "the background keeps its colour";
  EXPECT_TRUE(near(shown(w, 0.9, sampleY(0.9)), kBlue));

  // A key whose minimum lies above its maximum keys nothing: the sample
  // covers the background.
  dragKnob(w->SaturationMinSlider, 1);
  dragKnob(w->SaturationMaxSlider, 0);
  EXPECT_EQ(w->SaturationMinSlider->myvalue, 1.0);
  EXPECT_EQ(w->SaturationMaxSlider->myvalue, 0.0);
  // This is the spot that showed the background before. Grayscale is still ticked, so the unkeyed
  // screen appears there as grey, not green; the wide tolerance of 40 makes sure it is clearly not
  // the blue.
  const QRgb screen = shown(w, 0.1, sampleY(0.5));
  EXPECT_EQ(qRed(screen), qGreen(screen));
  EXPECT_FALSE(near(screen, kBlue, 40));
}

TEST_F(ChromaWindowTest, SaveHandsTheColourBackAndCancelOnlyCloses) {
  // Listens across all the windows opened below, so its count runs on from one part to the next.
  Receiver editor;
  ChromaWindow* w = open();
  ASSERT_TRUE(slideTo(w->RedChannelSlider, 50));
  ASSERT_TRUE(slideTo(w->GreenChannelSlider, -50));
  dragKnob(w->LuminanceMaxSlider, 0.6);
  // Copied now, because the window is gone after the Return key and its slider can no longer be
  // asked.
  const double luminanceMax = w->LuminanceMaxSlider->myvalue;
  EXPECT_EQ(luminanceMax, valueAtColumn(109.5));
  // Return presses the default button, so this covers saving from the keyboard; the later parts
  // save with a click.
  key(w, Qt::Key_Return);
  EXPECT_FALSE(ChromaWindow::exists());
  ASSERT_EQ(editor.count, 1);
  EXPECT_TRUE(editor.colourOn);
  EXPECT_EQ(editor.colour.RedSliderval, 50);
  EXPECT_EQ(editor.colour.GreenSliderVal, -50);
  EXPECT_TRUE(::Setup.ColorAdjustCheck);
  EXPECT_EQ(::Setup.RedSliderval, 50);
  EXPECT_EQ(::Setup.ChromaLuminanceMax, luminanceMax);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // All neutral: colour adjustment goes off.
  w = open();
  // The reopened window starts from what the last save stored, so both colour sliders must be
  // brought back to 0 for the colour to be neutral.
  EXPECT_EQ(w->RedChannelSlider->value(), 50);
  ASSERT_TRUE(slideTo(w->RedChannelSlider, 0));
  ASSERT_TRUE(slideTo(w->GreenChannelSlider, 0));
  click(w->SaveBtn);
  ASSERT_EQ(editor.count, 2);
  EXPECT_FALSE(editor.colourOn);
  EXPECT_FALSE(::Setup.ColorAdjustCheck);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Colour off with a stored red 40: opens at 40 and saves as on.
  ::Setup.RedSliderval = 40;
  ::Setup.sepiachecker = true;
  // The save before this left colour adjustment off. The slider still opens at its stored 40 while
  // the sepia box stays unticked, so saving without touching anything turns the adjustment on and
  // clears the stored sepia flag.
  w = open();
  click(w->SaveBtn);
  ASSERT_EQ(editor.count, 3);
  EXPECT_TRUE(editor.colourOn);
  EXPECT_EQ(editor.colour.RedSliderval, 40);
  EXPECT_FALSE(::Setup.sepiachecker);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Cancel, Escape and the window manager's close emit nothing and write
  // nothing but the soften value of the last run.
  const double colorMin = ::Setup.ChromaColorMin;
  // Each way of closing uses another soften value, 1, 2 and then 3. The last one stays in Setup
  // and the next window opens with it, so repeating a value would move nothing and make no run.
  for (int way = 0; way < 3; ++way) {
    w = open();
    ASSERT_TRUE(slideTo(w->Blurcheck, way + 1));
    dragKnob(w->ColorMinSlider, 0.05);
    // Proves that the hue minimum really moved; otherwise the unchanged Setup value below would
    // mean nothing.
    EXPECT_NE(w->ColorMinSlider->myvalue, colorMin);
    ASSERT_TRUE(slideTo(w->RedChannelSlider, 99));
    if (way == 0) click(w->PushButton1);
    if (way == 1) key(w, Qt::Key_Escape);
    if (way == 2) w->close();  // as the window manager closes it
    EXPECT_FALSE(ChromaWindow::exists());
    EXPECT_EQ(editor.count, 3);
    EXPECT_EQ(::Setup.ChromaBlur, way + 1);
    EXPECT_EQ(::Setup.ChromaColorMin, colorMin);
    EXPECT_EQ(::Setup.RedSliderval, 40);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ChromaWindowTest, OpenImageAndBackgroundGoThroughTheDialogService) {
  // Takes the place of the file dialogs: it answers each request with the path queued for it and
  // keeps the request for inspection. An empty path stands for a cancelled dialog.
  platform::DialogRecorder dialogs;
  const QString dir = testsupport::homeDir();
  const QString photo = dir + "/portrait.jpg";
  ASSERT_TRUE(platform::saveJpeg(*greenScreen(200, 400), photo, 95));
  const QString notJpeg = dir + "/broken.jpg";
  // The broken file has a JPEG name without JPEG content, and the PNG is a valid picture of the
  // wrong kind, so between them they show that both name and mere readability are not enough.
  ASSERT_TRUE(testsupport::writeFile(notJpeg, "no picture at all"));
  const QString png = dir + "/picture.png";
  ASSERT_TRUE(platform::savePng(*greenScreen(40, 40), png));

  ChromaWindow* w = open();
  // The pointers are kept so that a picture replaced by an equal one would also be noticed.
  const PicturePtr sample = ::Setup.ChromaSample;
  const PicturePtr background = w->backgroundSample();
  const PicturePtr composite = w->ChromaComposite;

  // Cancelled, unreadable, or not a JPEG: nothing changes, nothing runs.
  for (const QString& path : {QString(), notJpeg, png}) {
    dialogs.queuePath(path);
    click(w->OpenBtn);
    EXPECT_EQ(::Setup.ChromaSample, sample) << path.toStdString();
    EXPECT_EQ(w->ChromaComposite, composite) << path.toStdString();
    EXPECT_EQ(w->previewRuns(), 1) << path.toStdString();
  }
  ASSERT_EQ(dialogs.count(), 3);
  // Three attempts but two log lines: the cancelled dialog is no refusal and leaves no entry.
  EXPECT_EQ(testsupport::todaysLog().count("is no JPEG picture; the sample photo is unchanged"), 2)
      << "one line per refusal";
  EXPECT_TRUE(dialogs.requests()[0].filter.contains("*.jpg"));
  EXPECT_TRUE(dialogs.requests()[0].filter.contains("*.jpeg"));

  // A portrait photo keys over the landscape background, refitted.
  dialogs.queuePath(photo);
  click(w->OpenBtn);
  // Setup keeps the photo at its own size; the fitting is done on the window's copy, which the
  // next lines check.
  EXPECT_EQ(QSize(::Setup.ChromaSample->width(), ::Setup.ChromaSample->height()), QSize(200, 400));
  EXPECT_EQ(w->previewRuns(), 2);
  // The photo is portrait now, but the open window keeps its landscape background and canvas and
  // fits the photo into the height of 438.
  EXPECT_EQ(w->backgroundSample()->width(), 585);
  EXPECT_EQ(w->imageSample()->height(), 438);

  // "Background..." replaces the editor's fallback background only. The
  // button lies above the window, where no pointer reaches it and it takes
  // no focus: its action is run as the button's own click runs it.
  EXPECT_LT(w->BackgroundBtn->geometry().bottom(), 0);
  // This is static state that TearDown does not reset, so it is cleared here to make sure that a
  // picture found below was set by this case.
  ChromaKeyModule::ChromaBG = nullptr;
  dialogs.queuePath(notJpeg);
  w->BackgroundBtn->click();
  EXPECT_EQ(ChromaKeyModule::ChromaBG, nullptr);
  dialogs.queuePath(photo);
  w->BackgroundBtn->click();
  ASSERT_TRUE(ChromaKeyModule::ChromaBG);
  // Unlike the sample, the background is stored already fitted: the 200 x 400 photo becomes 585 x
  // 438, the size of the canvas.
  EXPECT_EQ(ChromaKeyModule::ChromaBG->width(), 585);
  EXPECT_EQ(ChromaKeyModule::ChromaBG->height(), 438);
  // The accepted background made the third run; the refused one made none.
  EXPECT_EQ(w->previewRuns(), 3);

  // Both outlive a cancelled window.
  click(w->PushButton1);
  EXPECT_EQ(QSize(::Setup.ChromaSample->width(), ::Setup.ChromaSample->height()), QSize(200, 400));
  EXPECT_TRUE(ChromaKeyModule::ChromaBG);
}

TEST_F(ChromaWindowTest, APreviewStepWithoutAPictureEndsTheRun) {
  // An empty background picture cannot be fitted: no composite is made and
  // the window stays usable.
  ChromaWindow* w = open(std::make_shared<Picture>(QImage()));
  // The pointer is valid but its image is null, so this differs from passing no background, which
  // would bring in the built-in one. A run that ends early is not counted, neither at opening nor
  // after a later change.
  EXPECT_EQ(w->previewRuns(), 0);
  EXPECT_FALSE(w->ChromaComposite);
  ASSERT_TRUE(slideTo(w->RedChannelSlider, 5));
  EXPECT_EQ(w->previewRuns(), 0);
  // Saving must work without a composite, as it hands back settings and not the picture.
  click(w->SaveBtn);
  EXPECT_FALSE(ChromaWindow::exists());
}

// One check on a real X server (Xvfb), keeping a picture of the window.
TEST(ChromaWindowScreenshot, KeyingAndColourControlsAreDrawn) {
  ::Setup = SetupRecord();
  ::Setup.ChromaColorMin = ::Setup.ChromaBrightnessMin = ::Setup.ChromaLuminanceMin = 0.1775956284153005;
  ::Setup.ChromaColorMax = ::Setup.ChromaLuminanceMax = 0.4781420765027322;
  ::Setup.ChromaSaturationMin = 0.2377049180327869;
  ::Setup.ChromaBrightnessMax = ::Setup.ChromaSaturationMax = 1;
  ::Setup.ChromaDropOff = -1;
  // With no background given the built-in one is used, and as Setup holds no sample the built-in
  // sample is used too.
  ChromaWindow* w = ChromaWindow::instance(nullptr, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(200);
  // On X the pixels are taken from the screen, so what the server really shows is tested. Other
  // platforms let the widget paint itself into a picture.
  const QImage shot = QGuiApplication::platformName() == "xcb" ? w->screen()->grabWindow(w->winId()).toImage()
                                                               : w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  // The platform's name is part of the file name, so runs on different platforms do not overwrite
  // each other's picture.
  EXPECT_TRUE(shot.save(dir + "/chroma-window-" + QGuiApplication::platformName() + ".png"));
  // Widget positions are in logical pixels and the picture is in device pixels, so the points
  // below are multiplied by this ratio.
  const double r = w->devicePixelRatio();
  // The preview shows the built-in sample keyed over the built-in
  // background: no green screen is left in its corner.
  const QPoint canvas = w->ChromaSampleCanvas->mapTo(w, QPoint(20, 20)) * r;
  const QColor corner = shot.pixelColor(canvas);
  EXPECT_NE(corner, w->palette().color(QPalette::Window));
  // A pixel counts as screen green when its green leads both red and blue by more than 60. The
  // check above it rules out a canvas that was not painted at all.
  EXPECT_FALSE(corner.green() > corner.red() + 60 && corner.green() > corner.blue() + 60);
  // The hue strip of the hue minimum is drawn (a red-to-red rainbow).
  const QPoint strip = w->ColorMinSlider->mapTo(w, QPoint(100, 13)) * r;
  const QColor c = shot.pixelColor(strip);
  // Column 100 is clear of the knob, whose centre stands at column 42. A strip left undrawn would
  // be close to grey, with a saturation near 0 out of 255.
  EXPECT_GT(c.hsvSaturation(), 200);
  w->close();
}
