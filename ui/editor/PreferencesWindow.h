#pragma once
// The settings editor: one process's settings on eight tabs. It is built from
// its layout table (ui/editor/PreferencesLayout.inc): every object in
// creation order, named, placed and given its properties, then its events
// bound to the handlers of this class that bear the name "control_event"
// (ui/editor/PreferencesWiring.inc). Opening runs the controls' Open
// handlers in creation order, then Event_Open, then shows the window.
//
// Its working record is the GUI thread's Setup and FBProperties: the
// openers load them, the handlers and the editor's smaller windows write
// them, Ok checks and saves them through ProcessStore, Cancel discards them.
// While the editor is open no processing pass starts.
//
// Only the main window's three openers create an editor (instance());
// everyone else asks for the open one (existing(), null when none).
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "platform/Picture.h"
#include "ui/editor/AlbumWait.h"
#include "ui/editor/PreferencesLayout.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/Control.h"
#include "ui/kit/DisclosureTriangle.h"
#include "ui/kit/LabelAutoSize.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/PopupMenu.h"
#include "ui/kit/TabPanel.h"
#include "ui/kit/UpDownArrows.h"
#include "ui/kit/WindowAnchors.h"
#include "ui/placement/PagePlacementWindow.h"

namespace kit {
class EventBinder;
class WindowBuilder;
}  // namespace kit

class QAction;
class QMenu;
class QPainter;
class QWidget;

class PreferencesWindow : public QDialog {
  Q_OBJECT
 public:
  // The open editor, or a new one: built, its controls' Open handlers run,
  // Event_Open run, shown. Only the main window's openers call this;
  // newChromaSetup: the process is new, so the first chroma preview gives it
  // the chroma key's defaults.
  static PreferencesWindow* instance(bool newChromaSetup = false);
  // The open editor, or null; never creates one.
  static PreferencesWindow* existing();
  static bool exists() { return existing() != nullptr; }
  // Closes and deletes the open editor, if any, writing nothing; the next
  // instance() builds a new one.
  static void Reset();
  // The chroma key's defaults are still to be given to a new process.
  bool newChromaSetup() const { return newChromaSetup_; }

  ~PreferencesWindow() override;

  // ---- the controls, typed by kind, named as in the layout table
#define ROW(kind, name, ...) kit::Control<editor::kind> name;
#include "ui/editor/PreferencesLayout.inc"
#undef ROW

  // Any object of the window by its name (null when there is none).
  QObject* control(const QString& name) const;

  // ---- window properties
  PicturePtr ColorAdjBG;
  PicturePtr WhiteFrameBG;
  PicturePtr ChromaBGSample;
  PicturePtr ChromaImageSample;
  PicturePtr ChromaComposite;
  PicturePtr LandscapeSampleImage;
  PicturePtr PortraitSampleImage;
  PicturePtr PQR;
  PicturePtr PrefsQRPic;
  qint32 stupidprintnotification = 0;
  bool ShowPrinterPop = false;

  // ---- methods other windows call
  void PopulatePaperSize();
  void IncrementValPatch();
  void WhiteFrame();
  PicturePtr PrefsColorAdjustment(const PicturePtr& pic, bool useMask);
  void ChromaInit();
  void ChromaCall();

  // ---- the chroma key window (ui/editor/PreferencesChroma.cpp)
  // "Chromakey Controls...": opens the chroma window over the process's
  // chroma backgrounds.
  void CHromaKeyControlsBtn_Action();
  // The chroma window's Save: its colour values into the colour controls
  // (their handlers run as for the operator's change), then the chroma
  // preview anew.
  void ChromaWindowSaved(bool colourOn, const ImageAssembly::ColorSettings& colour);

