// The settings editor's Facebook tab beside the sign-in, page and album
// handlers: the custom token copied a second after its last change, the
// opt-out flag and the advanced section.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/FBProperties.h"
#include "ui/editor/PreferencesWindow.h"

void PreferencesWindow::CustomTokenField_TextChange() {
  // Every change restarts the one-second wait.
  TokenTimer()->setSingleShot(true);
  TokenTimer()->start(1000);
}

void PreferencesWindow::TokenTimer_Action() {
  FBProperties.Token = CustomTokenField()->text();
  if (!FBProperties.Token.isEmpty()) AlbumCheckbox()->setEnabled(true);
}

void PreferencesWindow::OptOutCheckbox_Action() { FBProperties.FBAskToPost = OptOutCheckbox()->isChecked(); }

void PreferencesWindow::AdvDisclosure_Action() {
  const bool open = AdvDisclosure()->value();
  for (QWidget* w : advancedFacebookControls()) w->setVisible(open);
}

std::vector<QWidget*> PreferencesWindow::advancedFacebookControls() const {
  return {AdvancedWarning(),  AppIDStatic1(), FBAppIDStatic(),     FBAppIDText(),     AcctNameStatic(),
          AlbumDescrText11(), PostToAcct(),   CustomTokenStatic(), CustomTokenField()};
}

bool PreferencesWindow::AdvancedStatic_MouseDown(int, int) { return true; }

void PreferencesWindow::AdvancedStatic_MouseUp(int, int) {
  AdvDisclosure()->setValue(!AdvDisclosure()->value());
}
