// Menus, the error log, the help window and the About box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include "ProgramStart.h"
#include "sharing/MediaQueueModule.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/AboutWindow.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/MenuBar1.h"
#include "ui/WarningLog.h"
#include "ui/kit/FileTypes1.h"

namespace {

// Records the addresses the program asks the desktop to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() {
    for (const char* s : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(s, this, "open");
  }
  ~UrlRecorder() override {
    for (const char* s : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(s);
  }
  QStringList urls;
 public slots:
  void open(const QUrl& url) { urls << url.toString(); }
};

// The error log, the help window and the About box open over the main
// window; each case starts without any of them.
class ErrorLog : public ProgramStartTest {};
class HelpWindow : public ProgramStartTest {};

// An item chosen from the main window's menu bar.
bool fromMenu(MainWindow* w, const char* item) {
  return testsupport::chooseFromMenuBar(w->menuBar(), MenuBar1::instance().item(item));
}

}  // namespace

TEST(MenuBar, ItemsHaveTheirCaptionsShortcutsAndOrder) {
  MenuBar1& bar = MenuBar1::instance();
  EXPECT_EQ(bar.menuNames(), QStringList({"FileMenu", "EditMenu", "WindowMenu", "HelpMenu"}));
  EXPECT_EQ(bar.itemNames("FileMenu"), QStringList({"FileNew", "FileQuit"}));
  EXPECT_EQ(bar.itemNames("EditMenu"),
            QStringList({"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste", "EditSelectAll",
                         "UntitledSeparator", "FileAboutBrisola"}));
  EXPECT_EQ(bar.itemNames("WindowMenu"), QStringList({"WindowShowErrorLog"}));
  EXPECT_EQ(bar.itemNames("HelpMenu"),
            QStringList({"HelpBrisolaHelp", "HelpCheckForUpdates", "UntitledSeparator0"}));

  struct Row {
    const char* name;
    const char* text;
    const char* shortcut;
  } rows[] = {{"FileNew", "New", "Ctrl+N"},
              {"FileQuit", "Quit", "Ctrl+Q"},
              {"EditUndo", "&Undo", "Ctrl+Z"},
              {"EditCut", "Cu&t", "Ctrl+X"},
              {"EditCopy", "&Copy", "Ctrl+C"},
              {"EditPaste", "&Paste", "Ctrl+V"},
              {"EditSelectAll", "Select &All", "Ctrl+A"},
              {"FileAboutBrisola", "About...", ""},
              {"WindowShowErrorLog", "Show Error Log", ""},
              {"HelpBrisolaHelp", "Help...", ""},
              {"HelpCheckForUpdates", "Check For Updates...", ""}};
  for (const Row& r : rows) {
    QAction* a = bar.item(r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->text(), QString(r.text)) << r.name;
    EXPECT_EQ(a->shortcut(), QKeySequence(QString(r.shortcut))) << r.name;
    EXPECT_TRUE(a->isEnabled()) << r.name;
  }
  for (const char* sep : {"UntitledMenu1", "UntitledSeparator", "UntitledSeparator0"})
    EXPECT_TRUE(bar.item(sep)->isSeparator()) << sep;
  EXPECT_EQ(bar.item("FileQuit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(bar.item("FileAboutBrisola")->menuRole(), QAction::AboutRole);
  const QStringList titles = {"&File", "&Edit", "Window", "Help"};
  for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(bar.title(bar.menuNames()[i]), titles[i]);
  EXPECT_EQ(bar.title("NoMenu"), QString());
}

// Each window that carries the menu bar gets menus of its own listing the
// program's items; deleting the window deletes its menus (nothing is left
// without an owner) and the items stay for the next window.
TEST(MenuBar, AWindowsMenusGoWithItAndTheItemsStay) {
  MenuBar1& bar = MenuBar1::instance();
  QList<QPointer<QMenu>> menus;
  for (int round = 0; round < 2; ++round) {
    auto* window = new QMainWindow();
    bar.installOn(window->menuBar());
    const QList<QAction*> shown = window->menuBar()->actions();
    ASSERT_EQ(shown.size(), bar.menuNames().size());
    for (int i = 0; i < shown.size(); ++i) {
      const QString name = bar.menuNames()[i];
      QMenu* m = shown[i]->menu();
      ASSERT_NE(m, nullptr) << name.toStdString();
      EXPECT_EQ(m->objectName(), name);
      EXPECT_EQ(m->title(), bar.title(name));
      EXPECT_EQ(m->parent(), window->menuBar()) << name.toStdString();
      QList<QAction*> items;
      for (const QString& item : bar.itemNames(name)) items << bar.item(item);
      EXPECT_EQ(m->actions(), items) << name.toStdString();
      menus << m;
    }
    delete window;
    for (const QPointer<QMenu>& m : menus) EXPECT_TRUE(m.isNull());
    menus.clear();
    ASSERT_NE(bar.item("FileNew"), nullptr);
    EXPECT_EQ(bar.item("FileNew")->text(), "New");
  }
}

TEST(FileTypes, KindsByNameAndExtension) {
  const QString dir =
      QDir(testsupport::homeDir()).filePath("Drop Folder.jpg");  // a folder, whatever its name
  ASSERT_TRUE(QDir().mkpath(dir));
  struct Case {
    QString path;
    const char* kind;
  } cases[] = {{dir, "special/folder"},
               {"/x/a.png", "image/png"},
               {"/x/A.PNG", "image/png"},
               {"/x/a.jpg", "image/jpeg"},
               {"/x/a.jpeg", "image/jpeg"},
               {"/x/a.jpe", "image/jpeg"},
               {"/x/a.jfif", "image/jpeg"},
               {"/x/a.JPG", "image/jpeg"},
               {"/x/a.tif", ""},
               {"/x/a.png.txt", ""},
               {"/x/apng", ""}};
  for (const Case& c : cases) EXPECT_EQ(FileTypes1::kindOf(c.path), QString(c.kind)) << c.path.toStdString();
  EXPECT_FALSE(FileTypes1::matches("image/png", "/x/a.jpg"));
  EXPECT_EQ(FileTypes1::pImageJpeg.Extensions, ".jfif;.jpe;.jpeg;.jpg");
  EXPECT_EQ(FileTypes1::pImagePng.MacType, "PNGf");
  EXPECT_EQ(FileTypes1::pSpecialFolder.MacCreator, "MACS");
}

TEST_F(ErrorLog, MenuTogglesWindowAndTextAndEntriesSurvive) {
  using namespace testsupport;
  MainWindow* w = MainWindow::instance();
  ASSERT_TRUE(showActive(w));
  QAction* item = MenuBar1::instance().item("WindowShowErrorLog");
  // The log exists from the opening, hidden, and the item says what it will do.
  ASSERT_TRUE(WarningLog::exists());
  WarningLog* log = WarningLog::instance();
  EXPECT_FALSE(log->isVisible());
  EXPECT_EQ(item->text(), "Show Error Log");
  EXPECT_EQ(log->windowTitle(), "Error Log");
  EXPECT_EQ(log->size(), QSize(339, 188));

  // Entries arrive while hidden.
  emit MediaQueueModule::Events()->MessageSent();
  emit MediaQueueModule::Events()->ServerError(535, "5.7.8 <b>Authentication</b> failed");

  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  EXPECT_TRUE(log->isVisible());
  EXPECT_EQ(item->text(), "Hide Error Log");
  // The operator writes a note at the end of the log.
  ASSERT_TRUE(showActive(log));
  click(log->ErrorText());
  ASSERT_EQ(QApplication::focusWidget(), log->ErrorText());
  key(log, Qt::Key_End, Qt::ControlModifier);
  keys(log, "operator note");
  ASSERT_TRUE(showActive(w));
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  EXPECT_FALSE(log->isVisible());
  EXPECT_EQ(item->text(), "Show Error Log");

  // "Close" hides it; the menu shows it again with everything in it.
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  click(log->BevelButton1());
  EXPECT_FALSE(log->isVisible());
  EXPECT_EQ(item->text(), "Show Error Log");
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  EXPECT_TRUE(log->isVisible());
  EXPECT_EQ(item->text(), "Hide Error Log");
  // Escape and the window manager take the "Close" path.
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  ASSERT_TRUE(showActive(log));
  key(log, Qt::Key_Escape);
  EXPECT_FALSE(log->isVisible());
  EXPECT_EQ(item->text(), "Show Error Log");
  ASSERT_TRUE(showActive(w));
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));
  ASSERT_TRUE(log->isVisible());
  closeByWindowManager(log);
  EXPECT_TRUE(WarningLog::exists());
  EXPECT_FALSE(log->isVisible());
  EXPECT_EQ(item->text(), "Show Error Log");

  const QStringList lines = log->ErrorText()->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 8);
  const QString stars(24, '*');
  EXPECT_EQ(lines[0], stars);
  EXPECT_TRUE(QDateTime::fromString(lines[1], "yyyy-MM-dd HH:mm:ss").isValid()) << lines[1].toStdString();
  EXPECT_EQ(lines[2], "Message Sent");
  EXPECT_EQ(lines[3], stars);
  EXPECT_EQ(lines[4], stars);
  // Server text stays plain text.
  EXPECT_EQ(lines[6], "Send Failure: 535 5.7.8 <b>Authentication</b> failed");
  EXPECT_EQ(lines[7], stars);
  EXPECT_TRUE(log->ErrorText()->toPlainText().endsWith("operator note"));
}

