/*
 * Drives the single preferences-update window, first directly and then through the migration
 * progress hook. A timer in the window copies StatusInfo into the visible line, so text reaches
 * the operator by way of that field. Each test closes the window at its end, because the next one
 * may count on none being open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/MigrationProgress.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/DBUpdateWindow.h"

TEST(DBUpdateWindow, OneWindowWhoseTimerCopiesTheStatus) {
  DBUpdateWindow* w = DBUpdateWindow::instance();
  EXPECT_EQ(DBUpdateWindow::instance(), w);  // no second window
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Updating Preferences");
  EXPECT_EQ(w->size(), QSize(298, 91));
  EXPECT_EQ(w->UpdateText->text(), "Updating Facebook Preferences");
  EXPECT_EQ(w->ProgressTimer->interval(), 50);

  // Text written straight to the label lasts only until the next 50 ms tick.
  w->UpdateText->setText("set by an opener");
  EXPECT_TRUE(testsupport::waitFor(
      [&] { return w->UpdateText->text().isEmpty(); }));  // an empty StatusInfo empties the line
  // With a maximum of 0, and the minimum at 0 too, Qt draws a busy bar without a percentage.
  EXPECT_EQ(w->ProgressBar1->maximum(), 0);

  w->StatusInfo = "Updating Settings...";
  EXPECT_TRUE(testsupport::waitFor([&] { return w->UpdateText->text() == "Updating Settings..."; }));

  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  testsupport::closeByWindowManager(w);  // the operator cannot close it
  EXPECT_TRUE(DBUpdateWindow::isOpen());
  EXPECT_TRUE(w->isVisible());

  w->closeWindow();
  EXPECT_FALSE(DBUpdateWindow::isOpen());
  // A new window starts with an empty status, not the "Updating Settings..." left in the closed
  // one.
  DBUpdateWindow* fresh = DBUpdateWindow::instance();
  EXPECT_TRUE(fresh->StatusInfo.isEmpty());
  EXPECT_EQ(fresh->DBProgressVal, 0);
  fresh->closeWindow();
}

TEST(DBUpdateWindow, TheMigrationsProgressHookOpensAndClosesIt) {
  DBUpdateWindow::attachToMigrations();
  // Attaching only installs the hook; the first message opens the window.
  EXPECT_FALSE(DBUpdateWindow::isOpen());
  MigrationProgress::show("Updating Settings...");
  ASSERT_TRUE(DBUpdateWindow::isOpen());
  DBUpdateWindow* w = DBUpdateWindow::instance();
  // Read without waiting, so show() must fill the line itself and not leave it to the timer.
  EXPECT_EQ(w->UpdateText->text(), "Updating Settings...");
  // The field has to hold the same text, or the next tick would overwrite the line.
  EXPECT_EQ(w->StatusInfo, "Updating Settings...");
  EXPECT_EQ(w->UpdateText1->text(), "This can take several minutes.");
  EXPECT_EQ(w->ProgressBar1->maximum(), 0);
  MigrationProgress::show("Updating FaceBook Preferences");  // the same window, a new status
  EXPECT_EQ(DBUpdateWindow::instance(), w);
  EXPECT_EQ(w->UpdateText->text(), "Updating FaceBook Preferences");
  MigrationProgress::close();
  EXPECT_FALSE(DBUpdateWindow::isOpen());
  // An empty hook replaces the window's, so later progress messages in this process do not open
  // it.
  MigrationProgress::install({});
}
