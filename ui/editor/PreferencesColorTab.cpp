// The Color Adjust tab: tone boxes, channel, brightness and contrast sliders
// with their fields, automatic levels, the sample picture and its preview,
// and "Reset Values". Every change goes into the settings record at once
// and the preview follows (PrefsColorAdjustment on the fitted sample).
#include <QImageReader>
#include <QLineEdit>
#include <QSlider>
#include <initializer_list>

#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/PictureServices.h"
#include "ui/editor/PreferencesPictureRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

// A slider moved: its value into the record, the preview, then its field.
void sliderMoved(PreferencesWindow& w, QSlider* slider, qint32& value, QLineEdit* field) {
  value = slider->value();
  w.ColorPreviewRefresh();
  field->setText(platform::numberText(slider->value()));
}

// A field left: its number to its slider; the slider's own handler rewrites
// the field when the value changed, else the typed text stays.
void fieldLeft(QLineEdit* field, QSlider* slider) {
  slider->setValue(editor::rules::colourSliderValue(field->text(), slider->minimum(), slider->maximum()));
}

}  // namespace

void PreferencesWindow::ColorPreviewRefresh() {
  ColorAdjBG = PrefsColorAdjustment(Setup.ColorAdjustCanvasImage, true);
  if (ColorAdjBG) Colorsamplecanvas()->setBackdrop(ColorAdjBG->toArgb());
}

void PreferencesWindow::ColorAdjustReset() {
  brightnessslider()->setValue(0);
  contrastslider()->setValue(0);
  RedChannelSlider()->setValue(0);
  GreenChannelSlider()->setValue(0);
  BlueChannelSlider()->setValue(0);
  Saturationslider()->setValue(0);
  grayscalecheck()->setChecked(false);
  sepiacheck()->setChecked(false);
}

void PreferencesWindow::ResetValBtn_Action() { ColorAdjustReset(); }

// ---- the boxes ------------------------------------------------------------------

void PreferencesWindow::ColorAdjustCheck_Action() {
  const bool on = ColorAdjustCheck()->isChecked();
  Setup.ColorAdjustCheck = on;
  // The preview stays as it is; the disabled controls keep their values.
  for (QWidget* c : std::initializer_list<QWidget*>{
           imageselecttext(), colorsamplebtn(), grayscalecheck(), sepiacheck(), BrightnessText(),
           brightnessslider(), ContrastText(), contrastslider(), BandCGroup(), RGBGroup(), SaturationText(),
           Saturationslider(), AutoLevelsCheckBox()})
    c->setEnabled(on);
}

void PreferencesWindow::grayscalecheck_Action() {
  Setup.graychecker = grayscalecheck()->isChecked();
  // One tone at a time: unticking the other runs its handler.
  if (Setup.graychecker) sepiacheck()->setChecked(false);
  ColorPreviewRefresh();
}

void PreferencesWindow::sepiacheck_Action() {
  Setup.sepiachecker = sepiacheck()->isChecked();
  if (Setup.sepiachecker) grayscalecheck()->setChecked(false);
  ColorPreviewRefresh();
}

void PreferencesWindow::AutoLevelsCheckBox_Action() {
  Setup.AutoLevelsCheck = AutoLevelsCheckBox()->isChecked();
  ColorPreviewRefresh();
}

void PreferencesWindow::AutoColorCheckBox_Action() {
  if (AutoColorCheckBox()->isChecked()) grayscalecheck()->setChecked(false);
  ColorPreviewRefresh();
}

// ---- sliders and fields ----------------------------------------------------------------

void PreferencesWindow::brightnessslider_ValueChanged() {
  sliderMoved(*this, brightnessslider(), Setup.brightnesssliderval, TextFieldBrightness());
}
void PreferencesWindow::contrastslider_ValueChanged() {
  sliderMoved(*this, contrastslider(), Setup.contrastsliderval, TextFieldContrast());
}
void PreferencesWindow::RedChannelSlider_ValueChanged() {
  sliderMoved(*this, RedChannelSlider(), Setup.RedSliderval, RedTextField());
}
void PreferencesWindow::GreenChannelSlider_ValueChanged() {
  sliderMoved(*this, GreenChannelSlider(), Setup.GreenSliderVal, GreenTextField());
}
void PreferencesWindow::BlueChannelSlider_ValueChanged() {
  sliderMoved(*this, BlueChannelSlider(), Setup.BlueSliderVal, BlueTextField());
}

void PreferencesWindow::Saturationslider_ValueChanged() {
  // Saturation is no part of the chain: the last preview is shown again.
  if (ColorAdjBG) Colorsamplecanvas()->setBackdrop(ColorAdjBG->toArgb());
}

void PreferencesWindow::TextFieldBrightness_LostFocus() {
  fieldLeft(TextFieldBrightness(), brightnessslider());
}
void PreferencesWindow::TextFieldContrast_LostFocus() { fieldLeft(TextFieldContrast(), contrastslider()); }
void PreferencesWindow::RedTextField_LostFocus() { fieldLeft(RedTextField(), RedChannelSlider()); }
void PreferencesWindow::GreenTextField_LostFocus() { fieldLeft(GreenTextField(), GreenChannelSlider()); }
void PreferencesWindow::BlueTextField_LostFocus() { fieldLeft(BlueTextField(), BlueChannelSlider()); }
void PreferencesWindow::TextFieldSaturation_LostFocus() {
  fieldLeft(TextFieldSaturation(), Saturationslider());
}

// ---- the sample and its preview ----------------------------------------------------------

void PreferencesWindow::Colorsamplecanvas_Paint() {
  // The canvas shows the last preview, kept as its backdrop; a repaint
  // computes nothing.
}

bool PreferencesWindow::colorsamplebtn_MouseDown(int, int) { return true; }

bool PreferencesWindow::colorsamplebtn_MouseUp(int, int) {
  platform::FileDialogOptions options;
  options.prompt = QStringLiteral(" Please select a JPEG image. ");
  options.title = QStringLiteral("Select a JPEG image.");
  options.acceptCaption = QStringLiteral("Select");
  options.filter = QStringLiteral("image/jpeg (*.jpg *.jpeg)");
  const QString path = platform::openFileDialog(options);
  if (path.isEmpty()) return false;
  // A file that is no JPEG picture keeps the sample there is.
  if (!QImageReader(path, "JPEG").canRead()) return false;
  PicturePtr sample = platform::loadPicture(path);
  if (!sample) return false;
  const PicturePtr before = Setup.ColorAdjustCanvasImage;
  Setup.ColorAdjustCanvasImage = sample;
  if (!Setup.ColorAdjustResize()) {
    Setup.ColorAdjustCanvasImage = before;
    return false;
  }
  Colorsamplecanvas()->setBackdrop(Setup.ColorAdjustCanvasImage->toArgb());
  ColorPreviewRefresh();
  return false;
}
