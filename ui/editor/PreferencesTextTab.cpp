// The settings editor's Text tab: the output file naming (prefix, suffix and
// the counter's start value) and the caption style with its colour swatch
// and preview. The preview is drawn by the same engine calls as the printed
// caption; it reads the controls, not the settings record.
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace R = editor::rules;

// ---- file naming ------------------------------------------------------------------

void PreferencesWindow::PrefixTextField_TextChange() { Setup.FilePrefix = PrefixTextField()->text(); }
// Stored on every text change, so the record follows the typing without waiting for the field to
// lose focus.
void PreferencesWindow::SuffixTextField_TextChange() { Setup.FileSuffix = SuffixTextField()->text(); }

bool PreferencesWindow::AppendFileNameCheckbox_MouseDown(int, int) {
  // Runs before the toggle: acts for the state the box is about to take.
  const bool on = !AppendFileNameCheckbox()->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{PrefixStatic(), PrefixTextField(), SuffixStatic(), SuffixTextField()})
    w->setEnabled(on);
  // An unticked box reads false at the press, so true is stored and the four naming controls are
  // enabled; a ticked one gives false and greys them.
  Setup.FileNameAppend = on;
  // False leaves the press unclaimed, so the box still toggles itself and ends in the state just
  // stored.
  return false;
}

// Unlike the MouseDown handlers, this runs after the toggle, so isChecked() is taken as it stands,
// without negation.
void PreferencesWindow::AutoIncrementCheckBox_Action() {
  const bool on = AutoIncrementCheckBox()->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{AutoIncrementStatic(), AutoIncrementTextField(),
                                                    AutoIncrementArrows()})
    w->setEnabled(on);
  Setup.AutoIncrement = on;
}

// Called before the box toggles, hence the negation: a ticked box stores false. Setting the box by
// code does not come through here.
bool PreferencesWindow::IncludeExtensionBox_MouseDown(int, int) {
  Setup.IncludeExtension = !IncludeExtensionBox()->isChecked();
  return false;
}

// Shared end of the arrows and of leaving the field. Writing the same text to the field and the
// record keeps the two equal after the rules have adjusted it.
void PreferencesWindow::setStartValue(const QString& text) {
  AutoIncrementTextField()->setText(text);
  Setup.Autoincrementstartvalue = text;
}

void PreferencesWindow::AutoIncrementArrows_Up() {
  setStartValue(R::startValueUp(AutoIncrementTextField()->text()));
}
void PreferencesWindow::AutoIncrementArrows_Down() {
  setStartValue(R::startValueDown(AutoIncrementTextField()->text()));
}
// Typed text reaches the record here, after the rule has passed over it, and not on each
// keystroke.
void PreferencesWindow::AutoIncrementTextField_LostFocus() {
  setStartValue(R::startValueOnLostFocus(AutoIncrementTextField()->text()));
}
// The arrows take no keyboard focus: keys step nothing.
bool PreferencesWindow::AutoIncrementArrows_KeyDown(const QString&) { return false; }
void PreferencesWindow::AutoIncrementArrows_KeyUp(const QString&) {}

QString PreferencesWindow::CheckStringNumberOnly(const QString& text) {
  return R::CheckStringNumberOnly(text);
}

// ---- caption switch and colour ------------------------------------------------------

void PreferencesWindow::PrintFileNameBox_Action() {
  const bool on = PrintFileNameBox()->isChecked();
  IncludeExtensionBox()->setEnabled(on);
  // Switching the caption off also drops the extension option. The record is written by hand
  // because setChecked() does not run IncludeExtensionBox_MouseDown. Switching the caption on
  // again enables the box but leaves it unticked.
  if (!on) {
    IncludeExtensionBox()->setChecked(false);
    Setup.IncludeExtension = false;
  }
  Setup.PrintFileName = on;
  FontGroup()->setEnabled(on);
  ColorGroup()->setEnabled(on);
}

// value refers to a field of Setup, so the assignment updates the record directly. It must come
// with the field text and before the redraw, so that slider, number and record agree.
void PreferencesWindow::colourSliderChanged(QSlider* slider, QLineEdit* field, qint32& value) {
  field->setText(QString::number(slider->value()));
  value = slider->value();
  TextColor();
}

// Each slider is tied to the field of another colour name: Cyan with Red, Magenta with Green,
// Yellow with Blue. The same pairs are used when a field is left or Return is pressed, so change
// them together.
void PreferencesWindow::CyanSlider_ValueChanged() {
  colourSliderChanged(CyanSlider(), RedField(), Setup.CyanVal);
}
void PreferencesWindow::MagentaSlider_ValueChanged() {
  colourSliderChanged(MagentaSlider(), GreenField(), Setup.MagentaVal);
}
void PreferencesWindow::YellowSlider_ValueChanged() {
  colourSliderChanged(YellowSlider(), BlueField(), Setup.YellowVal);
}

