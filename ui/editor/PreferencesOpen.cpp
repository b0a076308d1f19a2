// Opening the settings editor: the controls' Open handlers, Event_Open, the
// filling from the settings record and the state of a new process, and the
// previews drawn at opening.
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSlider>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/PrinterChanger.h"
#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "platform/RowWorkers.h"
#include "ui/UiPictures.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesPictureRules.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/FileTypes1.h"

namespace {

// A null picture becomes a null QImage, so callers can pass on a preview that could not be made
// without testing it first.
QImage backdropOf(const PicturePtr& pic) { return pic ? pic->toArgb() : QImage(); }

// The system's fonts as the font menu lists them: every name but the first
// and those that begin with "@".
QStringList fontMenuNames() {
  const QStringList all = QFontDatabase::families();
  QStringList out;
  for (int i = 1; i < all.size(); ++i) {
    if (!all[i].startsWith(u'@')) out << all[i];
  }
  return out;
}

}  // namespace

// The name is kept in the "iconName" property even when no picture of that name is found. In that
// case the old icon is removed, so the button never shows a picture that disagrees with its
// property.
void PreferencesWindow::setIconByName(BevelButton* b, const QString& name) {
  b->setProperty("iconName", name);
  if (PicturePtr pic = UiPicture(name))
    b->setIcon(QIcon(QPixmap::fromImage(pic->image())));
  else
    b->setIcon(QIcon());
}

// ---- Event_Open -------------------------------------------------------------

void PreferencesWindow::Event_Open() {
  setWindowTitle(QStringLiteral("Brisola™ Preferences"));
  Setup.WindowChecker = 1;
  // A new process keeps what the layout and the Open handlers put in the controls, and NewPrefsSet
  // only brings the dependent ones into step. An existing process is filled from its record.
  if (Setup.IsNewSetup)
    NewPrefsSet();
  else
    FillFromSetup();
  // FBSelectTimer is started by the box's mouse handler, not by ticking it in code, so the group
  // has to be enabled here by hand.
  if (Setup.FBPost) {
    FBCheckBox()->setChecked(true);
    FacebookGroup()->setEnabled(true);
  }
  OverlaySwitchesAfterOpening();
  OutputSwitchesAfterOpening();
  // Raised after the filling, because from 1 upwards PrintDuplicateCheckBox_Action shows a message
  // box whenever the box is ticked, and FillFromSetup ticks it from the record.
  stupidprintnotification = 1;
  // Comes after the filling, since ChromaInit picks its background from the sample pictures that
  // FillFromSetup decodes.
  ChromaInit();
  // The main window leaves the screen only now that the editor is ready to
  // take its place, so the screen is never empty while the editor fills.
  emit WindowSignals::instance().hideMainWindow();
}

// ---- the font menu ------------------------------------------------------------

namespace {

// Row 0 is the prompt and row 1 the separator, so the first font sits at row 2. The row number
// that FillFromSetup falls back on counts these two as well; changing the head of the menu shifts
// what stored numbers point to.
void fillFontMenu(PopupMenu* menu) {
  menu->clear();
  menu->addItem(QStringLiteral("Select Font..."));
  menu->insertSeparator(1);
  menu->addItems(fontMenuNames());
  menu->setCurrentIndex(0);
}

}  // namespace

// ---- filling from the settings record -----------------------------------------

