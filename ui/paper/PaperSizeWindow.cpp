/*
 * Takes a name, a height and a width and inserts them as a new row of table Paper. The size
 * fields' LostFocus handlers drive enableRule, which alone decides whether Save is enabled;
 * paperSaveBtn_MouseUp applies it again, checks that the name is free and inserts the row. Saving
 * and cancelling both end in finish, which reloads an open manager's list and closes the window.
 * closing_ makes that happen once, whichever way the close began.
 */
#include "ui/paper/PaperSizeWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "core/App.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"
#include "ui/paper/PaperSizeDeleteWindow.h"

QPointer<PaperSizeWIndow> PaperSizeWIndow::instance_;

namespace {

using kit::Kind;

// Focus order: name, height, width, Save, Cancel.
const kit::ControlRow kControls[] = {
    {Kind::TextField, "NameText", nullptr, 0, {82, 14, 163, 22}, kit::Unlocked, 0},
    {Kind::Label, "StaticText1", nullptr, 0, {20, 15, 50, 20}, kit::Unlocked, -1, 0, "Name:"},
    {Kind::Label, "StaticText2", nullptr, 0, {20, 48, 50, 20}, kit::Unlocked, -1, 0, "Height:"},
    {Kind::Label, "StaticText3", nullptr, 0, {20, 80, 50, 20}, kit::Unlocked, -1, 0, "Width:"},
    {Kind::TextField, "HeightText", nullptr, 0, {82, 47, 42, 22}, kit::Unlocked, 1},
    {Kind::TextField, "WidthText", nullptr, 0, {82, 79, 42, 22}, kit::Unlocked, 2},
    {Kind::Label, "StaticText4", nullptr, 0, {136, 80, 50, 20}, kit::Unlocked, -1, 0, "in."},
    {Kind::Label, "StaticText5", nullptr, 0, {136, 48, 50, 20}, kit::Unlocked, -1, 0, "in."},
    {Kind::PressReleaseButton,
     "paperSaveBtn",
     nullptr,
     0,
     {165, 134, 80, 20},
     kit::Unlocked,
     3,
     0,
     "Save",
     kit::Disabled | kit::DefaultButton},
    {Kind::PushButton,
     "PaperCancelBtn",
     nullptr,
     0,
     {59, 134, 80, 20},
     kit::Unlocked,
     4,
     0,
     "Cancel",
     kit::CancelButton},
};

bool nonZero(const QLineEdit* field) { return platform::numberValue(field->text()) != 0; }

}  // namespace

PaperSizeWIndow::PaperSizeWIndow(QWidget* opener)
    : QDialog(opener, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("PaperSizeWIndow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Create Custom Output Size"));
  setFixedSize(265, 174);
  // Window modality blocks only the windows above this one in the parent chain, so without an
  // opener it would block nothing; application modality takes its place.
  setWindowModality(opener ? Qt::WindowModal : Qt::ApplicationModal);

  kit::WindowBuilder built(this, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, NameText) || !KIT_BIND(built, StaticText1) ||
      !KIT_BIND(built, StaticText2) || !KIT_BIND(built, StaticText3) || !KIT_BIND(built, HeightText) ||
      !KIT_BIND(built, WidthText) || !KIT_BIND(built, StaticText4) || !KIT_BIND(built, StaticText5) ||
      !KIT_BIND(built, paperSaveBtn) || !KIT_BIND(built, PaperCancelBtn))
    throw std::runtime_error("the new paper preset window's controls could not be built");

  using kit::handler;
  kit::EventBinder events(built);
  events.wire({
      {"HeightText", kit::LostFocus, handler(this, &PaperSizeWIndow::HeightText_LostFocus)},
      {"WidthText", kit::LostFocus, handler(this, &PaperSizeWIndow::WidthText_LostFocus)},
      {"paperSaveBtn", kit::MouseUp, handler(this, &PaperSizeWIndow::paperSaveBtn_MouseUp)},
      {"paperSaveBtn", kit::MouseDown, handler(this, &PaperSizeWIndow::paperSaveBtn_MouseDown)},
      {"PaperCancelBtn", kit::Action, handler(this, &PaperSizeWIndow::PaperCancelBtn_Action)},
  });
}

