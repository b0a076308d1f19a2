/*
 * Lets the operator tune the chroma key and colour values held in Setup against a live preview.
 * Opening loads the controls from Setup and fits the background, and then the sample, to the
 * canvas. Control changes go through rekey(), which drops them while the window opens or a reset
 * runs. ChromaCall() then reads the controls and has ChromaKeyModule build a composite, which the
 * canvas paints. Save copies the controls into Setup and emits events().saved before it closes the
 * window; the other ways of closing skip that step.
 */
#include "ui/chroma/ChromaWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <stdexcept>

#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "ui/UiPictures.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/LiveModifiers.h"
#include "ui/kit/WindowBuilder.h"

// Set by the constructor and cleared in closeEvent(). As a QPointer it also becomes null if the
// window is destroyed in another way.
QPointer<ChromaWindow> ChromaWindow::instance_;

namespace {

using namespace kit;

// The control table stores a plain function that takes only the parent. Making the slider class a
// template argument gives each class its own function of that form.
template <RangeSlider::Class C>
QObject* makeRangeSlider(QWidget* parent) {
  return new RangeSlider(C, parent);
}

// Fills in only the two range fields and leaves the rest of Extra at its defaults. The progress
// bar uses it with 0 and 0, a range that a QProgressBar shows as a busy display without a
// percentage.
constexpr Extra slider(int minimum, int maximum) { return {.minimum = minimum, .maximum = maximum}; }

// The window's controls. Rectangles are window coordinates, also inside the
// group boxes. The group boxes do not move when the window is resized, and
// their controls keep their place in them: their anchors are left and top.
const ControlRow kControls[] = {
    // kind, name, parent, page, {left, top, width, height}, anchors, tab order, text size, text, flags,
    // help tag, extra
    {Kind::Canvas, "ChromaSampleCanvas", nullptr, 0, {250, 26, 585, 585}, LT, 5, 0, nullptr, NoFocus},
    {Kind::PushButton, "OpenBtn", nullptr, 0, {253, 630, 101, 20}, LB, 7, 0, "Open Image"},
    {Kind::PushButton, "BackgroundBtn", nullptr, 0, {4, -59, 113, 20}, LT, 21, 0, "Background...", NoFocus},
    {Kind::ProgressBar,
     "ProgressWheel1",
     nullptr,
     0,
     {-57, 484, 32, 32},
     LT,
     22,
     0,
     nullptr,
     Hidden,
     nullptr,
     slider(0, 0)},
    {Kind::PushButton, "SaveBtn", nullptr, 0, {991, 630, 80, 20}, RB, 0, 0, "Save", DefaultButton},
    {Kind::PushButton, "PushButton1", nullptr, 0, {887, 630, 80, 20}, RB, 1, 0, "Cancel", CancelButton},
    {Kind::GroupBox, "GroupBox1", nullptr, 0, {16, 8, 224, 383}, Unlocked, 26, 0, "    Keying Controls    "},
    {Kind::Slider,
     "Blurcheck",
     "GroupBox1",
     0,
     {27, 321, 202, 23},
     LT,
     9,
     0,
     nullptr,
     NoFocus,
     nullptr,
     slider(0, 3)},
    {Kind::Label, "Label1", "GroupBox1", 0, {77, 304, 100, 15}, LT, 1, 11, "Soften Edges", AlignCentre},
    {Kind::Custom,
     "ColorMaxSlider",
     "GroupBox1",
     0,
     {27, 67, 202, 19},
     LT,
     1,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::ColorBtmSlider>}},
    {Kind::Custom,
     "ColorMinSlider",
     "GroupBox1",
     0,
     {27, 49, 202, 19},
     LT,
     0,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::ColorTopSlider>}},
    {Kind::Custom,
     "BrightnessMinSlider",
     "GroupBox1",
     0,
     {27, 102, 202, 19},
     LT,
     2,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::BrightnessTopSlider>}},
    {Kind::Custom,
     "BrightnessMaxSlider",
     "GroupBox1",
     0,
     {27, 120, 202, 19},
     LT,
     3,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::BrightnessBtmSlider>}},
    {Kind::Custom,
     "SaturationMinSlider",
     "GroupBox1",
     0,
     {27, 156, 202, 19},
     LT,
     4,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::SatTopSlider>}},
    {Kind::Custom,
     "SaturationMaxSlider",
     "GroupBox1",
     0,
     {27, 174, 202, 19},
     LT,
     5,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::SatBtmSlider>}},
    {Kind::Label, "Label2", "GroupBox1", 0, {78, 89, 100, 15}, LT, 8, 11, "Brightness", AlignCentre},
    {Kind::Label, "Label3", "GroupBox1", 0, {79, 143, 100, 15}, LT, 9, 11, "Saturation", AlignCentre},
    {Kind::Label, "Label4", "GroupBox1", 0, {77, 196, 101, 15}, LT, 10, 11, "Edge Range", AlignCentre},
    {Kind::Custom,
     "LuminanceMinSlider",
     "GroupBox1",
     0,
     {27, 209, 202, 19},
     LT,
     6,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::LuminanceTopSlider>}},
    {Kind::Custom,
     "LuminanceMaxSlider",
     "GroupBox1",
     0,
     {27, 227, 202, 19},
     LT,
     7,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::LuminanceBtmSlider>}},
    {Kind::Custom,
     "DropOffSlider",
     "GroupBox1",
     0,
     {27, 263, 202, 19},
     LT,
     8,
     0,
     nullptr,
     0,
     nullptr,
     {.make = makeRangeSlider<RangeSlider::LuminanceDropSlider>}},
    {Kind::Label, "Label5", "GroupBox1", 0, {74, 250, 116, 15}, LT, 14, 11, "Edge Desaturation", AlignCentre},
    {Kind::Canvas, "Canvas1", "GroupBox1", 0, {27, 281, 202, 19}, LT, 15},
    {Kind::Label, "Label6", "GroupBox1", 0, {77, 36, 100, 15}, LT, 16, 11, "Color", AlignCentre},
    {Kind::BevelButton, "BevelButton1", "GroupBox1", 0, {61, 357, 133, 22}, LT, 10, 12, "Reset Values"},
    {Kind::GroupBox, "BandCGroup", nullptr, 0, {846, 8, 225, 351}, LT, 27, 0, "Color Controls"},
    {Kind::Slider,
     "contrastslider",
     "BandCGroup",
     0,
     {858, 158, 202, 16},
     LT,
     1,
     0,
     nullptr,
     0,
     "Adjust contrast.",
     slider(-100, 100)},
    {Kind::Label, "ContrastText", "BandCGroup", 0, {858, 137, 202, 15}, LT, 1, 11, "Contrast", AlignCentre},
    {Kind::Slider,
     "brightnessslider",
     "BandCGroup",
     0,
     {858, 113, 202, 16},
     LT,
     0,
     0,
     nullptr,
     0,
     "Adjust brightness.",
     slider(-100, 100)},
    {Kind::Label,
     "BrightnessText",
     "BandCGroup",
     0,
     {858, 94, 202, 15},
     LT,
     3,
     11,
     "Brightness",
     AlignCentre},
    {Kind::Label, "RedText", "BandCGroup", 0, {858, 183, 202, 15}, LT, 4, 11, "Red", AlignCentre},
    {Kind::Slider,
     "RedChannelSlider",
     "BandCGroup",
     0,
     {858, 204, 202, 16},
     LT,
     2,
     0,
     nullptr,
     0,
     "Adjust Red Channel.",
     slider(-255, 255)},
    {Kind::Slider,
     "GreenChannelSlider",
     "BandCGroup",
     0,
     {858, 250, 202, 16},
     LT,
     3,
     0,
     nullptr,
     0,
     "Adjust Green Channel.",
     slider(-255, 255)},
    {Kind::Label, "GreenText", "BandCGroup", 0, {858, 229, 202, 15}, LT, 7, 11, "Green", AlignCentre},
    {Kind::Label, "BlueText", "BandCGroup", 0, {858, 274, 202, 15}, LT, 8, 11, "Blue", AlignCentre},
    {Kind::Slider,
     "BlueChannelSlider",
     "BandCGroup",
     0,
     {858, 295, 202, 16},
     LT,
     4,
     0,
     nullptr,
     0,
     "Adjust Blue Channel.",
     slider(-255, 255)},
    {Kind::GroupBox, "GroupBox2", "BandCGroup", 0, {857, 35, 202, 52}, LT, 10},
    {Kind::CheckBox,
     "sepiacheck",
     "GroupBox2",
     0,
     {998, 43, 55, 20},
     LT,
     1,
     11,
     "Sepia",
     0,
     "Adds sepia tone to your photo. Adjusting RGB values will create a duotone effect."},
    {Kind::CheckBox,
     "AutoLevelsCheckBox",
     "GroupBox2",
     0,
     {916, 62, 89, 20},
     LT,
     2,
     11,
     "Auto Levels",
     0,
     "Automatically adjust levels of your photo."},
    {Kind::CheckBox,
     "grayscalecheck",
     "GroupBox2",
     0,
     {868, 43, 76, 20},
     LT,
     0,
     11,
     "Grayscale",
     0,
     "Sets your photo to Black and White."},
    {Kind::BevelButton,
     "ResetValBtn1",
     "BandCGroup",
     0,
     {892, 328, 133, 22},
     LT,
     5,
     0,
     "Reset Values",
     0,
     "Reset all values."},
};

