#pragma once
// The operator's control panel: the list of processes with "+" and "-", the
// print counter, the busy light, the update notice and the menus. It owns
// the processing heartbeat (PrintTimer) through its controller. One window
// for the whole run; closing it quits the program.
#include <QMainWindow>
#include <QPointer>

#include "ui/ProcessingController.h"
#include "ui/kit/BevelButton.h"
#include "ui/kit/Control.h"
#include "ui/kit/PictureCanvas.h"
#include "ui/kit/WindowAnchors.h"

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The one main window, created (visible) on first use. From the start of
  // its construction this returns the window under construction.
  static MainWindow* instance();
  static bool exists();
  // Closes and deletes the main window, if there is one; the next instance()
  // builds a new one, as at the program's start.
  static void Reset();
  // Makes the main window when the splash hands over (once, at start-up).
  static void attachToShell();
  ~MainWindow() override;

  // The controls, in creation order, named as their objectName.
  kit::Control<QLabel> PrintCountText;
  kit::Control<QLabel> StaticText1;
  kit::Control<PictureCanvas> Canvas1;
  kit::Control<QLabel> UpdateText;
  kit::Control<QTreeWidget> PrintListBox;
  kit::Control<PictureCanvas> IndicatorCanvas;
  QTimer* PrintTimer() { return controller_.PrintTimer(); }
  kit::Control<BevelButton> RemovePrinterBtn;
  kit::Control<BevelButton> AddPrinterBtn;
  kit::Control<BevelButton> PrintCountBtn;
  ProcessingController& controller() { return controller_; }

  // Menu items of the program's menu bar, by name.
  QAction* menuItem(const QString& name) const;

  // Arms PrintTimer: single shot, 250 ms (the splash and the editor do this).
  void armPrintTimer() { controller_.arm(); }

  void DeletePrinter();

  // The list's column 22: the process's ID.
  static constexpr int kIdColumn = 22;

 public slots:
  // Rebuilds the process list from table Setup; from another thread it is
  // carried out on the GUI thread.
  void searchdb();

  // Menu commands; each returns true (handled).
  bool _FileAboutBrisola_Action();
  bool _FileNew_Action();
  bool _FileQuit_Action();
  bool _HelpCheckForUpdates_Action();
  bool _HelpBrisolaHelp_Action();
  bool _WindowShowErrorLog_Action();

  void PrintListBox_DoubleClick();
  void showUpdateNotice();
  // The busy light: Indicator_on while busy, Indicator_off when idle.
  void setIndicator(bool busy);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void FBLoadPrefs(const QString& id);
  void EmailLoadPrefs(const QString& id);

 private:
  MainWindow();
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Canvas1_Open();
  void UpdateText_Open();
  void PrintCountBtn_Open();
  void Event_Open();
  void Event_Resized();
  void composeBackdrop();
  void applyColumnWidths();

  void PrintListBox_CellClick(QTreeWidgetItem* item, int column);
  void PrintListBox_ItemChanged(QTreeWidgetItem* item, int column);
  void PrintListBox_Change();
  bool AddPrinterBtn_MouseDown();
  bool RemovePrinterBtn_MouseDown();
  void RemovePrinterBtn_MouseUp();
  bool PrintCountBtn_MouseDown();
  void PrintCountBtn_MouseUp();
  bool UpdateText_MouseDown();
  void UpdateText_MouseUp();
  // The bevel buttons' caption: red under the pointer, black and plain when
  // it leaves, bold while pressed.
  void BevelButton_MouseEnter(BevelButton* button);
  void BevelButton_MouseExit(BevelButton* button);
  void BevelButton_MouseDown(BevelButton* button);
  void PopulateListBox(QTreeWidget* list, const class QList<QStringList>& rows);

  QWidget* content_ = nullptr;
  WindowAnchors anchors_{QSize(834, 263)};
  ProcessingController controller_;
  bool filling_ = false;
};
