/*
 * Shows a small modal window while preferences are migrated, with at most one current window at a
 * time. instance() creates and shows it on first use, and a 50 ms timer then copies the shared
 * progress value and status text into the widgets. The timer fires only while events are
 * processed, so a long migration step has to let the event loop run. The user cannot dismiss the
 * window; closeWindow() takes it down.
 */
#include "core/DBUpdateWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
DBUpdateWindow* current = nullptr;

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setGeometry(x, y, 280, 20);
  l->setAlignment(Qt::AlignCenter);
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  f.setPointSize(11);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
  return l;
}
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

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(20, 14, 258, 20);
  // Equal limits turn the bar into a busy indicator, so the values set by the timer show no
  // percentage.
  ProgressBar1->setRange(0, 0);  // indeterminate
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  UpdateText = makeLabel(this, "UpdateText", 9, 36, QStringLiteral("Updating Facebook Preferences"));

  ProgressTimer = new QTimer(this);
  ProgressTimer->setObjectName(QStringLiteral("ProgressTimer"));
  ProgressTimer->setInterval(50);
  connect(ProgressTimer, &QTimer::timeout, this, &DBUpdateWindow::ProgressTimer_Action);
  ProgressTimer->start();

  UpdateText1 = makeLabel(this, "UpdateText1", 9, 65, QStringLiteral("This can take several minutes."));
}

DBUpdateWindow::~DBUpdateWindow() {
  // The test matters because deletion is deferred: a newer window may already be current and must
  // not be forgotten.
  if (current == this) current = nullptr;
}

void DBUpdateWindow::ProgressTimer_Action() {
  ProgressBar1->setValue(DBProgressVal);
  // repaint() draws at once instead of queueing a paint event that a busy migration might delay.
  ProgressBar1->repaint();
  UpdateText->setText(StatusInfo);
  UpdateText->repaint();
}

void DBUpdateWindow::closeWindow() {
  closing_ = true;
  // Cleared now, not in the destructor, because deleteLater() waits for the event loop; a call to
  // instance() in between gets a new window.
  if (current == this) current = nullptr;
  ProgressTimer->stop();
  hide();
  deleteLater();
}

// The operator cannot close it: the migration closes it when it is done.
void DBUpdateWindow::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
  } else {
    e->ignore();
  }
}

void DBUpdateWindow::keyPressEvent(QKeyEvent* e) {
  // QDialog would turn Escape into reject(), which would dismiss the window during the migration.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}