void PreferencesWindow::FillFromSetup() {
  // This is a reference, not a copy. Handlers that run while the controls are being filled write
  // to the same record, so a value that one of them changes must be saved beforehand, as the font
  // is below.
  const SetupRecord& s = Setup;
  // The font menu's Change names its row in the record as soon as the menu
  // is built: keep the stored font to select it afterwards.
  const QString storedFont = Setup.TypeFontName;
  const qint32 storedFontRow = Setup.FontSelectionVal;
  SettingsNameText()->setText(s.SettingsName);
  PrintFolderText()->setText(s.PrintFolderName);
  chromacheckbox()->setChecked(s.ChromaCheck);
  BorderCheckbox()->setChecked(Setup.BorderCheck);
  WatermarkPrintsCheck()->setChecked(Setup.WatermarkCheck);
  BorderPortraitText()->setText(Setup.BorderPortraitName);
  BorderLandscapeText()->setText(Setup.BorderLandscapeName);
  ChromaPortraitText()->setText(Setup.ChromaPortraitName);
  ChromaLandscapeText()->setText(Setup.ChromaLandscapeName);
  WatermarkLandscapeText()->setText(Setup.WatermarkLandscapeName);
  WatermarkPortraitText()->setText(Setup.WatermarkPortraitName);
  BleedField()->setText(Setup.Bleed);
  ArchiveFolderCheckbox()->setChecked(Setup.ArchiveFolder);
  CompositeSaveCheckbox()->setChecked(Setup.CompositeSave);
  // Only the slider is set here. When its value changes, WhiteSpaceSlider_ValueChanged works out
  // the other framing fields from Setup.PaperWidth and redraws the preview.
  WhiteSpaceSlider()->setValue(platform::wholeNumber(Setup.WhiteSpace));
  ColorAdjustCheck()->setChecked(Setup.ColorAdjustCheck);
  grayscalecheck()->setChecked(Setup.graychecker);
  sepiacheck()->setChecked(Setup.sepiachecker);
  brightnessslider()->setValue(Setup.brightnesssliderval);
  contrastslider()->setValue(Setup.contrastsliderval);
  RedChannelSlider()->setValue(Setup.RedSliderval);
  GreenChannelSlider()->setValue(Setup.GreenSliderVal);
  BlueChannelSlider()->setValue(Setup.BlueSliderVal);
  Saturationslider()->setValue(Setup.Saturationsliderval);
  PrintImagesCheckbox()->setChecked(Setup.PrintImage);
  PrintInterruptCheckbox()->setChecked(Setup.PrintInterrupt);
  WatermarkSaveCheckbox()->setChecked(Setup.WatermarkSave);
  EvenBorderscheckbox()->setChecked(Setup.EvenBorder);
  AppendFileNameCheckbox()->setChecked(Setup.FileNameAppend);
  // Only the "on" state is applied; when names are not appended, these four controls keep the
  // state they already have.
  if (Setup.FileNameAppend) {
    PrefixTextField()->setEnabled(true);
    PrefixStatic()->setEnabled(true);
    SuffixTextField()->setEnabled(true);
    SuffixStatic()->setEnabled(true);
  }
  PrefixTextField()->setText(Setup.FilePrefix);
  SuffixTextField()->setText(Setup.FileSuffix);
  PrintFileNameBox()->setChecked(Setup.PrintFileName);
  IncludeExtensionBox()->setChecked(Setup.IncludeExtension);
  AutoLevelsCheckBox()->setChecked(Setup.AutoLevelsCheck);
  AutoIncrementCheckBox()->setChecked(Setup.AutoIncrement);
  AutoIncrementTextField()->setText(Setup.Autoincrementstartvalue);
  PrintDuplicateCheckBox()->setChecked(Setup.PrintDuplicate);
  PrintDuplicateField()->setText(Setup.PrintDuplicateCount);
  QTExtendedCheckbox()->setChecked(Setup.UsePNGFormat);
  FBCheckBox()->setChecked(Setup.FBPost);
  fillFontMenu(FontMenu());

  // Alignment: the stored side pressed with its pressed picture (anything
  // but the three words counts as "Center"), the other two released.
  BevelButton* align[3] = {AlignLeftBtn(), AlignCenterBtn(), AlignRightBtn()};
  const char* pressedIcons[3] = {"left_align_on_icon", "center_align_on_icon", "right_align_on_icon"};
  int pressed = 1;
  if (Setup.TextAlign == QLatin1String("Left"))
    pressed = 0;
  else if (Setup.TextAlign == QLatin1String("Center"))
    pressed = 1;
  else if (Setup.TextAlign == QLatin1String("Right"))
    pressed = 2;
  align[pressed]->setChecked(true);
  setIconByName(align[pressed], QLatin1String(pressedIcons[pressed]));
  // The two released buttons lose only their pressed state. Their icons are not touched, because
  // only the pressed button was given a new one above.
  for (int i = 0; i < 3; ++i) {
    if (i != pressed) align[i]->setChecked(false);
  }

  CyanSlider()->setValue(Setup.CyanVal);
  MagentaSlider()->setValue(Setup.MagentaVal);
  YellowSlider()->setValue(Setup.YellowVal);
  BoldBtn()->setChecked(Setup.BoldVal);
  // Only the "on" pictures are set for bold, underline and italic; a style that is off keeps the
  // icon its button already has.
  if (Setup.BoldVal) setIconByName(BoldBtn(), QStringLiteral("bold_on_icon"));
  UnderlineBtn()->setChecked(Setup.UnderlineVal);
  if (Setup.UnderlineVal) setIconByName(UnderlineBtn(), QStringLiteral("underline_on_icon"));
  ItalicBtn()->setChecked(Setup.ItalicVal);
  if (Setup.ItalicVal) setIconByName(ItalicBtn(), QStringLiteral("italic_on_icon"));
  FontSizeField()->setText(Setup.FontSize);
  TextBackingCheck()->setChecked(Setup.TextBackingVal);

  // The stored font by its name; an index saved on a machine with other
  // fonts would name another one. Then the stored row, else the first.
  PopupMenu* fonts = FontMenu();
  // An empty name is not looked up, and findText gives -1 for a font that is not installed. If the
  // stored row is then 57 and the menu has 40 rows, it is out of range and row 0, the prompt, is
  // selected.
  int row = storedFont.isEmpty() ? -1 : fonts->findText(storedFont, Qt::MatchExactly);
  if (row < 0) row = (storedFontRow >= 0 && storedFontRow < fonts->count()) ? storedFontRow : 0;
  fonts->setCurrentIndex(row);

  // The extension box depends on the file name box. Without printed file names it is disabled and
  // also unticked, even if the record had just ticked it above.
  if (PrintFileNameBox()->isChecked()) {
    IncludeExtensionBox()->setEnabled(true);
  } else {
    IncludeExtensionBox()->setEnabled(false);
    IncludeExtensionBox()->setChecked(false);
  }

  // One row per picture. data refers to the record's own bytes, so Setup's pictures must not
  // change while the workers run. sample, where it is set, is the member that keeps the decoded
  // backdrop for ChromaInit to use later.
  struct Slot {
    PictureCanvas* canvas;
    const QByteArray& data;
    bool jpeg;
    PicturePtr* sample;
  };
  const Slot memberSlots[] = {
      {BorderLandscapeCanvas(), Setup.BordersLandscape, false, nullptr},
      {BorderPortraitCanvas(), Setup.BordersPortrait, false, nullptr},
      {ChromaLandscapeCanvas(), Setup.ChromaLandscape, true, &LandscapeSampleImage},
      {ChromaPortraitCanvas(), Setup.ChromaPortrait, true, &PortraitSampleImage},
      {watermarkLandscapeCanvas(), Setup.WatermarkLandscape, false, nullptr},
      {watermarkPortraitCanvas(), Setup.WatermarkPortrait, false, nullptr},
  };
  // The six pictures side by side on the row workers, each at the size it
  // is drawn: a backdrop is decoded once, at the smallest JPEG scale that
  // still covers the chroma preview, for its thumbnail and that preview (the
  // chroma window decodes it whole when it opens). Damaged bytes give no
  // thumbnail; the opening goes on.
  constexpr int kSlots = static_cast<int>(std::size(memberSlots));
  // Each worker writes only the elements of its own slots, so no lock is needed. The loop further
  // down reads both arrays and therefore counts on parallelFor having finished every slot before
  // it returns.
  PicturePtr thumbs[kSlots];
  PicturePtr samples[kSlots];
  // The canvas size is read here, before the workers start, because widgets may only be used on
  // the GUI thread. For the same reason the backdrops are set in the later loop and not by the
  // workers.
  const QSize preview = ChromaSampleCanvas()->size();
  platform::parallelFor(
      kSlots,
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
          const Slot& slot = memberSlots[i];
          if (slot.data.isEmpty()) continue;
          // Each slot gets a record of its own. Were the workers to use Setup, they would
          // overwrite one another's ImageTemp while running side by side.
          SetupRecord scratch;  // ThumbResize leaves its picture in ImageTemp
          if (slot.sample) {
            samples[i] = platform::decodeJpegCovering(slot.data, preview.width(), preview.height());
            if (scratch.ThumbResizeJPG(samples[i])) thumbs[i] = scratch.ImageTemp;
          } else if (slot.jpeg ? scratch.ThumbResizeJPG(slot.data) : scratch.ThumbResize(slot.data)) {
            thumbs[i] = scratch.ImageTemp;
          }
        }
      },
      1);
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = memberSlots[i];
    // A slot without data is passed over in silence: its canvas keeps the backdrop it has, and its
    // sample member is not cleared. Only bytes that are present but unreadable reach the log
    // below.
    if (slot.data.isEmpty()) continue;
    if (slot.sample) *slot.sample = samples[i];
    // After the loop ImageTemp holds the thumbnail of the last slot that had data, or null if that
    // picture could not be read.
    Setup.ImageTemp = thumbs[i];
    if (thumbs[i]) {
      slot.canvas->setBackdrop(backdropOf(thumbs[i]));
    } else {
      // Said once, at the opening; the bytes stay as they are and Ok
      // writes them back unchanged.
      platform::log(QStringLiteral("The picture of %1 of process \"%2\" (%3 bytes) could not be read as a "
                                   "picture; it is kept as it is.")
                        .arg(slot.canvas->objectName(), Setup.SettingsName)
                        .arg(slot.data.size()));
    }
  }

  // Called here as well as from the slider's handler, because a slider set to the value it already
  // has reports no change. The colour preview after it reads the controls and not the record, so
  // it must follow the filling of the sliders and boxes.
  WhiteFrame();
  ColorAdjBG = PrefsColorAdjustment(Setup.ColorAdjustCanvasImage, true);
  WhitespaceFrameCanvas()->setBackdrop(backdropOf(WhiteFrameBG));
  Colorsamplecanvas()->setBackdrop(backdropOf(ColorAdjBG));
}

