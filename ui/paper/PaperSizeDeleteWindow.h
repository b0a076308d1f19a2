#pragma once
// "Manage Output Sizes": the paper presets (table Paper of the paper
// database) in a list, "+" to add one, "-" (or Backspace or Delete in the
// list) to delete one that no process uses. Every change is committed as it
// is made; "Ok" closes the window and says so (closedWithOk), so the
// settings editor rebuilds its print-size menu. Escape and the window
// manager's close act as "Ok".
#include <QDialog>
#include <QPointer>
#include <optional>

#include "ui/kit/BevelButton.h"
#include "ui/kit/Control.h"
#include "ui/kit/WindowAnchors.h"

class QPushButton;
class QTreeWidget;
namespace platform {
class RecordSet;
}

class PaperSizeDeleteWindow : public QDialog {
  Q_OBJECT
 public:
  // The open manager, or a new one, filled from the database and shown
  // application-modal without blocking the caller.
  static PaperSizeDeleteWindow* instance(QWidget* opener = nullptr);
  // The open manager, or null.
  static PaperSizeDeleteWindow* current();

  kit::Control<QTreeWidget> PrintListBox;
  kit::Control<QPushButton> deletecancelbtn;
  kit::Control<BevelButton> AddPrinterBtn;
  kit::Control<BevelButton> RemovePrinterBtn;

  // Reloads the list from table Paper, in the order the database gives.
  void searchdb();
  void PopulateListBox(QTreeWidget* list, platform::RecordSet& rs);
  // Deletes the preset of the selected row unless a process uses it.
  void DeletePrinter();
  // Whether a process (enabled or not) prints on the preset of that name;
  // none when the settings database could not be asked (reported).
  std::optional<bool> CheckUsage(const QString& name);

  void Event_Open();
  void PrintListBox_CellClick();
  bool PrintListBox_KeyDown(const QString& key);
  void PrintListBox_KeyUp(const QString& key);
  void deletecancelbtn_Action();
  void AddPrinterBtn_Action();
  bool RemovePrinterBtn_MouseDown();
  void RemovePrinterBtn_MouseUp();

 signals:
  // "Ok" closed the manager.
  void closedWithOk();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  explicit PaperSizeDeleteWindow(QWidget* opener);
  // Asks before deleting the selected preset; true when the operator said
  // OK. Nothing is asked while no row is selected.
  bool askToDelete();

  WindowAnchors anchors_{QSize(265, 174)};
  bool closing_ = false;
  static QPointer<PaperSizeDeleteWindow> instance_;
};
