// Every caption of every window built from a control table fits its control
// with the font it is drawn in, on the fonts the install gives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <functional>

#include "ProgramStart.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "support/TestSupport.h"
#include "ui/InterruptWindow.h"
#include "ui/MainWindow.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"
#include "ui/facebook/FBBatchProgressWindow.h"
#include "ui/facebook/SelectPageWindow.h"
#include "ui/kit/CaptionFit.h"
#include "ui/kit/TabPanel.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PaperSizeWindow.h"
#include "ui/paper/PrintOffsetWindow.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/PortraitCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"
#include "ui/placement/QRPortraitWindow.h"

namespace {

PicturePtr filled(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  return Picture::fromImage(img);
}

// The controls of a window that show text and lie in its frame.
QStringList clipped(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->isHidden()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
        !qobject_cast<QComboBox*>(w) && !qobject_cast<QGroupBox*>(w) && !qobject_cast<TabPanel*>(w))
      continue;
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!inWindow.intersects(window->rect())) continue;  // off the frame: never seen
    if (!kit::captionFits(w)) out << w->objectName();
  }
  return out;
}

class CaptionFit : public ::testing::Test {
 protected:
  void SetUp() override {
    startAsTheProgramDoes();
    ASSERT_TRUE(App::Event_Open());
  }
  void TearDown() override {
    // The one-per-program windows go as at a new start (closing the main
    // window would end the program), then every other window is closed.
    startAsTheProgramDoes();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QTest::qWait(0);
    // Windows that close only by their own timer or an answer stay open
    // after a close; left so, a modal one would take the next case's input.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->deleteLater();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void expectFits(QWidget* window, const char* name) {
    ASSERT_NE(window, nullptr) << name;
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(clipped(window), QStringList()) << name;
  }
  platform::DialogRecorder dialogs;
};

}  // namespace

TEST_F(CaptionFit, EveryWindowOfTheKitShowsItsCaptionsWhole) {
  expectFits(MainWindow::instance(), "main");
  InterruptWindow* approval = InterruptWindow::InterruptWindowInstance();
  approval->present(QImage(465, 310, QImage::Format_RGB32), QStringLiteral("2"));
  expectFits(approval, "approval");
  approval->close();

  // The editor on every tab, as a new process and as one that uses every
  // option (long values included).
  for (bool stored : {false, true}) {
    ::Setup.ClearSet();
    ::Setup.IsNewSetup = !stored;
    if (stored) {
      ::Setup.SettingsName = QStringLiteral("A rather long process name for a booth");
      ::Setup.Bleed = QStringLiteral("2147483647");
      ::Setup.PrintFolderName = QStringLiteral("A folder with a very long name indeed");
      ::Setup.PrintDuplicateCount = QStringLiteral("1000");
    }
    PreferencesWindow* e = PreferencesWindow::instance();
    for (int tab = 0; tab < 8; ++tab) {
      e->TabPanel1()->setValue(tab);
      expectFits(e, stored ? "stored editor" : "new editor");
    }
    // Eight tabs on the strip, no scroll arrows.
    QTabBar* bar = e->TabPanel1()->tabBar();
    EXPECT_EQ(bar->count(), 8);
    EXPECT_LE(bar->tabRect(7).right(), e->TabPanel1()->width());
    EXPECT_LE(bar->width(), e->TabPanel1()->width());
    QTest::mouseClick(e->CancelPrefsBtn(), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  expectFits(ChromaWindow::instance(filled(400, 300), filled(300, 400)), "chroma");
  ChromaWindow::instance()->close();

  ::Setup.ClearSet();
  ::Setup.PaperWidth = 6;
  ::Setup.Paperheight = 4;
  dialogs.queuePath(testsupport::fixturePath("testprint_landscape.jpg"));
  expectFits(LandscapeCropWindow::instance({}), "landscape crop");
  dialogs.queuePath(testsupport::fixturePath("testprint_portrait.jpg"));
  expectFits(PortraitCropWindow::instance({}), "portrait crop");
  PlacementInputs qr;
  qr.qrPicture = filled(300, 300);
  expectFits(QRLandscapeWindow::instance(qr), "QR landscape");
  expectFits(QRPortraitWindow::instance(qr), "QR portrait");
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<PagePlacementWindow*>(w)) w->close();

  expectFits(PaperSizeDeleteWindow::instance(), "paper presets");
  expectFits(PaperSizeWIndow::instance(), "new paper preset");
  SetupRecord working;
  working.ClearSet();
  // Offsets as a booth sets them; a ten-digit number in a 26-pixel field
  // scrolls as any field's text does.
  working.PrintMainBleed = 120;
  working.PrintMainTopOffset = -45;
  working.PrintMainLeftOffset = 300;
  expectFits(PrintOffsetWindow::instance(working), "print offsets");

  expectFits(SelectPageWindow::instance(), "fan pages");
  expectFits(CreateAlbumWindow::instance(), "new album");
  expectFits(FBBatchProgressWindow::instance(), "batch upload");
}
