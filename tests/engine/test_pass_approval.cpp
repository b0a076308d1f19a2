/*
 * Puts a question to the approval gate from a second thread and answers it on the GUI thread
 * through the window's own buttons, keys and fields. Asker joins the two sides: start() asks,
 * window() waits for the window to show, and finish() keeps the event loop turning until the
 * verdict arrives. The window tests share one gate for the whole process, so each has to end its
 * question and leave the gate open for the next. The preview test needs neither gate nor window,
 * as it checks only the fitted rectangle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <future>

#include "engine/ApprovalGate.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/InterruptWindow.h"

namespace {

// The gate these passes-in-miniature ask, as a runner owns one.
ApprovalGate& gate() {
  // Built on first use and kept until the process exits, so the window attached once in SetUp()
  // stays tied to a living gate.
  static ApprovalGate g;
  return g;
}

// Runs the asking side on its own thread, as a pass does, while the test
// drives the window on the GUI thread.
struct Asker {
  // A future from std::async blocks in its destructor until the task is done, so a test has to get
  // its question answered before the Asker goes out of scope.
  std::future<ApprovalGate::Answer> result;
  void start(const QImage& picture, const QString& copies) {
    // The picture and text are captured by value because start() returns while the thread still
    // needs them. Without launch::async the task could be deferred; wait_for would then never
    // report ready and finish() would loop for ever.
    result = std::async(std::launch::async, [picture, copies] {
      return gate().ask(ApprovalGate::previewFor(picture, {465, 465}), copies);
    });
  }
  // The window, shown and active as the operator finds it.
  InterruptWindow* window() {
    testsupport::waitFor([] { return InterruptWindow::current() != nullptr; }, 5000, 10);
    InterruptWindow* w = InterruptWindow::current();
    if (w) {
      EXPECT_TRUE(testsupport::showActive(w));
    }
    // Null when no window came up in time, so callers assert on it before they use it.
    return w;
  }
  ApprovalGate::Answer finish() {
    // A plain get() would block the GUI thread, and the window could no longer handle the input
    // that leads to the answer.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      QApplication::processEvents();
    QApplication::processEvents();
    // get() empties the future, so finish() may be called once for each start().
    return result.get();
  }
};

QImage picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  return img;
}

class Approval : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool attached = false;
    // SetUp() runs before each test, but the static flag lets only the first one attach the window
    // to the shared gate.
    if (!attached) InterruptWindow::attachToGate(gate());
    attached = true;
  }
};

}  // namespace

TEST_F(Approval, WindowLayoutAndAcceptWithCopies) {
  Asker a;
  a.start(picture(1800, 1200), QStringLiteral("3"));
  InterruptWindow* w = a.window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Interrupt"));
  EXPECT_EQ(w->size(), QSize(483, 552));
  EXPECT_EQ(w->InterruptCanvas->geometry(), QRect(9, 31, 465, 465));
  EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Process this image?"));
  EXPECT_EQ(w->AllowBtn->text(), QStringLiteral("Accept"));
  EXPECT_EQ(w->RejectBtn->text(), QStringLiteral("Reject"));
  EXPECT_EQ(w->PrintDuplicateField->text(), QStringLiteral("3"));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  // An 1800 x 1200 picture fits the 465 square as 465 x 310, starting at row 77. Pixel (5, 5) is
  // therefore in the transparent band above it and (232, 232) in the red picture.
  EXPECT_TRUE(w->InterruptCanvas->backdrop().pixelColor(5, 5).alpha() == 0);
  EXPECT_EQ(w->InterruptCanvas->backdrop().pixelColor(232, 232), QColor(Qt::red));

  // The Return key gives no answer, not even with the focus on Accept.
  for (int tabs = 0; tabs < 4 && QApplication::focusWidget() != w->AllowBtn.get(); ++tabs)
    testsupport::tabAway(w);
  // The loop gives up after four tabs, so reaching the button still has to be checked.
  ASSERT_EQ(QApplication::focusWidget(), w->AllowBtn.get());
  testsupport::key(w, Qt::Key_Return);
  QTest::qWait(20);
  EXPECT_TRUE(gate().isWaiting());

  // The question was asked with 3; getting 5 back shows that the answer carries the field's text
  // and not the number first offered.
  ASSERT_TRUE(testsupport::typeInto(w->PrintDuplicateField, QStringLiteral("5")));
  // Pressed on Accept and released outside it still accepts.
  testsupport::press(w->AllowBtn);
  testsupport::release(w->AllowBtn, QPoint(-50, -50));
  const ApprovalGate::Answer ans = a.finish();
  EXPECT_EQ(ans.verdict, ApprovalGate::Verdict::Accept);
  EXPECT_EQ(ans.copies, QStringLiteral("5"));
  QTest::qWait(20);
  EXPECT_EQ(InterruptWindow::current(), nullptr);
}

TEST_F(Approval, RejectAndClosingCountAsReject) {
  // Way 0 is the Reject button, 1 a close by the window manager and 2 the Escape key.
  for (int way = 0; way < 3; ++way) {
    Asker a;
    a.start(picture(1200, 1800), QStringLiteral("1"));
    InterruptWindow* w = a.window();
    ASSERT_NE(w, nullptr);
    // Each approval starts from a fresh window.
    EXPECT_EQ(w->PrintDuplicateField->text(), QStringLiteral("1"));
    if (way == 0)
      testsupport::click(w->RejectBtn);
    else if (way == 1)
      testsupport::closeByWindowManager(w);
    else
      testsupport::key(w, Qt::Key_Escape);
    EXPECT_EQ(a.finish().verdict, ApprovalGate::Verdict::Reject) << way;
    // Lets the old window go first, since window() takes whatever current() returns and could
    // otherwise pick it up in the next round.
    QTest::qWait(20);
  }
}

TEST_F(Approval, QuitReleasesAWaitingPass) {
  Asker a;
  a.start(picture(100, 100), QStringLiteral("1"));
  // Once the window is up the question is pending, so shutDown() has a waiting thread to release.
  ASSERT_NE(a.window(), nullptr);
  gate().shutDown();
  EXPECT_EQ(a.finish().verdict, ApprovalGate::Verdict::Abandoned);
  // After quit no pass waits any more.
  EXPECT_EQ(gate().ask(QImage(), "1").verdict, ApprovalGate::Verdict::Abandoned);
  // The gate is shared: left shut, it would answer later tests with Abandoned and show them no
  // window.
  gate().reopen();
}

TEST_F(Approval, CopiesFieldRules) {
  Asker a;
  a.start(picture(100, 100), QStringLiteral("1"));
  InterruptWindow* w = a.window();
  ASSERT_NE(w, nullptr);
  // Each of the three results starts from the same typed text: after the down arrow, after the up
  // arrow, and after leaving the field.
  struct Case {
    QString text;
    QString down, up, leave;
  };
  // Up stops at 1000 and down at 1, but neither applies the other's limit: 5000 steps down to
  // 4999, and -3 steps up to -2. Text with a leading number steps from it, so "12 cats" gives 11
  // or 13, yet stays as typed when the field is left.
  const Case cases[] = {
      {"1", "1", "2", "1"},
      {"7", "6", "8", "7"},
      {"abc", "1", "1", "1"},
      {"", "1", "1", "1"},
      {"5000", "4999", "1000", "1000"},
      {"999", "998", "1000", "999"},
      {"0", "1", "1", "1"},
      {"-3", "1", "-2", "1"},
      {"1000.5", "999.5", "1000", "1000.5"},
      {"12 cats", "11", "13", "12 cats"},
      {"1001", "1000", "1000", "1000"},
  };
  // Typed into the field, then the arrows clicked (they leave the focus in
  // the field) or the field left by Tab.
  for (const Case& c : cases) {
    // Typed afresh before each action, because the one before may have rewritten the field.
    ASSERT_TRUE(testsupport::typeInto(w->PrintDuplicateField, c.text));
    ASSERT_EQ(w->PrintDuplicateField->text(), c.text);
    testsupport::click(w->PrintDuplicateArrows->downButton());
    EXPECT_EQ(w->PrintDuplicateField->text(), c.down) << c.text.toStdString();
    ASSERT_TRUE(testsupport::typeInto(w->PrintDuplicateField, c.text));
    testsupport::click(w->PrintDuplicateArrows->upButton());
    EXPECT_EQ(w->PrintDuplicateField->text(), c.up) << c.text.toStdString();
    EXPECT_EQ(w->printDuplicateCount(), c.up);
    ASSERT_TRUE(testsupport::typeInto(w->PrintDuplicateField, c.text));
    testsupport::tabAway(w);
    EXPECT_NE(QApplication::focusWidget(), w->PrintDuplicateField.get());
    EXPECT_EQ(w->PrintDuplicateField->text(), c.leave) << c.text.toStdString();
  }
  testsupport::click(w->RejectBtn);
  a.finish();
}

TEST(ApprovalPreview, FittedAndCentred) {
  struct Case {
    QSize pic;
    QRect rect;
  };
  // 1800 x 1200 scales to 465 x 310, and half of the remaining 155 rows, cut to a whole number,
  // gives the top of 77. The square picture leaves no margin.
  for (const Case& c : {Case{{1800, 1200}, {0, 77, 465, 310}}, Case{{1200, 1800}, {77, 0, 310, 465}},
                        Case{{500, 500}, {0, 0, 465, 465}}}) {
    QRect r;
    ApprovalGate::previewFor(QImage(c.pic, QImage::Format_RGB32), {465, 465}, &r);
    EXPECT_EQ(r, c.rect);
  }
}

TEST_F(Approval, ScreenshotOfTheWindow) {
  Asker a;
  a.start(picture(1800, 1200), QStringLiteral("2"));
  InterruptWindow* w = a.window();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::qWait(200);
  // On xcb the pixels are read from the screen, as the operator sees them; on other platforms the
  // widget renders itself.
  const QImage shot = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? w->screen()->grabWindow(w->winId()).toImage()
                          : w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/print-interrupt-") + QGuiApplication::platformName() +
                        QStringLiteral(".png")));
  // The composite fills the canvas's width, centred: red in the middle, the
  // window's background above it.
  const qreal r = w->devicePixelRatio();
  // (9, 31) is the canvas's corner in the window and 232 its middle; r turns window coordinates
  // into the shot's device pixels. Canvas row 20, probed next, is above the picture's first row,
  // 77.
  EXPECT_EQ(shot.pixelColor(QPoint(9 + 232, 31 + 232) * r), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(QPoint(9 + 232, 31 + 20) * r), QColor(Qt::red));
  testsupport::click(w->RejectBtn);
  a.finish();
}
