#pragma once
// The base of the four placement windows of the settings editor: the crop
// windows (a sample photo placed on the preview page inside its white frame)
// and the QR windows (the process's QR code placed on the page).
//
// A window takes what it reads of the editor as arguments (PlacementInputs)
// and reads and writes the settings record `Setup`: Save writes the
// placement, Cancel clears the window's switch and emits cancelled(), for
// the editor to untick the box that opened it. The window is window-modal to
// the editor, of fixed size, without title-bar buttons; the window manager's
// close runs Cancel. Every key is taken: the arrow keys move the picture by
// one pixel, five with Shift held, unless a text field has the focus;
// Return and Escape do nothing.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <functional>

#include "platform/Picture.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/Control.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/WindowAnchors.h"
#include "ui/placement/PlacementScene.h"

struct PlacementInputs {
  QWidget* editor = nullptr;           // the window is window-modal to it
  bool BorderCheckbox = false;         // "Enable Borders"
  bool WatermarkPrintsCheck = false;   // "Watermark Prints"
  bool WatermarkSaveCheckbox = false;  // "Watermark Saved Composite"
  // The editor's colour adjustment (PrefsColorAdjustment(picture, false));
  // empty leaves pictures unchanged.
  placement::ColourAdjust colourAdjust;
  // The QR windows: the whole symbol with its border (PrefsQRPic after
  // PrefsQRGenerate()).
  PicturePtr qrPicture;
};

class PagePlacementWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Family { Crop, QR };

  // ---- controls of every window
  kit::Control<QPushButton> PushButton1;  // "Save"
  kit::Control<QPushButton> PushButton2;  // "Cancel"
  kit::Control<QGroupBox> GroupBox1;
  kit::Control<PictureCanvas> CropCanvas;
  kit::Control<QGroupBox> GroupBox2;
  kit::Control<QLabel> PositionTxt;
  kit::Control<QLabel> Label1;
  kit::Control<BevelButton> BevelButton1;  // "Reset"
  kit::Control<QLabel> PositionTxt1;
  // ---- the crop windows' own
  kit::Control<BevelButton> ChromaBackgroundBtn;  // "Select Image..."
  kit::Control<QGroupBox> GroupBox3;
  kit::Control<QLineEdit> WhiteSpaceText;
  kit::Control<QSlider> WhiteSpaceSlider;
  kit::Control<QLineEdit> WhiteSpaceInchText;
  kit::Control<QLabel> StaticText21;
  kit::Control<QLabel> StaticText25;
  kit::Control<ClaimingCheckBox> EvenBorderscheckbox;
  kit::Control<QLabel> StaticText26;

  // ---- state (canvas pixels)
  int CropPageWidth = 0, CropPageHeight = 0;
  int deltax = 0, deltay = 0;
  int CurrentX = 0, CurrentY = 0;
  int StartTop = 0, StartLeft = 0;
  QImage CropRefreshPic;  // the last composed preview
  PicturePtr WMBorder;

  Family family() const { return family_; }
  placement::PageKind pageKind() const { return kind_; }
  // The picture placed (the fitted photo or the scaled QR code) and its
  // top-left corner on the canvas as last drawn.
  PicturePtr picture() const { return image_; }
  QPoint corner() const { return {imageX_, imageY_}; }
  // The photo as read (crop windows).
  PicturePtr original() const { return orgImage_; }

  // ---- handlers
  bool CropCanvas_MouseDown(int x, int y);
  void CropCanvas_MouseDrag(int x, int y);
  bool Event_KeyDown(const QString& key);
  bool BevelButton1_MouseDown(int x, int y);
  bool BevelButton1_MouseUp(int x, int y);
  bool ChromaBackgroundBtn_MouseDown(int x, int y);
  bool ChromaBackgroundBtn_MouseUp(int x, int y);
  void PushButton1_Action();
  void PushButton2_Action();
  void Label1_Open();
  void WhiteSpaceText_LostFocus();
  void WhiteSpaceSlider_ValueChanged();
  void WhiteSpaceSlider_Open();
  void WhiteSpaceInchText_LostFocus();
  void EvenBorderscheckbox_Action();

  // ---- methods
  void PageSizing();
  // The redraw: the preview composed at (CurrentX - deltax, CurrentY - deltay).
  void Redraw();
  // The crop windows' fit of the sample to the page (a centred cover).
  static PicturePtr MasterResize(const PicturePtr& picture, int width, int height);
  // The QR windows' fit: aspect kept, covering, never cropped.
  static PicturePtr QRMasterResize(const PicturePtr& picture, int width, int height);

 signals:
  // Cancel: the editor unticks the box that opened the window.
  void cancelled();

 protected:
  // Where a window's settings live in the record.
  struct Slots {
    bool* windowSwitch;  // LandscapeCrop, PortraitCrop, QRLandscapeCrop, QRPortraitCrop
    bool* setFlag;       // LSCropSet, PTCropSet, QRLSset, QRPTset
    double* cropLeft = nullptr;
    double* cropTop = nullptr;
    qint32* qrLeft = nullptr;
    qint32* qrTop = nullptr;
    qint32* shrink = nullptr;
    bool* shrinkEven = nullptr;
    const QByteArray* border;
    const QByteArray* watermark;
  };

  PagePlacementWindow(Family family, placement::PageKind kind, const QString& title, const Slots& where,
                      const PlacementInputs& inputs);
  // Runs the opening; false when it closed the window (a crop window
  // without a sample photo).
  bool runOpening();

  // The open window of each class, or a new one whose opening has run (null
  // when the opening closed it).
  static QPointer<PagePlacementWindow>& openWindow(Family family, placement::PageKind kind);
  static PagePlacementWindow* obtain(Family family, placement::PageKind kind,
                                     const std::function<PagePlacementWindow*()>& make);
  static bool isOpen(Family family, placement::PageKind kind);

  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The placed picture's top-left corner on the canvas, the picture placed
  // (the fitted photo or the scaled QR code), the photo as read (crop
  // windows) and the page's border overlay. Each window names them for its
  // page (LandScapeImageX, PortraitOrgImage, LSBorder, ...) through
  // references to these.
  int imageX_ = 0, imageY_ = 0;
  PicturePtr image_;
  PicturePtr orgImage_;
  PicturePtr border_;

 private:
  void buildControls();
  bool CropCanvas_Open();
  bool openCrop();
  void openQR();
  void loadOverlays();
  // Asks for a sample JPEG; the picture read (turned upright on a portrait
  // page), or null when cancelled or undecodable.
  PicturePtr chooseSample(bool* cancelled);
  void centrePicture();
  QPoint defaultQRCorner() const;
  int percent() const;
  bool evenBorders() const;
  double paperSide() const;
  void setFramingFields(int p);
  void closeWindow();
  void invalidatePicture() { pictureLayer_ = QImage(); }

  Family family_;
  placement::PageKind kind_;
  Slots slots_;
  PlacementInputs inputs_;
  WindowAnchors anchors_;
  bool closing_ = false;
  bool opening_ = true;

  // Layers kept between redraws: they change only with the page, the
  // framing or the picture.
  QSize layersPage_;
  QImage background_, overlays_, pictureLayer_;
};
