#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <stdexcept>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/PrintCounter.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "platform/DialogService.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/NetworkCheck.h"
#include "ui/AboutWindow.h"
#include "ui/AutoUpdater.h"
#include "ui/HelpWindow.h"
#include "ui/InterruptWindow.h"
#include "ui/MenuBar1.h"
#include "ui/UiPictures.h"
#include "ui/WarningLog.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

// ---- what the window uses of the application core ---------------------
namespace {

bool editorOpen() { return Setup.WindowChecker != 0; }
void startNetworkCheck() {
  // Rows left by an earlier run go out without waiting for a new picture.
  MediaQueueModule::OpenSendMediaIfQueued();
  NetworkCheck::Start();
}

void handOutSamplePictures() {
  if (!App::AboutPageBG) App::AboutPageBG = UiPicture("AboutPage");
  Setup.ChromaSample = UiPicture("GS_Sample");
  ChromaKeyModule::ChromaBG = UiPicture("holdaybg");
  if (const PicturePtr sample = UiPicture("ColorSample")) {
    Setup.ColorAdjustCanvasImage = sample->clone();
    Setup.ColorAdjustResize();
  }
}

// Shows the Facebook and e-mail rows of a process that a load or a removal
// (`doing`: "loading", "deleting") could not handle, each with its error.
void showRowFailures(const ProcessStore::SaveResult& result, const QString& doing) {
  if (!result.facebook.ok()) {
    App::DisplayDatabaseErrorFB(result.facebook.error);
    platform::messageBox(QStringLiteral("There was a problem %1 your Facebook settings.").arg(doing));
  }
  if (!result.email.ok()) {
    App::DisplayDatabaseError(result.email.error);
    platform::messageBox(QStringLiteral("There was a problem %1 your Email settings.").arg(doing));
  }
}

// What the editor's opener tells the operator when secrets of the process
// could not be read from the keyring (what they are, never a value); empty
// when every secret was read.
QString unreadSecretsNotice(const QStringList& email, const QStringList& facebook) {
  QStringList what;
  if (!email.isEmpty()) what << QStringLiteral("the e-mail password");
  if (facebook.contains(QLatin1String("Token")) || facebook.contains(QLatin1String("PageToken")))
    what << QStringLiteral("the Facebook token");
  if (facebook.contains(QLatin1String("APIKey")) || facebook.contains(QLatin1String("SecretKey")))
    what << QStringLiteral("the Facebook application keys");
  if (what.isEmpty()) return {};
  const bool one = what.size() == 1 && !what[0].endsWith(QLatin1String("keys"));
  const QString last = what.takeLast();
  const QString list =
      what.isEmpty() ? last : what.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  return QStringLiteral(
             "%1 of this process could not be read from the keyring, so %2 shown empty. Ok keeps the stored "
             "%3 unless you type %4.")
      .arg(list.left(1).toUpper() + list.mid(1), one ? QStringLiteral("it is") : QStringLiteral("they are"),
           one ? QStringLiteral("one") : QStringLiteral("ones"),
           one ? QStringLiteral("a new one") : QStringLiteral("new ones"));
}

}  // namespace
// -----------------------------------------------------------------------

namespace {

QPointer<MainWindow>& theWindow() {
  static QPointer<MainWindow> w;
  return w;
}

const int kWidthPercent[9] = {6, 15, 10, 15, 8, 8, 10, 14, 14};

void setCaptionLook(QPushButton* b, const QColor& colour, int bold /* -1 unchanged */) {
  QPalette p = b->palette();
  p.setColor(QPalette::ButtonText, colour);
  b->setPalette(p);
  if (bold >= 0) {
    QFont f = b->font();
    f.setBold(bold != 0);
    b->setFont(f);
  }
}

}  // namespace

MainWindow* MainWindow::instance() {
  if (!theWindow()) {
    auto* w = new MainWindow();
    Q_UNUSED(w);
  }
  return theWindow();
}

bool MainWindow::exists() { return !theWindow().isNull(); }

void MainWindow::Reset() {
  if (MainWindow* w = theWindow()) {
    // Not close(): closing the main window ends the program.
    w->hide();
    w->controller_.PrintTimer()->stop();
    w->controller_.runner().waitForEnd();
    delete w;
  }
}

