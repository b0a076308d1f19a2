// The windows built from control tables, drawn under a real X server and
// compared pixel for pixel with the pictures of the same windows kept in
// tests/fixtures/screens (taken when their layouts were still written by
// hand). Each picture is also kept in <build>/artifacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QTreeWidget>

#include "ProgramStart.h"
#include "ShownProcesses.h"
#include "core/App.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "support/TestSupport.h"
#include "ui/InterruptWindow.h"
#include "ui/MainWindow.h"

namespace {

// Saves the shot as an artifact and compares it with the kept picture.
void compareWithKept(QWidget* window, const QString& name) {
  QApplication::setCursorFlashTime(0);  // a steady caret, whenever the shot is taken
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QTest::qWait(200);
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  const QString file = name + "-" + QGuiApplication::platformName() + ".png";
  EXPECT_TRUE(shot.save(dir + "/" + file));
  const QImage kept =
      QImage(testsupport::fixturePath("screens/" + file)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(kept.isNull()) << file.toStdString();
  ASSERT_EQ(shot.size(), kept.size());
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) differing += shot.pixel(x, y) != kept.pixel(x, y);
  EXPECT_EQ(differing, 0) << file.toStdString();
}

// Each window is drawn as at the program's start: built anew.
class WindowScreens : public ProgramStartTest {};

}  // namespace

TEST_F(WindowScreens, MainWindowLooksAsDesigned) {
  platform::DialogRecorder dialogs;
  ASSERT_TRUE(App::Event_Open());
  ASSERT_TRUE(storeShownProcesses());
  MainWindow* w = MainWindow::instance();
  ASSERT_EQ(w->PrintListBox()->topLevelItemCount(), 3);
  compareWithKept(w, "main-window");
}

TEST_F(WindowScreens, InterruptWindowLooksAsDesigned) {
  QImage composite(465, 310, QImage::Format_ARGB32);
  for (int y = 0; y < composite.height(); ++y)
    for (int x = 0; x < composite.width(); ++x) composite.setPixel(x, y, qRgb(x % 256, y % 256, 90));
  InterruptWindow* w = InterruptWindow::InterruptWindowInstance();
  w->present(composite, QStringLiteral("2"));
  compareWithKept(w, "interrupt-window");
}
