/*
 * Puts message, choice, file, folder and page setup dialogs behind plain functions that can be
 * called from any thread. Each function fills a DialogRequest and passes it to runDialog, which
 * gives it to the current DialogRecorder if there is one and otherwise shows a Qt dialog on the
 * application's thread, blocking a caller on another thread until the answer is there. A recorder
 * registers itself for its lifetime, keeps the requests and answers them without showing anything.
 * One lock guards the pointer to the current recorder, and each recorder has its own lock for its
 * lists.
 */
#include "platform/DialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QThread>
#include <atomic>

namespace platform {

namespace {

// Function-local statics are set up on first use, so a recorder that is itself a static object can
// already register. The pointer below is read and written only with this mutex held.
std::mutex& recorderLock() {
  static std::mutex m;
  return m;
}
DialogRecorder*& currentRecorder() {
  static DialogRecorder* r = nullptr;
  return r;
}

// An open or folder dialog: Qt's own widget dialog, so that the accept
// caption and the prompt show the same on every desktop.
QString showFileDialog(QWidget* parent, const DialogRequest& rq) {
  const bool folder = rq.kind == DialogKind::SelectFolder;
  // With no title, the prompt serves as the title. The label further down is added only when both
  // are set, so the prompt appears exactly once.
  QFileDialog dialog(parent, rq.title.isEmpty() ? rq.text : rq.title, rq.startPath,
                     folder ? QString() : rq.filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else if (rq.kind == DialogKind::SaveFile) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!rq.acceptCaption.isEmpty()) dialog.setLabelText(QFileDialog::Accept, rq.acceptCaption);
  if (!rq.title.isEmpty() && !rq.text.isEmpty()) {
    // The prompt under the title, above everything else.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* prompt = new QLabel(rq.text, &dialog);
      prompt->setTextFormat(Qt::PlainText);
      prompt->setObjectName(QStringLiteral("prompt"));
      auto* holder = new QGridLayout;
      // Moves every item down one row by way of a second grid, so an item in row 2 ends in row 3
      // and row 0 is free for the prompt. Putting items straight back into the grid being emptied
      // would keep its count above zero and the loop would not end.
      while (grid->count() > 0) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        holder->addItem(grid->takeAt(0), row + 1, column, rowSpan, columnSpan);
      }
      holder->addWidget(prompt, 0, 0, 1, -1);
      while (holder->count() > 0) {
        int row, column, rowSpan, columnSpan;
        holder->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        grid->addItem(holder->takeAt(0), row, column, rowSpan, columnSpan);
      }
      // The holder is empty by now, so deleting it removes no item of the dialog.
      delete holder;
    }
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

// Sizes and margins are in points. The fuzzy match turns a nearly standard size into the standard
// one, so 595 by 842 becomes A4. Qt checks margins against the current page, so size and
// orientation are set first.
void applyPageSetup(QPrinter& printer, const PrinterPageSetup& s) {
  printer.setPageSize(
      QPageSize(QSizeF(s.paperWidth, s.paperHeight), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
  printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom),
                         QPageLayout::Point);
}

// Starts from a copy of the given setup, so fields the printer does not supply keep their values.
// The paper size is read without the orientation: A4 in landscape stays 595 by 842 with landscape
// set.
PrinterPageSetup pageSetupOf(const QPrinter& printer, const PrinterPageSetup& from) {
  const QPageLayout layout = printer.pageLayout();
  PrinterPageSetup s = from;
  s.printerName = printer.printerName();
  const QSizeF paper = layout.pageSize().size(QPageSize::Point);
  s.paperWidth = paper.width();
  s.paperHeight = paper.height();
  s.landscape = layout.orientation() == QPageLayout::Landscape;
  const QMarginsF m = layout.margins(QPageLayout::Point);
  s.marginLeft = m.left();
  s.marginTop = m.top();
  s.marginRight = m.right();
  s.marginBottom = m.bottom();
  // Marks the setup as usable, since showPageSetup applies only a setup with this flag and
  // otherwise leaves the printer's defaults.
  s.parsed = true;
  return s;
}

DialogAnswer showPageSetup(QWidget* parent, const DialogRequest& rq) {
  DialogAnswer a;
  QPrinter printer(QPrinter::HighResolution);
  if (!rq.printerName.isEmpty()) printer.setPrinterName(rq.printerName);
  if (rq.pageSetup.parsed) applyPageSetup(printer, rq.pageSetup);
  QPageSetupDialog dialog(&printer, parent);
  if (!rq.title.isEmpty()) dialog.setWindowTitle(rq.title);
  if (dialog.exec() != QDialog::Accepted) return a;
  a.accepted = true;
  a.pageSetup = pageSetupOf(printer, rq.pageSetup);
  return a;
}

QMessageBox::Icon messageIcon(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Note:
      return QMessageBox::Information;
    case DialogIcon::Caution:
      return QMessageBox::Warning;
    case DialogIcon::Question:
      return QMessageBox::Question;
    case DialogIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Must run on the application's thread, because it creates widgets; runDialog sees to that.
// Without an active window the dialog simply has no parent.
DialogAnswer showOnGuiThread(const DialogRequest& rq) {
  DialogAnswer a;
  QWidget* parent = QApplication::activeWindow();
  switch (rq.kind) {
    case DialogKind::Message:
    case DialogKind::Choice: {
      QMessageBox box(parent);
      box.setTextFormat(Qt::PlainText);
      box.setText(rq.text);
      box.setIcon(messageIcon(rq.icon));
      if (!rq.title.isEmpty()) box.setWindowTitle(rq.title);
      std::vector<QAbstractButton*> buttons;
      QStringList captions = rq.buttons;
      // A message gets a single OK whatever captions were passed, and a choice without captions
      // gets one too, so the box can be closed.
      if (rq.kind == DialogKind::Message || captions.isEmpty()) captions = QStringList{QStringLiteral("OK")};
      for (int i = 0; i < captions.size(); ++i) {
        QPushButton* b = box.addButton(captions[i], QMessageBox::ActionRole);
        buttons.push_back(b);
        if (i == rq.defaultButton) box.setDefaultButton(b);
      }
      if (rq.kind == DialogKind::Message) {
        // The buttons all have the action role, from which Qt picks no escape button among
        // several. Without an explicit one, Escape and the window's close button do nothing in a
        // choice with several buttons.
        box.setEscapeButton(buttons.front());
      } else if (rq.cancelButton >= 0 && rq.cancelButton < static_cast<int>(buttons.size())) {
        box.setEscapeButton(buttons[static_cast<size_t>(rq.cancelButton)]);
      }
      box.exec();
      QAbstractButton* clicked = box.clickedButton();
      // The answer is the caption's position, found by comparing pointers; if no button matches,
      // the answer keeps its default.
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) a.button = static_cast<int>(i);
      }
      break;
    }
    case DialogKind::OpenFile:
    case DialogKind::SelectFolder:
      a.path = showFileDialog(parent, rq);
      break;
    case DialogKind::SaveFile:
      a.path = QFileDialog::getSaveFileName(parent, rq.text, rq.startPath, rq.filter);
      break;
    case DialogKind::PageSetup:
      a = showPageSetup(parent, rq);
      break;
  }
  return a;
}

}  // namespace

