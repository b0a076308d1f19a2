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

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/PrintCounter.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "engine/ChromaKeyModule.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/NetworkCheck.h"
#include "ui/AboutWindow.h"
#include "ui/AutoUpdater.h"
#include "ui/HelpWindow.h"
#include "ui/MenuBar1.h"
#include "ui/PreferencesWindow.h"
#include "ui/UiPictures.h"
#include "ui/WarningLog.h"

// ---- what the window uses of the application core ---------------------
namespace {

bool editorOpen() { return Setup.WindowChecker != 0; }
void startNetworkCheck() { NetworkCheck::Start(); }

void handOutSamplePictures() {
  if (!App::AboutPageBG) App::AboutPageBG = UiPicture("AboutPage");
  Setup.ChromaSample = UiPicture("GS_Sample");
  ChromaKeyModule::ChromaBG = UiPicture("holdaybg");
  if (const PicturePtr sample = UiPicture("ColorSample")) {
    Setup.ColorAdjustCanvasImage = sample->clone();
    Setup.ColorAdjustResize();
  }
}

}  // namespace
// -----------------------------------------------------------------------

namespace {

QPointer<MainWindow>& theWindow() {
  static QPointer<MainWindow> w;
  return w;
}

const char* const kHeadings[9] = {"Active", "Setting Name", "Output Size", "Process Folder", "Chroma",
                                  "Border", "Watermark",    "Framing",     "Color Adjust"};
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

MainWindow::MainWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  theWindow() = this;
  setObjectName("MainWindow");
  // Update checks still waiting for the host end with the program.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [] { AutoUpdater::abortAll(); });
  Layout();
  CreateControls();
  AddMenuHandlers();
  Canvas1_Open();
  UpdateText_Open();
  PrintCountBtn_Open();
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

void MainWindow::CreateControls() {
  using A = WindowAnchors;
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, content_);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  auto bevel = [this](const char* name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, content_);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAttribute(Qt::WA_Hover, true);
    b->installEventFilter(this);
    return b;
  };

  PrintCountText_ = label("PrintCountText", "Counter:");
  PrintCountText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  anchors_.add(PrintCountText_, QRect(693, 210, 60, 20), A::Right | A::Bottom);

  StaticText1_ = label("StaticText1", "Process:");
  StaticText1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  anchors_.add(StaticText1_, QRect(693, 235, 60, 20), A::Right | A::Bottom);

  Canvas1_ = label("Canvas1", QString());
  Canvas1_->setFocusPolicy(Qt::NoFocus);
  Canvas1_->setAttribute(Qt::WA_TransparentForMouseEvents);
  anchors_.add(Canvas1_, QRect(85, 1, 664, 263), A::Right | A::Bottom);

  // The notice sits on the backdrop; it is placed by the resize handler.
  UpdateText_ = label("UpdateText", QString());
  UpdateText_->setGeometry(311, 235, 212, 20);
  UpdateText_->setAlignment(Qt::AlignCenter);
  {
    QPalette p = UpdateText_->palette();
    p.setColor(QPalette::WindowText, QColor(201, 0, 0));
    UpdateText_->setPalette(p);
    QFont f = UpdateText_->font();
    f.setUnderline(true);
    UpdateText_->setFont(f);
  }
  UpdateText_->setCursor(Qt::PointingHandCursor);
  UpdateText_->installEventFilter(this);
  UpdateText_->hide();

  PrintListBox_ = new QTreeWidget(content_);
  PrintListBox_->setObjectName("PrintListBox");
  PrintListBox_->setToolTip("Print Folder Settings. Double-click to edit");
  PrintListBox_->setColumnCount(23);
  QStringList headings;
  for (int c = 0; c < 23; ++c) headings << (c < 9 ? QString::fromLatin1(kHeadings[c]) : QString());
  PrintListBox_->setHeaderLabels(headings);
  for (int c = 9; c < 23; ++c) PrintListBox_->setColumnHidden(c, true);
  PrintListBox_->setRootIsDecorated(false);
  PrintListBox_->setItemsExpandable(false);
  PrintListBox_->setUniformRowHeights(true);
  PrintListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  PrintListBox_->setSelectionBehavior(QAbstractItemView::SelectRows);
  PrintListBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PrintListBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  PrintListBox_->setDragDropMode(QAbstractItemView::InternalMove);
  PrintListBox_->setDefaultDropAction(Qt::MoveAction);
  PrintListBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PrintListBox_->header()->setSectionsMovable(false);
  PrintListBox_->header()->setStretchLastSection(false);
  PrintListBox_->header()->setDefaultAlignment(Qt::AlignCenter);
  // Even rows (0, 2, ...) tinted, odd rows white; the selection draws over it.
  PrintListBox_->setAlternatingRowColors(true);
  {
    QPalette p = PrintListBox_->palette();
    p.setColor(QPalette::Base, QColor(230, 235, 244));
    p.setColor(QPalette::AlternateBase, QColor(255, 255, 255));
    PrintListBox_->setPalette(p);
  }
  anchors_.add(PrintListBox_, QRect(30, 42, 775, 164), A::All);
  connect(PrintListBox_, &QTreeWidget::itemPressed, this, &MainWindow::PrintListBox_CellClick);
  connect(PrintListBox_, &QTreeWidget::itemChanged, this, &MainWindow::PrintListBox_ItemChanged);
  connect(PrintListBox_, &QTreeWidget::itemSelectionChanged, this, &MainWindow::PrintListBox_Change);
  connect(PrintListBox_, &QTreeWidget::itemDoubleClicked, this, [this] { PrintListBox_DoubleClick(); });

  IndicatorCanvas_ = label("IndicatorCanvas", QString());
  IndicatorCanvas_->setToolTip("Status Indicator. Red=Busy, Green=Idle");
  IndicatorCanvas_->setFocusPolicy(Qt::NoFocus);
  anchors_.add(IndicatorCanvas_, QRect(770, 237, 18, 18), A::Right | A::Bottom);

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
  // Quitting releases a pass waiting for the operator and waits for it.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { controller_.runner().waitForEnd(); });

  RemovePrinterBtn_ = bevel("RemovePrinterBtn", "-", "Remove a Printer");
  RemovePrinterBtn_->setEnabled(false);
  anchors_.add(RemovePrinterBtn_, QRect(66, 213, 32, 22), A::Left | A::Bottom);

  AddPrinterBtn_ = bevel("AddPrinterBtn", "+", "Add a Printer");
  anchors_.add(AddPrinterBtn_, QRect(30, 213, 32, 22), A::Left | A::Bottom);

  PrintCountBtn_ = bevel("PrintCountBtn", "0", "Click to Reset Print Count");
  anchors_.add(PrintCountBtn_, QRect(754, 210, 51, 22), A::Right | A::Bottom);

  // Creation order is the stacking order: the list lies over the backdrop.
  UpdateText_->raise();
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
  Canvas1_->setPixmap(QPixmap::fromImage(backdrop->toArgb()));
}

