/*
 * Turns signals from the sign-in, socket and batch code into changes on the open windows.
 * install() makes the connections once; the handlers that touch the settings editor look it up
 * afresh on each call and do nothing when there is none, while the fan page and progress windows
 * are created on demand. Three small helpers serve the other direction, letting the album and page
 * windows read or change the editor's album controls.
 */
#include "ui/facebook/FacebookWiring.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "core/FBProperties.h"
#include "sharing/FBBatch.h"
#include "sharing/FBSocket.h"
#include "sharing/GraphRequest.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/FBBatchProgressWindow.h"
#include "ui/facebook/SelectPageWindow.h"

namespace FacebookWiring {
namespace {

PreferencesWindow* editor() { return PreferencesWindow::existing(); }

// Changes a copy of the label's own palette, so its other colours stay as they were.
void setLabel(QLabel* label, const QString& text, QColor colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  label->setText(text);
}

// The token display of the editor's Facebook tab.
void tokenParsed(bool found) {
  PreferencesWindow* w = editor();
  if (!w) return;
  if (found) {
    w->CustomTokenField->setText(FBProperties.Token);
    setLabel(w->accesstokentxt, QStringLiteral("Loaded"), QColor(0, 165, 0));
    w->TokenReqText->setVisible(true);
  } else {
    setLabel(w->accesstokentxt, QStringLiteral("Not Set"), QColor(183, 0, 0));
    w->TokenReqText->setVisible(false);
  }
}

// The sign-in window is going: without a token nothing can be posted; the
// editor comes back before the window goes, so a window always remains.
void signInClosed() {
  // Only ever disables: when a token is present, the two controls are left as they are.
  PreferencesWindow* w = editor();
  if (!w) return;
  if (FBProperties.Token.isEmpty()) {
    w->batchpostBtn->setEnabled(false);
    w->AlbumCheckbox->setEnabled(false);
  }
  w->show();
}

void noFanPagesFound() {
  PreferencesWindow* w = editor();
  if (!w) return;
  w->PageEditText->setVisible(false);
  w->PageCheckbox->setChecked(false);
}

void batchWaiting(int waiting) {
  PreferencesWindow* w = editor();
  if (!w) return;
  w->batchloaderTest->setText(QString::number(waiting));
  w->batchloaderTest->repaint();
}

}  // namespace

// Without an editor the answer is false, the same as for an unticked box.
bool editorAlbumTicked() {
  PreferencesWindow* w = editor();
  return w && w->AlbumCheckbox->isChecked();
}

void untickEditorAlbum() {
  if (PreferencesWindow* w = editor()) w->AlbumCheckbox->setChecked(false);
}

void hideEditorAlbumEdit() {
  if (PreferencesWindow* w = editor()) w->AlbumEditText->setVisible(false);
}

// A second call would double the connections and run each handler twice per signal, hence the
// flag. The QCoreApplication must already exist, since it is the context object of the
// connections.
void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QObject* app = QCoreApplication::instance();
  FBPropertiesEvents* token = FBPropertiesRecord::Events();
  QObject::connect(token, &FBPropertiesEvents::TokenParsed, app, tokenParsed);
  QObject::connect(token, &FBPropertiesEvents::SignInClosed, app, signInClosed);

  FBSocketEvents* socket = FBSocket::Events();
  QObject::connect(socket, &FBSocketEvents::FanPagesFound, app, [] { SelectPageWindow::instance()->show(); });
  QObject::connect(socket, &FBSocketEvents::NoFanPagesFound, app, noFanPagesFound);

  FBBatchEvents* batch = FBBatch::Events();
  QObject::connect(batch, &FBBatchEvents::WaitingCount, app, batchWaiting);
  QObject::connect(batch, &FBBatchEvents::ProgressOpened, app,
                   [] { FBBatchProgressWindow::instance()->show(); });
  QObject::connect(batch, &FBBatchEvents::ProgressChanged, app, [](int value, int maximum, int refused) {
    // instance() would build and show a new window, so a count that arrives after the window has
    // closed is dropped here.
    if (FBBatchProgressWindow::exists())
      FBBatchProgressWindow::instance()->setCounts(value, maximum, refused);
  });
  QObject::connect(batch, &FBBatchEvents::ProgressClosed, app, [] { FBBatchProgressWindow::closeIfOpen(); });

  // No transfer outlives the program.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, [] {
    FBBatch::Quit();
    GraphRequest::shutdown();
  });
}

}  // namespace FacebookWiring
