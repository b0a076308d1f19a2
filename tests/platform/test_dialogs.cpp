#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>

#include "platform/DialogService.h"

using namespace platform;

namespace {

// While alive, looks every 10 ms for a visible window of type W (a real
// box or dialog, no recorder) and hands it to `answer`, which reads it and
// closes it as the operator would.
template <typename W>
class Answerer {
 public:
  explicit Answerer(std::function<void(W*)> answer) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [answer = std::move(answer)] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) answer(window);
    });
    poll_.start();
  }
  void stop() { poll_.stop(); }

 private:
  QTimer poll_;
};

}  // namespace

TEST(DialogService, RecorderCapturesTextsAndGivesAnswersFromAnyThread) {
  DialogRecorder rec;
  rec.queueButton(1);
  rec.queuePath("/tmp/x.jpg");
  EXPECT_EQ(choiceBox("Delete?", {"Cancel", "Delete"}, 0, 0), 1);
  EXPECT_EQ(openFileDialog("Choose a picture"), "/tmp/x.jpg");
  std::thread([] { messageBox("from a worker"); }).join();
  EXPECT_EQ(choiceBox("again?", {"No", "Yes"}, 1), 1);  // no queued answer: the default button
  rec.setResponder([](const DialogRequest& r) { return DialogAnswer{-1, r.text + ".out"}; });
  EXPECT_EQ(selectFolderDialog("dir"), "dir.out");
  EXPECT_EQ(rec.texts(), (QStringList{"Delete?", "Choose a picture", "from a worker", "again?", "dir"}));
  EXPECT_EQ(rec.requests()[1].kind, DialogKind::OpenFile);
}

