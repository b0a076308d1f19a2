/*
 * Runs a modal wizard that settles which photo album is posted to and writes the answer into the
 * shared FBProperties. The constructor builds the controls from a static table, binds them to
 * members and wires their events. The buttons either turn the stacked page or record a choice and
 * start a short single-shot timer, whose handler does the real close. Escape and the window
 * manager's close lead into the same cancel path. While the timer runs, it also marks that a
 * choice has been made.
 */
#include "ui/facebook/CreateAlbumWindow.h"

#include <QCloseEvent>
#include <stdexcept>

#include "core/FBProperties.h"
#include "sharing/FBSocket.h"
#include "ui/facebook/FacebookWiring.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

QPointer<CreateAlbumWindow> CreateAlbumWindow::instance_;

namespace {

// The wizard's pages: one shown at a time, no tabs.
QObject* makePanel(QWidget* parent) { return new QStackedWidget(parent); }
// A page's stack index comes from the order of adding, so Tab 0, Tab 1 and Tab 2 must be added in
// that order for setCurrentIndex(1) and (2) to reach the right page. The cast is unchecked: the
// parent has to be the stacked widget.
QObject* makePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  static_cast<QStackedWidget*>(parent)->addWidget(page);
  return page;
}

using kit::Kind;
constexpr kit::Rect kWhole{0, 0, 335, 164};

// clang-format off
const kit::ControlRow kControls[] = {
    {Kind::Custom, "AlbumPanel", nullptr, 0, kWhole, kit::LTRB, -1, 0, nullptr, 0, nullptr, {.make = makePanel}},
    {Kind::Custom, "Tab 0", "AlbumPanel", 0, kWhole, kit::LTRB, -1, 0, nullptr, 0, nullptr, {.make = makePage}},
    {Kind::Custom, "Tab 1", "AlbumPanel", 0, kWhole, kit::LTRB, -1, 0, nullptr, 0, nullptr, {.make = makePage}},
    {Kind::Custom, "Tab 2", "AlbumPanel", 0, kWhole, kit::LTRB, -1, 0, nullptr, 0, nullptr, {.make = makePage}},
    {Kind::BevelButton, "YesBtn", "Tab 0", 0, {183, 122, 60, 22}, kit::LT, 0, 0, "Yes"},
    {Kind::BevelButton, "NoBtn", "Tab 0", 0, {255, 122, 60, 22}, kit::LT, 1, 0, "No"},
    {Kind::Label, "AlbumDescrText1", "Tab 2", 0, {45, 46, 68, 20}, kit::LT, -1, 0, "Album ID:"},
    {Kind::TextField, "AlbumIDText", "Tab 2", 0, {121, 45, 169, 22}, kit::LT, 0, 0, ""},
    {Kind::BevelButton, "CancelBtn", "Tab 0", 0, {20, 122, 60, 22}, kit::LT, 2, 0, "Cancel"},
    {Kind::Label, "StaticText1", "Tab 0", 0, {19, 22, 299, 20}, kit::LT, -1, 14, "Do you want to create a new Photo Album?", kit::AlignCentre},
    {Kind::Label, "StaticText3", "Tab 0", 0, {23, 49, 299, 29}, kit::LT, -1, 11, "Click \"No\" if you wish to enter an existing Photo Album's ID.", kit::MultiLine},
    {Kind::BevelButton, "CancelBtn1", "Tab 1", 0, {149, 122, 60, 22}, kit::LT, 3, 0, "Cancel"},
    {Kind::BevelButton, "CancelBtn2", "Tab 2", 0, {183, 122, 60, 22}, kit::LT, 2, 0, "Cancel"},
    {Kind::BevelButton, "CreateAlbumBtn", "Tab 1", 0, {221, 122, 94, 22}, kit::LT, 2, 0, "Create Album"},
    {Kind::BevelButton, "CancelBtn4", "Tab 2", 0, {255, 122, 60, 22}, kit::LT, 1, 0, "Ok"},
    {Kind::TextField, "AlbumDescField", "Tab 1", 0, {129, 62, 169, 22}, kit::LT, 1, 0, "Your Album Description"},
    {Kind::Label, "AlbumDescrText", "Tab 1", 0, {37, 63, 88, 20}, kit::LT, -1, 0, "Description:"},
    {Kind::Label, "AlbumNameText", "Tab 1", 0, {37, 29, 88, 20}, kit::LT, -1, 0, "Album Name:"},
    {Kind::TextField, "AlbumNameTextField", "Tab 1", 0, {129, 28, 169, 22}, kit::LT, 0, 0, "Album 1"},
    {.kind = Kind::Timer, .name = "CloseMeTimer", .extra = {.period = 100, .mode = kit::TimerOff}},
    // Off the visible frame: the album's location is sent, never seen.
    {Kind::Label, "AlbumDescrText2", nullptr, 0, {486, -49, 88, 20}, kit::LT, -1, 0, "Location:"},
    {Kind::TextField, "LocationField", nullptr, 0, {578, -50, 169, 22}, kit::LT, -1, 0, "Event Location"},
};
// clang-format on

}  // namespace

