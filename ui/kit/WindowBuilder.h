#pragma once
// Builds a window's controls from its control table, and binds them to the
// window's typed members by name.
//
// How a window uses the kit (copy this pattern):
//
//   // MyWindow.h: controls are members named as the design names them.
//   kit::Control<QLabel> StaticText1;
//   kit::Control<ClaimingCheckBox> BorderCheckbox;
//   bool BorderCheckbox_MouseDown(int x, int y);
//
//   // MyWindow.cpp
//   const kit::ControlRow kControls[] = {
//       // kind, name, parent, page, {left, top, width, height}, anchors,
//       // tab order, text size, text, flags, help tag, extra
//       {kit::Kind::Label, "StaticText1", nullptr, 0, {9, 7, 133, 20}, kit::LT, -1, 0, "Hello"},
//       {kit::Kind::GroupBox, "GroupBox1", "TabPanel1", 3, {20, 40, 200, 90}},
//       {kit::Kind::CheckBox, "BorderCheckbox", "GroupBox1", 0, {30, 50, 120, 20},
//        kit::LT, 0, 11, "Border", kit::Bold},
//       {.kind = kit::Kind::Timer, .name = "Timer1", .extra = {.period = 100, .mode = kit::TimerOff}},
//   };
//
//   MyWindow::MyWindow() {
//     kit::WindowBuilder built(content, anchors_);  // content: (0,0) is the
//     if (!built.build(kControls)) throw ...;         // window coordinates' origin
//     KIT_BIND(built, StaticText1);   // same name as the member and objectName
//     KIT_BIND(built, BorderCheckbox);
//     kit::EventBinder events(built);
//     events.wire({
//         {"BorderCheckbox", kit::MouseDown, kit::handler(this, &MyWindow::BorderCheckbox_MouseDown)},
//     });
//     events.open();  // the Open handlers, after every control exists
//   }
//
// A table mistake (a parent that is not an earlier row, a name used twice,
// a page the tab panel lacks) builds nothing and writes one log line naming
// the row; so does a member bound to a missing control or one of another
// class.
#include <QString>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "ui/kit/Control.h"
#include "ui/kit/ControlRow.h"
#include "ui/kit/WindowAnchors.h"

class QObject;
class QWidget;

namespace kit {

class WindowBuilder {
 public:
  // content: the widget whose top-left corner is the origin of the window
  // coordinates; the controls' anchors are recorded in anchors.
  WindowBuilder(QWidget* content, WindowAnchors& anchors);

  // Creates every row in order; false (nothing created, one log line) when
  // the table is wrong.
  bool build(std::span<const ControlRow> rows);
  bool build(std::initializer_list<ControlRow> rows) { return build(std::span(rows.begin(), rows.size())); }

  // The control (or timer) of that name; null when there is none.
  QObject* find(const QString& name) const;
  // The controls in creation order.
  using Controls = std::vector<std::pair<QString, QObject*>>;
  const Controls& created() const { return *created_; }
  // The same list, shared: it stays valid (and grows) after the builder is gone.
  std::shared_ptr<const Controls> shared() const { return created_; }
  QWidget* content() const { return content_; }

  template <class T>
  bool bind(Control<T>& member, const char* name) {
    T* control = qobject_cast<T*>(find(QString::fromLatin1(name)));
    if (!control) {
      refuseBinding(name, T::staticMetaObject.className());
      return false;
    }
    member.reset(control);
    return true;
  }

  // Writes the one log line of a failed build or binding, naming the window.
  void logFailure(const QString& what) const { logFailure(content_, what); }
  static void logFailure(QWidget* content, const QString& what);

 private:
  bool check(std::span<const ControlRow> rows) const;
  QObject* make(const ControlRow& row, QWidget* parent);
  void applyTabOrder(std::span<const ControlRow> rows);
  void refuseBinding(const char* name, const char* className) const;

  QWidget* content_;
  WindowAnchors& anchors_;
  std::shared_ptr<Controls> created_ = std::make_shared<Controls>();
};

}  // namespace kit

// Binds the member of that name to the control of the same name.
#define KIT_BIND(builder, member) (builder).bind(member, #member)
