// The chroma key window: opening through the progress window, fitting the
// pictures, hover texts, the re-keying rule, the resets, the picture buttons,
// save and cancel; the preview checked by its structure on a synthetic
// green-screen sample.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QEnterEvent>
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
#include <optional>

#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "support/TestSupport.h"
#include "ui/UiPictures.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/kit/LiveModifiers.h"

namespace {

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
  PicturePtr p = filled(w, h, kScreen);
  for (int y = h / 3; y < 2 * h / 3; ++y)
    for (int x = w / 3; x < 2 * w / 3; ++x) p->image().setPixel(x, y, kSubject);
  return p;
}

// Records what the window hands back.
struct Receiver {
  Receiver() {
    connection = QObject::connect(&ChromaWindow::events(), &ChromaWindowEvents::saved,
                                  [this](bool on, const ImageAssembly::ColorSettings& c) {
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

void enter(QWidget* w) {
  QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

bool near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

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
    LiveModifiers::setOverride(Qt::NoModifier);
  }
  void TearDown() override {
    if (ChromaWindow::exists()) ChromaWindow::instance()->close();
    if (InitChromaWindow::exists()) InitChromaWindow::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiveModifiers::setOverride(std::nullopt);
  }

  ChromaWindow* open(PicturePtr landscape = filled(1600, 1200, kBlue), PicturePtr portrait = {}) {
    ChromaWindow* w = ChromaWindow::instance(std::move(landscape), std::move(portrait));
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }

  // The composite's pixel where the sample's pixel (x, y) lands.
  static QRgb shown(ChromaWindow* w, double fx, double fy) {
    const QImage& c = w->ChromaComposite->image();
    return c.pixel(static_cast<int>(fx * c.width()), static_cast<int>(fy * c.height()));
  }
};

}  // namespace

TEST_F(ChromaWindowTest, OpensThroughTheProgressWindowWithOnePreview) {
  InitChromaWindow* progress = InitChromaWindow::open(filled(1600, 1200, kBlue), nullptr);
  ASSERT_TRUE(progress->isVisible());
  EXPECT_FALSE(ChromaWindow::exists()) << "the chroma window is built 50 ms later";
  EXPECT_EQ(progress->Label1->text(), "Initializing Chroma Key...");
  EXPECT_EQ(progress->Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(progress->windowTitle(), "");
  EXPECT_EQ(progress->size(), QSize(290, 89));
  const QRect screen = QGuiApplication::screens().first()->geometry();
  EXPECT_EQ(progress->pos(), QPoint(static_cast<int>(screen.width() / 2.0 - 145),
                                    static_cast<int>(screen.height() / 2.0 - 44.5)));
  EXPECT_EQ(progress->ProgressBar1->maximum(), 0) << "a busy bar";

  QTRY_VERIFY(ChromaWindow::exists() && ChromaWindow::instance()->isVisible());
  ChromaWindow* w = ChromaWindow::instance();
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Brisola™ Chroma Key Settings"));
  QTRY_VERIFY(!InitChromaWindow::exists());
  EXPECT_EQ(w->previewRuns(), 1);
  EXPECT_TRUE(w->NotNewOpen);
  EXPECT_TRUE(w->ProgressWheel1->isVisibleTo(w));
  EXPECT_TRUE(w->isModal());
}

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
  EXPECT_EQ(named, 41);
  // Window coordinates, also inside the group boxes.
  EXPECT_EQ(w->ColorMinSlider->mapTo(w, QPoint(0, 0)), QPoint(27, 49));
  EXPECT_EQ(w->sepiacheck->mapTo(w, QPoint(0, 0)), QPoint(998, 43));
  EXPECT_EQ(w->BackgroundBtn->geometry(), QRect(4, -59, 113, 20));
  EXPECT_EQ(w->BackgroundBtn->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(w->DropOffSlider->minimum, -1);
  EXPECT_EQ(w->DropOffSlider->maximum, 0);
  EXPECT_EQ(w->ColorMaxSlider->sliderClass(), RangeSlider::ColorBtmSlider);
  EXPECT_EQ(w->Blurcheck->maximum(), 3);
  EXPECT_FALSE(w->Blurcheck->hasTracking());
  EXPECT_TRUE(w->RedChannelSlider->hasTracking());
  EXPECT_EQ(w->RedChannelSlider->minimum(), -255);
  EXPECT_EQ(w->GroupBox1->title(), "    Keying Controls    ");
  EXPECT_EQ(w->sepiacheck->toolTip(),
            "Adds sepia tone to your photo. Adjusting RGB values will create a duotone effect.");
  EXPECT_EQ(w->Label5->text(), "Edge Desaturation");
  EXPECT_TRUE(w->SaveBtn->isDefault());
  // The canvas refuses drops.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
  QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->ChromaSampleCanvas, &drag);
  EXPECT_FALSE(drag.isAccepted());
}

TEST_F(ChromaWindowTest, FitsTheCanvasAndTheWindowToTheBackground) {
  struct Case {
    QSize background;
    QSize canvas, window;
  } cases[] = {{{1600, 1200}, {585, 438}, {1091, 523}},
               {{1200, 1600}, {438, 585}, {1238, 670}},
               {{1600, 900}, {585, 329}, {1091, 670}}};
  for (const Case& c : cases) {
    const bool landscape = c.background.width() > c.background.height();
    ::Setup.ChromaSample = landscape ? greenScreen(3000, 2000) : greenScreen(2000, 3000);
    PicturePtr bg = filled(c.background.width(), c.background.height(), kBlue);
    ChromaWindow* w = landscape ? open(bg, nullptr) : open(nullptr, bg);
    EXPECT_EQ(w->ChromaSampleCanvas->size(), c.canvas);
    EXPECT_EQ(w->ChromaSampleCanvas->pos(), QPoint(250, 26));
    EXPECT_EQ(w->size(), c.window);
    EXPECT_EQ(w->backgroundSample()->width(), c.canvas.width());
    EXPECT_EQ(w->imageSample()->width(), c.canvas.width());
    // Right and bottom anchored buttons follow the window's edges.
    EXPECT_EQ(w->SaveBtn->pos(), QPoint(991 + c.window.width() - 1091, 630 + c.window.height() - 670));
    EXPECT_EQ(w->OpenBtn->pos(), QPoint(253, 630 + c.window.height() - 670));
    EXPECT_EQ(w->BevelButton1->mapTo(w, QPoint(0, 0)), QPoint(61, 357))
        << "group box controls keep their place";
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A 3000 x 2000 photo over a 1600 x 1200 background lies 24 pixels down.
  ::Setup.ChromaSample = greenScreen(3000, 2000);
  ChromaWindow* w = open(filled(1600, 1200, kBlue));
  const PicturePtr s = w->imageSample();
  ASSERT_TRUE(s->hasMask());
  const QImage mask = s->mask()->image();
  EXPECT_EQ(qRed(mask.pixel(300, 23)), 255) << "transparent above the photo";
  EXPECT_EQ(qRed(mask.pixel(300, 24)), 0);
  EXPECT_EQ(qRed(mask.pixel(300, 24 + 389)), 0);
  EXPECT_EQ(qRed(mask.pixel(300, 24 + 390)), 255);
}

TEST_F(ChromaWindowTest, ChoosesTheEditorsBackgroundByTheSamplesShape) {
  const QRgb holiday =
      ChromaKeyModule::ChromaPrefThumbResize(UiPicture("holdaybg"), 585, 585)->image().pixel(292, 100);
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
  EXPECT_EQ(::Setup.ChromaSample, UiPicture("GS_Sample"));
  QTest::keyClick(w, Qt::Key_Escape);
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
  ChromaWindow* w = open();
  EXPECT_EQ(w->previewRuns(), 1);
  EXPECT_EQ(w->Blurcheck->value(), 3);
  EXPECT_EQ(::Setup.ChromaBlur, 3);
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
  for (const Case& c : cases) {
    enter(c.control);
    EXPECT_EQ(c.control->toolTip(), c.text);
  }
  EXPECT_EQ(platform::displayNumber(w->SaturationMinSlider->myvalue), "0.237705");
  // The hue minimum's text follows every change; the others wait for entry.
  w->ColorMinSlider->Value(0.5);
  EXPECT_EQ(w->ColorMinSlider->toolTip(),
            "Minimum Value: " + platform::displayNumber(w->ColorMinSlider->myvalue));
  w->DropOffSlider->Value(0);
  EXPECT_EQ(w->DropOffSlider->toolTip(), "Deasaturation Value: -1");
}

TEST_F(ChromaWindowTest, EveryChangeReKeysOnceAndTheHueMinimumStaysBelowItsMaximum) {
  ChromaWindow* w = open();
  const int before = w->previewRuns();
  w->SaturationMaxSlider->Value(0.9);
  w->Blurcheck->setValue(2);
  w->RedChannelSlider->setValue(10);
  w->AutoLevelsCheckBox->setChecked(true);
  EXPECT_EQ(w->previewRuns(), before + 4);
  EXPECT_EQ(::Setup.ChromaBlur, 2) << "every run stores the soften value";

  // The hue minimum released above the maximum takes its value: two runs.
  const int runs = w->previewRuns();
  QWindow* handle = w->windowHandle();
  auto at = [&](int x) { return w->ColorMinSlider->mapTo(w, QPoint(x, 9)); };
  QTest::mousePress(handle, Qt::LeftButton, {}, at(20));
  QTest::mouseMove(handle, at(150));
  EXPECT_EQ(w->previewRuns(), runs) << "no run during the drag";
  QTest::mouseRelease(handle, Qt::LeftButton, {}, at(150));
  EXPECT_EQ(w->ColorMinSlider->myvalue, w->ColorMaxSlider->myvalue);
  EXPECT_EQ(w->previewRuns(), runs + 2);

  // The maximum may pass below the minimum.
  w->ColorMaxSlider->Value(0.1);
  EXPECT_EQ(w->ColorMaxSlider->myvalue, static_cast<float>(0.1 * 183) / 183.0);
}

TEST_F(ChromaWindowTest, KeyingResetPlainAndWithControlHeld) {
  ChromaWindow* w = open();
  w->ColorMinSlider->Value(0.3);
  w->DropOffSlider->Value(-0.2);
  w->Blurcheck->setValue(3);

  // Control held: the current values become the operator's own; nothing moves.
  LiveModifiers::setOverride(Qt::ControlModifier);
  enter(w->BevelButton1);
  EXPECT_EQ(w->BevelButton1->text(), "Set Default Values");
  int runs = w->previewRuns();
  w->BevelButton1->click();
  EXPECT_EQ(w->previewRuns(), runs + 1);
  EXPECT_EQ(::Setup.UserChromaColorMin, w->ColorMinSlider->myvalue);
  EXPECT_EQ(::Setup.UserChromaDropOff, w->DropOffSlider->myvalue);
  EXPECT_EQ(::Setup.UserChromaBlur, 3.0);
  EXPECT_EQ(::Setup.UserChromaSaturationMax, w->SaturationMaxSlider->myvalue);
  EXPECT_EQ(w->Blurcheck->value(), 3);
  EXPECT_NEAR(w->ColorMinSlider->myvalue, 0.3, 0.006);
  LiveModifiers::setOverride(Qt::NoModifier);
  EXPECT_EQ(w->BevelButton1->text(), "Set Default Values") << "the caption is decided on entry";
  leave(w->BevelButton1);
  EXPECT_EQ(w->BevelButton1->text(), "Reset Values");

  // Plain: the built-in values, one run, also when they are already there.
  for (int i = 0; i < 2; ++i) {
    runs = w->previewRuns();
    w->BevelButton1->click();
    EXPECT_EQ(w->previewRuns(), runs + 1);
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
  w->grayscalecheck->click();
  w->sepiacheck->click();
  EXPECT_TRUE(w->sepiacheck->isChecked());
  EXPECT_FALSE(w->grayscalecheck->isChecked()) << "Sepia unticks Grayscale";
  w->sepiacheck->click();
  EXPECT_FALSE(w->grayscalecheck->isChecked()) << "unticking ticks nothing";
  w->grayscalecheck->click();
  w->AutoLevelsCheckBox->click();
  w->contrastslider->setValue(30);
  w->BlueChannelSlider->setValue(-40);

  const int runs = w->previewRuns();
  w->ResetValBtn1->click();
  EXPECT_EQ(w->previewRuns(), runs + 1);
  EXPECT_EQ(w->contrastslider->value(), 0);
  EXPECT_EQ(w->BlueChannelSlider->value(), 0);
  EXPECT_FALSE(w->grayscalecheck->isChecked());
  EXPECT_FALSE(w->sepiacheck->isChecked());
  EXPECT_TRUE(w->AutoLevelsCheckBox->isChecked()) << "Auto Levels keeps its state";
  w->ResetValBtn1->click();
  EXPECT_EQ(w->previewRuns(), runs + 2) << "a reset of neutral values still runs once";
}

TEST_F(ChromaWindowTest, PreviewShowsTheBackgroundWhereTheScreenWasAndGreysOnlyTheSubject) {
  ChromaWindow* w = open();
  ASSERT_TRUE(w->ChromaComposite);
  EXPECT_EQ(w->ChromaComposite->width(), 585);
  EXPECT_EQ(w->ChromaComposite->height(), 438);
  // The sample 300 x 200 lies at y 24, 585 x 390; its red square covers the
  // middle third.
  auto sampleY = [](double fy) { return (24 + fy * 390) / 438; };
  EXPECT_TRUE(near(shown(w, 0.1, sampleY(0.5)), kBlue));
  EXPECT_TRUE(near(shown(w, 0.5, sampleY(0.5)), kSubject));
  EXPECT_TRUE(near(shown(w, 0.9, sampleY(0.1)), kBlue));
  // The canvas shows the composite.
  const QImage canvas = w->ChromaSampleCanvas->grab().toImage();
  EXPECT_TRUE(near(canvas.pixel(292, static_cast<int>(sampleY(0.5) * 438)), kSubject));
  EXPECT_TRUE(near(canvas.pixel(40, static_cast<int>(sampleY(0.5) * 438)), kBlue));

  w->grayscalecheck->click();
  const QRgb subject = shown(w, 0.5, sampleY(0.5));
  EXPECT_EQ(qRed(subject), qGreen(subject));
  EXPECT_EQ(qGreen(subject), qBlue(subject));
  EXPECT_TRUE(near(shown(w, 0.1, sampleY(0.5)), kBlue)) << "the background keeps its colour";
  EXPECT_TRUE(near(shown(w, 0.9, sampleY(0.9)), kBlue));

  // A key whose minimum lies above its maximum keys nothing: the sample
  // covers the background.
  w->SaturationMinSlider->Value(1);
  w->SaturationMaxSlider->Value(0);
  const QRgb screen = shown(w, 0.1, sampleY(0.5));
  EXPECT_EQ(qRed(screen), qGreen(screen));
  EXPECT_FALSE(near(screen, kBlue, 40));
}

TEST_F(ChromaWindowTest, SaveHandsTheColourBackAndCancelOnlyCloses) {
  Receiver editor;
  ChromaWindow* w = open();
  w->RedChannelSlider->setValue(50);
  w->GreenChannelSlider->setValue(-50);
  w->LuminanceMaxSlider->Value(0.6);
  QTest::keyClick(w, Qt::Key_Return);
  EXPECT_FALSE(ChromaWindow::exists());
  ASSERT_EQ(editor.count, 1);
  EXPECT_TRUE(editor.colourOn);
  EXPECT_EQ(editor.colour.RedSliderval, 50);
  EXPECT_EQ(editor.colour.GreenSliderVal, -50);
  EXPECT_TRUE(::Setup.ColorAdjustCheck);
  EXPECT_EQ(::Setup.RedSliderval, 50);
  EXPECT_EQ(::Setup.ChromaLuminanceMax, static_cast<float>(0.6 * 183) / 183.0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // All neutral: colour adjustment goes off.
  w = open();
  w->RedChannelSlider->setValue(0);
  w->GreenChannelSlider->setValue(0);
  w->SaveBtn->click();
  ASSERT_EQ(editor.count, 2);
  EXPECT_FALSE(editor.colourOn);
  EXPECT_FALSE(::Setup.ColorAdjustCheck);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Colour off with a stored red 40: opens at 40 and saves as on.
  ::Setup.RedSliderval = 40;
  ::Setup.sepiachecker = true;
  w = open();
  w->SaveBtn->click();
  ASSERT_EQ(editor.count, 3);
  EXPECT_TRUE(editor.colourOn);
  EXPECT_EQ(editor.colour.RedSliderval, 40);
  EXPECT_FALSE(::Setup.sepiachecker);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Cancel, Escape and the window manager's close emit nothing and write
  // nothing but the soften value of the last run.
  const double colorMin = ::Setup.ChromaColorMin;
  for (int way = 0; way < 3; ++way) {
    w = open();
    w->Blurcheck->setValue(way + 1);
    w->ColorMinSlider->Value(0.05);
    w->RedChannelSlider->setValue(99);
    if (way == 0) w->PushButton1->click();
    if (way == 1) QTest::keyClick(w, Qt::Key_Escape);
    if (way == 2) w->close();
    EXPECT_FALSE(ChromaWindow::exists());
    EXPECT_EQ(editor.count, 3);
    EXPECT_EQ(::Setup.ChromaBlur, way + 1);
    EXPECT_EQ(::Setup.ChromaColorMin, colorMin);
    EXPECT_EQ(::Setup.RedSliderval, 40);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ChromaWindowTest, OpenImageAndBackgroundGoThroughTheDialogService) {
  platform::DialogRecorder dialogs;
  const QString dir = testsupport::homeDir();
  const QString photo = dir + "/portrait.jpg";
  ASSERT_TRUE(platform::saveJpeg(*greenScreen(200, 400), photo, 95));
  const QString notJpeg = dir + "/broken.jpg";
  ASSERT_TRUE(testsupport::writeFile(notJpeg, "no picture at all"));
  const QString png = dir + "/picture.png";
  ASSERT_TRUE(platform::savePng(*greenScreen(40, 40), png));

  ChromaWindow* w = open();
  const PicturePtr sample = ::Setup.ChromaSample;
  const PicturePtr background = w->backgroundSample();
  const PicturePtr composite = w->ChromaComposite;

  // Cancelled, unreadable, or not a JPEG: nothing changes, nothing runs.
  for (const QString& path : {QString(), notJpeg, png}) {
    dialogs.queuePath(path);
    w->OpenBtn->click();
    EXPECT_EQ(::Setup.ChromaSample, sample) << path.toStdString();
    EXPECT_EQ(w->ChromaComposite, composite) << path.toStdString();
    EXPECT_EQ(w->previewRuns(), 1) << path.toStdString();
  }
  ASSERT_EQ(dialogs.count(), 3);
  EXPECT_EQ(testsupport::todaysLog().count("is no JPEG picture; the sample photo is unchanged"), 2)
      << "one line per refusal";
  EXPECT_TRUE(dialogs.requests()[0].filter.contains("*.jpg"));
  EXPECT_TRUE(dialogs.requests()[0].filter.contains("*.jpeg"));

  // A portrait photo keys over the landscape background, refitted.
  dialogs.queuePath(photo);
  w->OpenBtn->click();
  EXPECT_EQ(QSize(::Setup.ChromaSample->width(), ::Setup.ChromaSample->height()), QSize(200, 400));
  EXPECT_EQ(w->previewRuns(), 2);
  EXPECT_EQ(w->backgroundSample()->width(), 585);
  EXPECT_EQ(w->imageSample()->height(), 438);

  // "Background..." replaces the editor's fallback background only.
  ChromaKeyModule::ChromaBG = nullptr;
  dialogs.queuePath(notJpeg);
  w->BackgroundBtn->click();
  EXPECT_EQ(ChromaKeyModule::ChromaBG, nullptr);
  dialogs.queuePath(photo);
  w->BackgroundBtn->click();
  ASSERT_TRUE(ChromaKeyModule::ChromaBG);
  EXPECT_EQ(ChromaKeyModule::ChromaBG->width(), 585);
  EXPECT_EQ(ChromaKeyModule::ChromaBG->height(), 438);
  EXPECT_EQ(w->previewRuns(), 3);

  // Both outlive a cancelled window.
  w->PushButton1->click();
  EXPECT_EQ(QSize(::Setup.ChromaSample->width(), ::Setup.ChromaSample->height()), QSize(200, 400));
  EXPECT_TRUE(ChromaKeyModule::ChromaBG);
}

TEST_F(ChromaWindowTest, APreviewStepWithoutAPictureEndsTheRun) {
  // An empty background picture cannot be fitted: no composite is made and
  // the window stays usable.
  ChromaWindow* w = open(std::make_shared<Picture>(QImage()));
  EXPECT_EQ(w->previewRuns(), 0);
  EXPECT_FALSE(w->ChromaComposite);
  w->RedChannelSlider->setValue(5);
  EXPECT_EQ(w->previewRuns(), 0);
  w->SaveBtn->click();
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
  ChromaWindow* w = ChromaWindow::instance(nullptr, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(200);
  const QImage shot = QGuiApplication::platformName() == "xcb" ? w->screen()->grabWindow(w->winId()).toImage()
                                                               : w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/chroma-window-" + QGuiApplication::platformName() + ".png"));
  const double r = w->devicePixelRatio();
  // The preview shows the built-in sample keyed over the built-in
  // background: no green screen is left in its corner.
  const QPoint canvas = w->ChromaSampleCanvas->mapTo(w, QPoint(20, 20)) * r;
  const QColor corner = shot.pixelColor(canvas);
  EXPECT_NE(corner, w->palette().color(QPalette::Window));
  EXPECT_FALSE(corner.green() > corner.red() + 60 && corner.green() > corner.blue() + 60);
  // The hue strip of the hue minimum is drawn (a red-to-red rainbow).
  const QPoint strip = w->ColorMinSlider->mapTo(w, QPoint(100, 13)) * r;
  const QColor c = shot.pixelColor(strip);
  EXPECT_GT(c.hsvSaturation(), 200);
  w->close();
}