CreateAlbumWindow::CreateAlbumWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      anchors_(QSize(335, 164)) {
  setObjectName(QStringLiteral("CreateAlbumWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QStringLiteral("Photo Album"));
  setFixedSize(335, 164);
  kit::WindowBuilder built(this, anchors_);
  const bool bound =
      built.build(kControls) && KIT_BIND(built, AlbumPanel) && KIT_BIND(built, YesBtn) &&
      KIT_BIND(built, NoBtn) && KIT_BIND(built, AlbumDescrText1) && KIT_BIND(built, AlbumIDText) &&
      KIT_BIND(built, CancelBtn) && KIT_BIND(built, StaticText1) && KIT_BIND(built, StaticText3) &&
      KIT_BIND(built, CancelBtn1) && KIT_BIND(built, CancelBtn2) && KIT_BIND(built, CreateAlbumBtn) &&
      KIT_BIND(built, CancelBtn4) && KIT_BIND(built, AlbumDescField) && KIT_BIND(built, AlbumDescrText) &&
      KIT_BIND(built, AlbumNameText) && KIT_BIND(built, AlbumNameTextField) &&
      KIT_BIND(built, CloseMeTimer) && KIT_BIND(built, AlbumDescrText2) && KIT_BIND(built, LocationField);
  // Throwing here leaves instance_ null, because instance() assigns it only after the constructor
  // returns.
  if (!bound) throw std::logic_error("CreateAlbumWindow: control table");
  AlbumPanel->setCurrentIndex(0);
  kit::EventBinder events(built);
  using W = CreateAlbumWindow;
  // The handlers use the bound members (AlbumIDText_Open writes to AlbumIDText, for instance), so
  // wiring comes after the bind check.
  events.wire({
      {"YesBtn", kit::Action, kit::handler(this, &W::YesBtn_Action)},
      {"NoBtn", kit::Action, kit::handler(this, &W::NoBtn_Action)},
      {"AlbumIDText", kit::Open, kit::handler(this, &W::AlbumIDText_Open)},
      {"CancelBtn", kit::Action, kit::handler(this, &W::CancelBtn_Action)},
      {"CancelBtn1", kit::Action, kit::handler(this, &W::CancelBtn1_Action)},
      {"CancelBtn2", kit::Action, kit::handler(this, &W::CancelBtn2_Action)},
      {"CreateAlbumBtn", kit::Action, kit::handler(this, &W::CreateAlbumBtn_Action)},
      {"CancelBtn4", kit::Action, kit::handler(this, &W::CancelBtn4_Action)},
      {"CloseMeTimer", kit::Action, kit::handler(this, &W::CloseMeTimer_Action)},
  });
  events.open();
}

CreateAlbumWindow* CreateAlbumWindow::instance() {
  if (!instance_) {
    instance_ = new CreateAlbumWindow();
    instance_->show();
  }
  return instance_;
}

bool CreateAlbumWindow::exists() { return !instance_.isNull(); }

void CreateAlbumWindow::YesBtn_Action() { AlbumPanel->setCurrentIndex(1); }
void CreateAlbumWindow::NoBtn_Action() { AlbumPanel->setCurrentIndex(2); }
void CreateAlbumWindow::AlbumIDText_Open() { AlbumIDText->setText(FBProperties.AlbumID); }

// Starting a running timer begins the wait anew, so a second choice within the 100 ms puts the
// close off. The period itself comes from the table row.
void CreateAlbumWindow::armCloseMeTimer() {
  CloseMeTimer->setSingleShot(true);
  CloseMeTimer->start();
}

// Shared by the three Cancel buttons, Escape and the window manager's close. Both editor calls do
// nothing when no editor is open, and the window still closes through the timer.
void CreateAlbumWindow::cancel() {
  // The album id stays; only the choice to post into it is withdrawn.
  FacebookWiring::hideEditorAlbumEdit();
  FacebookWiring::untickEditorAlbum();
  armCloseMeTimer();
}

void CreateAlbumWindow::CancelBtn_Action() { cancel(); }
void CreateAlbumWindow::CancelBtn1_Action() { cancel(); }
void CreateAlbumWindow::CancelBtn2_Action() { cancel(); }

// Despite its name, this button is captioned Ok. AlbumIDText_Open filled the field with the
// current id, so pressing Ok without an edit stores that same id again.
void CreateAlbumWindow::CancelBtn4_Action() {
  FBProperties.AlbumID = AlbumIDText->text();  // as typed: neither trimmed nor checked
  FBProperties.IsAlbum = true;
  armCloseMeTimer();
}

// The properties are filled first, so they hold this album's values when RequestAlbum is called.
// An untouched page gives "Album 1" as the name and "Your Album Description" as the description.
void CreateAlbumWindow::CreateAlbumBtn_Action() {
  FBProperties.IsAlbum = true;
  FBProperties.AlbumName = AlbumNameTextField->text();
  FBProperties.AlbumLocation = LocationField->text();
  FBProperties.AlbumDescription = AlbumDescField->text();
  // Sets the awaited task and CreatingAlbum, then posts the album form; the
  // reply is read after this window has gone.
  FBSocket::RequestAlbum();
  armCloseMeTimer();
}

// close() runs closeEvent before it returns, so closing_ has to be set first. Otherwise closeEvent
// would ignore the close and run cancel(), which unticks the album box and starts the timer again.
void CreateAlbumWindow::CloseMeTimer_Action() {
  closing_ = true;
  close();
}

void CreateAlbumWindow::reject() {
  // Escape is Cancel, unless a choice already closes the window.
  if (!CloseMeTimer->isActive()) cancel();
}

// A close from the window manager takes two passes: the first finds closing_ false, is ignored and
// arms the timer; about 100 ms later CloseMeTimer_Action sets closing_ and the second is accepted.
void CreateAlbumWindow::closeEvent(QCloseEvent* e) {
  // The window manager's close is Cancel.
  if (!closing_) {
    e->ignore();
    if (!CloseMeTimer->isActive()) cancel();
    return;
  }
  // (QDialog's own close would ask reject() first.)
  e->accept();
  // Closed: the next opening builds a new window.
  if (instance_ == this) instance_ = nullptr;
}
