#pragma once
// What every window built from a control table does when it is first shown:
// each caption is fitted to its control (CaptionFit.h), and the keyboard
// follows the same rules in every window:
// - only controls the operator can see take the focus: a control that lies
//   outside the window's frame (or outside the container that clips it)
//   takes none, and gets its own back once a size change brings it in view;
// - one focus chain over the whole window, in the order of the table: within
//   each container by focus index (creation order among equals), a group box
//   or tab page contributing its controls where it stands; made when the
//   window is first shown, after the window has set its focus policies;
// - so the window opens with the focus on the first control of that chain
//   that can take it (the platform gives the focus to the first stop);
// - Return or Enter first commits the focused control (its focus-loss rule
//   runs, as if the focus had left it), then acts: a control with a KeyDown
//   handler gets the key as its own, anything else presses the window's
//   default button (its MouseDown and MouseUp handlers, as a click inside
//   it, or its click when it has none). A text area keeps Return as a line
//   end; a window without a default button keeps Return as it was.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace kit {

class KeyboardRules : public QObject {
 public:
  // The rules of the window whose content this is; made on first use.
  static KeyboardRules* of(QWidget* content);

  // A control of the table: its container ("" for the window; the name of
  // an earlier control, which becomes a container whatever its kind), its
  // page on a tab panel (0 otherwise), its focus index (-1: none given) and
  // whether it is itself a container (group boxes and tab panels are).
  void add(QWidget* control, const QString& container, int page, int focusIndex, bool isContainer,
           bool isTabPanel);

  // The controls in focus order that take the focus as things stand.
  std::vector<QWidget*> focusChain() const;
  // True when no part of the control lies inside the window's frame.
  bool offFrame(const QWidget* control) const;
  // Applies the rules now (the window's first show does it by itself).
  void apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyboardRules(QWidget* content);
  struct Entry {
    QPointer<QWidget> widget;
    QString container;
    int page = 0;
    int focusIndex = -1;
    int sequence = 0;
    bool isContainer = false;
    bool isTabPanel = false;
    Qt::FocusPolicy own = Qt::NoFocus;  // the policy the window gave it
    bool parked = false;                // its focus taken away: out of view
  };
  std::vector<const Entry*> ordered() const;
  void placePolicies();
  void chain();

  QPointer<QWidget> content_;
  std::vector<Entry> entries_;
  bool shown_ = false;
};

// Return or Enter in a window that has keyboard rules, as those rules say;
// false when the key is not theirs. The application-wide key filter calls it.
bool returnKey(QWidget* receiver, int key);

}  // namespace kit
