// The settings editor's side of the chroma key window.
#include "ui/chroma/InitChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"

void PreferencesWindow::CHromaKeyControlsBtn_Action() {
  InitChromaWindow::open(LandscapeSampleImage, PortraitSampleImage);
}

void PreferencesWindow::ChromaWindowSaved(bool colourOn, const ImageAssembly::ColorSettings& colour) {
  if (colourOn) {
    ColorAdjustCheck->setChecked(true);
    RedChannelSlider->setValue(colour.RedSliderval);
    GreenChannelSlider->setValue(colour.GreenSliderVal);
    BlueChannelSlider->setValue(colour.BlueSliderVal);
    sepiacheck->setChecked(colour.sepiachecker);
    grayscalecheck->setChecked(colour.graychecker);
    AutoLevelsCheckBox->setChecked(colour.AutoLevelsCheck);
    brightnessslider->setValue(colour.brightnesssliderval);
    contrastslider->setValue(colour.contrastsliderval);
  } else {
    // The colour controls keep what they showed.
    ColorAdjustCheck->setChecked(false);
  }
  ChromaInit();
}
