/*
 * Builds one set of menu actions when the single instance is first requested, then lists those
 * same actions in the menu bar of each window passed to installOn. Construction fills name-keyed
 * maps that lookups and installOn read afterwards. Edit commands are handled here by forwarding to
 * the focused widget; the other items get no handler here, so callers fetch them by name and
 * connect them.
 */
#include "ui/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// The first call must come after the QApplication exists: qApp becomes the parent, which deletes
// this object and its actions, so the reference must not be used beyond that point.
MenuBar1& MenuBar1::instance() {
  static MenuBar1* bar = new MenuBar1();
  return *bar;
}

// The call order sets the order of the menus in the bar.
MenuBar1::MenuBar1() : QObject(qApp) {
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
}

// The separate order list is needed because std::map sorts by key, which would put "EditMenu"
// before "FileMenu".
void MenuBar1::addMenu(const QString& name, const QString& text) {
  titles_[name] = text;
  menuOrder_.push_back(name);
}

void MenuBar1::addItem(const QString& menuName, const QString& name, const QString& text,
                       const QString& shortcut) {
  // The items are this object's, whichever windows show them.
  auto* a = new QAction(this);
  if (text == "-") {
    a->setSeparator(true);
  } else {
    a->setText(text);
    // "Cmd" is the platform's command key: Control here.
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(QString(shortcut).replace("Cmd+", "Ctrl+")));
  }
  a->setObjectName(name);
  a->setEnabled(true);
  // Names must be unique across all menus, separators included: a repeated name would replace the
  // earlier action here, and both menu entries would then resolve to the later one.
  items_[name] = a;
  itemsByMenu_[menuName].append(name);
}

void MenuBar1::Untitled0() {
  addMenu("FileMenu", "&File");
  addItem("FileMenu", "FileNew", "New", "Cmd+N");
  addItem("FileMenu", "FileQuit", "Quit", "Cmd+Q");
  // The role lets Qt move the item to the application menu on macOS. It can be set only after
  // addItem, as indexing an unknown name yields a null pointer.
  items_["FileQuit"]->setMenuRole(QAction::QuitRole);
}

void MenuBar1::Untitled1() {
  addMenu("EditMenu", "&Edit");
  addItem("EditMenu", "EditUndo", "&Undo", "Cmd+Z");
  addItem("EditMenu", "UntitledMenu1", "-");
  addItem("EditMenu", "EditCut", "Cu&t", "Cmd+X");
  addItem("EditMenu", "EditCopy", "&Copy", "Cmd+C");
  addItem("EditMenu", "EditPaste", "&Paste", "Cmd+V");
  addItem("EditMenu", "EditSelectAll", "Select &All", "Cmd+A");
  addItem("EditMenu", "UntitledSeparator", "-");
  addItem("EditMenu", "FileAboutBrisola", "About...");
  items_["FileAboutBrisola"]->setMenuRole(QAction::AboutRole);
  // The edit items act on the focused text control (or the help page).
  connect(items_["EditUndo"], &QAction::triggered, this, [this] { editCommand("undo"); });
  connect(items_["EditCut"], &QAction::triggered, this, [this] { editCommand("cut"); });
  connect(items_["EditCopy"], &QAction::triggered, this, [this] { editCommand("copy"); });
  connect(items_["EditPaste"], &QAction::triggered, this, [this] { editCommand("paste"); });
  connect(items_["EditSelectAll"], &QAction::triggered, this, [this] { editCommand("selectAll"); });
  for (const char* n : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditSelectAll"})
    items_[n]->setShortcutContext(Qt::WidgetShortcut);  // the text controls take their own keys
}

void MenuBar1::Untitled2() {
  addMenu("WindowMenu", "Window");
  addItem("WindowMenu", "WindowShowErrorLog", "Show Error Log");
}

void MenuBar1::Untitled3() {
  addMenu("HelpMenu", "Help");
  addItem("HelpMenu", "HelpBrisolaHelp", "Help...");
  addItem("HelpMenu", "HelpCheckForUpdates", "Check For Updates...");
  addItem("HelpMenu", "UntitledSeparator0", "-");
}

// Calls the slot by name through the meta-object, so no widget type needs to be known. Without a
// focused widget, or when it has no such argument-free slot, nothing is changed.
void MenuBar1::editCommand(const char* slot) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return;
  QMetaObject::invokeMethod(w, slot);
}

QAction* MenuBar1::item(const QString& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QString MenuBar1::title(const QString& menuName) const {
  auto it = titles_.find(menuName);
  return it == titles_.end() ? QString() : it->second;
}

QStringList MenuBar1::menuNames() const {
  QStringList out;
  for (const auto& n : menuOrder_) out << n;
  return out;
}

QStringList MenuBar1::itemNames(const QString& menuName) const {
  auto it = itemsByMenu_.find(menuName);
  return it == itemsByMenu_.end() ? QStringList{} : it->second;
}

// Call once per bar, since a second call would append the menus again.
void MenuBar1::installOn(QMenuBar* bar) const {
  for (const auto& n : menuOrder_) {
    // addMenu(title) makes the menu a child of the bar: deleting the window
    // deletes its menus, never the program's items.
    QMenu* m = bar->addMenu(titles_.at(n));
    m->setObjectName(n);
    m->menuAction()->setObjectName(n);
    for (const QString& itemName : itemNames(n)) m->addAction(items_.at(itemName));
  }
}

QAction* WindowShowErrorLog() { return MenuBar1::instance().item("WindowShowErrorLog"); }