// The rule gives either a number for the slider or a replacement text for the field.
void PreferencesWindow::colourFieldLeft(QLineEdit* field, QSlider* slider) {
  const R::ColourFieldResult r = R::colourFieldOnLostFocus(field->text());
  if (r.sliderValue) {
    // A changed slider value runs the slider's handler, which rewrites the field, the record and
    // the swatch; nothing more is needed here.
    slider->setValue(*r.sliderValue);
    return;
  }
  // Without a slider value, slider and record keep their last number. The field gets its
  // replacement text before the caution appears.
  field->setText(r.fieldText);
  if (r.warn) platform::messageBox(R::kColourRangeMessage, platform::DialogIcon::Caution);
}

void PreferencesWindow::RedField_LostFocus() { colourFieldLeft(RedField(), CyanSlider()); }
void PreferencesWindow::GreenField_LostFocus() { colourFieldLeft(GreenField(), MagentaSlider()); }
void PreferencesWindow::BlueField_LostFocus() { colourFieldLeft(BlueField(), YellowSlider()); }

namespace {
// Two characters count as Return: 13, the carriage return, and 3.
bool isReturn(const QString& key) { return key == QString(QChar(13)) || key == QString(QChar(3)); }
}  // namespace

bool PreferencesWindow::colourFieldKey(const QString& key, QLineEdit* field, QSlider* slider) {
  // Return applies the number at once; the slider holds its own range.
  if (isReturn(key)) slider->setValue(platform::wholeNumberValue(field->text()));
  // The key is not claimed, even after Return, so the field still handles it. This path shows no
  // range message, unlike leaving the field.
  return false;
}

bool PreferencesWindow::RedField_KeyDown(const QString& key) {
  return colourFieldKey(key, RedField(), CyanSlider());
}
bool PreferencesWindow::GreenField_KeyDown(const QString& key) {
  return colourFieldKey(key, GreenField(), MagentaSlider());
}
bool PreferencesWindow::BlueField_KeyDown(const QString& key) {
  return colourFieldKey(key, BlueField(), YellowSlider());
}

// Draws the first swatch and preview. Every control is created before the Open handlers run, so
// TextColor can already read the sliders, font controls and buttons.
void PreferencesWindow::TextColorCanvas_Open() { TextColor(); }

// ---- font, size and backing ------------------------------------------------------------

void PreferencesWindow::FontMenu_Change() {
  Setup.TypeFontName = FontMenu()->currentText();
  TextColor();
}

// The size is stored at each change, but the preview waits for Return, an arrow or leaving the
// field, so half-typed sizes are not drawn.
void PreferencesWindow::FontSizeField_TextChange() { Setup.FontSize = FontSizeField()->text(); }

bool PreferencesWindow::FontSizeField_KeyDown(const QString& key) {
  if (isReturn(key)) TextColor();
  return false;
}

void PreferencesWindow::FontSizeField_LostFocus() { TextColor(); }

// Only the field is written here; storing the size belongs to FontSizeField_TextChange.
void PreferencesWindow::FontSizeArrows_Up() {
  FontSizeField()->setText(R::fontSizeUp(FontSizeField()->text()));
  TextColor();
}
void PreferencesWindow::FontSizeArrows_Down() {
  FontSizeField()->setText(R::fontSizeDown(FontSizeField()->text()));
  TextColor();
}

void PreferencesWindow::TextBackingCheck_Action() {
  Setup.TextBackingVal = TextBackingCheck()->isChecked();
  TextColor();
}

// ---- style and alignment buttons ---------------------------------------------------------

void PreferencesWindow::styleButtonToggled(BevelButton* button, const char* onIcon, const char* offIcon,
                                           bool& value) {
  // The button has already toggled, so its state is the new one. value refers to the Setup flag,
  // which also picks the icon.
  value = button->isChecked();
  setIconByName(button, QLatin1String(value ? onIcon : offIcon));
  TextColor();
}

void PreferencesWindow::BoldBtn_Action() {
  styleButtonToggled(BoldBtn(), "bold_on_icon", "bold_off_icon", Setup.BoldVal);
}
void PreferencesWindow::UnderlineBtn_Action() {
  styleButtonToggled(UnderlineBtn(), "underline_on_icon", "underline_off_icon", Setup.UnderlineVal);
}
void PreferencesWindow::ItalicBtn_Action() {
  styleButtonToggled(ItalicBtn(), "italic_on_icon", "italic_off_icon", Setup.ItalicVal);
}