// ---- a new process ----------------------------------------------------------------

void PreferencesWindow::NewPrefsSet() {
  Setup.WindowChecker = 1;
  // Gives every control in a list the state of the box it depends on. The boxes are read as they
  // stand, so these calls hold for whatever the layout or an Open handler has ticked.
  auto follow = [](bool on, std::initializer_list<QWidget*> controls) {
    for (QWidget* w : controls) w->setEnabled(on);
  };
  follow(BorderCheckbox()->isChecked(),
         {BorderLandscapeCanvas(), BorderPortraitCanvas(), StaticText8(), StaticText11(),
          BorderLandscapeText(), BorderPortraitText(), BorderLandscapeBtn(), BorderPortraitBtn()});
  if (chromacheckbox()->isChecked()) {
    follow(true, {LandscapeGroup(), PortraitGroup()});
  } else {
    follow(false, {ChromaLandscapeCanvas(), LandscapeGroup(), PortraitGroup()});
  }
  follow(
      WatermarkPrintsCheck()->isChecked(),
      {watermarkLandscapeCanvas(), watermarkPortraitCanvas(), StaticText9(), StaticText15(),
       WatermarkLandscapeText(), WatermarkPortraitText(), watermarkLandscapeBtn(), watermarkPortraitBtn()});
  follow(ColorAdjustCheck()->isChecked(),
         {imageselecttext(), colorsamplebtn(), grayscalecheck(), sepiacheck(), BrightnessText(),
          brightnessslider(), ContrastText(), contrastslider(), BandCGroup(), RGBGroup(), SaturationText(),
          Saturationslider(), Colorsamplecanvas(), AutoLevelsCheckBox()});
  // The suggested name is one past the number of processes: a count of 0 gives "Settings 1" and a
  // count of 3 gives "Settings 4". It is worked out from the count alone.
  SettingsNameText()->setText(Setup.SettingsListCount == 0
                                  ? QStringLiteral("Settings 1")
                                  : QStringLiteral("Settings %1").arg(Setup.SettingsListCount + 1));
  WhiteFrame();
  // Reads the colour controls as they stand, which is why nothing is passed here but the sample
  // picture and the wish for its mask.
  ColorAdjBG = PrefsColorAdjustment(Setup.ColorAdjustCanvasImage, true);
  WhitespaceFrameCanvas()->setBackdrop(backdropOf(WhiteFrameBG));
  Colorsamplecanvas()->setBackdrop(backdropOf(ColorAdjBG));
  stupidprintnotification = 1;
}

