/*
 * Collects mail results as text entries in a single window. MessageSent() and ServerError() take
 * the current time, have a static function build the entry and hand it to appendEntry(), which
 * works while the window is hidden. Closing only hides the window; Reset() deletes it. The Window
 * menu's item text is changed along with these steps.
 */
#include "ui/WarningLog.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>

#include "ui/MenuBar1.h"

namespace {
// A plain pointer does not notice a deletion, so Reset() has to clear it by hand.
WarningLog*& theLog() {
  static WarningLog* log = nullptr;
  return log;
}
const QString kStars = QStringLiteral("************************");
}  // namespace

WarningLog* WarningLog::instance() {
  if (!theLog()) {
    theLog() = new WarningLog();
    theLog()->Event_Open();
  }
  return theLog();
}

bool WarningLog::exists() { return theLog() != nullptr; }

void WarningLog::Reset() {
  // Deleting a null pointer is allowed, so Reset() needs no test for a log that was never made.
  delete theLog();
  theLog() = nullptr;
  WindowShowErrorLog()->setText("Show Error Log");
}

WarningLog::WarningLog()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("WarningLog");
  // The window must survive a close, since theLog() keeps pointing at it and its entries are still
  // wanted.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle("Error Log");
  resize(339, 188);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);

  ErrorText = new QTextEdit(this);
  ErrorText->setObjectName("ErrorText");
  anchors_.add(ErrorText, QRect(0, 0, 339, 150), WindowAnchors::All);
  // Keeps pasted text plain as well; appendEntry() inserts plain text anyway.
  ErrorText->setAcceptRichText(false);
  ErrorText->setTabChangesFocus(true);
  ErrorText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ErrorText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ErrorText->setLineWrapMode(QTextEdit::WidgetWidth);

  BevelButton1 = new QPushButton("Close", this);
  BevelButton1->setObjectName("BevelButton1");
  anchors_.add(BevelButton1, QRect(259, 154, 60, 22), WindowAnchors::Right | WindowAnchors::Bottom);
  // Clicking the button leaves the keyboard focus where it was.
  BevelButton1->setFocusPolicy(Qt::NoFocus);
  connect(BevelButton1, &QPushButton::clicked, this, &WarningLog::BevelButton1_Action);

  // The window has no close box; Escape takes the "Close" path.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &WarningLog::BevelButton1_Action);
}

void WarningLog::resizeEvent(QResizeEvent*) { anchors_.apply(size()); }

void WarningLog::Event_Open() { WindowShowErrorLog()->setText("Hide Error Log"); }

void WarningLog::BevelButton1_Action() {
  WindowShowErrorLog()->setText("Show Error Log");
  hide();
}

void WarningLog::closeEvent(QCloseEvent* event) {
  // Closing from the window manager hides the window like "Close": the
  // entries stay for the whole run.
  event->ignore();
  // With the event ignored, Qt does not close the window, so it has to be hidden here.
  BevelButton1_Action();
}

QString WarningLog::messageSentEntry(const QDateTime& when) {
  return kStars + "\n" + when.toString("yyyy-MM-dd HH:mm:ss") + "\n" + "Message Sent\n" + kStars + "\n";
}

// Code 550 with the message "No such user" gives the third line "Send Failure: 550 No such user",
// after the stars and the time.
QString WarningLog::sendFailureEntry(const QDateTime& when, int code, const QString& message) {
  return kStars + "\n" + when.toString("yyyy-MM-dd HH:mm:ss") + "\n" +
         "Send Failure: " + QString::number(code) + " " + message + "\n" + kStars + "\n";
}

void WarningLog::appendEntry(const QString& entry) {
  // A separate cursor on the document leaves the user's own cursor and selection in the text field
  // alone.
  QTextCursor c(ErrorText->document());
  c.movePosition(QTextCursor::End);
  c.insertText(entry);  // plain text: server replies are never markup
}

void WarningLog::MessageSent() { appendEntry(messageSentEntry(QDateTime::currentDateTime())); }

void WarningLog::ServerError(int code, const QString& message) {
  appendEntry(sendFailureEntry(QDateTime::currentDateTime(), code, message));
}
