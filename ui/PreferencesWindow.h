#pragma once
// The settings editor, as far as the main window needs it: opening hides the
// main window and pauses processing; Ok and Cancel reset the settings
// record, resume processing (re-arm PrintTimer) and show the main window.
#include <QDialog>

class QPushButton;

class PreferencesWindow : public QDialog {
  Q_OBJECT
 public:
  // The open editor, or a new one, created, opened and shown on the spot.
  static PreferencesWindow* instance();
  static bool exists();

  QPushButton* OkPrefsBtn() const { return OkPrefsBtn_; }
  QPushButton* CancelPrefsBtn() const { return CancelPrefsBtn_; }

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

  QPushButton* OkPrefsBtn_ = nullptr;
  QPushButton* CancelPrefsBtn_ = nullptr;
  bool finished_ = false;
};
