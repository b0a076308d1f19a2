/*
 * Runs one editing session of the settings record at a time and edits the Facebook options in it.
 * instance() creates the dialog and calls Event_Open(), which hides the main window and marks the
 * editor as open; finish() undoes both and arms the print timer again. Save, Cancel, Escape and a
 * close by the window manager all end in closeEvent(), so finish() runs once for each session. The
 * Facebook handlers write straight into Setup and FBProperties, and hide the dialog, without
 * closing it, while a sign-in runs.
 */
#include "ui/PreferencesWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <stdexcept>

#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/SpecialFolders.h"
#include "sharing/FBBatch.h"
#include "sharing/FBSocket.h"
#include "ui/MainWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

namespace {
// The QPointer becomes null by itself when the closed dialog is deleted, so the next instance()
// call makes a new editor without any reset here.
QPointer<PreferencesWindow>& theEditor() {
  static QPointer<PreferencesWindow> w;
  return w;
}

using kit::Kind;

// The Facebook tab's controls; the custom token field, the batch count and
// the batch button lie off the visible frame.
// clang-format off
const kit::ControlRow kFacebookControls[] = {
    {Kind::CheckBox, "FBCheckBox", nullptr, 0, {20, 20, 200, 20}, kit::LT, 0, 0, "Post Photos To Facebook"},
    {Kind::Label, "accesstokentxt", nullptr, 0, {40, 48, 60, 20}, kit::LT, -1, 0, "Not Set", kit::Bold, nullptr, {.colour = 0xB70000}},
    {Kind::Label, "TokenReqText", nullptr, 0, {110, 50, 100, 15}, kit::LT, -1, 0, "Request Token", kit::Hidden | kit::Underline, nullptr, {.colour = 0x7C7C7C}},
    {Kind::CheckBox, "PageCheckbox", nullptr, 0, {40, 76, 130, 20}, kit::LT, 1, 0, "Post to Fan Page"},
    {Kind::Label, "PageEditText", nullptr, 0, {175, 79, 29, 15}, kit::LT, -1, 0, "Edit", kit::Hidden | kit::Underline, nullptr, {.colour = 0x7C7C7C}},
    {Kind::CheckBox, "AlbumCheckbox", nullptr, 0, {40, 104, 160, 20}, kit::LT, 2, 0, "Post Photos to Album"},
    {Kind::Label, "AlbumEditText", nullptr, 0, {205, 107, 29, 15}, kit::LT, -1, 0, "Edit", kit::Hidden | kit::Underline, nullptr, {.colour = 0x7C7C7C}},
    {Kind::TextField, "CustomTokenField", nullptr, 0, {734, 369, 101, 22}, kit::LT, -1, 0, "", kit::Hidden | kit::Password},
    {Kind::Label, "batchloaderTest", nullptr, 0, {528, -55, 100, 20}, kit::LT, -1, 0, "Untitled"},
    {Kind::BevelButton, "batchpostBtn", nullptr, 0, {156, -56, 89, 22}, kit::LT, -1, 0, "Batch Post...", kit::Disabled},
    {.kind = Kind::Timer, .name = "FBSelectTimer", .extra = {.period = 100, .mode = kit::TimerOff}},
};
// clang-format on

}  // namespace

PreferencesWindow* PreferencesWindow::existing() { return theEditor(); }

// Only a new editor is opened and shown. One that is hidden for a sign-in is returned as it is,
// and the caller must show it.
PreferencesWindow* PreferencesWindow::instance() {
  if (!theEditor()) {
    // The pointer is set before Event_Open() runs, so code reached from there already finds the
    // editor through existing() or exists().
    theEditor() = new PreferencesWindow();
    theEditor()->Event_Open();
    theEditor()->show();
  }
  return theEditor();
}

// Qt deletes a WA_DeleteOnClose widget later, from the event loop, so this can still be true for a
// moment after close().
bool PreferencesWindow::exists() { return !theEditor().isNull(); }

PreferencesWindow::PreferencesWindow() : QDialog(nullptr) {
  setObjectName("PreferencesWindow");
  setAttribute(Qt::WA_DeleteOnClose, true);
  resize(502, 435);
  OkPrefsBtn_ = new QPushButton("Save", this);
  OkPrefsBtn_->setObjectName("OkPrefsBtn");
  OkPrefsBtn_->setGeometry(400, 395, 80, 24);
  // The default button of a dialog also answers the Enter key.
  OkPrefsBtn_->setDefault(true);
  CancelPrefsBtn_ = new QPushButton("Cancel", this);
  CancelPrefsBtn_->setObjectName("CancelPrefsBtn");
  CancelPrefsBtn_->setGeometry(310, 395, 80, 24);
  connect(OkPrefsBtn_, &QPushButton::clicked, this, &PreferencesWindow::OkPrefsBtn_Action);
  connect(CancelPrefsBtn_, &QPushButton::clicked, this, &PreferencesWindow::CancelPrefsBtn_MouseUp);
  buildFacebookTab();
}