// ---- previews -----------------------------------------------------------------------

PicturePtr PreferencesWindow::PrefsColorAdjustment(const PicturePtr& pic, bool useMask) {
  // The settings come from the tab's controls, so the preview shows choices that are not saved
  // yet. The result is null when there is no picture or when a step fails, and callers must be
  // ready for that; backdropOf is.
  if (!pic) return nullptr;
  const bool gray = grayscalecheck()->isChecked();
  // Grayscale wins: with both boxes ticked, sepia counts as off.
  const bool sepia = !gray && sepiacheck()->isChecked();
  PicturePtr p = ImageAssembly::ColorAdjustment(
      pic, gray, sepia, RedChannelSlider()->value(), GreenChannelSlider()->value(),
      BlueChannelSlider()->value(), contrastslider()->value(), brightnessslider()->value(), false);
  if (!p) return nullptr;
  if (AutoLevelsCheckBox()->isChecked()) {
    // The preview levels last, after brightness.
    p = platform::autoLevels(*p);
    if (!p) return nullptr;
  }
  // The mask is painted at its own size from the top left corner, without scaling, so it has to
  // match the sample picture to cover it. The painter ends with this block, before the picture is
  // returned.
  if (useMask && Setup.CACIMask) {
    PicturePtr mask = p->ensureMask();
    QPainter painter(&mask->image());
    painter.drawImage(0, 0, Setup.CACIMask->image());
  }
  return p;
}

