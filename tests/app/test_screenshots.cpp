#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include "support/TestSupport.h"
#include "ui/DBUpdateWindow.h"
#include "ui/Splashscreen.h"

namespace {
QString artifact(const QString& name) {
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}
}  // namespace

// The start-up windows as drawn, kept as pictures beside the build.
TEST(Screenshots, SplashAndUpdateWindow) {
  Splashscreen* splash = Splashscreen::instance();
  splash->Timer1->stop();  // no hand-over here
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
  const QImage s = splash->grab().toImage();
  ASSERT_EQ(s.size(), QSize(722, 232));
  EXPECT_TRUE(s.save(artifact("splash")));
  // The backdrop is drawn: dark blue at the left edge, not the window's grey.
  const QColor c = s.pixelColor(5, 200);
  EXPECT_GT(c.blue(), c.red() + 20);

  DBUpdateWindow* w = DBUpdateWindow::instance();
  w->StatusInfo = "Updating Settings...";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(100);
  EXPECT_TRUE(w->grab().toImage().save(artifact("update-window")));
  w->closeWindow();
  splash->close();
  // Both are gone before the next case, which may start the program.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Splashscreen::isOpen());
}