  // ---- the Border Graphics tab (ui/editor/PreferencesBorderTab.cpp)
  void BorderLandscapeText_DropObject(const QString& path);
  bool BorderLandscapeText_ConstructContextualMenu(QMenu* menu);
  bool BorderLandscapeText_ContextualMenuAction(QAction* item);
  void BorderPortraitText_DropObject(const QString& path);
  bool BorderPortraitText_ConstructContextualMenu(QMenu* menu);
  bool BorderPortraitText_ContextualMenuAction(QAction* item);
  bool BorderLandscapeBtn_MouseDown(int x, int y);
  bool BorderLandscapeBtn_MouseUp(int x, int y);
  bool BorderPortraitBtn_MouseDown(int x, int y);
  bool BorderPortraitBtn_MouseUp(int x, int y);
  void BorderLandscapeCanvas_DropObject(const QString& path);
  bool BorderLandscapeCanvas_ConstructContextualMenu(QMenu* menu);
  bool BorderLandscapeCanvas_ContextualMenuAction(QAction* item);
  void BorderPortraitCanvas_DropObject(const QString& path);
  bool BorderPortraitCanvas_ConstructContextualMenu(QMenu* menu);
  bool BorderPortraitCanvas_ContextualMenuAction(QAction* item);
  void WatermarkLandscapeText_DropObject(const QString& path);
  bool WatermarkLandscapeText_ConstructContextualMenu(QMenu* menu);
  bool WatermarkLandscapeText_ContextualMenuAction(QAction* item);
  void WatermarkPortraitText_DropObject(const QString& path);
  bool WatermarkPortraitText_ConstructContextualMenu(QMenu* menu);
  bool WatermarkPortraitText_ContextualMenuAction(QAction* item);
  bool watermarkLandscapeBtn_MouseDown(int x, int y);
  bool watermarkLandscapeBtn_MouseUp(int x, int y);
  bool watermarkPortraitBtn_MouseDown(int x, int y);
  bool watermarkPortraitBtn_MouseUp(int x, int y);
  void watermarkLandscapeCanvas_DropObject(const QString& path);
  bool watermarkLandscapeCanvas_ConstructContextualMenu(QMenu* menu);
  bool watermarkLandscapeCanvas_ContextualMenuAction(QAction* item);
  void watermarkPortraitCanvas_DropObject(const QString& path);
  bool watermarkPortraitCanvas_ConstructContextualMenu(QMenu* menu);
  bool watermarkPortraitCanvas_ContextualMenuAction(QAction* item);
  void BorderCheckbox_Action();
  void WatermarkPrintsCheck_Action();
  void WatermarkSaveCheckbox_Action();
  // At the end of the opening: the overlay groups and the outputs the
  // watermarks need, as the boxes then show them (no notice).
  void OverlaySwitchesAfterOpening();
  // "Print Duplicates" can be reached on a stored process that prints: the
  // opening ticks "Print Images" by code, which runs none of its rules.
  void OutputSwitchesAfterOpening();

  // ---- the Chroma Key tab (ui/editor/PreferencesChromaTab.cpp)
  void ChromaSampleCanvas_Paint();
  void chromacheckbox_Action();
  void LandscapeGroup_DropObject(const QString& path);
  void PortraitGroup_DropObject(const QString& path);
  bool ChromaLandscapeText_ConstructContextualMenu(QMenu* menu);
  bool ChromaLandscapeText_ContextualMenuAction(QAction* item);
  bool ChromaLandscapeCanvas_ConstructContextualMenu(QMenu* menu);
  bool ChromaLandscapeCanvas_ContextualMenuAction(QAction* item);
  bool ChromaLandscapeBtn_MouseDown(int x, int y);
  bool ChromaLandscapeBtn_MouseUp(int x, int y);
  bool ChromaPortraitText_ConstructContextualMenu(QMenu* menu);
  bool ChromaPortraitText_ContextualMenuAction(QAction* item);
  bool ChromaPortraitCanvas_ConstructContextualMenu(QMenu* menu);
  bool ChromaPortraitCanvas_ContextualMenuAction(QAction* item);
  bool ChromaPortraitBtn_MouseDown(int x, int y);
  bool ChromaPortraitBtn_MouseUp(int x, int y);
  bool ChromaSampleBtn_MouseDown(int x, int y);
  bool ChromaSampleBtn_MouseUp(int x, int y);

  // ---- the Color Adjust tab (ui/editor/PreferencesColorTab.cpp)
  // "Reset Values": the six sliders to 0, both tones off.
  void ColorAdjustReset();
  // The preview of the sample through the tab's colour chain, anew.
  void ColorPreviewRefresh();
  bool colorsamplebtn_MouseDown(int x, int y);
  bool colorsamplebtn_MouseUp(int x, int y);
  void ColorAdjustCheck_Action();
  void grayscalecheck_Action();
  void sepiacheck_Action();
  void AutoLevelsCheckBox_Action();
  void AutoColorCheckBox_Action();
  void ResetValBtn_Action();
  void Colorsamplecanvas_Paint();
  void brightnessslider_ValueChanged();
  void contrastslider_ValueChanged();
  void RedChannelSlider_ValueChanged();
  void GreenChannelSlider_ValueChanged();
  void BlueChannelSlider_ValueChanged();
  void Saturationslider_ValueChanged();
  void TextFieldBrightness_LostFocus();
  void TextFieldContrast_LostFocus();
  void RedTextField_LostFocus();
  void GreenTextField_LostFocus();
  void BlueTextField_LostFocus();
  void TextFieldSaturation_LostFocus();