// The designed values of the nine range sliders.
struct RangeDesign {
  // A pointer to the window's member, so one loop can reach every slider through this->*d.member
  // instead of nine copies of the same lines.
  Control<RangeSlider> ChromaWindow::*member;
  int size, minimum, maximum;
  // Only a starting value: Event_Open() replaces it with the one from Setup.
  double myvalue;
};
// The upper-limit sliders have size 1, the lower-limit ones and the drop-off slider size 0. Values
// run from 0 to 1, except for the drop-off, which runs from -1 to 0. The constructor goes through
// this table twice: to set the ranges, and later to call each slider's Event_Open().
const RangeDesign kRanges[] = {
    {&ChromaWindow::ColorMaxSlider, 1, 0, 1, 0},      {&ChromaWindow::ColorMinSlider, 0, 0, 1, 0},
    {&ChromaWindow::BrightnessMinSlider, 0, 0, 1, 0}, {&ChromaWindow::BrightnessMaxSlider, 1, 0, 1, 0},
    {&ChromaWindow::SaturationMinSlider, 0, 0, 1, 0}, {&ChromaWindow::SaturationMaxSlider, 1, 0, 1, 0},
    {&ChromaWindow::LuminanceMinSlider, 0, 0, 1, 0},  {&ChromaWindow::LuminanceMaxSlider, 1, 0, 1, 0},
    {&ChromaWindow::DropOffSlider, 0, -1, 0, -1},
};

