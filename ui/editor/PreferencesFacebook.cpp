// The settings editor's Facebook handlers: the sign-in, the fan page, the
// album and the batch upload. The Facebook windows and the Graph client do
// the work; these only start it and keep the tab's controls in step.
#include <QGroupBox>

#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/SpecialFolders.h"
#include "sharing/FBBatch.h"
#include "sharing/FBSocket.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"

bool PreferencesWindow::FBCheckBox_MouseDown(int, int) {
  // The box toggles as usual; the timer reads its new state.
  FBSelectTimer->setSingleShot(true);
  FBSelectTimer->start(100);
  return false;
}

// Posting on with the tab's controls, or off without them.
void PreferencesWindow::EnableFBControls() {
  FacebookGroup->setEnabled(true);
  Setup.FBPost = true;
}
void PreferencesWindow::DisableFBControls() {
  FacebookGroup->setEnabled(false);
  Setup.FBPost = false;
}

void PreferencesWindow::FBSelectTimer_Action() {
  if (!FBCheckBox->isChecked()) {
    DisableFBControls();
    return;
  }
  EnableFBControls();
  if (FBProperties.Token.isEmpty()) {
    hide();
    // Returns at once: the sign-in window shows the editor again when it
    // closes.
    FBProperties.GetToken();
  }
}

bool PreferencesWindow::TokenReqText_MouseDown(int, int) { return true; }

void PreferencesWindow::TokenReqText_MouseUp(int, int) {
  hide();
  FBProperties.GetToken();
}

void PreferencesWindow::PageCheckbox_Action() {
  if (!PageCheckbox->isChecked()) {
    PageEditText->setVisible(false);
    FBProperties.IsPage = false;
    return;
  }
  FBProperties.IsPage = true;
  PageEditText->setVisible(true);
  if (FBProperties.PageToken.isEmpty()) FBSocket::RequestPageList();
}

bool PreferencesWindow::PageEditText_MouseDown(int, int) { return true; }

void PreferencesWindow::PageEditText_MouseUp(int, int) {
  FBProperties.IsPage = true;
  FBSocket::RequestPageList();
}

void PreferencesWindow::AlbumCheckbox_Action() {
  if (!AlbumCheckbox->isChecked()) {
    FBProperties.IsAlbum = false;
    AlbumEditText->setVisible(false);
    return;
  }
  if (!FBProperties.AlbumID.isEmpty())
    FBProperties.IsAlbum = true;
  else
    CreateAlbumWindow::instance()->show();
  AlbumEditText->setVisible(true);
}

bool PreferencesWindow::AlbumEditText_MouseDown(int, int) { return true; }

void PreferencesWindow::AlbumEditText_MouseUp(int, int) { CreateAlbumWindow::instance()->show(); }

void PreferencesWindow::batchpostBtn_Action() {
  platform::FileDialogOptions options;
  options.title = QStringLiteral("Batch Upload to Facebook");
  options.prompt = QStringLiteral(" Please select the folder that you wish to upload to Facebook.");
  options.acceptCaption = QStringLiteral("Select");
  options.startPath = platform::desktopFolder();
  const QString folder = platform::selectFolderDialog(options);
  if (!folder.isEmpty()) FBBatch::FBPhotoBatch(folder);
}