  // ---- the QR Code tab (ui/editor/PreferencesQRTab.cpp; PrefsQRGenerate,
  // which the QR placement windows take, is declared with the placement
  // boxes)
  void ValueText_LostFocus();
  void CorrectionLevel_Change();
  void DotSizeText_LostFocus();
  void MarginSizeText_LostFocus();
  void QRAppendNameCheckbox_Action();
  void QRCompositeOnCheckBox_Action();
  void QRPrintOnCheckBox_Action();
  void PushButton1_Action();
  void Canvas1_Paint(QPainter& painter);

  // ---- the framing group (ui/editor/PreferencesFramingTab.cpp)
  void WhiteSpaceText_LostFocus();
  void WhiteSpaceSlider_ValueChanged();
  void WhiteSpaceInchText_LostFocus();
  void EvenBorderscheckbox_Action();
  void WhitespaceFrameCanvas_Paint();

  // ---- opening, checks and saving
  void Event_Open();
  void Event_Close();
  void NewPrefsSet();
  // Fills the controls from the settings record (an existing process).
  void FillFromSetup();
  bool SettingsList();
  QString IDSearch();
  void SaveNewSettings();
  void UpdatePrefs();
  void FBSavePrefs(const QString& id);
  void EmailSavePrefs(const QString& id);

  // ---- handlers: the window's own objects
  bool SavePrefsBtn_MouseDown(int x, int y);
  bool SavePrefsBtn_MouseUp(int x, int y);
  bool CancelPrefsBtn_MouseDown(int x, int y);
  bool CancelPrefsBtn_MouseUp(int x, int y);
  void Timer1_Action();
  void Timer2_Action();
  void Timer3_Action();
  void TabPanel1_Change();
  void TabPanel1_Open();

  // ---- handlers of the Facebook tab's sign-in, page, album and batch
  // (ui/editor/PreferencesFacebook.cpp)
  bool FBCheckBox_MouseDown(int x, int y);
  void FBSelectTimer_Action();
  bool TokenReqText_MouseDown(int x, int y);
  void TokenReqText_MouseUp(int x, int y);
  void PageCheckbox_Action();
  bool PageEditText_MouseDown(int x, int y);
  void PageEditText_MouseUp(int x, int y);
  void AlbumCheckbox_Action();
  bool AlbumEditText_MouseDown(int x, int y);
  void AlbumEditText_MouseUp(int x, int y);
  void batchpostBtn_Action();

  // ---- the General, Text, Facebook and Email tabs
  // (ui/editor/Preferences{General,Text,Facebook,Email}Tab.cpp)
  void SetFolder();
  void PrinterSelect();
  bool PrinterSettingsDialog();
  QString PrintStringReplacement(const QString& text);
  QString CheckStringNumberOnly(const QString& text);
  void TextColor();
  void DrawText();
  // The caption preview as last drawn.
  PicturePtr TextPreview;
  void PrintFolderText_DropObject(const QString& path);
  bool SelectFolderBtn_MouseDown(int x, int y);
  bool SelectFolderBtn_MouseUp(int x, int y);
  bool PrintImagesCheckbox_MouseDown(int x, int y);
  bool CompositeSaveCheckbox_MouseDown(int x, int y);
  void ArchiveFolderCheckbox_Action();
  void PrintDuplicateCheckBox_Action();
  bool PrintDuplicateCheckBox_MouseDown(int x, int y);
  void PrintDuplicateField_LostFocus();
  void PrintDuplicateArrows_Up();
  void PrintDuplicateArrows_Down();
  bool PrintDuplicateArrows_KeyDown(const QString& key);
  void PrintDuplicateArrows_KeyUp(const QString& key);
  bool PrinterPop_MouseDown(int x, int y);
  void PrinterPop_Change();
  bool PrintSetupBtn_MouseDown(int x, int y);
  bool PrintSetupBtn_MouseUp(int x, int y);
  bool PrintTestBtn_MouseUp(int x, int y);
  void SourceRestraintCheckbox_Action();
  void PrefixTextField_TextChange();
  void SuffixTextField_TextChange();
  bool AppendFileNameCheckbox_MouseDown(int x, int y);
  void AutoIncrementCheckBox_Action();
  bool IncludeExtensionBox_MouseDown(int x, int y);
  void AutoIncrementArrows_Up();
  void AutoIncrementArrows_Down();
  bool AutoIncrementArrows_KeyDown(const QString& key);
  void AutoIncrementArrows_KeyUp(const QString& key);
  void AutoIncrementTextField_LostFocus();
  void PrintFileNameBox_Action();
  void CyanSlider_ValueChanged();
  void MagentaSlider_ValueChanged();
  void YellowSlider_ValueChanged();
  void RedField_LostFocus();
  void GreenField_LostFocus();
  void BlueField_LostFocus();
  bool RedField_KeyDown(const QString& key);
  bool GreenField_KeyDown(const QString& key);
  bool BlueField_KeyDown(const QString& key);
  void TextColorCanvas_Open();
  void FontMenu_Change();
  void FontSizeField_TextChange();
  bool FontSizeField_KeyDown(const QString& key);
  void FontSizeField_LostFocus();
  void FontSizeArrows_Up();
  void FontSizeArrows_Down();
  void TextBackingCheck_Action();
  void BoldBtn_Action();
  void UnderlineBtn_Action();
  void ItalicBtn_Action();
  void AlignLeftBtn_Action();
  void AlignCenterBtn_Action();
  void AlignRightBtn_Action();
  void AlignLeftBtn1_Action();
  void AlignCenterBtn1_Action();
  void AlignRightBtn1_Action();
  void EmailSendCheckbox_Action();
  void CustomTokenField_TextChange();
  void TokenTimer_Action();
  void OptOutCheckbox_Action();
  void AdvDisclosure_Action();
  bool AdvancedStatic_MouseDown(int x, int y);
  void AdvancedStatic_MouseUp(int x, int y);
  // The nine controls of the advanced Facebook section.
  std::vector<QWidget*> advancedFacebookControls() const;
  // The print-size menu's rules for its current row: crop boxes, "Ok",
  // the page size from the presets, the test-print button.
  void PrintSizeRules();
  static void setIconByName(BevelButton* button, const QString& name);

