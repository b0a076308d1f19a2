#pragma once
// The settings editor driven as the operator drives it, for the tests of its
// tabs and windows. Header-only: only the executables that link the windows
// include it.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"

namespace testsupport {

// The editor on a new process, opened by the main window's "+" button;
// null when it did not open.
inline PreferencesWindow* openNewProcess() {
  MainWindow* w = MainWindow::instance();
  QTest::mousePress(w->AddPrinterBtn(), Qt::LeftButton);
  QTest::mouseRelease(w->AddPrinterBtn(), Qt::LeftButton);
  return PreferencesWindow::existing();
}

// The editor on the stored process `id`, opened as the process list's double
// click opens it, the list read first. A process that does not load is a
// failure of the case; the editor opens all the same.
inline PreferencesWindow* openStored(int id) {
  MainWindow::instance()->searchdb();
  ::Setup.ClearSet();
  EXPECT_TRUE(ProcessStore::load(id, ::Setup, FBProperties).ok()) << "process " << id;
  ::Setup.IsNewSetup = false;
  return PreferencesWindow::instance();
}

// A 4 x 6 (4R) process named `name` taking its pictures from `folder`, as
// the editor stores one; the case sets its outputs.
inline SetupRecord processIn(const QString& name, const QString& folder) {
  SetupRecord r;
  r.ClearSet();
  r.SettingsName = name;
  r.PrintSize = QStringLiteral("4x6 (4R)");
  r.PInchH = 4;
  r.PInchW = 6;
  r.PrintFolder = folder;
  r.PrintFolderName = QDir(folder).dirName();
  return r;
}

// The focus leaves the field: its focus-loss rule runs.
inline void leave(QWidget* field) { kit::EventBinder::fire(field, kit::LostFocus); }

// Types text into the field and leaves it.
inline void type(QLineEdit* field, const QString& text) {
  field->setText(text);
  leave(field);
}

}  // namespace testsupport