namespace {
// Both icon tables are indexed by side: 0 left, 1 center, 2 right. The order must match the
// visible array and the side numbers passed by the handlers below.
const char* const kAlignUp[3] = {"left_align_icon", "center_align_icon", "right_align_icon"};
const char* const kAlignDown[3] = {"left_align_on_icon", "center_align_on_icon", "right_align_on_icon"};
}  // namespace

void PreferencesWindow::alignButtonToggled(int side, BevelButton* clicked) {
  BevelButton* visible[3] = {AlignLeftBtn(), AlignCenterBtn(), AlignRightBtn()};
  R::AlignButtons before;
  // Read after the click has toggled its button. With Left down and Center clicked, before holds
  // true, true, false.
  for (int i = 0; i < 3; ++i) before.down[i] = visible[i]->isChecked();
  // Taken from the clicked button itself, since it may be one of the "1" buttons, whose state is
  // not in before.
  const bool down = clicked->isChecked();
  const R::AlignButtons after = R::alignAfterToggle(before, side, down);
  for (int i = 0; i < 3; ++i) {
    if (i == side) continue;
    if (after.down[i] != before.down[i]) {
      visible[i]->setChecked(after.down[i]);
      // The up icon is used for every changed neighbour, which relies on the rule only releasing
      // other buttons, never pressing them.
      setIconByName(visible[i], QLatin1String(kAlignUp[i]));
    }
  }
  setIconByName(clicked, QLatin1String(down ? kAlignDown[side] : kAlignUp[side]));
  // The name comes from side alone, whether the click pressed or released the button.
  Setup.TextAlign = R::alignmentName(side);
  TextColor();
}

void PreferencesWindow::AlignLeftBtn_Action() { alignButtonToggled(0, AlignLeftBtn()); }
void PreferencesWindow::AlignCenterBtn_Action() { alignButtonToggled(1, AlignCenterBtn()); }
void PreferencesWindow::AlignRightBtn_Action() { alignButtonToggled(2, AlignRightBtn()); }
// The "1" buttons share the side numbers, but the neighbours that get released are those of the
// set without the 1.
void PreferencesWindow::AlignLeftBtn1_Action() { alignButtonToggled(0, AlignLeftBtn1()); }
void PreferencesWindow::AlignCenterBtn1_Action() { alignButtonToggled(1, AlignCenterBtn1()); }
void PreferencesWindow::AlignRightBtn1_Action() { alignButtonToggled(2, AlignRightBtn1()); }

// ---- swatch and preview --------------------------------------------------------------------

void PreferencesWindow::TextColor() {
  PictureCanvas* canvas = TextColorCanvas();
  // At least one pixel each way: a QImage of zero width or height is null and could not be filled.
  QImage swatch(std::max(1, canvas->width()), std::max(1, canvas->height()), QImage::Format_RGB32);
  swatch.fill(
      ImageAssembly::CaptionColour(CyanSlider()->value(), MagentaSlider()->value(), YellowSlider()->value()));
  canvas->setBackdrop(swatch);
  // The preview is redrawn with the swatch, so handlers call TextColor alone and both show the
  // same colour.
  DrawText();
}

void PreferencesWindow::DrawText() {
  PictureCanvas* canvas = TextPreviewCanvas();
  // Stays empty when the size is refused; it is still placed below, so the old sample does not
  // remain.
  ImageAssembly::CaptionBlock block;
  // A size that is no positive number, or too large to draw, gives an
  // empty preview.
  if (const std::optional<int> points = R::previewFontPoints(FontSizeField()->text())) {
    ImageAssembly::CaptionStyle style;
    style.family = R::previewFontFamily(FontMenu()->currentText());
    // Points on the screen, unscaled.
    style.pixels = *points;
    style.bold = BoldBtn()->isChecked();
    style.underline = UnderlineBtn()->isChecked();
    style.italic = ItalicBtn()->isChecked();
    style.colour = ImageAssembly::CaptionColour(CyanSlider()->value(), MagentaSlider()->value(),
                                                YellowSlider()->value());
    style.backing = TextBackingCheck()->isChecked();
    block = ImageAssembly::RenderCaptionBlock(QStringLiteral("Sample_123"), style);
  }
  // Center has no argument of its own: it is the case where neither Left nor Right is down.
  const QString align = R::alignmentOf(AlignLeftBtn()->isChecked(), AlignRightBtn()->isChecked());
  TextPreview = ImageAssembly::PlaceCaption(block, canvas->width(), canvas->height(), align);
  // A null result sets a null image, which replaces the earlier drawing instead of leaving it on
  // the canvas.
  canvas->setBackdrop(TextPreview ? TextPreview->toArgb() : QImage());
}