  // ---- handlers: the test print, print offsets and paper presets
  bool PrintTestBtn_MouseDown(int x, int y);
  bool WebcamSettingsBtn1_MouseDown(int x, int y);
  void WebcamSettingsBtn1_MouseUp(int x, int y);
  // "Add/Remove..." opens the paper preset manager; its "Ok" rebuilds the
  // menu.
  void PrintSizePop_Change();
  // Ctrl+T: a press on "Print Test" while it is enabled, else its help text.
  void PrintTestKey();

  // ---- Open handlers of the controls
  void BorderLandscapeText_Open();
  void BorderPortraitText_Open();
  void BorderLandscapeCanvas_Open();
  void BorderPortraitCanvas_Open();
  void ChromaSampleCanvas_Open();
  void LandscapeGroup_Open();
  void ChromaLandscapeText_Open();
  void PortraitGroup_Open();
  void ChromaPortraitText_Open();
  void PrintFolderText_Open();
  void SettingsNameText_Open();
  void SelectFolderBtn_Open();
  void FontGroup_Open();
  void Colorsamplecanvas_Open();
  void BlueChannelSlider_Open();
  void GreenChannelSlider_Open();
  void GreenTextField_Open();
  void RedChannelSlider_Open();
  void RedTextField_Open();
  void BlueTextField_Open();
  void contrastslider_Open();
  void TextFieldContrast_Open();
  void TextFieldBrightness_Open();
  void brightnessslider_Open();
  void ValueText_Open();
  void MarginSizeText_Open();
  void CorrectionLevel_Open();
  void DotSizeText_Open();
  void QRLandscapeCheckbox_Open();
  void QRPortraitCheckbox_Open();
  void QRAppendNameCheckbox_Open();
  void FromFieldText_Open();
  void SubjectFieldText_Open();
  void BodyFieldText_Open();
  void ToFieldText_Open();
  void SMTPServerField_Open();
  void SMTPPortField_Open();
  void UserNameField_Open();
  void PasswordField_Open();
  void EmailSendCheckbox_Open();
  void PrintSizePop_Open();
  void PrinterPop_Open();
  void LandScapeCropCheckbox_Open();
  void PortraitCropCheckbox_Open();
  void QRPrintOnCheckBox_Open();
  void QRCompositeOnCheckBox_Open();
  void WatermarkLandscapeText_Open();
  void WatermarkPortraitText_Open();
  void watermarkLandscapeCanvas_Open();
  void watermarkPortraitCanvas_Open();
  void PageCheckbox_Open();
  void AlbumCheckbox_Open();
  void accesstokentxt_Open();
  void StaticText37_Open();
  void PrintTestBtn_Open();
  void OptOutCheckbox_Open();
  void Saturationslider_Open();
  void TextFieldSaturation_Open();
  void PostToAcct_Open();
  void CustomTokenField_Open();
  void FBAppIDText_Open();
  void WhitespaceFrameCanvas_Open();