// Builds the controls from the table, binds them to the members of the same names, loads the
// current values and wires the handlers last. The table strings, the member names and the names in
// the event list must agree.
void PreferencesWindow::buildFacebookTab() {
  kit::WindowBuilder built(this, anchors_);
  // The chain stops at the first step that fails, so one false result covers the build and every
  // binding.
  const bool bound =
      built.build(kFacebookControls) && KIT_BIND(built, FBCheckBox) && KIT_BIND(built, accesstokentxt) &&
      KIT_BIND(built, TokenReqText) && KIT_BIND(built, PageCheckbox) && KIT_BIND(built, PageEditText) &&
      KIT_BIND(built, AlbumCheckbox) && KIT_BIND(built, AlbumEditText) && KIT_BIND(built, CustomTokenField) &&
      KIT_BIND(built, batchloaderTest) && KIT_BIND(built, batchpostBtn) && KIT_BIND(built, FBSelectTimer);
  // The constructor calls this, so the exception leaves instance() before the pointer is set:
  // theEditor() stays null and no half-built dialog is kept.
  if (!bound) throw std::logic_error("PreferencesWindow: Facebook control table");
  // The process's values, before the handlers listen.
  FBCheckBox->setChecked(Setup.FBPost);
  PageCheckbox->setChecked(FBProperties.IsPage);
  // The Edit labels start hidden in the table and are shown only while their option is on.
  PageEditText->setVisible(FBProperties.IsPage);
  AlbumCheckbox->setChecked(FBProperties.IsAlbum);
  AlbumEditText->setVisible(FBProperties.IsAlbum);
  CustomTokenField->setText(FBProperties.Token);
  // The table describes the state without a token: "Not Set" in red, the request label hidden and
  // the batch button disabled. A token that is already there turns all three round.
  if (!FBProperties.Token.isEmpty()) {
    accesstokentxt->setText(QStringLiteral("Loaded"));
    QPalette p = accesstokentxt->palette();
    p.setColor(QPalette::WindowText, QColor(0, 165, 0));
    accesstokentxt->setPalette(p);
    TokenReqText->setVisible(true);
    batchpostBtn->setEnabled(true);
  }
  using W = PreferencesWindow;
  kit::EventBinder events(built);
  // The three labels act when the mouse button is released; their mouse-down handlers do nothing
  // but return true.
  events.wire({
      {"FBCheckBox", kit::Action, kit::handler(this, &W::FBCheckBox_Action)},
      {"FBSelectTimer", kit::Action, kit::handler(this, &W::FBSelectTimer_Action)},
      {"TokenReqText", kit::MouseDown, kit::handler(this, &W::TokenReqText_MouseDown)},
      {"TokenReqText", kit::MouseUp, kit::handler(this, &W::TokenReqText_MouseUp)},
      {"PageCheckbox", kit::Action, kit::handler(this, &W::PageCheckbox_Action)},
      {"PageEditText", kit::MouseDown, kit::handler(this, &W::PageEditText_MouseDown)},
      {"PageEditText", kit::MouseUp, kit::handler(this, &W::PageEditText_MouseUp)},
      {"AlbumCheckbox", kit::Action, kit::handler(this, &W::AlbumCheckbox_Action)},
      {"AlbumEditText", kit::MouseDown, kit::handler(this, &W::AlbumEditText_MouseDown)},
      {"AlbumEditText", kit::MouseUp, kit::handler(this, &W::AlbumEditText_MouseUp)},
      {"batchpostBtn", kit::Action, kit::handler(this, &W::batchpostBtn_Action)},
  });
}

// FBCheckBox is left out on purpose of the list: it must stay usable, or the tab could not be
// switched on again.
void PreferencesWindow::enableFacebookControls(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{accesstokentxt, TokenReqText, PageCheckbox, PageEditText,
                                                    AlbumCheckbox, AlbumEditText, batchpostBtn})
    w->setEnabled(on);
}

// hide() sends no close event, so the session goes on: finish() does not run, and
// Setup.WindowChecker stays 1 during the sign-in.
void PreferencesWindow::TokenReqText_MouseUp() {
  hide();
  FBProperties.GetToken();
}

