#pragma once
// For the fixtures whose cases open the program's one-per-program windows:
// each case starts as the program does, with none of them open (the settings
// editor, the help window and the About box closed, the main window and the
// error log gone) and the records and databases not yet loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <memory>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "ui/AboutWindow.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/WarningLog.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

[[maybe_unused]] void startAsTheProgramDoes() {
  PreferencesWindow::Reset();
  // Closing them deletes them, as the operator's closing does.
  if (HelpWIndow::exists()) HelpWIndow::instance()->close();
  if (AboutWindow::exists()) AboutWindow::instance()->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  MainWindow::Reset();
  WarningLog::Reset();
  App::Reset();
  ::Setup = SetupRecord{};
  FBProperties = FBPropertiesRecord{};
}

// The fixture of such cases: each starts as the program does and leaves none
// of those windows to the next.
class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override { startAsTheProgramDoes(); }
  void TearDown() override { startAsTheProgramDoes(); }
};

// The same, and then the program's databases opened as at its start, its
// secrets kept in memory and its dialogs recorded.
class OpenProgramTest : public ProgramStartTest {
 protected:
  void SetUp() override {
    ProgramStartTest::SetUp();
    store_ = std::make_shared<platform::MemoryCredentialStore>();
    platform::setCredentialStore(store_);
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
  }

  platform::DialogRecorder dialogs;
  std::shared_ptr<platform::MemoryCredentialStore> store_;
};

// The same for the length of one case whose suite is named after a class of
// the program, so it cannot be a fixture of that name.
struct ProgramStartScope {
  ProgramStartScope() { startAsTheProgramDoes(); }
  ~ProgramStartScope() { startAsTheProgramDoes(); }
  ProgramStartScope(const ProgramStartScope&) = delete;
  ProgramStartScope& operator=(const ProgramStartScope&) = delete;
};

}  // namespace
