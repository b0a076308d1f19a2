// The settings editor and the chroma key window together: the editor's
// "Chromakey Controls..." opens the window over the editor's backgrounds, and
// the window's Save reaches the editor's colour controls and chroma preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "ui/MainWindow.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"

TEST(ChromaEditor, ControlsButtonOpensTheWindowAndSaveReachesTheEditor) {
  platform::DialogRecorder dialogs;
  platform::setCredentialStore(std::make_shared<platform::MemoryCredentialStore>());
  ASSERT_TRUE(App::Event_Open());
  MainWindow* main = MainWindow::instance();
  main->searchdb();
  QTest::mousePress(main->AddPrinterBtn(), Qt::LeftButton);
  QTest::mouseRelease(main->AddPrinterBtn(), Qt::LeftButton);
  PreferencesWindow* editor = PreferencesWindow::existing();
  ASSERT_TRUE(editor);
  PicturePtr portrait = Picture::create(1200, 1600);
  portrait->image().fill(qRgb(230, 220, 30));
  editor->PortraitSampleImage = portrait;
  ::Setup.ChromaSample = Picture::create(800, 1200);  // a portrait sample
  ::Setup.ChromaSample->image().fill(qRgb(20, 190, 40));

  // The button as its click would run it.
  kit::EventBinder::fire(editor->CHromaKeyControlsBtn(), kit::Action);
  ASSERT_TRUE(InitChromaWindow::exists());
  QTRY_VERIFY(ChromaWindow::exists() && ChromaWindow::instance()->isVisible() && !InitChromaWindow::exists());
  ChromaWindow* w = ChromaWindow::instance();
  EXPECT_EQ(w->backgroundSample()->width(), 438) << "the editor's portrait background, fitted";
  EXPECT_EQ(w->previewRuns(), 1);

  // Colour on: the editor's box is ticked and its sliders take the values.
  const PicturePtr before = editor->ChromaComposite;
  w->RedChannelSlider->setValue(50);
  w->GreenChannelSlider->setValue(-50);
  w->SaveBtn->click();
  EXPECT_FALSE(ChromaWindow::exists());
  EXPECT_TRUE(editor->ColorAdjustCheck->isChecked());
  EXPECT_EQ(editor->RedChannelSlider->value(), 50);
  EXPECT_EQ(editor->GreenChannelSlider->value(), -50);
  EXPECT_EQ(editor->BlueChannelSlider->value(), 0);
  EXPECT_TRUE(editor->ChromaComposite);
  EXPECT_NE(editor->ChromaComposite, before) << "the editor's chroma preview is made anew";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // All neutral: only "Enable Color Adjustment" is unticked.
  kit::EventBinder::fire(editor->CHromaKeyControlsBtn(), kit::Action);
  QTRY_VERIFY(ChromaWindow::exists() && !InitChromaWindow::exists());
  w = ChromaWindow::instance();
  EXPECT_EQ(w->RedChannelSlider->value(), 50) << "the window opens from what Save wrote";
  w->ResetValBtn1->click();
  w->SaveBtn->click();
  EXPECT_FALSE(editor->ColorAdjustCheck->isChecked());
  EXPECT_FALSE(::Setup.ColorAdjustCheck);
  EXPECT_EQ(editor->RedChannelSlider->value(), 50);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Cancel changes nothing in the editor.
  kit::EventBinder::fire(editor->CHromaKeyControlsBtn(), kit::Action);
  QTRY_VERIFY(ChromaWindow::exists() && !InitChromaWindow::exists());
  ChromaWindow::instance()->BlueChannelSlider->setValue(80);
  QTest::keyClick(ChromaWindow::instance(), Qt::Key_Escape);
  EXPECT_FALSE(ChromaWindow::exists());
  EXPECT_EQ(editor->BlueChannelSlider->value(), 0);
  EXPECT_FALSE(editor->ColorAdjustCheck->isChecked());
  QTest::mouseClick(editor->CancelPrefsBtn(), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
