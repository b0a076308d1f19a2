#pragma once
// The settings editor, as far as the main window needs it: opening hides the
// main window and pauses processing; Ok and Cancel reset the settings
// record, resume processing (re-arm PrintTimer) and show the main window.
// Of the Facebook tab it has the controls and handlers the Facebook windows
// and the sign-in work with.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "ui/kit/BevelButton.h"
#include "ui/kit/ClaimingCheckBox.h"
#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class QPushButton;

class PreferencesWindow : public QDialog {
  Q_OBJECT
 public:
  // The open editor, or a new one, created, opened and shown on the spot.
  static PreferencesWindow* instance();
  static bool exists();
  // The open editor, or null; never creates one.
  static PreferencesWindow* existing();

  QPushButton* OkPrefsBtn() const { return OkPrefsBtn_; }
  QPushButton* CancelPrefsBtn() const { return CancelPrefsBtn_; }

  // ---- the Facebook tab
  kit::Control<ClaimingCheckBox> FBCheckBox;
  kit::Control<QLabel> accesstokentxt;
  kit::Control<QLabel> TokenReqText;
  kit::Control<ClaimingCheckBox> PageCheckbox;
  kit::Control<QLabel> PageEditText;
  kit::Control<ClaimingCheckBox> AlbumCheckbox;
  kit::Control<QLabel> AlbumEditText;
  kit::Control<QLineEdit> CustomTokenField;
  kit::Control<QLabel> batchloaderTest;
  kit::Control<BevelButton> batchpostBtn;
  kit::Control<QTimer> FBSelectTimer;

  bool TokenReqText_MouseDown() { return true; }
  void TokenReqText_MouseUp();
  void FBCheckBox_Action();
  void FBSelectTimer_Action();
  void batchpostBtn_Action();
  void AlbumCheckbox_Action();
  bool AlbumEditText_MouseDown() { return true; }
  void AlbumEditText_MouseUp();
  void PageCheckbox_Action();
  bool PageEditText_MouseDown() { return true; }
  void PageEditText_MouseUp();

 public slots:
  void OkPrefsBtn_Action();
  void CancelPrefsBtn_MouseUp();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  PreferencesWindow();
  void Event_Open();
  void Event_Close();
  // Ends an editing session: record reset, processing resumed, main window back.
  void finish();
  void buildFacebookTab();
  void enableFacebookControls(bool on);

  WindowAnchors anchors_{QSize(502, 435)};

  QPushButton* OkPrefsBtn_ = nullptr;
  QPushButton* CancelPrefsBtn_ = nullptr;
  bool finished_ = false;
};