void MainWindow::attachToShell() {
  static bool attached = false;
  if (attached) return;
  attached = true;
  // The splash hands over: the main window is made (and so shown) before
  // the splash goes, so the program never has no window at all.
  QObject::connect(&WindowSignals::instance(), &WindowSignals::splashHandOver, qApp, [] {
    MainWindow* main = instance();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int screenWidth = screens.isEmpty() ? 0 : screens.first()->geometry().width();
    main->move(static_cast<int>((screenWidth - main->width()) / 2.0), 120);
    main->armPrintTimer();
  });
}

MainWindow::MainWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  theWindow() = this;
  setObjectName("MainWindow");
  // Update checks still waiting for the host end with the program.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [] { AutoUpdater::abortAll(); });
  // The other windows ask for this one through the shell's signals.
  WindowSignals& shell = WindowSignals::instance();
  connect(&shell, &WindowSignals::showMainWindow, this, &QWidget::show);
  connect(&shell, &WindowSignals::hideMainWindow, this, &QWidget::hide);
  connect(&shell, &WindowSignals::resumeProcessing, this, &MainWindow::armPrintTimer);
  connect(&shell, &WindowSignals::processListChanged, this, &MainWindow::searchdb);
  Layout();
  CreateControls();
  AddMenuHandlers();
  Event_Open();
  show();
}

MainWindow::~MainWindow() {
  if (theWindow() == this) theWindow() = nullptr;
}

void MainWindow::Layout() {
  MenuBar1::instance().installOn(menuBar());
  content_ = new QWidget(this);
  content_->setObjectName("MainWindowContent");
  content_->setMinimumSize(834, 263);
  content_->setMaximumSize(32000, 32000);
  setCentralWidget(content_);
  setWindowTitle(QString());
  resize(834, 263 + menuBar()->sizeHint().height());
}

namespace {

using kit::Kind;

// The window's controls in creation order. PrintTimer is the processing
// controller's (it owns the heartbeat), so it has no row here.
const kit::ControlRow kControls[] = {
    {Kind::Label,
     "PrintCountText",
     nullptr,
     0,
     {693, 210, 60, 20},
     kit::RB,
     26,
     0,
     "Counter:",
     kit::AlignRight},
    {Kind::Label, "StaticText1", nullptr, 0, {693, 235, 60, 20}, kit::RB, 27, 0, "Process:", kit::AlignRight},
    {Kind::Canvas, "Canvas1", nullptr, 0, {85, 1, 664, 263}, kit::RB, 3},
    // The notice sits on the backdrop; the resize handler keeps it centred.
    {Kind::Label,
     "UpdateText",
     nullptr,
     0,
     {311, 235, 212, 20},
     kit::Bottom,
     0,
     0,
     "",
     kit::Underline | kit::AlignCentre | kit::Hidden,
     nullptr,
     {.colour = 0xC90000}},
    {Kind::ListBox,
     "PrintListBox",
     nullptr,
     0,
     {30, 42, 775, 164},
     kit::LTRB,
     0,
     0,
     "Active\nSetting Name\nOutput Size\nProcess Folder\nChroma\nBorder\nWatermark\nFraming\nColor Adjust",
     0,
     "Print Folder Settings. Double-click to edit",
     {.columns = 23}},
    {Kind::Canvas,
     "IndicatorCanvas",
     nullptr,
     0,
     {770, 237, 18, 18},
     kit::RB,
     21,
     0,
     nullptr,
     0,
     "Status Indicator. Red=Busy, Green=Idle"},
    {Kind::BevelButton,
     "RemovePrinterBtn",
     nullptr,
     0,
     {66, 213, 32, 22},
     kit::LB,
     1,
     0,
     "-",
     kit::Disabled,
     "Remove a Printer"},
    {Kind::BevelButton,
     "AddPrinterBtn",
     nullptr,
     0,
     {30, 213, 32, 22},
     kit::LB,
     2,
     0,
     "+",
     0,
     "Add a Printer"},
    {Kind::BevelButton,
     "PrintCountBtn",
     nullptr,
     0,
     {754, 210, 51, 22},
     kit::RB,
     25,
     0,
     "0",
     0,
     "Click to Reset Print Count"},
};

}  // namespace