// The work is left to FBSelectTimer_Action(). Starting a running timer begins its period again, so
// two quick clicks lead to one firing, which reads the state the box has by then.
void PreferencesWindow::FBCheckBox_Action() {
  FBSelectTimer->setSingleShot(true);
  FBSelectTimer->start();
}

void PreferencesWindow::FBSelectTimer_Action() {
  if (!FBCheckBox->isChecked()) {
    enableFacebookControls(false);
    // Only the posting switch goes off; the token and the page and album choices stay in
    // FBProperties for the next time.
    Setup.FBPost = false;
    return;
  }
  enableFacebookControls(true);
  if (FBProperties.Token.isEmpty()) {
    // Without a token the editor makes way for the sign-in; with one it stays on screen and only
    // the controls are enabled.
    hide();
    FBProperties.GetToken();  // returns at once; the sign-in shows the editor again
    if (!FBProperties.Token.isEmpty()) enableFacebookControls(true);
  }
  Setup.FBPost = true;
}

void PreferencesWindow::batchpostBtn_Action() {
  const QString folder = platform::selectFolderDialog(
      QStringLiteral(" Please select the folder that you wish to upload to Facebook."),
      platform::desktopFolder());
  // An empty path means that no folder was chosen, and no batch is started.
  if (!folder.isEmpty()) FBBatch::FBPhotoBatch(folder);
}

// Ticking the box sets IsAlbum here only if an album ID is known. Without one the album window
// opens and IsAlbum keeps its value. The Edit label appears in both cases.
void PreferencesWindow::AlbumCheckbox_Action() {
  if (AlbumCheckbox->isChecked()) {
    if (!FBProperties.AlbumID.isEmpty())
      FBProperties.IsAlbum = true;
    else
      CreateAlbumWindow::instance()->show();
    AlbumEditText->setVisible(true);
  } else {
    FBProperties.IsAlbum = false;
    AlbumEditText->setVisible(false);
  }
}

void PreferencesWindow::AlbumEditText_MouseUp() { CreateAlbumWindow::instance()->show(); }

// IsPage follows the box at once. The page list is requested only while there is no page token, so
// ticking the box again with a known page sends no request.
void PreferencesWindow::PageCheckbox_Action() {
  if (PageCheckbox->isChecked()) {
    FBProperties.IsPage = true;
    PageEditText->setVisible(true);
    if (FBProperties.PageToken.isEmpty()) FBSocket::RequestPageList();
  } else {
    PageEditText->setVisible(false);
    FBProperties.IsPage = false;
  }
}

// Unlike the check box, this requests the list even if a page token exists, which lets the user
// pick another page.
void PreferencesWindow::PageEditText_MouseUp() {
  FBProperties.IsPage = true;
  FBSocket::RequestPageList();
}

void PreferencesWindow::Event_Open() {
  if (Setup.IsNewSetup) {
    // A new setup is numbered after the existing ones: with a SettingsListCount of 3 the title is
    // "Settings 4".
    setWindowTitle(QStringLiteral("Settings %1").arg(Setup.SettingsListCount + 1));
  } else {
    setWindowTitle(QStringLiteral("Settings"));
  }
  if (MainWindow::exists()) MainWindow::instance()->hide();
  // Marks the editor as open until finish() sets the value back to 0.
  Setup.WindowChecker = 1;
}

void PreferencesWindow::finish() {
  // The buttons call finish() and then close(), whose closeEvent() calls it again. Without this
  // guard the record would be cleared and the timer armed twice.
  if (finished_) return;
  finished_ = true;
  Setup.ClearSet();
  // Cleared before the timer is armed, so whatever reads the flag after that finds the editor
  // closed.
  Setup.WindowChecker = 0;
  if (MainWindow::exists()) {
    MainWindow::instance()->armPrintTimer();
    MainWindow::instance()->show();
  }
}

void PreferencesWindow::OkPrefsBtn_Action() {
  finish();
  close();
}

// close() leads to closeEvent(), where finish() returns at once and Event_Close() ends the
// new-setup state.
void PreferencesWindow::CancelPrefsBtn_MouseUp() {
  finish();
  close();
}

// QDialog calls this for Escape. Sending it through Cancel makes sure that the session is ended
// and the main window comes back.
void PreferencesWindow::reject() { CancelPrefsBtn_MouseUp(); }

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  // Closed by the window manager: the same as Cancel.
  finish();
  // Runs after finish(), so Setup.ClearSet() is called before the new-setup mark is removed here.
  Event_Close();
  event->accept();
}

void PreferencesWindow::Event_Close() { Setup.IsNewSetup = false; }
