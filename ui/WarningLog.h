#pragma once
// The "Error Log" window: one entry for every e-mail that was sent or
// refused, kept for the whole run. Created hidden; the Window menu and its
// "Close" button show and hide it, and it is never closed before the end.
#include <QDateTime>
#include <QWidget>

#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class QPushButton;
class QTextEdit;

class WarningLog : public QWidget {
  Q_OBJECT
 public:
  // The one error-log window, created hidden on first use.
  static WarningLog* instance();
  static bool exists();
  // Deletes the error log, if there is one, with its entries, and the
  // Window menu's item says "Show Error Log" again, as before the log was
  // made; the next instance() makes a new, empty, hidden log.
  static void Reset();

  kit::Control<QTextEdit> ErrorText;
  kit::Control<QPushButton> BevelButton1;

  // The four-line entries, each line ended by a line end.
  static QString messageSentEntry(const QDateTime& when);
  static QString sendFailureEntry(const QDateTime& when, int code, const QString& message);

 public slots:
  // Appends one entry at the end, whether the window is shown or not.
  void appendEntry(const QString& entry);
  void MessageSent();
  void ServerError(int code, const QString& message);
  void BevelButton1_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  WarningLog();
  void Event_Open();

  WindowAnchors anchors_{QSize(339, 188)};
};
