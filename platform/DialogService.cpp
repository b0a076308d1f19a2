#include "platform/DialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <atomic>

namespace platform {

namespace {

std::mutex& recorderLock() {
  static std::mutex m;
  return m;
}
DialogRecorder*& currentRecorder() {
  static DialogRecorder* r = nullptr;
  return r;
}

DialogAnswer showOnGuiThread(const DialogRequest& rq) {
  DialogAnswer a;
  QWidget* parent = QApplication::activeWindow();
  switch (rq.kind) {
    case DialogKind::Message:
    case DialogKind::Choice: {
      QMessageBox box(parent);
      box.setTextFormat(Qt::PlainText);
      box.setText(rq.text);
      box.setIcon(QMessageBox::NoIcon);
      if (!rq.title.isEmpty()) box.setWindowTitle(rq.title);
      std::vector<QAbstractButton*> buttons;
      QStringList captions = rq.buttons;
      if (rq.kind == DialogKind::Message || captions.isEmpty()) captions = QStringList{QStringLiteral("OK")};
      for (int i = 0; i < captions.size(); ++i) {
        QPushButton* b = box.addButton(captions[i], QMessageBox::ActionRole);
        buttons.push_back(b);
        if (i == rq.defaultButton) box.setDefaultButton(b);
      }
      if (rq.kind == DialogKind::Message) {
        box.setEscapeButton(buttons.front());
      } else if (rq.cancelButton >= 0 && rq.cancelButton < static_cast<int>(buttons.size())) {
        box.setEscapeButton(buttons[static_cast<size_t>(rq.cancelButton)]);
      }
      box.exec();
      QAbstractButton* clicked = box.clickedButton();
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) a.button = static_cast<int>(i);
      }
      break;
    }
    case DialogKind::OpenFile:
      a.path = QFileDialog::getOpenFileName(parent, rq.text, rq.startPath, rq.filter);
      break;
    case DialogKind::SaveFile:
      a.path = QFileDialog::getSaveFileName(parent, rq.text, rq.startPath, rq.filter);
      break;
    case DialogKind::SelectFolder:
      a.path = QFileDialog::getExistingDirectory(parent, rq.text, rq.startPath);
      break;
  }
  return a;
}

}  // namespace

DialogAnswer runDialog(const DialogRequest& request) {
  DialogRecorder* recorder = nullptr;
  {
    std::lock_guard<std::mutex> g(recorderLock());
    recorder = currentRecorder();
  }
  if (recorder) return recorder->handle(request);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return {};
  if (QThread::currentThread() == app->thread()) return showOnGuiThread(request);
  DialogAnswer answer;
  QMetaObject::invokeMethod(
      app, [&answer, &request] { answer = showOnGuiThread(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void messageBox(const QString& text, const QString& title) {
  DialogRequest rq;
  rq.kind = DialogKind::Message;
  rq.text = text;
  rq.title = title;
  runDialog(rq);
}

int choiceBox(const QString& text, const QStringList& buttons, int defaultButton, int cancelButton,
              const QString& title) {
  DialogRequest rq;
  rq.kind = DialogKind::Choice;
  rq.text = text;
  rq.title = title;
  rq.buttons = buttons;
  rq.defaultButton = defaultButton;
  rq.cancelButton = cancelButton;
  const int b = runDialog(rq).button;
  if (b < 0 || b >= buttons.size()) return cancelButton;
  return b;
}

QString openFileDialog(const QString& prompt, const QString& filter, const QString& startPath) {
  DialogRequest rq;
  rq.kind = DialogKind::OpenFile;
  rq.text = prompt;
  rq.filter = filter;
  rq.startPath = startPath;
  return runDialog(rq).path;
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
  DialogRequest rq;
  rq.kind = DialogKind::SelectFolder;
  rq.text = prompt;
  rq.startPath = startPath;
  return runDialog(rq).path;
}

// ---------------------------------------------------------------- recorder

DialogRecorder::DialogRecorder() {
  std::lock_guard<std::mutex> g(recorderLock());
  currentRecorder() = this;
}

DialogRecorder::~DialogRecorder() {
  std::lock_guard<std::mutex> g(recorderLock());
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

void DialogRecorder::clear() {
  std::lock_guard<std::mutex> g(lock_);
  requests_.clear();
}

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
    responder = responder_;
  }
  if (responder) return responder(request);
  DialogAnswer a;
  if (request.kind == DialogKind::Message) a.button = 0;
  if (request.kind == DialogKind::Choice) a.button = request.defaultButton;
  return a;
}

}  // namespace platform