// Without a recorder a worker thread's box is shown by the GUI thread, and the
// worker waits for it; the text is plain text, never markup.
TEST(DialogService, WorkerThreadBoxIsShownOnTheGuiThreadAsPlainText) {
  QString seenText;
  Qt::TextFormat seenFormat = Qt::RichText;
  bool onGui = false;
  Answerer<QMessageBox> answerer([&](QMessageBox* box) {
    seenText = box->text();
    seenFormat = box->textFormat();
    onGui = QThread::currentThread() == qApp->thread();
    box->buttons().first()->click();
  });
  int answer = -2;
  // A loop of its own: ending the application's loop would end every modal
  // loop the later tests open.
  QEventLoop loop;
  std::thread worker([&] {
    answer = choiceBox("<b>file.jpg</b>", {"Print", "Reject"}, 0);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  EXPECT_TRUE(onGui);
  EXPECT_EQ(seenText, "<b>file.jpg</b>");
  EXPECT_EQ(seenFormat, Qt::PlainText);
  EXPECT_EQ(answer, 0);
}

// Open and folder dialogs carry a title, a prompt, an accept caption and (the
// open dialog) a filter; the page setup is answered by the recorder too and
// keeps the resolution it was given.
TEST(DialogService, RecorderSeesCaptionsTitlesAndPageSetups) {
  DialogRecorder rec;
  rec.queuePath("/tmp/a.jpg");
  rec.queuePath("/tmp/folder");
  PrinterPageSetup confirmed;
  confirmed.printerName = "PDF";
  confirmed.paperWidth = 288;
  confirmed.paperHeight = 432;
  confirmed.landscape = true;
  confirmed.resolution = 600;
  confirmed.parsed = true;
  rec.queuePageSetup(confirmed);

  FileDialogOptions open;
  open.prompt = " Please select a JPEG image. ";
  open.title = "Select a JPEG image.";
  open.acceptCaption = "Select";
  open.filter = "JPEG (*.jpg *.jpeg)";
  EXPECT_EQ(openFileDialog(open), "/tmp/a.jpg");
  FileDialogOptions folder;
  folder.prompt = " Please select the folder that you wish to upload to Facebook.";
  folder.title = "Batch Upload to Facebook";
  folder.acceptCaption = "Select";
  folder.filter = "ignored (*.x)";
  folder.startPath = "/tmp";
  EXPECT_EQ(selectFolderDialog(folder), "/tmp/folder");

  PrinterPageSetup current;
  current.resolution = 300;
  const auto set = pageSetupDialog("PDF", current, "Page Setup");
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->paperWidth, 288);
  EXPECT_TRUE(set->landscape);
  EXPECT_EQ(set->resolution, 300);                            // the dialog sets no resolution
  EXPECT_FALSE(pageSetupDialog("PDF", current).has_value());  // the default answer: cancelled

  const std::vector<DialogRequest> r = rec.requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(r[0].text, open.prompt);
  EXPECT_EQ(r[0].title, open.title);
  EXPECT_EQ(r[0].acceptCaption, "Select");
  EXPECT_EQ(r[0].filter, open.filter);
  EXPECT_EQ(r[1].kind, DialogKind::SelectFolder);
  EXPECT_EQ(r[1].title, folder.title);
  EXPECT_EQ(r[1].text, folder.prompt);
  EXPECT_EQ(r[1].acceptCaption, "Select");
  EXPECT_EQ(r[1].filter, QString());
  EXPECT_EQ(r[1].startPath, "/tmp");
  EXPECT_EQ(r[2].kind, DialogKind::PageSetup);
  EXPECT_EQ(r[2].printerName, "PDF");
  EXPECT_EQ(r[2].title, "Page Setup");
  EXPECT_EQ(r[2].pageSetup, current);
}

// Without a recorder the open dialog shows the title, the prompt as plain
// text and the accept caption.
TEST(DialogService, OpenDialogShowsTitlePromptAndAcceptCaption) {
  QString title, prompt, accept;
  bool plain = false;
  Answerer<QFileDialog> answerer([&](QFileDialog* d) {
    title = d->windowTitle();
    accept = d->labelText(QFileDialog::Accept);
    if (auto* label = d->findChild<QLabel*>("prompt")) {
      prompt = label->text();
      plain = label->textFormat() == Qt::PlainText;
    }
    d->reject();
  });
  FileDialogOptions o;
  o.prompt = " Please select a <b>JPEG</b> image. ";
  o.title = "Select a JPEG image.";
  o.acceptCaption = "Select";
  o.filter = "JPEG (*.jpg *.jpeg)";
  EXPECT_EQ(openFileDialog(o), QString());  // rejected: nothing chosen
  EXPECT_EQ(title, o.title);
  EXPECT_EQ(prompt, o.prompt);
  EXPECT_TRUE(plain);
  EXPECT_EQ(accept, "Select");
}

// A message box shows the icon it was asked for: none, the note, the caution
// and the question, each through the real box; the recorder sees the icon too.
TEST(DialogService, MessageBoxesShowTheIconTheyAreGiven) {
  const struct {
    DialogIcon icon;
    QMessageBox::Icon shown;
  } cases[] = {
      {DialogIcon::None, QMessageBox::NoIcon},
      {DialogIcon::Note, QMessageBox::Information},
      {DialogIcon::Caution, QMessageBox::Warning},
      {DialogIcon::Question, QMessageBox::Question},
  };
  QMessageBox::Icon seen = QMessageBox::Critical;
  bool pictured = false;
  Answerer<QMessageBox> answerer([&](QMessageBox* box) {
    seen = box->icon();
    pictured = !box->iconPixmap().isNull();
    box->buttons().first()->click();
  });
  for (const auto& c : cases) {
    seen = QMessageBox::Critical;
    messageBox("text", c.icon);
    EXPECT_EQ(seen, c.shown);
    EXPECT_EQ(pictured, c.icon != DialogIcon::None);
    seen = QMessageBox::Critical;
    choiceBox("Yes or no?", {"Yes", "No"}, 0, 1, c.icon);
    EXPECT_EQ(seen, c.shown);
  }
  answerer.stop();

  DialogRecorder rec;
  messageBox("caution", DialogIcon::Caution);
  choiceBox("question", {"Yes", "No"}, 0, 1, DialogIcon::Question);
  messageBox("plain");
  const std::vector<DialogRequest> r = rec.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].icon, DialogIcon::Caution);
  EXPECT_EQ(r[1].icon, DialogIcon::Question);
  EXPECT_EQ(r[2].icon, DialogIcon::None);
}