// Draws the framing preview from the controls alone and leaves it both in WhiteFrameBG and on the
// canvas. The frame's width comes from the slider, while the percentage text only decides whether
// the even-border choice takes effect.
void PreferencesWindow::WhiteFrame() {
  PictureCanvas* canvas = WhitespaceFrameCanvas();
  const int p = WhiteSpaceSlider()->value();
  const double typed = platform::numberValue(WhiteSpaceText()->text());
  // The ticked box is not enough: the typed percentage must lie strictly between 9 and 100. So 9
  // and 100 give ordinary borders, and 10 or 9.5 gives even ones.
  const bool even = EvenBorderscheckbox()->isChecked() && typed > 9 && typed < 100;
  PicturePtr silhouette = UiPicture(QStringLiteral("silhouette"));
  PicturePtr frame;
  if (silhouette) {
    PicturePtr fitted = silhouette;
    // The silhouette is stretched to the canvas without keeping its proportions, so that the frame
    // is worked out at exactly the size shown. A picture that already fits is used as it is, which
    // saves a smooth scaling on each slider step.
    if (silhouette->width() != canvas->width() || silhouette->height() != canvas->height()) {
      fitted = Picture::fromImage(
          silhouette->image().scaled(canvas->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    frame = ImageAssembly::WhiteFrame(fitted, p, even);
  }
  // Without the silhouette, or if the framing fails, a plain white picture of the canvas size
  // takes its place, so the painter below always has something to draw on.
  if (!frame) {
    frame = Picture::create(canvas->width(), canvas->height(), 24);
    frame->image().fill(Qt::white);
  }
  {
    // The outline of the window's size from the frame's corner: only its
    // top and left edges fall on the preview.
    QPainter painter(&frame->image());
    painter.setPen(QGuiApplication::palette().color(QPalette::Highlight));
    // width() and height() are the window's, not the canvas's. In a window 800 wide the outline
    // runs from x = 0 to x = 799, past the right edge of a narrower preview, where it is clipped.
    painter.drawRect(0, 0, width() - 1, height() - 1);
  }
  WhiteFrameBG = frame;
  canvas->setBackdrop(backdropOf(WhiteFrameBG));
}

// Prepares the two pictures of the chroma preview, the background and the sample, and then has
// ChromaCall combine them. ChromaCall runs on both paths, because it also writes the defaults of a
// new process.
void PreferencesWindow::ChromaInit() {
  PicturePtr sample = Setup.ChromaSample;
  if (!sample) {
    // Without a sample the last preview stays (a new process still gets its
    // chroma defaults).
    ChromaCall();
    return;
  }
  // Only a sample wider than it is high takes the landscape backdrop: 600 by 400 does, while 400
  // by 600 and a square 500 by 500 take the portrait one. If the process has no backdrop for that
  // side, the chroma module's own background is used.
  PicturePtr backdrop = sample->height() < sample->width() ? LandscapeSampleImage : PortraitSampleImage;
  if (!backdrop) backdrop = ChromaKeyModule::ChromaBG;
  PictureCanvas* canvas = ChromaSampleCanvas();
  // Both pictures are prepared for the same canvas size, and both must be ready before ChromaCall,
  // which reads them from the members.
  ChromaBGSample = ChromaKeyModule::ChromaThumbResize(backdrop, canvas->width(), canvas->height());
  ChromaImageSample = ChromaKeyModule::ChromaThumbResize(sample, canvas->width(), canvas->height());
  ChromaCall();
}

// Recomputes the preview from the record's key values and the pictures that ChromaInit left, so it
// can run again after a value changes without resizing anything.
void PreferencesWindow::ChromaCall() {
  // The defaults go in once, before the key is read from Setup below. Clearing the flag keeps
  // later calls from overwriting values chosen since then.
  if (newChromaSetup_) {
    Setup.ChromaColorMin = 0.1775956284153005;
    Setup.ChromaColorMax = 0.4781420765027322;
    Setup.ChromaSaturationMin = 0.2377049180327869;
    Setup.ChromaSaturationMax = 1;
    Setup.ChromaBrightnessMin = 0.1775956284153005;
    Setup.ChromaBrightnessMax = 1;
    Setup.ChromaLuminanceMin = 0.1775956284153005;
    Setup.ChromaLuminanceMax = 0.4781420765027322;
    Setup.ChromaDropOff = -1;
    Setup.ChromaBlur = 0;
    newChromaSetup_ = false;
  }
  // No background has been prepared yet, so there is nothing to combine and the canvas keeps what
  // it shows.
  if (!ChromaBGSample) return;
  // The record's key values as the pass reads them; the tab's preview has no
  // colour step.
  const ImageAssembly::ChromaKeyValues key = ImageAssembly::ChromaOf(Setup);
  ChromaComposite = ChromaKeyModule::ChromaPreview(ChromaImageSample, ChromaBGSample, key, std::nullopt);
  ChromaSampleCanvas()->setBackdrop(backdropOf(ChromaComposite));
}

// ---- Open handlers ----------------------------------------------------------------

void PreferencesWindow::acceptDrops(const char* controlName, const QString& type) {
  // Notes the type under the control's name and lets its widget take drops. The type must equal
  // the Name of one of the three file types in the loop; any other text is noted but not
  // registered with the kit. Calling this again for the same control adds a further type to its
  // list.
  const QString name = QString::fromLatin1(controlName);
  dropTypes_[name] << type;
  if (auto* w = qobject_cast<QWidget*>(control(name))) {
    w->setAcceptDrops(true);
    // The kit delivers a drop only of a kind the control names.
    for (const FileType* t : {&FileTypes1::pSpecialFolder, &FileTypes1::pImagePng, &FileTypes1::pImageJpeg})
      if (t->Name == type) kit::EventBinder::acceptFileDrop(w, *t);
  }
}

void PreferencesWindow::BorderLandscapeText_Open() {
  BorderLandscapeText()->maxsize = 11;
  acceptDrops("BorderLandscapeText", QStringLiteral("image/png"));
}
void PreferencesWindow::BorderPortraitText_Open() {
  BorderPortraitText()->maxsize = 11;
  acceptDrops("BorderPortraitText", QStringLiteral("image/png"));
}
void PreferencesWindow::BorderLandscapeCanvas_Open() {
  acceptDrops("BorderLandscapeCanvas", QStringLiteral("image/png"));
}
void PreferencesWindow::BorderPortraitCanvas_Open() {
  acceptDrops("BorderPortraitCanvas", QStringLiteral("image/png"));
}
void PreferencesWindow::ChromaSampleCanvas_Open() {}
// The two chroma groups take JPEG files, unlike the PNG of the borders and watermarks, in line
// with FillFromSetup, which decodes the stored chroma backdrops as JPEG. The whole group is the
// drop target, not just its canvas.
void PreferencesWindow::LandscapeGroup_Open() { acceptDrops("LandscapeGroup", QStringLiteral("image/jpeg")); }
void PreferencesWindow::ChromaLandscapeText_Open() { ChromaLandscapeText()->maxsize = 11; }
void PreferencesWindow::PortraitGroup_Open() { acceptDrops("PortraitGroup", QStringLiteral("image/jpeg")); }
void PreferencesWindow::ChromaPortraitText_Open() { ChromaPortraitText()->maxsize = 11; }
void PreferencesWindow::PrintFolderText_Open() {
  PrintFolderText()->maxsize = 11;
  acceptDrops("PrintFolderText", QStringLiteral("special/folder"));
}
void PreferencesWindow::SettingsNameText_Open() {}
void PreferencesWindow::SelectFolderBtn_Open() {
  // Judges the menus and the folder text as they stand when this handler runs. It only ever
  // enables the button; a failed test leaves it as it is.
  if (editor::rules::okAvailable(PrintSizePop()->currentText(), PrinterPop()->currentText(),
                                 PrintFolderText()->text()))
    SavePrefsBtn()->setEnabled(true);
}

void PreferencesWindow::FontGroup_Open() {
  // An existing process gets its font menu, alignment and size from FillFromSetup, so these
  // starting values are for a new one only.
  if (!Setup.IsNewSetup) return;
  fillFontMenu(FontMenu());
  AlignCenterBtn()->setChecked(true);
  setIconByName(AlignCenterBtn(), QStringLiteral("center_align_on_icon"));
  FontSizeField()->setText(QStringLiteral("22"));
}

void PreferencesWindow::Colorsamplecanvas_Open() {}
// NewPrefsSet sets none of the colour sliders, so for a new process it is these Open handlers that
// bring in the record's values. The number fields beside the sliders are filled from the same
// members, which makes both agree at opening.
void PreferencesWindow::BlueChannelSlider_Open() { BlueChannelSlider()->setValue(Setup.BlueSliderVal); }
void PreferencesWindow::GreenChannelSlider_Open() { GreenChannelSlider()->setValue(Setup.GreenSliderVal); }
void PreferencesWindow::GreenTextField_Open() {
  GreenTextField()->setText(platform::numberText(Setup.GreenSliderVal));
}
void PreferencesWindow::RedChannelSlider_Open() { RedChannelSlider()->setValue(Setup.RedSliderval); }
void PreferencesWindow::RedTextField_Open() {
  RedTextField()->setText(platform::numberText(Setup.RedSliderval));
}
void PreferencesWindow::BlueTextField_Open() {
  BlueTextField()->setText(platform::numberText(Setup.BlueSliderVal));
}
void PreferencesWindow::contrastslider_Open() { contrastslider()->setValue(Setup.contrastsliderval); }
void PreferencesWindow::TextFieldContrast_Open() {
  TextFieldContrast()->setText(platform::numberText(Setup.contrastsliderval));
}
void PreferencesWindow::TextFieldBrightness_Open() {
  TextFieldBrightness()->setText(platform::numberText(Setup.brightnesssliderval));
}
void PreferencesWindow::brightnessslider_Open() { brightnessslider()->setValue(Setup.brightnesssliderval); }
void PreferencesWindow::ValueText_Open() { ValueText()->setPlainText(Setup.QRStringVal); }

void PreferencesWindow::MarginSizeText_Open() {
  // The margin shown is at least 1: a stored 0 appears as "1", a stored 4 as "4".
  MarginSizeText()->setText(Setup.QRMarginSize >= 1 ? platform::numberText(Setup.QRMarginSize)
                                                    : QStringLiteral("1"));
}
void PreferencesWindow::CorrectionLevel_Open() {
  const int row =
      CorrectionLevel()->findText(Setup.QRCorrectionValue, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // A stored level that the menu does not list leaves the current row selected.
  if (row >= 0) CorrectionLevel()->setCurrentIndex(row);
}
void PreferencesWindow::DotSizeText_Open() {
  // The dot size has a lower limit of 3: a stored 2 appears as "3", a stored 5 as "5".
  DotSizeText()->setText(Setup.QRDotSize >= 3 ? platform::numberText(Setup.QRDotSize) : QStringLiteral("3"));
}
void PreferencesWindow::QRLandscapeCheckbox_Open() {
  QRLandscapeCheckbox()->setChecked(Setup.QRLandscapeCrop);
}
void PreferencesWindow::QRPortraitCheckbox_Open() { QRPortraitCheckbox()->setChecked(Setup.QRPortraitCrop); }
void PreferencesWindow::QRAppendNameCheckbox_Open() {
  QRAppendNameCheckbox()->setChecked(Setup.QRAppendName);
}

void PreferencesWindow::FromFieldText_Open() { FromFieldText()->setText(Setup.EmailFromField); }
void PreferencesWindow::SubjectFieldText_Open() { SubjectFieldText()->setText(Setup.EmailSubject); }
void PreferencesWindow::BodyFieldText_Open() { BodyFieldText()->setPlainText(Setup.EmailBody); }
void PreferencesWindow::ToFieldText_Open() { ToFieldText()->setText(Setup.EmailToField); }
void PreferencesWindow::SMTPServerField_Open() { SMTPServerField()->setText(Setup.EmailSMTPServer); }
void PreferencesWindow::SMTPPortField_Open() {
  // A new process keeps "465" and the ticked SSL box of the layout; an
  // existing one shows what it stored.
  if (Setup.IsNewSetup) return;
  SMTPPortField()->setText(Setup.EmailSMTPPort);
  SSLCHeckbox()->setChecked(Setup.EmailSSL);
}
void PreferencesWindow::UserNameField_Open() { UserNameField()->setText(Setup.EmailUserName); }
void PreferencesWindow::PasswordField_Open() { PasswordField()->setText(Setup.EmailPassword); }
void PreferencesWindow::EmailSendCheckbox_Open() {
  EmailSendCheckbox()->setChecked(Setup.EmailSend);
  // The send rule holds whether or not the value changed.
  EmailSendCheckbox_Action();
}

void PreferencesWindow::PrintSizePop_Open() { PopulatePaperSize(); }

void PreferencesWindow::PopulatePaperSize() {
  PopupMenu* menu = PrintSizePop();
  menu->clear();
  QStringList names;
  // Without the paper database the list of names stays empty, and printSizeRows still supplies
  // whatever rows it gives for no presets.
  if (platform::Database* db = App::PaperSizeDB.get()) {
    platform::RecordSet rs = db->select(
        QStringLiteral("SELECT Name, PageHeight, PageWidth, ID, Blank2, Blank3, Blank4, Blank5 FROM Paper"));
    for (; rs.isValid() && !rs.eof(); rs.moveNext()) names << rs.text(QStringLiteral("Name"));
  }
  for (const editor::rules::MenuRow& row :
       editor::rules::printSizeRows(Setup.IsNewSetup, Setup.PrintSize, names)) {
    if (row.separator)
      menu->insertSeparator(menu->count());
    else
      menu->addItem(row.text);
  }
  // The first row is selected whatever the process has stored, so printSizeRows, which is given
  // the stored size, decides by its order what the menu shows at opening.
  menu->setCurrentIndex(0);
}

void PreferencesWindow::PrinterPop_Open() {
  PopupMenu* menu = PrinterPop();
  menu->clear();
  menu->addItem(editor::rules::kSelectPrinter);
  // One row per printer name; a comma inside a name splits nothing.
  menu->addItems(PrinterChanger::PrinterNames());
  // The menu shows the printer the process prints on, found by its name. A
  // stored printer that is no longer installed shows the placeholder, never
  // another printer's row by its stored number: the process would still
  // print to the missing one. The stored name stays in the record unless
  // the operator chooses anew, and Ok asks for a printer while printing is on.
  const int row = Setup.PrinterName.isEmpty()
                      ? -1
                      : menu->findText(Setup.PrinterName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Row 0 is the placeholder, so both "not found" (-1) and a match on the placeholder's own text
  // end there.
  menu->setCurrentIndex(row > 0 ? row : 0);
  // Set after the menu is filled. PrinterPop_Change writes the record and opens the page setup
  // only when this or ShowPrinterPop is set, so with it set earlier, selecting the stored printer
  // above could bring up that dialog.
  Setup.TruePrintSelect = true;
}

void PreferencesWindow::LandScapeCropCheckbox_Open() {
  LandScapeCropCheckbox()->setChecked(Setup.LandscapeCrop);
}
void PreferencesWindow::PortraitCropCheckbox_Open() {
  PortraitCropCheckbox()->setChecked(Setup.PortraitCrop);
}

// The group rule holds whether or not the value changed.
void PreferencesWindow::QRPrintOnCheckBox_Open() {
  QRPrintOnCheckBox()->setChecked(Setup.QRPrintOn);
  // setChecked reports only a change. If the stored value equals the one the box already has, no
  // handler runs, and without this call the group would keep its previous state.
  QRPrintOnCheckBox_Action();
}
void PreferencesWindow::QRCompositeOnCheckBox_Open() {
  QRCompositeOnCheckBox()->setChecked(Setup.QRCompositeOn);
  QRCompositeOnCheckBox_Action();
}
void PreferencesWindow::WatermarkLandscapeText_Open() {
  WatermarkLandscapeText()->maxsize = 11;
  acceptDrops("WatermarkLandscapeText", QStringLiteral("image/png"));
}
void PreferencesWindow::WatermarkPortraitText_Open() {
  WatermarkPortraitText()->maxsize = 11;
  acceptDrops("WatermarkPortraitText", QStringLiteral("image/png"));
}
void PreferencesWindow::watermarkLandscapeCanvas_Open() {
  acceptDrops("watermarkLandscapeCanvas", QStringLiteral("image/png"));
}
void PreferencesWindow::watermarkPortraitCanvas_Open() {
  acceptDrops("watermarkPortraitCanvas", QStringLiteral("image/png"));
}

void PreferencesWindow::PageCheckbox_Open() { PageCheckbox()->setChecked(FBProperties.IsPage); }
void PreferencesWindow::AlbumCheckbox_Open() { AlbumCheckbox()->setChecked(FBProperties.IsAlbum); }
void PreferencesWindow::accesstokentxt_Open() {
  QLabel* label = accesstokentxt();
  // "Loaded" means only that a token is stored; Facebook is not asked whether it still holds.
  const bool loaded = !FBProperties.Token.isEmpty();
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, loaded ? QColor(33, 245, 33) : QColor(183, 0, 0));
  label->setPalette(pal);
  label->setText(loaded ? QStringLiteral("Loaded") : QStringLiteral("Not Set"));
  TokenReqText()->setVisible(loaded);
}
void PreferencesWindow::StaticText37_Open() {
  StaticText37()->setText(QStringLiteral(
      "To post photos to Facebook, you will need to request an Access Token for the account you wish to "
      "post.\nBy default, Brisola will attempt to connect to the Facebook account that was logged into "
      "last. If no account is found, you will be prompted to log in and approve access."));
}
void PreferencesWindow::PrintTestBtn_Open() {
  // Without a stored page setup the button starts disabled, with the reason in its tooltip.
  // PrintSizeRules later sets both again from the chosen size, the printer and the page setup.
  if (Setup.PrinterSetupSettings.isEmpty()) {
    PrintTestBtn()->setEnabled(false);
    PrintTestBtn()->setToolTip(QStringLiteral("You need to setup your printer before printing a test."));
  }
}
// Box and flag have the same sense here and in OptOutCheckbox_Action, so the two handlers must
// change together.
void PreferencesWindow::OptOutCheckbox_Open() { OptOutCheckbox()->setChecked(FBProperties.FBAskToPost); }
void PreferencesWindow::Saturationslider_Open() { Saturationslider()->setValue(Setup.Saturationsliderval); }
void PreferencesWindow::TextFieldSaturation_Open() {
  TextFieldSaturation()->setText(platform::numberText(Setup.Saturationsliderval));
}
void PreferencesWindow::PostToAcct_Open() { PostToAcct()->setText(FBProperties.FBAcctName); }
// Field and token hold the same text after this, so if TokenTimer_Action copies the field back,
// the token stays as it was.
void PreferencesWindow::CustomTokenField_Open() { CustomTokenField()->setText(FBProperties.Token); }
void PreferencesWindow::FBAppIDText_Open() { FBAppIDText()->setText(FBProperties.ClientID); }
void PreferencesWindow::WhitespaceFrameCanvas_Open() {}

// ---- IncrementValPatch ---------------------------------------------------------------

void PreferencesWindow::IncrementValPatch() {
  QLineEdit* field = AutoIncrementTextField();
  const QString patched = editor::rules::startValueOnSave(field->text());
  // Written only when the rule changed something, because setText moves the cursor to the end and
  // clears the field's undo history.
  if (patched != field->text()) field->setText(patched);
}