// Unlike the manager's instance(), this doesn't show the window; the caller does. A window already
// open comes back with whatever was typed in it, and the new opener is ignored.
PaperSizeWIndow* PaperSizeWIndow::instance(QWidget* opener) {
  if (!instance_) instance_ = new PaperSizeWIndow(opener);
  return instance_;
}

PaperSizeWIndow* PaperSizeWIndow::current() { return instance_; }

// Both sizes must be nonzero, so the order of the arguments doesn't change the result: height 11
// with width 0 disables Save, and so does the reverse.
void PaperSizeWIndow::enableRule(QLineEdit* left, QLineEdit* other) {
  paperSaveBtn->setEnabled(nonZero(left) && nonZero(other));
}

void PaperSizeWIndow::HeightText_LostFocus() { enableRule(HeightText, WidthText); }

void PaperSizeWIndow::WidthText_LostFocus() { enableRule(WidthText, HeightText); }

bool PaperSizeWIndow::paperSaveBtn_MouseDown() { return true; }

void PaperSizeWIndow::paperSaveBtn_MouseUp() {
  // A size may have been set back to 0 since a field last lost the focus:
  // the rule is judged again, and no preset of size 0 is stored.
  enableRule(HeightText, WidthText);
  // Leaves the window open with its fields untouched, so the sizes can be corrected.
  if (!paperSaveBtn->isEnabled() || !App::PaperSizeDB) return;
  platform::Database& db = *App::PaperSizeDB;
  const QString name = NameText->text();
  platform::RecordSet rs = db.select(QStringLiteral("SELECT Name, PageHeight, PageWidth, ID, Blank2, Blank3, "
                                                    "Blank4, Blank5 FROM Paper WHERE Name = ?"),
                                     {name});
  // A taken name returns before finish(), which keeps the window open for another try.
  if (rs.isValid() && rs.rowCount() >= 1) {
    rs.close();
    platform::messageBox(QStringLiteral("Your Preset Name is not unique.\nPlease try a different name."),
                         platform::DialogIcon::Caution);
    return;
  }
  // ID is not set here, so it is left to the database; the manager reads it back on reload and
  // deletes by it. The sizes go in as the fields' text, not as the numbers enableRule tested.
  platform::DatabaseRecord row;
  row.setColumn(QStringLiteral("Name"), name);
  row.setColumn(QStringLiteral("PageHeight"), HeightText->text());
  row.setColumn(QStringLiteral("PageWidth"), WidthText->text());
  for (const char* blank : {"Blank2", "Blank3", "Blank4", "Blank5"})
    row.setColumn(QString::fromLatin1(blank), QString(QLatin1String("")));
  if (!db.insertRecord(QStringLiteral("Paper"), row)) {
    App::DisplayDatabaseError(true, &db);
    platform::messageBox(QStringLiteral("something went wrong. No items added"));
  }
  // Reached after a successful and a failed insert alike, so the window closes in both cases.
  finish();
}

void PaperSizeWIndow::PaperCancelBtn_Action() { finish(); }

// closing_ is set first, so the closeEvent raised by close() goes straight to accepting. The
// manager may be absent, hence the null test. Its reload refills the list in database order, which
// drops the selection and any dragged order, even after Cancel.
void PaperSizeWIndow::finish() {
  if (closing_) return;
  closing_ = true;
  if (PaperSizeDeleteWindow* manager = PaperSizeDeleteWindow::current()) manager->searchdb();
  close();
}

void PaperSizeWIndow::reject() { PaperCancelBtn_Action(); }

// A close from the window manager arrives with closing_ false and runs finish() from in here; the
// inner close() returns at once because Qt is already closing the window, and this call then
// accepts the event.
void PaperSizeWIndow::closeEvent(QCloseEvent* event) {
  // The window manager's close is Cancel.
  if (!closing_) PaperCancelBtn_Action();
  if (!closing_) {
    event->ignore();
    return;
  }
  // Closing ends the instance (QDialog's own close would ask reject() again).
  if (instance_ == this) instance_ = nullptr;
  event->accept();
}
