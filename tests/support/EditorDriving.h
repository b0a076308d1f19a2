#pragma once
// The settings editor driven as the operator drives it, for the tests of its
// tabs and windows. Header-only: only the executables that link the windows
// include it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QString>
#include <QTabBar>
#include <QTest>

#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "support/OperatorInput.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/TabPanel.h"

namespace testsupport {

// The editor on a new process, opened by the main window's "+" button;
// null when it did not open.
inline PreferencesWindow* openNewProcess() {
  MainWindow* w = MainWindow::instance();
  if (!w->isVisible()) w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  click(w->AddPrinterBtn());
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

// Brings tab `index` of the editor to the front as the operator does: a
// click on its tab on the tab strip. False when the click did not.
inline bool showTab(PreferencesWindow* editor, int index) {
  QTabBar* bar = editor->TabPanel1()->tabBar();
  if (bar->currentIndex() == index) return true;
  const QRect tab = bar->tabRect(index);
  if (!bar->rect().contains(tab.center())) {
    ADD_FAILURE() << "tab " << index << " is not on the tab strip";
    return false;
  }
  click(bar, tab.center());
  EXPECT_EQ(bar->currentIndex(), index) << "the click on tab " << index << " did not bring it forward";
  return bar->currentIndex() == index;
}

namespace detail {

// The editor's tab holding `control` brought to the front (a control on no
// tab is on the window itself), and the window active, so a click can reach
// the control and the keys go where the focus is.
inline void bringForward(QWidget* control) {
  auto* editor = qobject_cast<PreferencesWindow*>(control->window());
  if (editor) {
    TabPanel* panel = editor->TabPanel1();
    for (int i = 0; i < panel->count(); ++i)
      if (panel->page(i)->isAncestorOf(control)) showTab(editor, i);
  }
  // A bare X server has no window manager to activate it: shown is enough there.
  if (!control->window()->isActiveWindow()) (void)showActive(control);
}

}  // namespace detail

// The focus leaves the field as the operator's Tab takes it away (a field
// that does not have the focus is clicked into first): its focus-loss rule
// runs.
inline void leave(QWidget* field) {
  detail::bringForward(field);
  if (QApplication::focusWidget() != field) click(field);
  if (QApplication::focusWidget() != field) {
    ADD_FAILURE() << field->objectName().toStdString() << " took no focus from a click";
    return;
  }
  tabAway(field);
  EXPECT_NE(QApplication::focusWidget(), field)
      << "Tab did not take the focus out of " << field->objectName().toStdString();
}

// Clicks into the field, selects what it holds, types text over it and
// leaves it by Tab.
inline void type(QLineEdit* field, const QString& text) {
  detail::bringForward(field);
  if (typeInto(field, text)) tabAway(field);
}

// A field parked off the window, which no operator can reach: its text set
// and its focus-loss rule run, as the window's own code does with it. Only
// for the rules of such fields; a field on the window is typed into with
// type().
inline void setParkedField(QLineEdit* field, const QString& text) {
  QWidget* window = field->window();
  const QRect at(field->mapTo(window, QPoint(0, 0)), field->size());
  EXPECT_FALSE(at.intersects(window->rect()))
      << field->objectName().toStdString() << " is on the window: type into it";
  field->setText(text);
  kit::EventBinder::fire(field, kit::LostFocus);
}

}  // namespace testsupport
