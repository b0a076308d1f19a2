#pragma once
// The program's one menu bar: File, Edit, Window and Help. Its items exist
// once for the whole run and are its own; every window that carries the menu
// bar gets menus of its own (owned by that window's menu bar, so they go with
// the window) listing those same items, so a change of an item's text shows
// everywhere. Items are reached by name.
#include <QObject>
#include <QString>
#include <map>
#include <vector>

class QAction;
class QMenuBar;

class MenuBar1 : public QObject {
  Q_OBJECT
 public:
  // The one instance, created on first use.
  static MenuBar1& instance();

  // The item of that name; null when there is none.
  QAction* item(const QString& name) const;
  // The title of the menu of that name ("&File"); empty when there is none.
  QString title(const QString& menuName) const;
  // Menu names in bar order.
  QStringList menuNames() const;
  // Item names of a menu in menu order (separators included).
  QStringList itemNames(const QString& menuName) const;

  // Gives a window's menu bar the program's menus: menus the bar owns,
  // listing the program's items.
  void installOn(QMenuBar* bar) const;

 private:
  MenuBar1();
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();
  void addMenu(const QString& name, const QString& text);
  void addItem(const QString& menuName, const QString& name, const QString& text,
               const QString& shortcut = {});
  void editCommand(const char* slot);

  std::vector<QString> menuOrder_;
  std::map<QString, QString> titles_;
  std::map<QString, QStringList> itemsByMenu_;
  std::map<QString, QAction*> items_;
};

// The item "WindowShowErrorLog" of the program's menu bar.
QAction* WindowShowErrorLog();