void MainWindow::CreateControls() {
  kit::WindowBuilder built(content_, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, PrintCountText) || !KIT_BIND(built, StaticText1) ||
      !KIT_BIND(built, Canvas1) || !KIT_BIND(built, UpdateText) || !KIT_BIND(built, PrintListBox) ||
      !KIT_BIND(built, IndicatorCanvas) || !KIT_BIND(built, RemovePrinterBtn) ||
      !KIT_BIND(built, AddPrinterBtn) || !KIT_BIND(built, PrintCountBtn))
    throw std::runtime_error("the main window's controls could not be built");

  Canvas1->setAttribute(Qt::WA_TransparentForMouseEvents);
  UpdateText->setCursor(Qt::PointingHandCursor);

  for (int c = 9; c < 23; ++c) PrintListBox->setColumnHidden(c, true);
  PrintListBox->setRootIsDecorated(false);
  PrintListBox->setItemsExpandable(false);
  PrintListBox->setUniformRowHeights(true);
  PrintListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  PrintListBox->setSelectionBehavior(QAbstractItemView::SelectRows);
  PrintListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PrintListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PrintListBox->setDragDropMode(QAbstractItemView::InternalMove);
  PrintListBox->setDefaultDropAction(Qt::MoveAction);
  PrintListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PrintListBox->header()->setSectionsMovable(false);
  PrintListBox->header()->setStretchLastSection(false);
  PrintListBox->header()->setDefaultAlignment(Qt::AlignCenter);
  // Even rows (0, 2, ...) tinted, odd rows white; the selection draws over it.
  PrintListBox->setAlternatingRowColors(true);
  {
    QPalette p = PrintListBox->palette();
    p.setColor(QPalette::Base, QColor(230, 235, 244));
    p.setColor(QPalette::AlternateBase, QColor(255, 255, 255));
    PrintListBox->setPalette(p);
  }

  // PrintTimer: 250 ms, off until the splash arms it (the controller owns it).
  controller_.setParent(this);
  controller_.setEditorOpen(editorOpen);
  // Every firing starts one processing pass on its own thread; it reports
  // back through the hooks, and a process it switches off refills the list.
  QPointer<MainWindow> self(this);
  controller_.setPassStarter([self](const PassHooks& hooks) {
    if (!self) return;
    PassReporter report;
    report.busy = hooks.busy;
    report.processesChanged = [self] {
      if (self) QMetaObject::invokeMethod(self.data(), "searchdb", Qt::QueuedConnection);
    };
    self->controller_.runner().start(report, hooks.began, hooks.ended);
  });
  connect(&controller_, &ProcessingController::busyChanged, this, &MainWindow::setIndicator);
  // The approval window answers this window's passes.
  InterruptWindow::attachToGate(controller_.runner().gate());
  // Quitting releases a pass waiting for the operator and waits for it.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { controller_.runner().waitForEnd(); });

  // Creation order is the stacking order: the list lies over the backdrop.
  UpdateText->raise();

  using kit::handler;
  auto row = [this](int r) { return PrintListBox->topLevelItem(r); };
  kit::EventBinder events(built);
  events.wire({
      {"Canvas1", kit::Open, handler(this, &MainWindow::Canvas1_Open)},
      {"UpdateText", kit::MouseDown, handler(this, &MainWindow::UpdateText_MouseDown)},
      {"UpdateText", kit::MouseUp, handler(this, &MainWindow::UpdateText_MouseUp)},
      {"UpdateText", kit::Open, handler(this, &MainWindow::UpdateText_Open)},
      {"PrintListBox", kit::DoubleClick, handler(this, &MainWindow::PrintListBox_DoubleClick)},
      {"PrintListBox", kit::CellClick,
       handler([this, row](int r, int c) { PrintListBox_CellClick(row(r), c); })},
      {"PrintListBox", kit::Change, handler(this, &MainWindow::PrintListBox_Change)},
      {"PrintListBox", kit::CellAction,
       handler([this, row](int r, int c) { PrintListBox_ItemChanged(row(r), c); })},
      {"RemovePrinterBtn", kit::MouseUp, handler(this, &MainWindow::RemovePrinterBtn_MouseUp)},
      {"RemovePrinterBtn", kit::MouseDown, handler(this, &MainWindow::RemovePrinterBtn_MouseDown)},
      {"RemovePrinterBtn", kit::MouseEnter, handler(this, &MainWindow::BevelButton_MouseEnter)},
      {"RemovePrinterBtn", kit::MouseExit, handler(this, &MainWindow::BevelButton_MouseExit)},
      {"AddPrinterBtn", kit::MouseEnter, handler(this, &MainWindow::BevelButton_MouseEnter)},
      {"AddPrinterBtn", kit::MouseExit, handler(this, &MainWindow::BevelButton_MouseExit)},
      {"AddPrinterBtn", kit::MouseDown, handler(this, &MainWindow::AddPrinterBtn_MouseDown)},
      {"PrintCountBtn", kit::MouseDown, handler(this, &MainWindow::PrintCountBtn_MouseDown)},
      {"PrintCountBtn", kit::MouseEnter, handler(this, &MainWindow::BevelButton_MouseEnter)},
      {"PrintCountBtn", kit::MouseExit, handler(this, &MainWindow::BevelButton_MouseExit)},
      {"PrintCountBtn", kit::MouseUp, handler(this, &MainWindow::PrintCountBtn_MouseUp)},
      {"PrintCountBtn", kit::Open, handler(this, &MainWindow::PrintCountBtn_Open)},
  });
  events.open();
}

