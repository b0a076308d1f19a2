#pragma once
// "Select a Fan Page": the operator chooses which of the user's fan pages
// the process posts as. It lists the pages the page-list reader found (and
// empties those lists); "Ok", a double-click, Return or Enter choose, and
// the window closes 100 ms after the last choice. Choosing is the only way
// out: Escape and the window manager's close are ignored.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include "ui/kit/Control.h"
#include "ui/kit/PressReleaseButton.h"
#include "ui/kit/WindowAnchors.h"

class SelectPageWindow : public QDialog {
  Q_OBJECT
 public:
  // The open window, or a new one (built, filled and shown).
  static SelectPageWindow* instance();
  static bool exists();

  kit::Control<QTimer> CloseMeTimer;
  kit::Control<QLabel> StaticText1;
  kit::Control<PressReleaseButton> OkBtn;
  kit::Control<QTreeWidget> Listbox1;

  void CloseMeTimer_Action();
  bool OkBtn_MouseDown();
  void OkBtn_MouseUp();
  void Listbox1_Open();
  bool Listbox1_KeyDown(const QString& key);
  void Listbox1_DoubleClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  SelectPageWindow();
  void choose();

  WindowAnchors anchors_;
  bool closing_ = false;
  static QPointer<SelectPageWindow> instance_;
};
