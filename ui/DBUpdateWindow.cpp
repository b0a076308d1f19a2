/*
 * Shows the progress of a preferences migration in a modal window that the operator cannot
 * dismiss. attachToMigrations installs two callbacks: a status text opens the window on demand and
 * updates it, and the end of the work calls closeWindow. The timer handler copies the public
 * fields DBProgressVal and StatusInfo to the controls, so those fields hold the state and the
 * controls only mirror it.
 */
#include "ui/DBUpdateWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <stdexcept>

#include "core/MigrationProgress.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

namespace {

// The open window, or null. closeWindow clears it before the object is deleted.
DBUpdateWindow* current = nullptr;

using kit::Kind;

const kit::ControlRow kControls[] = {
    {Kind::ProgressBar,
     "ProgressBar1",
     nullptr,
     0,
     {20, 14, 258, 20},
     kit::LT,
     -1,
     0,
     nullptr,
     0,
     nullptr,
     {.minimum = 0, .maximum = 0}},  // indeterminate
    {Kind::Label,
     "UpdateText",
     nullptr,
     0,
     {9, 36, 280, 20},
     kit::LT,
     -1,
     11,
     "Updating Facebook Preferences",
     kit::AlignCentre | kit::Transparent},
    {.kind = Kind::Timer, .name = "ProgressTimer", .extra = {.period = 50, .mode = kit::TimerMultiple}},
    {Kind::Label,
     "UpdateText1",
     nullptr,
     0,
     {9, 65, 280, 20},
     kit::LT,
     -1,
     11,
     "This can take several minutes.",
     kit::AlignCentre | kit::Transparent},
};

}  // namespace

DBUpdateWindow* DBUpdateWindow::instance() {
  if (!current) {
    current = new DBUpdateWindow();
    current->show();
  }
  return current;
}

bool DBUpdateWindow::isOpen() { return current != nullptr; }

DBUpdateWindow::DBUpdateWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("DBUpdateWindow"));
  setWindowTitle(QStringLiteral("Updating Preferences"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(298, 91);

  // The controls must be built before they can be bound, and bound before the lines below use
  // them; any failure throws.
  kit::WindowBuilder built(this, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, ProgressBar1) || !KIT_BIND(built, UpdateText) ||
      !KIT_BIND(built, ProgressTimer) || !KIT_BIND(built, UpdateText1))
    throw std::runtime_error("the update window's controls could not be built");
  ProgressBar1->setTextVisible(false);
  for (QLabel* label : {UpdateText.get(), UpdateText1.get()})
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

  kit::EventBinder events(built);
  events.wire({{"ProgressTimer", kit::Action, kit::handler(this, &DBUpdateWindow::ProgressTimer_Action)}});
}

void DBUpdateWindow::attachToMigrations() {
  MigrationProgress::install({
      [](const QString& status) {
        DBUpdateWindow* window = instance();
        window->UpdateText->setText(status);
        // Stored as well as shown, because the next timer tick writes StatusInfo over the label.
        window->StatusInfo = status;
        // repaint() draws at once, without waiting for control to return to the event loop.
        window->UpdateText->repaint();
      },
      [] {
        // Without the test, instance() would open a window just to close it.
        if (isOpen()) instance()->closeWindow();
      },
  });
}

DBUpdateWindow::~DBUpdateWindow() {
  // By now a newer window may be the current one, and it must stay registered.
  if (current == this) current = nullptr;
}

void DBUpdateWindow::ProgressTimer_Action() {
  ProgressBar1->setValue(DBProgressVal);
  ProgressBar1->repaint();
  UpdateText->setText(StatusInfo);
  UpdateText->repaint();
}

// Clearing the pointer first lets instance() build a new window while this one awaits deletion.
// The timer is stopped so that it does not tick on a hidden window.
void DBUpdateWindow::closeWindow() {
  closing_ = true;
  if (current == this) current = nullptr;
  ProgressTimer->stop();
  hide();
  deleteLater();
}

// The operator cannot close it: the migration closes it when it is done.
void DBUpdateWindow::closeEvent(QCloseEvent* e) {
  // Only closeWindow sets the flag; any other close request is refused.
  if (closing_) {
    e->accept();
  } else {
    e->ignore();
  }
}

void DBUpdateWindow::keyPressEvent(QKeyEvent* e) {
  // QDialog would answer Escape with reject() and hide the window while the migration still runs.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}