// The built-in keying values, in the order a plain reset sets them.
struct BuiltIn {
  // Reached through this->*b.member, as with the range designs above.
  Control<RangeSlider> ChromaWindow::*member;
  double value;
};
// Each value must lie inside the range its slider has in kRanges: the -1 of the drop-off slider is
// that slider's minimum. The soften slider is another type of control, so the reset sets it to 0
// separately.
const BuiltIn kBuiltIn[] = {
    {&ChromaWindow::ColorMinSlider, 0.1775956284153005},
    {&ChromaWindow::ColorMaxSlider, 0.4781420765027322},
    {&ChromaWindow::BrightnessMinSlider, 0.1775956284153005},
    {&ChromaWindow::BrightnessMaxSlider, 1},
    {&ChromaWindow::SaturationMinSlider, 0.2377049180327869},
    {&ChromaWindow::SaturationMaxSlider, 1},
    {&ChromaWindow::LuminanceMinSlider, 0.1775956284153005},
    {&ChromaWindow::LuminanceMaxSlider, 0.4781420765027322},
    {&ChromaWindow::DropOffSlider, -1},
};

// The open dialogs of both picture buttons offer JPEG files only.
const QString kJpegFilter = QStringLiteral("image/jpeg (*.jpg *.jpeg)");

// The file as a JPEG picture; null when it is none.
PicturePtr openAsJpeg(const QString& path) {
  // Null covers three cases that callers treat alike: the file cannot be opened, it does not begin
  // like a JPEG, or the decoder gives no picture.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = file.readAll();
  // Tests the content and not the file name, because the dialog filter looks at the extension
  // only. A PNG file renamed to .jpg is turned away here.
  if (!bytes.startsWith("\xFF\xD8\xFF")) return nullptr;
  return platform::decodePicture(bytes);
}

// The numbers in NewImage() depend on these two and on the 585 by 585 canvas: 1676 is 1091 + 585,
// and 670 is 585 + 85. A change to one of them needs a change to the others.
constexpr int kDesignWidth = 1091;
constexpr int kDesignHeight = 670;

}  // namespace

// The hub is separate from the window and lives on after it, so a listener can connect before the
// first window is made and stays connected from one window to the next.
ChromaWindowEvents& ChromaWindow::events() {
  static ChromaWindowEvents hub;
  return hub;
}

bool ChromaWindow::exists() { return !instance_.isNull(); }

// The constructor sets instance_ itself, so the result of new is not stored here. The two samples
// are used only when a window is made; with one already open they are ignored. Making the window
// does not show it.
ChromaWindow* ChromaWindow::instance(PicturePtr landscapeSample, PicturePtr portraitSample) {
  if (!instance_) new ChromaWindow(std::move(landscapeSample), std::move(portraitSample));
  return instance_;
}

