#pragma once
// Every message box, file and folder dialog of the program goes through here.
//
// On the GUI thread a call shows the dialog directly; from any other thread it
// is a blocking queued call to the GUI thread, so worker threads never touch
// widgets. Texts are always shown as plain text (file names and server
// replies must never be read as markup).
//
// Tests install a DialogRecorder: while one exists no dialog is shown, every
// request is recorded and answered by the recorder, from whatever thread.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

enum class DialogKind { Message, Choice, OpenFile, SaveFile, SelectFolder };

struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  QString text;           // message text, or the prompt of a file dialog
  QString title;          // window title (may be empty)
  QStringList buttons;    // Choice: button captions, left to right
  int defaultButton = 0;  // Choice: the button Return presses
  int cancelButton = -1;  // Choice: the button Escape presses (-1: none)
  QString filter;         // file dialogs: name filter, e.g. "Pictures (*.jpg *.png)"
  QString startPath;      // file dialogs: folder or file to start from
};

// The answer: Choice gives the index of the button (-1 when the box was
// closed without one); file dialogs give the chosen path (empty: cancelled).
struct DialogAnswer {
  int button = -1;
  QString path;
};

// A modal message box with one OK button.
void messageBox(const QString& text, const QString& title = {});
// A modal box with the given buttons; returns the chosen index or -1.
// The Escape key and the window's close box choose cancelButton.
int choiceBox(const QString& text, const QStringList& buttons, int defaultButton = 0, int cancelButton = -1,
              const QString& title = {});
// Open dialogs; empty when cancelled.
QString openFileDialog(const QString& prompt, const QString& filter = {}, const QString& startPath = {});
QString saveFileDialog(const QString& prompt, const QString& defaultPath = {}, const QString& filter = {});
QString selectFolderDialog(const QString& prompt, const QString& startPath = {});

// Records every dialog request instead of showing it, and answers it.
class DialogRecorder {
 public:
  using Responder = std::function<DialogAnswer(const DialogRequest&)>;

  DialogRecorder();   // installs itself (one at a time)
  ~DialogRecorder();  // uninstalls
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  // Answers queued here are used first, in order; then the responder; then
  // the default (button 0 of a choice, the default button; empty path).
  void queueAnswer(const DialogAnswer& answer);
  void queueButton(int button) { queueAnswer(DialogAnswer{button, {}}); }
  void queuePath(const QString& path) { queueAnswer(DialogAnswer{-1, path}); }
  void setResponder(Responder r);

  std::vector<DialogRequest> requests() const;
  // The texts of every request, in order.
  QStringList texts() const;
  int count() const;
  void clear();

  // Internal: used by the service.
  DialogAnswer handle(const DialogRequest& request);

 private:
  mutable std::mutex lock_;
  std::vector<DialogRequest> requests_;
  std::deque<DialogAnswer> answers_;
  Responder responder_;
};

// Lower-level entry: runs any request (recorder or real dialog).
DialogAnswer runDialog(const DialogRequest& request);

}  // namespace platform
