// The settings editor's Email tab: the message and server controls follow
// the "Send Email" box; their texts stay as typed whatever its state.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/editor/PreferencesWindow.h"

void PreferencesWindow::EmailSendCheckbox_Action() {
  const bool on = EmailSendCheckbox()->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{ToFieldText(), FromFieldText(), SubjectFieldText(),
                                                    BodyFieldText(), totxt(), fromtxt(), subjecttxt(),
                                                    bodytxt(), MailServertxt(), ServerSettingsGroup()})
    w->setEnabled(on);
}