QAction* MainWindow::menuItem(const QString& name) const { return MenuBar1::instance().item(name); }

void MainWindow::AddMenuHandlers() {
  auto bind = [this](const char* name, bool (MainWindow::*handler)()) {
    connect(menuItem(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind("FileAboutBrisola", &MainWindow::_FileAboutBrisola_Action);
  bind("FileNew", &MainWindow::_FileNew_Action);
  bind("FileQuit", &MainWindow::_FileQuit_Action);
  bind("HelpCheckForUpdates", &MainWindow::_HelpCheckForUpdates_Action);
  bind("HelpBrisolaHelp", &MainWindow::_HelpBrisolaHelp_Action);
  bind("WindowShowErrorLog", &MainWindow::_WindowShowErrorLog_Action);
}

void MainWindow::composeBackdrop() {
  const PicturePtr image = UiPicture("MainWindowImage");
  const PicturePtr mask = UiPicture("MainWindowMask");
  if (!image) return;
  PicturePtr backdrop = Picture::create(image->width(), image->height(), 32);
  backdrop->graphics().drawPicture(*image, 0, 0);
  if (mask) backdrop->ensureMask()->graphics().drawPicture(*mask, 0, 0);
  Canvas1->setPixmap(QPixmap::fromImage(backdrop->toArgb()));
}

void MainWindow::Canvas1_Open() {
  composeBackdrop();
  instance()->setIndicator(false);
}

void MainWindow::UpdateText_Open() { UpdateText->setText("Brisola Update is Available!"); }

void MainWindow::Event_Open() {
  setWindowTitle(QStringLiteral("Brisola™"));
  startNetworkCheck();
  handOutSamplePictures();
  searchdb();
  WarningLog* log = WarningLog::instance();
  // The send queue reports every e-mail sent or refused into the error log.
  connect(MediaQueueModule::Events(), &QueueEvents::MessageSent, log, &WarningLog::MessageSent,
          Qt::UniqueConnection);
  connect(MediaQueueModule::Events(), &QueueEvents::ServerError, log, &WarningLog::ServerError,
          Qt::UniqueConnection);
  menuItem("WindowShowErrorLog")->setText(log->isVisible() ? "Hide Error Log" : "Show Error Log");
  AutoUpdater::startCheck(this, SLOT(showUpdateNotice()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Event_Resized();
}

void MainWindow::Event_Resized() {
  if (!content_) return;
  anchors_.apply(content_->size());
  composeBackdrop();
  // The notice stays centred and keeps its distance from the bottom.
  const int left = static_cast<int>(content_->width() / 2.0 - UpdateText->width() / 2.0);
  UpdateText->move(left, 235 + (content_->height() - 263));
  applyColumnWidths();
}

void MainWindow::applyColumnWidths() {
  // The nine visible columns share the list's width (known before it is shown).
  const int total = PrintListBox->contentsRect().width();
  for (int c = 0; c < 9; ++c) PrintListBox->setColumnWidth(c, total * kWidthPercent[c] / 100);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::exit(0);
}

void MainWindow::setIndicator(bool busy) {
  const PicturePtr p = UiPicture(busy ? "Indicator_on" : "Indicator_off");
  if (p) IndicatorCanvas->setPixmap(QPixmap::fromImage(p->toArgb()));
  IndicatorCanvas->setProperty("busy", busy);
}

void MainWindow::showUpdateNotice() { UpdateText->setVisible(true); }

// ---- buttons and the notice: enter, press, release ---------------------

void MainWindow::BevelButton_MouseEnter(BevelButton* button) {
  setCaptionLook(button, QColor(255, 0, 0), -1);
}

void MainWindow::BevelButton_MouseExit(BevelButton* button) { setCaptionLook(button, QColor(0, 0, 0), 0); }

void MainWindow::BevelButton_MouseDown(BevelButton* button) {
  setCaptionLook(button, button->palette().color(QPalette::ButtonText), 1);
}

bool MainWindow::RemovePrinterBtn_MouseDown() {
  BevelButton_MouseDown(RemovePrinterBtn);
  return true;
}

bool MainWindow::PrintCountBtn_MouseDown() {
  BevelButton_MouseDown(PrintCountBtn);
  return true;
}

// The notice takes its press, so that its release opens the download page.
bool MainWindow::UpdateText_MouseDown() { return true; }

void MainWindow::UpdateText_MouseUp() { QDesktopServices::openUrl(QUrl(AutoUpdater::downloadUrl())); }

// ---- print counter -------------------------------------------------------

void MainWindow::PrintCountBtn_Open() {
  // Passes only start from this window's heartbeat, so the counter they
  // count in is pointed at the log database here, before the first one.
  PrintCounter& counter = PrintCounter::instance();
  connect(&counter, &PrintCounter::countChanged, PrintCountBtn, &QPushButton::setText, Qt::QueuedConnection);
  counter.setDatabase(App::BsLogDB.get());
  counter.Load();
  PrintCountBtn->setText(counter.count());
}

void MainWindow::PrintCountBtn_MouseUp() {
  PrintCounter::instance().Reset();
  PrintCountBtn->setText(PrintCounter::instance().count());
}

// ---- process list --------------------------------------------------------

static_assert(MainWindow::kIdColumn == ProcessStore::kListIdColumn, "the list's ID column is the store's");

void MainWindow::searchdb() {
  if (QThread::currentThread() != thread()) {
    // The processing thread refills the list on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this] { searchdb(); }, Qt::QueuedConnection);
    return;
  }
  const QList<QStringList> rows = ProcessStore::list();
  PopulateListBox(PrintListBox, rows);
}

void MainWindow::PopulateListBox(QTreeWidget* list, const QList<QStringList>& rows) {
  filling_ = true;
  list->clear();
  int count = 0;
  Setup.SettingsListCount = 0;
  for (const QStringList& row : rows) {
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsDragEnabled);
    for (int c = 0; c < 23; ++c) item->setTextAlignment(c, Qt::AlignCenter);
    item->setCheckState(0, row.value(0) == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    // Names and paths are shown as they are, never as markup.
    for (int c = 1; c < 23; ++c) item->setText(c, row.value(c));
    list->addTopLevelItem(item);
    Setup.SettingsListCount = ++count;
  }
  list->clearSelection();
  list->setCurrentItem(nullptr);
  filling_ = false;
}

void MainWindow::PrintListBox_CellClick(QTreeWidgetItem*, int) { RemovePrinterBtn->setEnabled(true); }

void MainWindow::PrintListBox_ItemChanged(QTreeWidgetItem* item, int column) {
  if (filling_ || column != 0 || !item) return;
  // The stored text is the state the box now shows.
  ProcessStore::setEnabled(platform::wholeNumberValue(item->text(kIdColumn)),
                           item->checkState(0) == Qt::Checked);
}

void MainWindow::PrintListBox_Change() {
  if (PrintListBox->selectedItems().isEmpty()) RemovePrinterBtn->setEnabled(false);
}

bool MainWindow::AddPrinterBtn_MouseDown() {
  BevelButton_MouseDown(AddPrinterBtn);
  Setup.ClearSet();
  // A new process has no Facebook or e-mail row yet: nothing of the last
  // process's account and secrets may show, or be saved for it.
  ProcessStore::clearRowValues(Setup, FBProperties);
  Setup.IsNewSetup = true;
  // A new process: the editor's first preview gives it the chroma defaults.
  PreferencesWindow* editor = PreferencesWindow::instance(/*newChromaSetup=*/true);
  editor->resize(502, 435);
  return true;
}

void MainWindow::RemovePrinterBtn_MouseUp() {
  DeletePrinter();
  RemovePrinterBtn->setEnabled(false);
}

void MainWindow::DeletePrinter() {
  QTreeWidgetItem* row = PrintListBox->currentItem();
  if (!row || !row->isSelected()) return;  // nothing selected: nothing to delete
  // Its Facebook and e-mail rows go with it, and so do their keyring entries.
  const ProcessStore::SaveResult removed =
      ProcessStore::remove(platform::wholeNumberValue(row->text(kIdColumn)));
  if (!removed.process.ok()) {
    App::DisplayDatabaseError(removed.process.error);
    return;
  }
  // The process is gone; rows of it that stayed behind are said so.
  showRowFailures(removed, QStringLiteral("deleting"));
  searchdb();
}

void MainWindow::PrintListBox_DoubleClick() {
  QTreeWidgetItem* row = PrintListBox->currentItem();
  if (!row) return;  // a double click beside the rows loads nothing
  Setup.ClearSet();
  const qint32 id = platform::wholeNumberValue(row->text(kIdColumn));
  const ProcessStore::SaveResult loaded = ProcessStore::load(id, Setup, FBProperties);
  if (loaded.process.outcome == ProcessStore::Outcome::Failed) {
    App::DisplayDatabaseError(loaded.process.error);
    return;
  }
  if (!loaded.process.ok()) return;  // the process is gone (deleted meanwhile): nothing to edit
  // An editor opened without these rows would save empty values over them.
  showRowFailures(loaded, QStringLiteral("loading"));
  if (!loaded.ok()) return;
  // A secret the keyring could not give shows empty; Ok keeps the stored
  // one unless a new one is typed. The operator is told, once.
  const QString unread = unreadSecretsNotice(Setup.EmailUnreadSecrets, FBProperties.UnreadSecrets);
  if (!unread.isEmpty()) platform::messageBox(unread);
  PreferencesWindow* editor = PreferencesWindow::instance();
  editor->resize(editor->width(), 435);
}

// A process without a Facebook or e-mail row starts from empty values, never
// from the previous process's account and secrets.
void MainWindow::FBLoadPrefs(const QString& id) { ProcessStore::loadFacebook(id, FBProperties); }
void MainWindow::EmailLoadPrefs(const QString& id) { ProcessStore::loadEmail(id, Setup); }

// ---- menus ---------------------------------------------------------------

bool MainWindow::_FileAboutBrisola_Action() {
  AboutWindow* about = AboutWindow::instance();
  const QScreen* screen = QGuiApplication::screens().value(0);
  const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  about->move(static_cast<int>((s.width() - about->width()) / 2.0),
              static_cast<int>((s.height() - about->height()) / 2.0));
  hide();
  return true;
}

bool MainWindow::_FileNew_Action() {
  Setup.IsNewSetup = true;
  // The record keeps its values, but never the Facebook and e-mail values
  // of another process.
  ProcessStore::clearRowValues(Setup, FBProperties);
  // A new process: the editor's first preview gives it the chroma defaults.
  PreferencesWindow* editor = PreferencesWindow::instance(/*newChromaSetup=*/true);
  editor->resize(editor->width(), 435);
  return true;
}

bool MainWindow::_FileQuit_Action() {
  QApplication::exit(0);
  return true;
}

bool MainWindow::_HelpCheckForUpdates_Action() {
  AutoUpdater::startCheck(this, SLOT(showUpdateNotice()));
  return true;
}

bool MainWindow::_HelpBrisolaHelp_Action() {
  HelpWIndow* help = HelpWIndow::instance();
  help->show();
  help->raise();
  help->activateWindow();
  return true;
}

bool MainWindow::_WindowShowErrorLog_Action() {
  WarningLog* log = WarningLog::instance();
  if (log->isVisible()) {
    menuItem("WindowShowErrorLog")->setText("Show Error Log");
    log->hide();
  } else {
    menuItem("WindowShowErrorLog")->setText("Hide Error Log");
    log->show();
  }
  return true;
}
