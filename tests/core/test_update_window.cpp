/*
 * Follows the update window through its life as a single shared instance: opened by instance(),
 * refreshed by its timer from StatusInfo, still open after close(), and ended by closeWindow().
 * Each check builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include "core/DBUpdateWindow.h"

#include <QApplication>
#include <QTest>

TEST(DBUpdateWindow, OneWindowWhoseTimerCopiesTheStatus) {
  DBUpdateWindow* w = DBUpdateWindow::instance();
  EXPECT_EQ(DBUpdateWindow::instance(), w);  // no second window
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Updating Preferences");
  EXPECT_EQ(w->size(), QSize(298, 91));
  EXPECT_EQ(w->UpdateText->text(), "Updating Facebook Preferences");
  EXPECT_EQ(w->ProgressTimer->interval(), 50);

  w->UpdateText->setText("set by an opener");
  // At 50 ms per tick, 120 ms leaves room for two ticks.
  QTest::qWait(120);
  EXPECT_EQ(w->UpdateText->text(), "");  // an empty StatusInfo empties the line
  EXPECT_EQ(w->ProgressBar1->maximum(), 0);

  w->StatusInfo = "Updating Settings...";
  QTest::qWait(120);
  EXPECT_EQ(w->UpdateText->text(), "Updating Settings...");

  w->close();  // the operator cannot close it
  EXPECT_TRUE(DBUpdateWindow::isOpen());
  EXPECT_TRUE(w->isVisible());

  w->closeWindow();
  EXPECT_FALSE(DBUpdateWindow::isOpen());
  // Newness is judged by the fields, as a new window may reuse the old address.
  DBUpdateWindow* fresh = DBUpdateWindow::instance();
  EXPECT_TRUE(fresh->StatusInfo.isEmpty());
  EXPECT_EQ(fresh->DBProgressVal, 0);
  fresh->closeWindow();
}