TEST_F(HelpWindow, ShowsTheHelpPageBesideTheProgramAndIsReusedWhileOpen) {
  MainWindow* w = MainWindow::instance();
  ASSERT_TRUE(testsupport::showActive(w));
  ASSERT_TRUE(fromMenu(w, "HelpBrisolaHelp"));
  ASSERT_TRUE(HelpWIndow::exists());
  HelpWIndow* help = HelpWIndow::instance();
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Brisola™ Help"));
  EXPECT_EQ(help->size(), QSize(720, 448));
  EXPECT_EQ(help->HTML()->source(), QUrl::fromLocalFile(HelpWIndow::pagePath()));
  EXPECT_TRUE(help->HTML()->toPlainText().contains("Brisola"));
  // A second "Help..." brings the same window without loading again.
  help->HTML()->setPlainText("still here");
  ASSERT_TRUE(fromMenu(w, "HelpBrisolaHelp"));
  EXPECT_EQ(HelpWIndow::instance(), help);
  EXPECT_EQ(help->HTML()->toPlainText(), "still here");
  // Closing destroys it; the next one is new.
  testsupport::closeByWindowManager(help);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(HelpWIndow::exists());
}

TEST(AboutWindow, CentredOnTheFirstScreenHidesMainWindowUntilPressed) {
  const ProgramStartScope start;
  UrlRecorder urls;
  MainWindow* w = MainWindow::instance();
  ASSERT_TRUE(testsupport::showActive(w));
  ASSERT_TRUE(fromMenu(w, "FileAboutBrisola"));
  ASSERT_TRUE(AboutWindow::exists());
  AboutWindow* about = AboutWindow::instance();
  const QRect s = QGuiApplication::screens().value(0)->geometry();
  EXPECT_EQ(about->size(), QSize(520, 314));
  EXPECT_EQ(about->pos(),
            QPoint(static_cast<int>((s.width() - 520) / 2.0), static_cast<int>((s.height() - 314) / 2.0)));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(about->StaticText1()->text(), AboutWindow::versionText());
  EXPECT_EQ(AboutWindow::versionText(), QStringLiteral("%1.%2 Build %3")
                                            .arg(BRISOLA_VERSION_MAJOR)
                                            .arg(BRISOLA_VERSION_MINOR)
                                            .arg(BRISOLA_BUILD_NUMBER));
  EXPECT_EQ(about->StaticText4()->text(), "For more information, please contact");

  // The links open on release and leave the box open.
  testsupport::press(about->StaticText3());
  testsupport::release(about, QPoint(500, 300));  // beside the link
  testsupport::click(about->StaticText5());
  EXPECT_EQ(urls.urls,
            QStringList({AboutWindow::webSiteAddress(), "mailto:" + AboutWindow::contactAddress()}));
  EXPECT_TRUE(AboutWindow::exists());
  EXPECT_FALSE(w->isVisible());

  // "About..." again: the same box, the main window stays hidden. (With
  // the main window hidden its menu bar is out of the operator's reach.)
  w->_FileAboutBrisola_Action();
  EXPECT_EQ(AboutWindow::instance(), about);

  // A press on the box brings the main window back and closes the box;
  // the button comes up over the main window.
  testsupport::press(about, QPoint(10, 10));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AboutWindow::exists());
  EXPECT_TRUE(w->isVisible());
  testsupport::release(w, QPoint(5, w->height() - 5));

  // Without a close box it still closes: Escape and the window manager
  // bring the main window back as a press does.
  ASSERT_TRUE(testsupport::showActive(w));
  ASSERT_TRUE(fromMenu(w, "FileAboutBrisola"));
  ASSERT_TRUE(testsupport::showActive(AboutWindow::instance()));
  testsupport::key(AboutWindow::instance(), Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AboutWindow::exists());
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(testsupport::showActive(w));
  ASSERT_TRUE(fromMenu(w, "FileAboutBrisola"));
  testsupport::closeByWindowManager(AboutWindow::instance());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AboutWindow::exists());
  EXPECT_TRUE(w->isVisible());
}

#include "test_shell_windows.moc"