namespace {
std::atomic<int> requestedDialogs{0};
}

int dialogsRequested() { return requestedDialogs.load(); }

// Counts the request first, so dialogs handled by a recorder, or dropped because no application
// exists, are counted too.
DialogAnswer runDialog(const DialogRequest& request) {
  ++requestedDialogs;
  DialogRecorder* recorder = nullptr;
  {
    // The lock covers only the read of the pointer. It is released before handle(), so a responder
    // may run further dialogs without blocking on it; the recorder must outlive the calls it is
    // handling.
    std::lock_guard<std::mutex> g(recorderLock());
    recorder = currentRecorder();
  }
  if (recorder) return recorder->handle(request);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return {};
  if (QThread::currentThread() == app->thread()) return showOnGuiThread(request);
  DialogAnswer answer;
  // Capturing by reference works because this thread waits until the lambda has run. The same kind
  // of call on the application's own thread would deadlock, hence the test above. The caller must
  // hold no lock that thread needs meanwhile, such as the one of an open Database::Transaction.
  QMetaObject::invokeMethod(
      app, [&answer, &request] { answer = showOnGuiThread(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void messageBox(const QString& text, DialogIcon icon, const QString& title) {
  DialogRequest rq;
  rq.kind = DialogKind::Message;
  rq.text = text;
  rq.title = title;
  rq.icon = icon;
  runDialog(rq);
}

int choiceBox(const QString& text, const QStringList& buttons, int defaultButton, int cancelButton,
              DialogIcon icon, const QString& title) {
  DialogRequest rq;
  rq.kind = DialogKind::Choice;
  rq.text = text;
  rq.title = title;
  rq.icon = icon;
  rq.buttons = buttons;
  rq.defaultButton = defaultButton;
  rq.cancelButton = cancelButton;
  const int b = runDialog(rq).button;
  // An index outside the caller's list counts as cancel. With an empty list, the stand-alone OK
  // button gives 0, which is not below size 0, so cancelButton is returned.
  if (b < 0 || b >= buttons.size()) return cancelButton;
  return b;
}

namespace {

QString fileDialog(DialogKind kind, const FileDialogOptions& o) {
  DialogRequest rq;
  rq.kind = kind;
  rq.text = o.prompt;
  rq.title = o.title;
  rq.acceptCaption = o.acceptCaption;
  rq.filter = kind == DialogKind::SelectFolder ? QString() : o.filter;
  rq.startPath = o.startPath;
  return runDialog(rq).path;
}

}  // namespace

QString openFileDialog(const FileDialogOptions& options) { return fileDialog(DialogKind::OpenFile, options); }

QString selectFolderDialog(const FileDialogOptions& options) {
  return fileDialog(DialogKind::SelectFolder, options);
}

QString openFileDialog(const QString& prompt, const QString& filter, const QString& startPath) {
  FileDialogOptions o;
  o.prompt = prompt;
  o.filter = filter;
  o.startPath = startPath;
  return openFileDialog(o);
}

QString saveFileDialog(const QString& prompt, const QString& defaultPath, const QString& filter) {
  DialogRequest rq;
  rq.kind = DialogKind::SaveFile;
  rq.text = prompt;
  rq.filter = filter;
  rq.startPath = defaultPath;
  return runDialog(rq).path;
}

QString selectFolderDialog(const QString& prompt, const QString& startPath) {
  FileDialogOptions o;
  o.prompt = prompt;
  o.startPath = startPath;
  return selectFolderDialog(o);
}

std::optional<PrinterPageSetup> pageSetupDialog(const QString& printerName, const PrinterPageSetup& current,
                                                const QString& title) {
  DialogRequest rq;
  rq.kind = DialogKind::PageSetup;
  rq.title = title;
  rq.printerName = printerName;
  rq.pageSetup = current;
  const DialogAnswer a = runDialog(rq);
  if (!a.accepted) return std::nullopt;
  PrinterPageSetup out = a.pageSetup;
  // The resolution is not taken from the answer, which may come from a recorder; the caller's
  // value is kept.
  out.resolution = current.resolution;
  return out;
}

// ---------------------------------------------------------------- recorder

DialogRecorder::DialogRecorder() {
  std::lock_guard<std::mutex> g(recorderLock());
  // The newest recorder takes over from an earlier one, which then receives no more requests.
  currentRecorder() = this;
}

DialogRecorder::~DialogRecorder() {
  std::lock_guard<std::mutex> g(recorderLock());
  // Clears the pointer only if it is still this recorder's. With A created before B, destroying A
  // leaves B in charge; destroying B leaves none, as A is not restored.
  if (currentRecorder() == this) currentRecorder() = nullptr;
}

void DialogRecorder::queueAnswer(const DialogAnswer& answer) {
  std::lock_guard<std::mutex> g(lock_);
  answers_.push_back(answer);
}

void DialogRecorder::setResponder(Responder r) {
  std::lock_guard<std::mutex> g(lock_);
  responder_ = std::move(r);
}

std::vector<DialogRequest> DialogRecorder::requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

QStringList DialogRecorder::texts() const {
  std::lock_guard<std::mutex> g(lock_);
  QStringList t;
  for (const auto& r : requests_) t << r.text;
  return t;
}

int DialogRecorder::count() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(requests_.size());
}

// Forgets the recorded requests only; queued answers and the responder stay in force.
void DialogRecorder::clear() {
  std::lock_guard<std::mutex> g(lock_);
  requests_.clear();
}

// Records the request, then answers from the first source that applies: the oldest queued answer,
// which is used up, then the responder, then a default.
DialogAnswer DialogRecorder::handle(const DialogRequest& request) {
  Responder responder;
  {
    std::lock_guard<std::mutex> g(lock_);
    requests_.push_back(request);
    if (!answers_.empty()) {
      DialogAnswer a = answers_.front();
      answers_.pop_front();
      return a;
    }
    // The responder is copied and called after the lock is released, so it may call queueAnswer()
    // or requests() on this recorder without deadlock.
    responder = responder_;
  }
  if (responder) return responder(request);
  DialogAnswer a;
  if (request.kind == DialogKind::Message) a.button = 0;
  // A choice takes its default button; file and page setup requests get an untouched answer, which
  // pageSetupDialog reads as cancelled just as when the real dialog is dismissed.
  if (request.kind == DialogKind::Choice) a.button = request.defaultButton;
  return a;
}

}  // namespace platform
