#pragma once
// The operator's control panel: the list of processes with "+" and "-", the
// print counter, the busy light, the update notice and the menus. It owns
// the processing heartbeat (PrintTimer) through its controller. One window
// for the whole run; closing it quits the program.
#include <QMainWindow>
#include <QPointer>

#include "ui/ProcessingController.h"
#include "ui/kit/WindowAnchors.h"

class QLabel;
class QPushButton;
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
  ~MainWindow() override;

  // Set by "+" and File > New; the editor's chroma preview reads and clears it.
  bool IsNewChromaSetup = false;

  // The controls, named as their objectName.
  QLabel* PrintCountText() const { return PrintCountText_; }
  QLabel* StaticText1() const { return StaticText1_; }
  QLabel* Canvas1() const { return Canvas1_; }
  QLabel* UpdateText() const { return UpdateText_; }
  QTreeWidget* PrintListBox() const { return PrintListBox_; }
  QLabel* IndicatorCanvas() const { return IndicatorCanvas_; }
  QTimer* PrintTimer() { return controller_.PrintTimer(); }
  QPushButton* RemovePrinterBtn() const { return RemovePrinterBtn_; }
  QPushButton* AddPrinterBtn() const { return AddPrinterBtn_; }
  QPushButton* PrintCountBtn() const { return PrintCountBtn_; }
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
  bool eventFilter(QObject* watched, QEvent* event) override;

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
  void AddPrinterBtn_MouseDown();
  void RemovePrinterBtn_MouseUp();
  void PrintCountBtn_MouseUp();
  void UpdateText_MouseUp();
  void PopulateListBox(QTreeWidget* list, const class QList<QStringList>& rows);

  QWidget* content_ = nullptr;
  WindowAnchors anchors_{QSize(834, 263)};
  ProcessingController controller_;
  bool filling_ = false;

  QLabel* PrintCountText_ = nullptr;
  QLabel* StaticText1_ = nullptr;
  QLabel* Canvas1_ = nullptr;
  QLabel* UpdateText_ = nullptr;
  QTreeWidget* PrintListBox_ = nullptr;
  QLabel* IndicatorCanvas_ = nullptr;
  QPushButton* RemovePrinterBtn_ = nullptr;
  QPushButton* AddPrinterBtn_ = nullptr;
  QPushButton* PrintCountBtn_ = nullptr;
};
