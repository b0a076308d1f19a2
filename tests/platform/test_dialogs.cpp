#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <thread>

#include "platform/DialogService.h"

using namespace platform;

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
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        seenText = box->text();
        seenFormat = box->textFormat();
        onGui = QThread::currentThread() == qApp->thread();
        box->buttons().first()->click();
      }
    }
  });
  poll.start();
  int answer = -2;
  std::thread worker([&] {
    answer = choiceBox("<b>file.jpg</b>", {"Print", "Reject"}, 0);
    QMetaObject::invokeMethod(
        qApp, [] { qApp->exit(0); }, Qt::QueuedConnection);
  });
  qApp->exec();
  worker.join();
  EXPECT_TRUE(onGui);
  EXPECT_EQ(seenText, "<b>file.jpg</b>");
  EXPECT_EQ(seenFormat, Qt::PlainText);
  EXPECT_EQ(answer, 0);
}
