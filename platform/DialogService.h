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
#include <optional>
#include <vector>

#include "platform/PrinterPageSetup.h"

namespace platform {

enum class DialogKind { Message, Choice, OpenFile, SaveFile, SelectFolder, PageSetup };

// The picture a message box shows beside its text: none, the note (an
// information sign), the caution (an exclamation sign) or the question mark.
enum class DialogIcon { None, Note, Caution, Question };

struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  QString text;                        // message text, or the prompt of a file dialog
  QString title;                       // window title (may be empty)
  DialogIcon icon = DialogIcon::None;  // Message and Choice: the box's icon
  QStringList buttons;                 // Choice: button captions, left to right
  int defaultButton = 0;               // Choice: the button Return presses
  int cancelButton = -1;               // Choice: the button Escape presses (-1: none)
  QString filter;                      // file dialogs: name filter, e.g. "Pictures (*.jpg *.png)"
  QString startPath;                   // file dialogs: folder or file to start from
  QString acceptCaption;       // open and folder dialogs: the accept button's caption (empty: the usual)
  QString printerName;         // PageSetup: the printer whose page is set up
  PrinterPageSetup pageSetup;  // PageSetup: the setup the dialog starts from
};

// The answer: Choice gives the index of the button (-1 when the box was
// closed without one); file dialogs give the chosen path (empty: cancelled);
// PageSetup gives accepted and the confirmed setup.
struct DialogAnswer {
  int button = -1;
  QString path;
  bool accepted = false;
  PrinterPageSetup pageSetup;

  DialogAnswer() = default;
  DialogAnswer(int chosenButton, QString chosenPath = {})
      : button(chosenButton), path(std::move(chosenPath)) {}
  static DialogAnswer confirmedPageSetup(const PrinterPageSetup& setup) {
    DialogAnswer a;
    a.accepted = true;
    a.pageSetup = setup;
    return a;
  }
};

// What an open or folder dialog shows: the window title (the prompt stands
// in when there is none), the prompt text above the file list, the accept
// button's caption, the name filter of an open dialog and where it starts.
struct FileDialogOptions {
  QString prompt;
  QString title;
  QString acceptCaption;
  QString filter;
  QString startPath;
};

// A modal message box with one OK button and the given icon.
void messageBox(const QString& text, DialogIcon icon = DialogIcon::None, const QString& title = {});
// A modal box with the given buttons; returns the chosen index or -1.
// The Escape key and the window's close box choose cancelButton.
int choiceBox(const QString& text, const QStringList& buttons, int defaultButton = 0, int cancelButton = -1,
              DialogIcon icon = DialogIcon::None, const QString& title = {});
// Open dialogs; empty when cancelled.
QString openFileDialog(const QString& prompt, const QString& filter = {}, const QString& startPath = {});
QString saveFileDialog(const QString& prompt, const QString& defaultPath = {}, const QString& filter = {});
QString selectFolderDialog(const QString& prompt, const QString& startPath = {});
QString openFileDialog(const FileDialogOptions& options);
QString selectFolderDialog(const FileDialogOptions& options);

// The page-setup dialog of `printerName`, starting from `current` (its
// resolution is kept: the dialog does not set one). The confirmed setup, or
// nothing when the dialog was cancelled.
std::optional<PrinterPageSetup> pageSetupDialog(const QString& printerName, const PrinterPageSetup& current,
                                                const QString& title = {});

// Records every dialog request instead of showing it, and answers it.
class DialogRecorder {
 public:
  using Responder = std::function<DialogAnswer(const DialogRequest&)>;

  DialogRecorder();   // installs itself (one at a time)
  ~DialogRecorder();  // uninstalls
  DialogRecorder(const DialogRecorder&) = delete;
  DialogRecorder& operator=(const DialogRecorder&) = delete;

  // Answers queued here are used first, in order; then the responder; then
  // the default (button 0 of a message, the default button of a choice; an
  // empty path; a cancelled page setup).
  void queueAnswer(const DialogAnswer& answer);
  void queueButton(int button) { queueAnswer(DialogAnswer{button}); }
  void queuePath(const QString& path) { queueAnswer(DialogAnswer{-1, path}); }
  void queuePageSetup(const PrinterPageSetup& setup) { queueAnswer(DialogAnswer::confirmedPageSetup(setup)); }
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

// How many dialogs have been asked for so far (shown or recorded). A modal
// box takes the mouse while it is up: a control that opened one from its
// mouse press never sees that press's release.
int dialogsRequested();

}  // namespace platform