  // ---- the placement windows' boxes and what they take (PreferencesPlacement.cpp)
  void PrefsQRGenerate();
  bool LandScapeCropCheckbox_MouseDown(int x, int y);
  bool LandScapeCropCheckbox_MouseUp(int x, int y);
  bool PortraitCropCheckbox_MouseDown(int x, int y);
  bool PortraitCropCheckbox_MouseUp(int x, int y);
  bool QRLandscapeCheckbox_MouseDown(int x, int y);
  bool QRLandscapeCheckbox_MouseUp(int x, int y);
  bool QRPortraitCheckbox_MouseDown(int x, int y);
  bool QRPortraitCheckbox_MouseUp(int x, int y);

  // The file types each control accepts for dropping ("image/png",
  // "image/jpeg", "special/folder"); set by the Open handlers.
  QStringList acceptedDropTypes(const QString& controlName) const { return dropTypes_.value(controlName); }

  // The window manager cannot resize the editor: each size set is its fixed
  // size (the tab change sets the height, the width stays).
  void resize(int w, int h) { setFixedSize(w, h); }
  void resize(const QSize& s) { setFixedSize(s); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PreferencesWindow();
  void CreateControls();
  void BindEvents();
  void BindPrintTestKey();
  void RunOpenHandlers();
  void resizeEvent(QResizeEvent* event) override;
  // The closing sequence of Ok and Cancel; refill: Ok refills the main list.
  void closeEditor(bool refill);
  // Ok from the keyboard: the press check, then the save.
  void pressOk();
  void acceptDrops(const char* controlName, const QString& type);
  // FacebookGroup on or off (the Facebook selection timer's two steps).
  void EnableFBControls();
  void DisableFBControls();
  // Helpers of the tabs' handlers.
  void takeFolder(const QString& path);
  editor::rules::OutputBoxes outputBoxes() const;
  void setOutputBoxes(const editor::rules::OutputBoxes& boxes, bool duplicatesToo);
  bool editPageSetup(bool at300dpi);
  void setStartValue(const QString& text);
  void colourSliderChanged(QSlider* slider, QLineEdit* field, qint32& value);
  void colourFieldLeft(QLineEdit* field, QSlider* slider);
  bool colourFieldKey(const QString& key, QLineEdit* field, QSlider* slider);
  void styleButtonToggled(BevelButton* button, const char* onIcon, const char* offIcon, bool& value);
  void alignButtonToggled(int side, BevelButton* clicked);
  // A placement box released: unticked, or ticked with its window opened.
  PlacementInputs placementInputs(bool withQR);
  void placementBoxReleased(ClaimingCheckBox* box, bool& windowSwitch,
                            PagePlacementWindow* (*open)(const PlacementInputs&), bool withQR);
  // Ok's checks before the album's and from the album's on; false after a
  // caution message.
  bool checksBeforeAlbum();
  bool checksFromAlbum();
  // Posting into an album needs its id. False after a caution message.
  bool albumReady();
  // A new album still being created: the save waits for its id outside the
  // press, and comes (or its caution) when the wait ends.
  void waitForAlbum();
  void albumWaitEnded();
  // Cancel pressed during the wait: the save is given up at once.
  void abandonAlbumWait();
  // The rows written and the editor closed: what Ok's release does.
  void saveOnRelease();
  bool qrPlacementRefused() const;
  // A press on a QR placement box: true (the press is claimed); refused
  // with its caution message when there is no output size or no code.
  bool qrPlacementPressed(ClaimingCheckBox* box);
  // The record that a save writes, from the controls and the record.
  SetupRecord composeRecord(bool forInsert) const;

  WindowAnchors anchors_;
  std::unique_ptr<kit::WindowBuilder> built_;
  std::unique_ptr<kit::EventBinder> events_;
  QHash<QString, QStringList> dropTypes_;
  bool closing_ = false;
  bool newChromaSetup_ = false;
  // Ok pressed while a new album's id is on its way, and whether the release
  // of that press may still come (it saves nothing: the wait's end does); a
  // box that took that release leaves it set until the next press.
  std::unique_ptr<AlbumWait> albumWait_;
  bool releaseOfWaitingPress_ = false;
  // The last press on a QR placement box was refused: its release does nothing.
  bool qrPressRefused_ = false;
  // Why the last QR render gave no code (empty when it gave one).
  QString qrFailure_;
};