void MainWindow::Canvas1_Open() {
  composeBackdrop();
  instance()->setIndicator(false);
}

void MainWindow::UpdateText_Open() { UpdateText_->setText("Brisola Update is Available!"); }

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
  const int left = static_cast<int>(content_->width() / 2.0 - UpdateText_->width() / 2.0);
  UpdateText_->move(left, 235 + (content_->height() - 263));
  applyColumnWidths();
}

void MainWindow::applyColumnWidths() {
  // The nine visible columns share the list's width (known before it is shown).
  const int total = PrintListBox_->contentsRect().width();
  for (int c = 0; c < 9; ++c) PrintListBox_->setColumnWidth(c, total * kWidthPercent[c] / 100);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::exit(0);
}

void MainWindow::setIndicator(bool busy) {
  const PicturePtr p = UiPicture(busy ? "Indicator_on" : "Indicator_off");
  if (p) IndicatorCanvas_->setPixmap(QPixmap::fromImage(p->toArgb()));
  IndicatorCanvas_->setProperty("busy", busy);
}

void MainWindow::showUpdateNotice() { UpdateText_->setVisible(true); }

// ---- buttons and the notice: enter, press, release ---------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button && (button == AddPrinterBtn_ || button == RemovePrinterBtn_ || button == PrintCountBtn_)) {
    switch (event->type()) {
      case QEvent::Enter:
        setCaptionLook(button, QColor(255, 0, 0), -1);
        break;
      case QEvent::Leave:
        setCaptionLook(button, QColor(0, 0, 0), 0);
        break;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        if (!button->isEnabled()) break;
        setCaptionLook(button, button->palette().color(QPalette::ButtonText), 1);
        if (button == AddPrinterBtn_) AddPrinterBtn_MouseDown();
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        if (!button->isEnabled()) break;
        // Where the pointer is at the release is not examined.
        if (button == RemovePrinterBtn_)
          RemovePrinterBtn_MouseUp();
        else if (button == PrintCountBtn_)
          PrintCountBtn_MouseUp();
        break;
      default:
        break;
    }
    return false;
  }
  if (watched == UpdateText_ && event->type() == QEvent::MouseButtonPress) return true;
  if (watched == UpdateText_ && event->type() == QEvent::MouseButtonRelease) {
    UpdateText_MouseUp();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::UpdateText_MouseUp() { QDesktopServices::openUrl(QUrl(AutoUpdater::downloadUrl())); }

// ---- print counter -------------------------------------------------------

void MainWindow::PrintCountBtn_Open() {
  // Passes only start from this window's heartbeat, so the counter they
  // count in is pointed at the log database here, before the first one.
  PrintCounter& counter = PrintCounter::instance();
  connect(&counter, &PrintCounter::countChanged, PrintCountBtn_, &QPushButton::setText, Qt::QueuedConnection);
  counter.setDatabase(App::BsLogDB.get());
  counter.Load();
  PrintCountBtn_->setText(counter.count());
}

void MainWindow::PrintCountBtn_MouseUp() {
  PrintCounter::instance().Reset();
  PrintCountBtn_->setText(PrintCounter::instance().count());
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
  PopulateListBox(PrintListBox_, rows);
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

void MainWindow::PrintListBox_CellClick(QTreeWidgetItem*, int) { RemovePrinterBtn_->setEnabled(true); }

void MainWindow::PrintListBox_ItemChanged(QTreeWidgetItem* item, int column) {
  if (filling_ || column != 0 || !item) return;
  // The stored text is the state the box now shows.
  ProcessStore::setEnabled(static_cast<qint32>(platform::integerValue(item->text(kIdColumn))),
                           item->checkState(0) == Qt::Checked);
}

void MainWindow::PrintListBox_Change() {
  if (PrintListBox_->selectedItems().isEmpty()) RemovePrinterBtn_->setEnabled(false);
}

void MainWindow::AddPrinterBtn_MouseDown() {
  IsNewChromaSetup = true;
  Setup.ClearSet();
  Setup.IsNewSetup = true;
  PreferencesWindow* editor = PreferencesWindow::instance();
  editor->resize(502, 435);
}

void MainWindow::RemovePrinterBtn_MouseUp() {
  DeletePrinter();
  RemovePrinterBtn_->setEnabled(false);
}

void MainWindow::DeletePrinter() {
  QTreeWidgetItem* row = PrintListBox_->currentItem();
  if (!row || !row->isSelected()) return;  // nothing selected: nothing to delete
  // Its Facebook and e-mail rows go with it, and so do their keyring entries.
  const ProcessStore::SaveResult removed =
      ProcessStore::remove(static_cast<qint32>(platform::integerValue(row->text(kIdColumn))));
  if (!removed.process.ok()) {
    App::DisplayDatabaseError(removed.process.error);
    return;
  }
  searchdb();
}

void MainWindow::PrintListBox_DoubleClick() {
  QTreeWidgetItem* row = PrintListBox_->currentItem();
  if (!row) return;  // a double click beside the rows loads nothing
  Setup.ClearSet();
  const qint32 id = static_cast<qint32>(platform::integerValue(row->text(kIdColumn)));
  const ProcessStore::TableOutcome loaded = ProcessStore::load(id, Setup, FBProperties);
  if (loaded.outcome == ProcessStore::Outcome::Failed) {
    App::DisplayDatabaseError(loaded.error);
    return;
  }
  if (!loaded.ok()) return;  // the process is gone (deleted meanwhile): nothing to edit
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
  PreferencesWindow* editor = PreferencesWindow::instance();
  editor->resize(editor->width(), 435);
  IsNewChromaSetup = true;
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
