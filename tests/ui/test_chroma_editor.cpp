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
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/chroma/InitChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/TabPanel.h"

using namespace testsupport;

namespace {

// The chroma window as the editor's "Chromakey Controls..." opens it, with
// its progress window gone; null when it did not open.
ChromaWindow* openFromEditor(PreferencesWindow* editor) {
  click(editor->CHromaKeyControlsBtn());
  EXPECT_TRUE(InitChromaWindow::exists()) << "the progress window comes first";
  if (!waitFor([] {
        return ChromaWindow::exists() && ChromaWindow::instance()->isVisible() && !InitChromaWindow::exists();
      }))
    return nullptr;
  ChromaWindow* w = ChromaWindow::instance();
  EXPECT_TRUE(showActive(w));
  return w;
}

}  // namespace

TEST(ChromaEditor, ControlsButtonOpensTheWindowAndSaveReachesTheEditor) {
  platform::DialogRecorder dialogs;
  platform::setCredentialStore(std::make_shared<platform::MemoryCredentialStore>());
  ASSERT_TRUE(App::Event_Open());
  MainWindow* main = MainWindow::instance();
  main->searchdb();
  ASSERT_TRUE(showActive(main));
  click(main->AddPrinterBtn());
  PreferencesWindow* editor = PreferencesWindow::existing();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(showActive(editor));
  // The Chroma Key tab, and its box that enables the button.
  TabPanel* tabs = editor->TabPanel1();
  click(tabs->tabBar(), tabs->tabBar()->tabRect(3).center());
  ASSERT_EQ(tabs->value(), 3);
  ASSERT_FALSE(editor->CHromaKeyControlsBtn->isEnabled());
  click(editor->chromacheckbox());
  ASSERT_TRUE(editor->chromacheckbox->isChecked());
  ASSERT_TRUE(editor->CHromaKeyControlsBtn->isEnabled());
  PicturePtr portrait = Picture::create(1200, 1600);
  portrait->image().fill(qRgb(230, 220, 30));
  editor->PortraitSampleImage = portrait;
  ::Setup.ChromaSample = Picture::create(800, 1200);  // a portrait sample
  ::Setup.ChromaSample->image().fill(qRgb(20, 190, 40));

  ChromaWindow* w = openFromEditor(editor);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->backgroundSample()->width(), 438) << "the editor's portrait background, fitted";
  EXPECT_EQ(w->previewRuns(), 1);

  // Colour on: the editor's box is ticked and its sliders take the values.
  const PicturePtr before = editor->ChromaComposite;
  ASSERT_TRUE(slideTo(w->RedChannelSlider, 50));
  ASSERT_TRUE(slideTo(w->GreenChannelSlider, -50));
  click(w->SaveBtn);
  EXPECT_FALSE(ChromaWindow::exists());
  EXPECT_TRUE(editor->ColorAdjustCheck->isChecked());
  EXPECT_EQ(editor->RedChannelSlider->value(), 50);
  EXPECT_EQ(editor->GreenChannelSlider->value(), -50);
  EXPECT_EQ(editor->BlueChannelSlider->value(), 0);
  EXPECT_TRUE(editor->ChromaComposite);
  EXPECT_NE(editor->ChromaComposite, before) << "the editor's chroma preview is made anew";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // All neutral: only "Enable Color Adjustment" is unticked.
  w = openFromEditor(editor);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->RedChannelSlider->value(), 50) << "the window opens from what Save wrote";
  click(w->ResetValBtn1);
  click(w->SaveBtn);
  EXPECT_FALSE(editor->ColorAdjustCheck->isChecked());
  EXPECT_FALSE(::Setup.ColorAdjustCheck);
  EXPECT_EQ(editor->RedChannelSlider->value(), 50);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Cancel changes nothing in the editor.
  w = openFromEditor(editor);
  ASSERT_TRUE(w);
  ASSERT_TRUE(slideTo(w->BlueChannelSlider, 80));
  key(w, Qt::Key_Escape);
  EXPECT_FALSE(ChromaWindow::exists());
  EXPECT_EQ(editor->BlueChannelSlider->value(), 0);
  EXPECT_FALSE(editor->ColorAdjustCheck->isChecked());
  ASSERT_TRUE(showActive(editor));
  click(editor->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