ChromaWindow::ChromaWindow(PicturePtr landscapeSample, PicturePtr portraitSample)
    : QDialog(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      anchors_(QSize(kDesignWidth, kDesignHeight)),
      landscapeSample_(std::move(landscapeSample)),
      portraitSample_(std::move(portraitSample)) {
  // The accessor hands out this window while its opening still runs.
  instance_ = this;
  setObjectName(QStringLiteral("ChromaWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Blocks input to the program's other windows while this one is shown, so Setup is not edited
  // from two windows at once by the user.
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kDesignWidth, kDesignHeight);
  // Starts as the canvas size in the control table. NewImage() changes it to the fitted
  // background's size, and placeControls() uses it after every resize.
  canvasSize_ = QSize(585, 585);

  // Controls.
  WindowBuilder built(this, anchors_);
  // instance_ is already set at this point, but the exception destroys the QDialog part of the
  // object, which makes the QPointer null again.
  if (!built.build(kControls)) throw std::logic_error("the chroma window's control table is wrong");
  KIT_BIND(built, ChromaSampleCanvas);
  KIT_BIND(built, OpenBtn);
  KIT_BIND(built, BackgroundBtn);
  KIT_BIND(built, ProgressWheel1);
  KIT_BIND(built, SaveBtn);
  KIT_BIND(built, PushButton1);
  KIT_BIND(built, GroupBox1);
  KIT_BIND(built, Blurcheck);
  KIT_BIND(built, Label1);
  KIT_BIND(built, ColorMaxSlider);
  KIT_BIND(built, ColorMinSlider);
  KIT_BIND(built, BrightnessMinSlider);
  KIT_BIND(built, BrightnessMaxSlider);
  KIT_BIND(built, SaturationMinSlider);
  KIT_BIND(built, SaturationMaxSlider);
  KIT_BIND(built, Label2);
  KIT_BIND(built, Label3);
  KIT_BIND(built, Label4);
  KIT_BIND(built, LuminanceMinSlider);
  KIT_BIND(built, LuminanceMaxSlider);
  KIT_BIND(built, DropOffSlider);
  KIT_BIND(built, Label5);
  KIT_BIND(built, Canvas1);
  KIT_BIND(built, Label6);
  KIT_BIND(built, BevelButton1);
  KIT_BIND(built, BandCGroup);
  KIT_BIND(built, contrastslider);
  KIT_BIND(built, ContrastText);
  KIT_BIND(built, brightnessslider);
  KIT_BIND(built, BrightnessText);
  KIT_BIND(built, RedText);
  KIT_BIND(built, RedChannelSlider);
  KIT_BIND(built, GreenChannelSlider);
  KIT_BIND(built, GreenText);
  KIT_BIND(built, BlueText);
  KIT_BIND(built, BlueChannelSlider);
  KIT_BIND(built, GroupBox2);
  KIT_BIND(built, sepiacheck);
  KIT_BIND(built, AutoLevelsCheckBox);
  KIT_BIND(built, grayscalecheck);
  KIT_BIND(built, ResetValBtn1);

  // The fields are written directly, before the valueChanged connections are made further down, so
  // setting up the ranges starts no preview.
  for (const RangeDesign& d : kRanges) {
    RangeSlider* s = this->*d.member;
    s->size = d.size;
    s->minimum = d.minimum;
    s->maximum = d.maximum;
    s->myvalue = d.myvalue;
  }
  if (const PicturePtr band = UiPicture(QStringLiteral("Brightness-Btm")))
    Canvas1->setBackdrop(band->toArgb());
  // The soften slider reports at the release and moves by no step of its
  // own; the colour sliders report every step of a drag.
  Blurcheck->setTracking(false);
  Blurcheck->setSingleStep(0);
  Blurcheck->setPageStep(0);
  for (QSlider* s : {contrastslider(), brightnessslider(), RedChannelSlider(), GreenChannelSlider(),
                     BlueChannelSlider()}) {
    s->setSingleStep(1);
    s->setPageStep(1);
  }
  // Pictures come in through the buttons only, never by a drop.
  ChromaSampleCanvas->setAcceptDrops(false);

  // Connections.
  EventBinder events(built);
  // The names are matched with those in kControls as text, so a renamed control has to be changed
  // in both places. The Open handlers listed here run later, at events.open().
  events.wire({
      {"ChromaSampleCanvas", Paint, handler(this, &ChromaWindow::ChromaSampleCanvas_Paint)},
      {"OpenBtn", Action, handler(this, &ChromaWindow::OpenBtn_Action)},
      {"BackgroundBtn", Action, handler(this, &ChromaWindow::BackgroundBtn_Action)},
      {"SaveBtn", Action, handler(this, &ChromaWindow::SaveBtn_Action)},
      {"PushButton1", Action, handler(this, &ChromaWindow::PushButton1_Action)},
      {"Blurcheck", Open, handler(this, &ChromaWindow::Blurcheck_Open)},
      {"Blurcheck", MouseEnter, handler(this, &ChromaWindow::Blurcheck_MouseEnter)},
      {"Blurcheck", ValueChanged, handler(this, &ChromaWindow::Blurcheck_ValueChanged)},
      {"BevelButton1", Action, handler(this, &ChromaWindow::BevelButton1_Action)},
      {"BevelButton1", MouseEnter, handler(this, &ChromaWindow::BevelButton1_MouseEnter)},
      {"BevelButton1", MouseExit, handler(this, &ChromaWindow::BevelButton1_MouseExit)},
      {"contrastslider", Open, handler(this, &ChromaWindow::contrastslider_Open)},
      {"contrastslider", MouseEnter, handler(this, &ChromaWindow::contrastslider_MouseEnter)},
      {"contrastslider", ValueChanged, handler(this, &ChromaWindow::contrastslider_ValueChanged)},
      {"brightnessslider", Open, handler(this, &ChromaWindow::brightnessslider_Open)},
      {"brightnessslider", MouseEnter, handler(this, &ChromaWindow::brightnessslider_MouseEnter)},
      {"brightnessslider", ValueChanged, handler(this, &ChromaWindow::brightnessslider_ValueChanged)},
      {"RedChannelSlider", Open, handler(this, &ChromaWindow::RedChannelSlider_Open)},
      {"RedChannelSlider", MouseEnter, handler(this, &ChromaWindow::RedChannelSlider_MouseEnter)},
      {"RedChannelSlider", ValueChanged, handler(this, &ChromaWindow::RedChannelSlider_ValueChanged)},
      {"GreenChannelSlider", Open, handler(this, &ChromaWindow::GreenChannelSlider_Open)},
      {"GreenChannelSlider", MouseEnter, handler(this, &ChromaWindow::GreenChannelSlider_MouseEnter)},
      {"GreenChannelSlider", ValueChanged, handler(this, &ChromaWindow::GreenChannelSlider_ValueChanged)},
      {"BlueChannelSlider", Open, handler(this, &ChromaWindow::BlueChannelSlider_Open)},
      {"BlueChannelSlider", MouseEnter, handler(this, &ChromaWindow::BlueChannelSlider_MouseEnter)},
      {"BlueChannelSlider", ValueChanged, handler(this, &ChromaWindow::BlueChannelSlider_ValueChanged)},
      {"grayscalecheck", Action, handler(this, &ChromaWindow::grayscalecheck_Action)},
      {"sepiacheck", Action, handler(this, &ChromaWindow::sepiacheck_Action)},
      {"AutoLevelsCheckBox", Action, handler(this, &ChromaWindow::AutoLevelsCheckBox_Action)},
      {"ResetValBtn1", Action, handler(this, &ChromaWindow::ResetValBtn1_Action)},
  });
  // A slider's thumb dragged by the pointer (the red slider has no such
  // handler: its hover text is renewed on entry only).
  connect(contrastslider(), &QSlider::sliderMoved, this, &ChromaWindow::contrastslider_MouseDrag);
  // Qt emits sliderMoved only while the user drags the thumb, not for setValue(). The drag
  // handlers renew the hover text; the preview comes from the ValueChanged handlers.
  connect(brightnessslider(), &QSlider::sliderMoved, this, &ChromaWindow::brightnessslider_MouseDrag);
  connect(GreenChannelSlider(), &QSlider::sliderMoved, this, &ChromaWindow::GreenChannelSlider_MouseDrag);
  connect(BlueChannelSlider(), &QSlider::sliderMoved, this, &ChromaWindow::BlueChannelSlider_MouseDrag);
  // The range sliders: the hover text on entry and the re-keying rule for
  // all; the hue minimum also follows its value in its hover text and is
  // held below the hue maximum at each release.
  const struct {
    // Lists the nine sliders again because the hover text needs a prefix that kRanges does not
    // hold. A new range slider has to be added to both tables.
    RangeSlider* slider;
    const char* prefix;
  } ranges[] = {{ColorMaxSlider, "Maximum Value: "},      {ColorMinSlider, "Minimum Value: "},
                {BrightnessMinSlider, "Minimum Value: "}, {BrightnessMaxSlider, "Maximum Value: "},
                {SaturationMinSlider, "Minimum Value: "}, {SaturationMaxSlider, "Maximum Value: "},
                {LuminanceMinSlider, "Minimum Value: "},  {LuminanceMaxSlider, "Maximum Value: "},
                {DropOffSlider, "Deasaturation Value: "}};
  for (const auto& r : ranges) {
    const QString prefix = QString::fromLatin1(r.prefix);
    RangeSlider* s = r.slider;
    // The slider and the prefix are captured by value, since both variables end with this turn of
    // the loop while the connection lasts.
    connect(s, &RangeSlider::MouseEnter, this, [this, s, prefix] { showRangeValue(s, prefix); });
    // Only the hue minimum renews its hover text while it moves; the others renew theirs when the
    // pointer enters.
    if (s == ColorMinSlider)
      connect(s, &RangeSlider::valueChanged, this, &ChromaWindow::ColorMinSlider_valueChanged);
    else
      connect(s, &RangeSlider::valueChanged, this, [this] { rekey(); });
  }
  // The limit is checked at the release and not on each change, so the thumb can pass the maximum
  // during a drag and is put back afterwards.
  connect(ColorMinSlider(), &RangeSlider::MouseUp, this, &ChromaWindow::ColorMinSlider_MouseUp);

  // The controls' own opening, then the window's.
  for (const RangeDesign& d : kRanges) (this->*d.member)->Event_Open();
  // Loads the soften and colour sliders from Setup. These changes reach rekey(), which does
  // nothing until Event_Open() sets NotNewOpen.
  events.open();
  Event_Open();
}

// ---- opening --------------------------------------------------------------------------

void ChromaWindow::Event_Open() {
  setWindowTitle(QString::fromUtf8("Brisola™ Chroma Key Settings"));
  // The built-in sample is stored in Setup, where NewImage() reads it, and so it is also there for
  // the next opening.
  if (!Setup.ChromaSample) Setup.ChromaSample = UiPicture(QStringLiteral("GS_Sample"));
  // The editor's background of the sample's shape; a square sample takes the
  // portrait one.
  const PicturePtr& sample = Setup.ChromaSample;
  // A sample of 1200 by 800 takes the landscape background; 800 by 1200 and 800 by 800 take the
  // portrait one, as does a missing sample.
  ChromaBGSample = sample && sample->height() < sample->width() ? landscapeSample_ : portraitSample_;
  // Used when the caller passed no background for this shape.
  if (!ChromaBGSample) ChromaBGSample = UiPicture(QStringLiteral("holdaybg"));
  // The composites carry the background's mask; fitted, every background
  // has one, opaque unless the background had its own.
  backgroundOpaque_ = ChromaBGSample && !ChromaBGSample->hasMask();
  // Must follow the line above: it replaces ChromaBGSample with the fitted picture, and then the
  // mask no longer tells whether the original was opaque.
  NewImage();
  // SaveBtn_Action() works this flag out from the colour values. If it is false, the three check
  // boxes are left as they were built.
  if (Setup.ColorAdjustCheck) {
    RedChannelSlider->setValue(Setup.RedSliderval);
    GreenChannelSlider->setValue(Setup.GreenSliderVal);
    BlueChannelSlider->setValue(Setup.BlueSliderVal);
    sepiacheck->setChecked(Setup.sepiachecker);
    grayscalecheck->setChecked(Setup.graychecker);
    AutoLevelsCheckBox->setChecked(Setup.AutoLevelsCheck);
    brightnessslider->setValue(Setup.brightnesssliderval);
    contrastslider->setValue(Setup.contrastsliderval);
  }
  // Every Value() call may report a change, and rekey() drops them all, so the nine sliders are
  // loaded without nine previews.
  ColorMinSlider->Value(Setup.ChromaColorMin);
  ColorMaxSlider->Value(Setup.ChromaColorMax);
  BrightnessMinSlider->Value(Setup.ChromaBrightnessMin);
  BrightnessMaxSlider->Value(Setup.ChromaBrightnessMax);
  SaturationMinSlider->Value(Setup.ChromaSaturationMin);
  SaturationMaxSlider->Value(Setup.ChromaSaturationMax);
  LuminanceMaxSlider->Value(Setup.ChromaLuminanceMax);
  LuminanceMinSlider->Value(Setup.ChromaLuminanceMin);
  DropOffSlider->Value(Setup.ChromaDropOff);
  // The one preview of the opening, made when all the controls hold their values.
  InitChroma();
  // From here on a change of a control makes a new preview. Set any earlier, the loading above
  // would start one for each value.
  NotNewOpen = true;
  // The progress window that opened this one goes last.
  if (InitChromaWindow::exists()) {
    // Closed after the first preview is ready, so the user sees the progress window for as long as
    // the opening takes. Its deletion is left to the event loop.
    InitChromaWindow* progress = InitChromaWindow::instance();
    progress->close();
    progress->deleteLater();
  }
}

// ---- the preview ------------------------------------------------------------------------

void ChromaWindow::NewImage() {
  // Fits the background to the current canvas, shapes the canvas and the window after the result,
  // and fits the sample last. It makes no composite, so the caller has to start the preview
  // afterwards.
  const int w = ChromaSampleCanvas->width();
  const int h = ChromaSampleCanvas->height();
  ChromaBGSample = ChromaKeyModule::ChromaPrefThumbResize(ChromaBGSample, w, h);
  // If the fitting gives no picture, the canvas keeps its last size, and the lines below still
  // have valid numbers to work with.
  if (ChromaBGSample) canvasSize_ = QSize(ChromaBGSample->width(), ChromaBGSample->height());
  ChromaSampleCanvas->resize(canvasSize_);
  // A narrower canvas widens the window by its shortfall; a shorter one
  // shortens it only while the canvas is taller than 358.
  const int height = canvasSize_.height() > 358 ? canvasSize_.height() + 85 : this->height();
  // A canvas of 585 by 585 gives the designed 1091 by 670. One of 390 by 585 gives 1286 by 670,
  // and one of 585 by 390 gives 1091 by 475. At a height of 358 or less the window keeps the
  // height it has.
  setFixedSize(1676 - canvasSize_.width(), height);
  // Called directly because Qt holds back the resize event of a window that is not shown yet, as
  // during the opening. The controls are in place either way.
  placeControls();
  // Fitted to the new canvas size, so it has to come after the background has settled that size.
  // Without a sample the preview gets a null picture.
  ChromaImageSample = Setup.ChromaSample ? ChromaKeyModule::ChromaThumbResize(
                                               Setup.ChromaSample, canvasSize_.width(), canvasSize_.height())
                                         : nullptr;
}

void ChromaWindow::InitChroma() { ChromaCall(); }

// Takes the values from the controls and not from Setup, so the preview shows changes that are not
// saved yet.
ImageAssembly::ChromaKeyValues ChromaWindow::keyValues() const {
  ImageAssembly::ChromaKeyValues key;
  key.ChromaColorMin = ColorMinSlider->myvalue;
  key.ChromaColorMax = ColorMaxSlider->myvalue;
  key.ChromaSaturationMin = SaturationMinSlider->myvalue;
  key.ChromaSaturationMax = SaturationMaxSlider->myvalue;
  key.ChromaBrightnessMin = BrightnessMinSlider->myvalue;
  key.ChromaBrightnessMax = BrightnessMaxSlider->myvalue;
  key.ChromaLuminanceMin = LuminanceMinSlider->myvalue;
  key.ChromaLuminanceMax = LuminanceMaxSlider->myvalue;
  key.ChromaDropOff = DropOffSlider->myvalue;
  key.ChromaBlur = Blurcheck->value();
  return key;
}

// Serves both the preview and SaveBtn_Action(), so the colours that are saved are read in the same
// way as those that were previewed.
ImageAssembly::ColorSettings ChromaWindow::colourValues() const {
  ImageAssembly::ColorSettings c;
  c.graychecker = grayscalecheck->isChecked();
  c.sepiachecker = sepiacheck->isChecked();
  c.RedSliderval = RedChannelSlider->value();
  c.GreenSliderVal = GreenChannelSlider->value();
  c.BlueSliderVal = BlueChannelSlider->value();
  c.contrastsliderval = contrastslider->value();
  c.brightnesssliderval = brightnessslider->value();
  c.AutoLevelsCheck = AutoLevelsCheckBox->isChecked();
  return c;
}

// Builds a new composite from the fitted sample, the fitted background and the present state of
// the controls. It runs in the calling handler, without asking rekey() first, so the resets can
// use it while they hold changes back.
void ChromaWindow::ChromaCall() {
  ProgressWheel1->setVisible(true);
  const ImageAssembly::ChromaKeyValues key = keyValues();
  Setup.ChromaBlur = key.ChromaBlur;
  PicturePtr composite =
      ChromaKeyModule::ChromaPreview(ChromaImageSample, ChromaBGSample, key, colourValues());
  // A step that gives no picture ends the run: the canvas keeps showing the
  // previous composite.
  if (!composite) {
    // The failure goes to the log only; no message box interrupts the user during a drag.
    Setup.LogFileWrite(
        QStringLiteral("Chroma key preview: a step gave no picture; the preview is unchanged."));
    return;
  }
  // Replaced only by a finished picture, so the paint handler finds either the old composite or
  // the new one.
  ChromaComposite = std::move(composite);
  // Counts finished previews; a run that gave no picture returns before this line.
  ++previewRuns_;
  // Only asks for a repaint. Qt calls the paint handler later and joins several requests into one.
  ChromaSampleCanvas->update();
}

void ChromaWindow::ChromaSampleCanvas_Paint(QPainter& g) {
  // Nothing is drawn until the first preview has succeeded.
  if (!ChromaComposite) return;
  // An opaque composite is drawn as it is, without a conversion per paint.
  if (backgroundOpaque_ || !ChromaComposite->hasMask())
    g.drawImage(0, 0, ChromaComposite->image());
  else
    g.drawImage(0, 0, ChromaComposite->toArgb());
}

// ---- keying controls ------------------------------------------------------------------

void ChromaWindow::rekey() {
  // The gate between the controls and the preview. ResetTheValues is set while a reset moves many
  // controls, and NotNewOpen is missing while the window loads its values. In both cases the
  // caller makes a single preview itself at the end.
  if (!ResetTheValues && NotNewOpen) InitChroma();
}

void ChromaWindow::showRangeValue(RangeSlider* slider, const QString& prefix) {
  // Reads the slider when called, so the text is as recent as the last call: on entry, and for the
  // hue minimum on each change too.
  slider->setToolTip(prefix + platform::displayNumber(slider->myvalue));
}

void ChromaWindow::showSliderValue(QSlider* slider, const QString& prefix) {
  slider->setToolTip(prefix + QString::number(slider->value()));
}

void ChromaWindow::Blurcheck_Open() { Blurcheck->setValue(Setup.ChromaBlur); }

void ChromaWindow::Blurcheck_MouseEnter() { showSliderValue(Blurcheck, QStringLiteral("Soften Value: ")); }

void ChromaWindow::Blurcheck_ValueChanged() { rekey(); }

// The new value in the argument is not used, because showRangeValue() reads the slider's own
// myvalue.
void ChromaWindow::ColorMinSlider_valueChanged(double) {
  showRangeValue(ColorMinSlider, QStringLiteral("Minimum Value: "));
  rekey();
}

void ChromaWindow::ColorMinSlider_MouseUp() {
  const double maximum = ColorMaxSlider->myvalue;
  // Puts the minimum back onto the maximum once it reaches or passes it: 0.6 against a maximum of
  // 0.48 becomes 0.48, while 0.3 stays. Equal values are therefore possible. Only this slider is
  // checked; moving the maximum below the minimum does not come through here.
  if (!(ColorMinSlider->myvalue < maximum)) ColorMinSlider->Value(maximum);
}

// ---- reset of the keying values -----------------------------------------------------

void ChromaWindow::BevelButton1_Action() {
  // Holds back rekey() while the values are set, since ten controls would otherwise start up to
  // ten previews. It must be cleared again at the end, or the controls would no longer update the
  // preview.
  ResetTheValues = true;
  // The key is read at the click, so one button does two things: with Command held it stores the
  // values, otherwise it resets them.
  if (LiveModifiers::command()) {
    // Stores the current values as the operator's own; nothing moves.
    Setup.UserChromaColorMin = ColorMinSlider->myvalue;
    // These go into separate User fields; the keying values of the current setup are written by
    // Save.
    Setup.UserChromaColorMax = ColorMaxSlider->myvalue;
    Setup.UserChromaSaturationMin = SaturationMinSlider->myvalue;
    Setup.UserChromaSaturationMax = SaturationMaxSlider->myvalue;
    Setup.UserChromaBrightnessMin = BrightnessMinSlider->myvalue;
    Setup.UserChromaBrightnessMax = BrightnessMaxSlider->myvalue;
    Setup.UserChromaLuminanceMin = LuminanceMinSlider->myvalue;
    Setup.UserChromaLuminanceMax = LuminanceMaxSlider->myvalue;
    Setup.UserChromaBlur = Blurcheck->value();
    Setup.UserChromaDropOff = DropOffSlider->myvalue;
  } else {
    // Sets the window's controls only. The built-in values reach the keying ranges in Setup when
    // the user presses Save.
    for (const BuiltIn& b : kBuiltIn) (this->*b.member)->Value(b.value);
    Blurcheck->setValue(0);
  }
  // Makes the one preview for the whole reset. It calls ChromaCall() directly, because rekey() is
  // still blocked here.
  ChromaCall();
  ResetTheValues = false;
}

void ChromaWindow::BevelButton1_MouseEnter() {
  // The text is chosen when the pointer enters, from the state of the key at that moment;
  // BevelButton1_MouseExit() puts the usual text back.
  if (LiveModifiers::command()) BevelButton1->setText(QStringLiteral("Set Default Values"));
}

void ChromaWindow::BevelButton1_MouseExit() { BevelButton1->setText(QStringLiteral("Reset Values")); }

// ---- colour controls -----------------------------------------------------------------------

void ChromaWindow::contrastslider_Open() { contrastslider->setValue(Setup.contrastsliderval); }
void ChromaWindow::contrastslider_MouseEnter() {
  showSliderValue(contrastslider, QStringLiteral("Contrast Value: "));
}
// Dragging renews the hover text with the same code as entering, so the text follows the thumb.
void ChromaWindow::contrastslider_MouseDrag() { contrastslider_MouseEnter(); }
void ChromaWindow::contrastslider_ValueChanged() { rekey(); }

void ChromaWindow::brightnessslider_Open() { brightnessslider->setValue(Setup.brightnesssliderval); }
void ChromaWindow::brightnessslider_MouseEnter() {
  showSliderValue(brightnessslider, QStringLiteral("Brightness Value: "));
}
void ChromaWindow::brightnessslider_MouseDrag() { brightnessslider_MouseEnter(); }
void ChromaWindow::brightnessslider_ValueChanged() { rekey(); }

void ChromaWindow::RedChannelSlider_Open() { RedChannelSlider->setValue(Setup.RedSliderval); }
void ChromaWindow::RedChannelSlider_MouseEnter() {
  showSliderValue(RedChannelSlider, QStringLiteral("Red Value: "));
}
// Starts the preview only; the red hover text is renewed when the pointer enters.
void ChromaWindow::RedChannelSlider_ValueChanged() { rekey(); }

void ChromaWindow::GreenChannelSlider_Open() { GreenChannelSlider->setValue(Setup.GreenSliderVal); }
void ChromaWindow::GreenChannelSlider_MouseDrag() { GreenChannelSlider_MouseEnter(); }
void ChromaWindow::GreenChannelSlider_MouseEnter() {
  showSliderValue(GreenChannelSlider, QStringLiteral("Green Value: "));
}
void ChromaWindow::GreenChannelSlider_ValueChanged() { rekey(); }

void ChromaWindow::BlueChannelSlider_Open() { BlueChannelSlider->setValue(Setup.BlueSliderVal); }
void ChromaWindow::BlueChannelSlider_MouseEnter() {
  showSliderValue(BlueChannelSlider, QStringLiteral("Blue Value: "));
}
void ChromaWindow::BlueChannelSlider_MouseDrag() { BlueChannelSlider_MouseEnter(); }
void ChromaWindow::BlueChannelSlider_ValueChanged() { rekey(); }

void ChromaWindow::grayscalecheck_Action() {
  // Grayscale and sepia exclude each other: ticking one clears the other. Clearing a box leaves
  // the other alone, so both can be off.
  if (grayscalecheck->isChecked()) sepiacheck->setChecked(false);
  rekey();
}

void ChromaWindow::sepiacheck_Action() {
  // The other half of the same rule. The other box is cleared before rekey(), so the preview never
  // reads both as ticked.
  if (sepiacheck->isChecked()) grayscalecheck->setChecked(false);
  rekey();
}

void ChromaWindow::AutoLevelsCheckBox_Action() { rekey(); }

void ChromaWindow::ResetValBtn1_Action() {
  // As in the keying reset, the flag keeps each setValue() from starting its own preview, and
  // ChromaCall() below makes one for all of them.
  ResetTheValues = true;
  brightnessslider->setValue(0);
  contrastslider->setValue(0);
  RedChannelSlider->setValue(0);
  GreenChannelSlider->setValue(0);
  BlueChannelSlider->setValue(0);
  grayscalecheck->setChecked(false);
  sepiacheck->setChecked(false);
  ChromaCall();
  ResetTheValues = false;
}

// ---- sample and background pictures ----------------------------------------------------

void ChromaWindow::OpenBtn_Action() {
  const QString path = platform::openFileDialog(QString(), kJpegFilter);
  // An empty path means that the dialog was cancelled; nothing changes and nothing is logged.
  if (path.isEmpty()) return;
  const PicturePtr picture = openAsJpeg(path);
  if (!picture) {
    // The current sample stays and nothing is recomputed.
    Setup.LogFileWrite(
        QStringLiteral("Chroma key: \"%1\" is no JPEG picture; the sample photo is unchanged.").arg(path));
    return;
  }
  // Has to be stored before NewImage(), which reads the sample from Setup. The picture is already
  // checked at this point, so a bad file never replaces a good sample.
  Setup.ChromaSample = picture;
  NewImage();
  // NewImage() only prepares the pictures; without this call the canvas would go on showing the
  // old composite.
  InitChroma();
}

void ChromaWindow::BackgroundBtn_Action() {
  const QString path = platform::openFileDialog(QString(), kJpegFilter);
  if (path.isEmpty()) return;
  const PicturePtr picture = openAsJpeg(path);
  // A file that is refused returns before the assignment, so the background that was set earlier
  // stays.
  if (!picture) {
    Setup.LogFileWrite(
        QStringLiteral("Chroma key: \"%1\" is no JPEG picture; the chroma background is unchanged.")
            .arg(path));
    return;
  }
  ChromaKeyModule::ChromaBG =
      ChromaKeyModule::ChromaThumbResize(picture, ChromaSampleCanvas->width(), ChromaSampleCanvas->height());
  ChromaCall();
}

// ---- save and cancel -----------------------------------------------------------------------

void ChromaWindow::SaveBtn_Action() {
  // Copies the controls into the Setup record in memory. The order of the assignments does not
  // matter, but all of them must be done before the signal below.
  Setup.ChromaColorMin = ColorMinSlider->myvalue;
  Setup.ChromaColorMax = ColorMaxSlider->myvalue;
  Setup.ChromaSaturationMin = SaturationMinSlider->myvalue;
  Setup.ChromaSaturationMax = SaturationMaxSlider->myvalue;
  Setup.ChromaBrightnessMin = BrightnessMinSlider->myvalue;
  Setup.ChromaBrightnessMax = BrightnessMaxSlider->myvalue;
  Setup.ChromaLuminanceMin = LuminanceMinSlider->myvalue;
  Setup.ChromaLuminanceMax = LuminanceMaxSlider->myvalue;
  Setup.ChromaBlur = Blurcheck->value();
  Setup.ChromaDropOff = DropOffSlider->myvalue;

  // Read once into a local, so Setup and the listeners of saved() receive the same values.
  const ImageAssembly::ColorSettings colour = colourValues();
  Setup.RedSliderval = colour.RedSliderval;
  Setup.GreenSliderVal = colour.GreenSliderVal;
  Setup.BlueSliderVal = colour.BlueSliderVal;
  Setup.sepiachecker = colour.sepiachecker;
  Setup.graychecker = colour.graychecker;
  Setup.AutoLevelsCheck = colour.AutoLevelsCheck;
  Setup.brightnesssliderval = colour.brightnesssliderval;
  Setup.contrastsliderval = colour.contrastsliderval;

  // True as soon as one colour setting is not neutral: red at 10 with all else at 0 and no box
  // ticked gives true, and everything at 0 and unticked gives false. The next opening uses it to
  // decide whether to load the colour controls.
  Setup.ColorAdjustCheck = Setup.RedSliderval != 0 || Setup.GreenSliderVal != 0 || Setup.BlueSliderVal != 0 ||
                           Setup.contrastsliderval != 0 || Setup.brightnesssliderval != 0 ||
                           Setup.graychecker || Setup.AutoLevelsCheck || Setup.sepiachecker;
  // Sent after Setup is complete and before the window closes, so a directly connected listener
  // can read the new values from either source.
  emit events().saved(Setup.ColorAdjustCheck, colour);
  close();
}

// The range slider and colour values stay in the controls until Save, so closing the window is
// enough to drop them.
void ChromaWindow::PushButton1_Action() { close(); }

// Escape.
void ChromaWindow::reject() { PushButton1_Action(); }

void ChromaWindow::closeEvent(QCloseEvent* e) {
  // Any close is a Cancel unless Save came first: nothing more to do.
  e->accept();
  // Qt deletes the closed window only later. Clearing the pointer now lets instance() make a new
  // one in the meantime, and the test protects a newer window's pointer.
  if (instance_ == this) instance_ = nullptr;
}

void ChromaWindow::resizeEvent(QResizeEvent* e) {
  // The base class handles the event first; the controls are then placed for the size the window
  // has now.
  QDialog::resizeEvent(e);
  placeControls();
}

void ChromaWindow::placeControls() {
  anchors_.apply(size());
  // Must come after the anchors, which place the controls from their designed rectangles. Set
  // last, the canvas keeps the size of the fitted background.
  ChromaSampleCanvas->resize(canvasSize_);
}
