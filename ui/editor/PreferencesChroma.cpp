// The settings editor's side of the chroma key window.
#include <QBuffer>
#include <QImageReader>

#include "core/Setup.h"
#include "platform/PictureServices.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"

void PreferencesWindow::CHromaKeyControlsBtn_Action() {
  // The editor's previews decode the backdrops reduced; the chroma window
  // works on them whole.
  const auto whole = [](PicturePtr& sample, const QByteArray& stored) {
    // A missing sample stays missing, and with no stored bytes there is nothing to decode, so a
    // sample kept after "Delete Image" is passed on unchanged.
    if (!sample || stored.isEmpty()) return;
    QByteArray bytes = stored;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // If the stored picture is 6000 by 4000 and the sample 1500 by 1000, the sizes differ and it
    // is decoded again; equal sizes mean the sample is already whole.
    if (reader.size() == QSize(sample->width(), sample->height())) return;
    // If decoding fails, the reduced sample stays in use.
    if (PicturePtr full = platform::decodePicture(stored)) sample = full;
  };
  // The window's own members are replaced, so a second press finds equal sizes and skips the
  // decoding.
  whole(LandscapeSampleImage, Setup.ChromaLandscape);
  whole(PortraitSampleImage, Setup.ChromaPortrait);
  InitChromaWindow::open(LandscapeSampleImage, PortraitSampleImage);
}

void PreferencesWindow::ChromaWindowSaved(bool colourOn, const ImageAssembly::ColorSettings& colour) {
  if (colourOn) {
    ColorAdjustCheck->setChecked(true);
    RedChannelSlider->setValue(colour.RedSliderval);
    GreenChannelSlider->setValue(colour.GreenSliderVal);
    BlueChannelSlider->setValue(colour.BlueSliderVal);
    sepiacheck->setChecked(colour.sepiachecker);
    // Should both tones be set, grayscale wins: ticking it last makes its handler untick sepia.
    grayscalecheck->setChecked(colour.graychecker);
    AutoLevelsCheckBox->setChecked(colour.AutoLevelsCheck);
    brightnessslider->setValue(colour.brightnesssliderval);
    contrastslider->setValue(colour.contrastsliderval);
  } else {
    // The colour controls keep what they showed.
    ColorAdjustCheck->setChecked(false);
  }
  // The keyed preview is rebuilt in both cases, after the colour controls have settled.
  ChromaInit();
}
