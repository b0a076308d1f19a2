#pragma once
// "Facebook Authorization": the Facebook sign-in dialog in an embedded web
// view. Every page that finishes loading is read at its current address
// (fragment included); as soon as that address carries an access token the
// view is sent to the logout page and the window closes. Whenever it
// closes, the settings editor comes back first.
//
// The only window that links Qt WebEngine: the engine starts with the first
// sign-in, and its profile keeps nothing on disk.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWebEngineLoadingInfo>

#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class QWebEngineView;

class FBAuthWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The open window, or a new, visible one.
  static FBAuthWindow* instance();
  static bool exists();

  // Opens the window (or brings the open one to the front) and loads the
  // sign-in dialog for FBProperties.IDKey. The program installs it as
  // FBProperties' sign-in hook.
  static void GetToken();
  // Takes the user's token out of an address into FBProperties.Token
  // (emptied when there is none) and tells the editor; true when found.
  static bool ParseToken(const QString& url);

  kit::Control<QWebEngineView> FBViewer;

  void FBViewer_DocumentComplete();
  void FBViewer_Error(int errorNumber, const QString& errorMessage);
  void ParseTheURL(const QString& url);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  FBAuthWindow();
  void Event_Open();
  void Event_Close();
  void loadingChanged(const QWebEngineLoadingInfo& info);
  void editCommand(int action);

  WindowAnchors anchors_;
  static QPointer<FBAuthWindow> instance_;
};
