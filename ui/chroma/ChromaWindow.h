#pragma once
// "Brisola™ Chroma Key Settings": tunes, on a live preview, how a green-screen
// photo of the process being edited is keyed: the hue, brightness and
// saturation ranges of the screen, the edge range and strength of the
// desaturation, the softening of the key's edge, and the colour adjustment.
//
// It is opened through the progress window (InitChromaWindow::open) with the
// settings editor's two chroma backgrounds, reads and writes the settings
// record Setup, and hands its colour result back through
// ChromaWindow::events().saved, so it is built and tested without the
// editor. Save (Return) writes the values and closes; Cancel (Escape, the
// window manager's close) only closes.
#include <QDialog>
#include <QPointer>

#include "engine/ImageAssembly.h"
#include "platform/Picture.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/Control.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/RangeSlider.h"
#include "ui/kit/WindowAnchors.h"

class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;

// What the chroma window hands back; one object for the program's run, so
// the settings editor connects to it once, before any chroma window exists.
class ChromaWindowEvents : public QObject {
  Q_OBJECT
 signals:
  // Save: colourOn is the new state of colour adjustment; with it on, colour
  // holds the values the editor's colour controls take.
  void saved(bool colourOn, const ImageAssembly::ColorSettings& colour);
};

class ChromaWindow : public QDialog {
  Q_OBJECT
 public:
  // The open chroma window (also while its opening runs), or a new one,
  // built, filled from Setup and previewed before this returns. The two
  // pictures are the editor's landscape and portrait chroma backgrounds
  // (either may be null); a window that exists keeps its own.
  static ChromaWindow* instance(PicturePtr landscapeSample = {}, PicturePtr portraitSample = {});
  static bool exists();
  static ChromaWindowEvents& events();

  // ---- controls, in creation order -------------------------------------------
  kit::Control<PictureCanvas> ChromaSampleCanvas;
  kit::Control<QPushButton> OpenBtn;
  kit::Control<QPushButton> BackgroundBtn;
  kit::Control<QProgressBar> ProgressWheel1;
  kit::Control<QPushButton> SaveBtn;
  kit::Control<QPushButton> PushButton1;
  kit::Control<QGroupBox> GroupBox1;
  kit::Control<QSlider> Blurcheck;
  kit::Control<QLabel> Label1;
  kit::Control<RangeSlider> ColorMaxSlider;
  kit::Control<RangeSlider> ColorMinSlider;
  kit::Control<RangeSlider> BrightnessMinSlider;
  kit::Control<RangeSlider> BrightnessMaxSlider;
  kit::Control<RangeSlider> SaturationMinSlider;
  kit::Control<RangeSlider> SaturationMaxSlider;
  kit::Control<QLabel> Label2;
  kit::Control<QLabel> Label3;
  kit::Control<QLabel> Label4;
  kit::Control<RangeSlider> LuminanceMinSlider;
  kit::Control<RangeSlider> LuminanceMaxSlider;
  kit::Control<RangeSlider> DropOffSlider;
  kit::Control<QLabel> Label5;
  kit::Control<PictureCanvas> Canvas1;
  kit::Control<QLabel> Label6;
  kit::Control<BevelButton> BevelButton1;
  kit::Control<QGroupBox> BandCGroup;
  kit::Control<QSlider> contrastslider;
  kit::Control<QLabel> ContrastText;
  kit::Control<QSlider> brightnessslider;
  kit::Control<QLabel> BrightnessText;
  kit::Control<QLabel> RedText;
  kit::Control<QSlider> RedChannelSlider;
  kit::Control<QSlider> GreenChannelSlider;
  kit::Control<QLabel> GreenText;
  kit::Control<QLabel> BlueText;
  kit::Control<QSlider> BlueChannelSlider;
  kit::Control<QGroupBox> GroupBox2;
  kit::Control<ClaimingCheckBox> sepiacheck;
  kit::Control<ClaimingCheckBox> AutoLevelsCheckBox;
  kit::Control<ClaimingCheckBox> grayscalecheck;
  kit::Control<BevelButton> ResetValBtn1;

  // The open event has finished: from now on control changes re-key.
  bool NotNewOpen = false;
  // The last keyed composite, what the canvas shows.
  PicturePtr ChromaComposite;

  // The background and the sample photo as fitted to the canvas.
  PicturePtr backgroundSample() const { return ChromaBGSample; }
  PicturePtr imageSample() const { return ChromaImageSample; }
  // How many preview runs have finished since the window was made.
  int previewRuns() const { return previewRuns_; }

  // ---- handlers --------------------------------------------------------------------
  void ChromaSampleCanvas_Paint(QPainter& g);
  void OpenBtn_Action();
  void BackgroundBtn_Action();
  void SaveBtn_Action();
  void PushButton1_Action();
  void Blurcheck_Open();
  void Blurcheck_MouseEnter();
  void Blurcheck_ValueChanged();
  void ColorMinSlider_valueChanged(double value);
  void ColorMinSlider_MouseUp();
  void BevelButton1_Action();
  void BevelButton1_MouseEnter();
  void BevelButton1_MouseExit();
  void contrastslider_Open();
  void contrastslider_MouseEnter();
  void contrastslider_MouseDrag();
  void contrastslider_ValueChanged();
  void brightnessslider_Open();
  void brightnessslider_MouseEnter();
  void brightnessslider_MouseDrag();
  void brightnessslider_ValueChanged();
  void RedChannelSlider_Open();
  void RedChannelSlider_MouseEnter();
  void RedChannelSlider_ValueChanged();
  void GreenChannelSlider_Open();
  void GreenChannelSlider_MouseDrag();
  void GreenChannelSlider_MouseEnter();
  void GreenChannelSlider_ValueChanged();
  void BlueChannelSlider_Open();
  void BlueChannelSlider_MouseEnter();
  void BlueChannelSlider_MouseDrag();
  void BlueChannelSlider_ValueChanged();
  void grayscalecheck_Action();
  void sepiacheck_Action();
  void AutoLevelsCheckBox_Action();
  void ResetValBtn1_Action();

  // ---- the preview ------------------------------------------------------------------
  void Event_Open();
  void InitChroma();
  // One run: keys the fitted sample over the fitted background with the
  // controls' values, keeps the result and has the canvas show it.
  void ChromaCall();
  // Fits the background and the sample to the canvas and sizes the canvas and
  // the window to the background.
  void NewImage();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void reject() override;

  PicturePtr ChromaBGSample;
  PicturePtr ChromaImageSample;
  // A reset is moving the controls: their changes do not re-key.
  bool ResetTheValues = false;

 private:
  ChromaWindow(PicturePtr landscapeSample, PicturePtr portraitSample);

  // The controls at their anchored places, the canvas at its fitted size.
  void placeControls();
  // The re-keying rule every keying and colour change follows.
  void rekey();
  void showRangeValue(RangeSlider* slider, const QString& prefix);
  void showSliderValue(QSlider* slider, const QString& prefix);
  ImageAssembly::ChromaKeyValues keyValues() const;
  ImageAssembly::ColorSettings colourValues() const;

  WindowAnchors anchors_;
  PicturePtr landscapeSample_;
  PicturePtr portraitSample_;
  // The canvas's size as fitted to the background (the anchors know only
  // its designed size).
  QSize canvasSize_;
  // The background (and so every composite) is opaque all over.
  bool backgroundOpaque_ = true;
  int previewRuns_ = 0;
  static QPointer<ChromaWindow> instance_;
};
