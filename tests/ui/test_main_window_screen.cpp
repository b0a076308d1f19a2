// The main window as drawn, kept as a picture in <build>/artifacts; run once
// more on a real X server (Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "ProgramStart.h"
#include "ShownProcesses.h"
#include "core/App.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/MenuBar1.h"

namespace {
class MainWindowScreenshot : public ProgramStartTest {};
}  // namespace

TEST_F(MainWindowScreenshot, ProcessListAndControlsAreDrawn) {
  platform::DialogRecorder dialogs;
  ASSERT_TRUE(App::Event_Open());
  ASSERT_TRUE(storeShownProcesses());
  MainWindow* w = MainWindow::instance();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(200);
  ASSERT_EQ(w->PrintListBox()->topLevelItemCount(), 3);

  QImage shot;
  if (QGuiApplication::platformName() == "xcb") {
    // What the X server shows of the window.
    shot = w->screen()->grabWindow(w->winId()).toImage();
  } else {
    shot = w->grab().toImage();
  }
  ASSERT_FALSE(shot.isNull());
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/main-window-" + QGuiApplication::platformName() + ".png"));
  EXPECT_EQ(shot.size(), w->size() * w->devicePixelRatio());

  // The first row is tinted, the second white, beside the text of column 1.
  QTreeWidget* list = w->PrintListBox();
  const QPoint origin = list->viewport()->mapTo(w, QPoint(0, 0));
  const QRect r0 = list->visualItemRect(list->topLevelItem(0));
  const QRect r1 = list->visualItemRect(list->topLevelItem(1));
  const int x = origin.x() + list->header()->sectionViewportPosition(1) + 2;
  EXPECT_EQ(shot.pixelColor(x, origin.y() + r0.center().y()), QColor(230, 235, 244));
  EXPECT_EQ(shot.pixelColor(x, origin.y() + r1.center().y()), QColor(255, 255, 255));
  // The busy light is green (idle).
  const QPoint light = w->IndicatorCanvas()->mapTo(w, QPoint(9, 9));
  const QColor c = shot.pixelColor(light);
  EXPECT_GT(c.green(), c.red() + 40);
  EXPECT_EQ(dialogs.count(), 0);

  // The About box over its picture, from the Edit menu.
  ASSERT_TRUE(testsupport::chooseFromMenuBar(w->menuBar(), MenuBar1::instance().item("FileAboutBrisola")));
  ASSERT_TRUE(AboutWindow::exists());
  AboutWindow* about = AboutWindow::instance();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  QTest::qWait(100);
  const QImage box = about->grab().toImage();
  EXPECT_EQ(box.size(), QSize(520, 314) * about->devicePixelRatio());
  EXPECT_TRUE(box.save(dir + "/about-" + QGuiApplication::platformName() + ".png"));
  // A press on the box closes it; the button comes up over the main window.
  testsupport::press(about, QPoint(1, 1));
  EXPECT_TRUE(w->isVisible());
  testsupport::release(w, QPoint(5, w->height() - 5));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AboutWindow::exists());
}
