// The sign-in window's web view against the peer's plain-HTTP sign-in pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QTest>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <mutex>

#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "support/OperatorInput.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"
#include "ui/MenuBar1.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"
#include "ui/facebook/FBBatchProgressWindow.h"
#include "ui/facebook/FacebookWiring.h"
#include "ui/facebook/SelectPageWindow.h"
#include "ui/facebook/signin/FBAuthWindow.h"

namespace {

// Fixture for the cases that drive FBAuthWindow. A case picks a page behaviour with useWeb(),
// opens the window, then judges the outcome from three places: the peer's recorded requests, the
// dialogs held by the recorder and the lines caught from the log.
class SignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    tag = peers::uniqueTag();
    recorder = std::make_unique<platform::DialogRecorder>();
    // The sink captures this, so it must be taken out again before the fixture is destroyed. The
    // lock lets a line be logged from a thread other than the test's.
    platform::setLogSink([this](const QString& text) {
      std::lock_guard<std::mutex> lock(logLock);
      logged << text;
    });
    FacebookWiring::install();
    // FBProperties.GetToken() reaches the sign-in window through this hook, which is how later
    // cases open it without the editor's link.
    FBPropertiesRecord::GetTokenHook = &FBAuthWindow::GetToken;
    // The line end is there on purpose: the first case expects the request to carry client_id as
    // plain 4711.
    FBProperties.IDKey = "4711\n";  // as read from a key file
    // An archiving process: no deletion caution while the editor opens.
    ::Setup.ArchiveFolder = true;
  }
  void TearDown() override {
    // The sink goes first, so whatever the closing windows log no longer reaches this fixture.
    platform::setLogSink({});
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // Runs the event loop for a moment so that deletions and other events posted by the closes are
    // handled before the next case.
    QTest::qWait(50);
  }
  // Points the sign-in at the peer through the environment. The address is built from the current
  // tag, so call this after a change of tag and before the window opens.
  void useWeb(const QString& mode) {
    setenv("BRISOLA_WEB_BASE", peers::webBase(tag, mode).toLocal8Bit().constData(), 1);
  }
  // The recorded requests whose request line holds route.
  QList<QByteArray> recorded(const QByteArray& route) {
    QList<QByteArray> out;
    // Only the text before the first line break is searched, so a route that merely turns up in a
    // later header, such as a referrer, is not counted.
    for (const QByteArray& r : peers::httpsRequests(tag))
      if (r.left(r.indexOf("\r\n")).contains(route)) out << r;
    return out;
  }

  QString tag;
  std::unique_ptr<platform::DialogRecorder> recorder;
  // Guards logged while the sink appends to it.
  std::mutex logLock;
  QStringList logged;
};

}  // namespace

TEST_F(SignIn, RequestTokenSignsInAndTheEditorComesBackWithTheToken) {
  for (const QString mode : {"token", "hop"}) {
    // A new tag for each mode keeps the first pass's requests out of recorded(), so the count of
    // exactly one dialog request holds in both passes.
    tag = peers::uniqueTag();
    useWeb(mode);
    FBProperties.Token.clear();
    PreferencesWindow* editor = PreferencesWindow::instance();
    editor->FacebookGroup->setEnabled(true);
    editor->TokenReqText->setVisible(true);
    QTest::mousePress(editor->TokenReqText, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(editor->TokenReqText, Qt::LeftButton, {}, QPoint(3, 3));
    // Checked before instance() is called, because instance() makes a window when there is none
    // and would hide a click that did nothing.
    ASSERT_TRUE(FBAuthWindow::exists());
    FBAuthWindow* w = FBAuthWindow::instance();
    EXPECT_EQ(w->windowTitle(), "Facebook Authorization");
    EXPECT_EQ(w->centralWidget()->size(), QSize(660, 405));
    EXPECT_EQ(w->FBViewer->geometry(), QRect(0, 0, 660, 405));
    EXPECT_FALSE(editor->isVisible());
    const QString token = peers::webToken(tag);
    // Nobody closes the window here: it has to go away by itself once the token has arrived.
    ASSERT_TRUE(testsupport::waitFor([&] { return !FBAuthWindow::exists(); }, 30000)) << mode.toStdString();
    EXPECT_EQ(FBProperties.Token, token);
    EXPECT_EQ(editor->CustomTokenField->text(), token);
    EXPECT_EQ(editor->accesstokentxt->text(), "Loaded");
    // isHidden() reports the label's own state, whereas isVisible() would also depend on its
    // parents.
    EXPECT_FALSE(editor->TokenReqText->isHidden());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(recorder->count(), 0);

    const auto dialog = recorded("/dialog/oauth");
    ASSERT_EQ(dialog.size(), 1);
    const QByteArray line = dialog[0].left(dialog[0].indexOf("\r\n"));
    // A request line reads "GET /dialog/oauth?... HTTP/1.1", so splitting at spaces leaves the
    // target at index 1.
    const QUrl asked(QString::fromLatin1(line.split(' ')[1]));
    // The items stay in the order they were sent, so the comparison below fixes the order of the
    // parameters as well as their decoded values.
    const auto items = QUrlQuery(asked).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 5);
    const QString redirect = peers::webBase(tag, mode) + "/connect/login_success.html";
    const QList<QPair<QString, QString>> want = {{"client_id", "4711"},
                                                 {"redirect_uri", redirect},
                                                 {"scope", "publish_stream,manage_pages"},
                                                 {"display", "touch"},
                                                 {"response_type", "token"}};
    EXPECT_EQ(items, want);
    EXPECT_GE(recorded("/connect/login_success.html").size(), 1);
  }
  // No token in the log, nor in any file the sign-in left under the home
  // folder.
  for (const QString& line : logged) EXPECT_FALSE(line.contains("ZD9")) << line.toStdString();
  QDirIterator files(testsupport::homeDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int seen = 0;
  while (files.hasNext()) {
    const QString f = files.next();
    if (f.contains("/trusted.pem")) continue;
    ++seen;
    EXPECT_FALSE(testsupport::readFile(f).contains("ZD9")) << f.toStdString();
  }
  // The count shows whether the walk met any files, since an empty folder would pass the loop
  // without checking anything.
  std::printf("%d files under the home folder checked\n", seen);
}

TEST_F(SignIn, ClosingWithoutATokenDisablesPostingAndShowsNotSet) {
  useWeb("never");
  FBProperties.Token.clear();
  PreferencesWindow* editor = PreferencesWindow::instance();
  // Posting starts enabled and the editor hidden, so the opposite states found after the close
  // must come from the close.
  editor->batchpostBtn->setEnabled(true);
  editor->hide();
  FBProperties.GetToken();
  ASSERT_TRUE(testsupport::waitFor([&] { return recorded("/dialog/oauth").size() == 1; }, 30000));
  // The sign-in page finished without a token: the window stays.
  ASSERT_TRUE(testsupport::waitFor([&] { return editor->accesstokentxt->text() == "Not Set"; }, 30000));
  // Leaves time for a window that would wrongly close itself shortly after the page ends.
  QTest::qWait(300);
  ASSERT_TRUE(FBAuthWindow::exists());
  FBAuthWindow::instance()->close();
  // No events are run after close(), so the window must stop counting as existing at once.
  EXPECT_FALSE(FBAuthWindow::exists());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(editor->batchpostBtn->isEnabled());
  EXPECT_FALSE(editor->AlbumCheckbox->isEnabled());
  EXPECT_EQ(editor->accesstokentxt->palette().color(QPalette::WindowText), QColor(183, 0, 0));
  EXPECT_EQ(recorder->count(), 0);
}

TEST_F(SignIn, APageThatCannotLoadShowsItsErrorAndTheWindowStays) {
  useWeb("closed");
  FBProperties.GetToken();
  ASSERT_TRUE(testsupport::waitFor([&] { return recorder->count() >= 1; }, 30000));
  // The wait above ends at the first dialog. This pause gives a repeated one time to appear, and
  // the exact count below would then fail.
  QTest::qWait(500);
  const QStringList texts = recorder->texts();
  ASSERT_EQ(texts.size(), 1) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts[0].startsWith("Error! -")) << texts[0].toStdString();
  // section(' ', 2) is everything after the second space: "Error! -7 no route" gives "no route".
  // An error without a description therefore fails.
  EXPECT_GT(texts[0].section(' ', 2).size(), 0) << texts[0].toStdString();
  EXPECT_TRUE(FBAuthWindow::exists());
}

TEST_F(SignIn, TheWindowKeepsItsLimitsAndEditActsOnThePage) {
  FBAuthWindow* w = FBAuthWindow::instance();
  bool loaded = false;
  // Holds the load's result, so a failed load leaves the flag false and the wait times out.
  QObject::connect(w->FBViewer, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  w->FBViewer->setHtml("<html><body><p>hello page</p></body></html>");
  ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }, 30000));
  // One size lies above the limits and one below. The content must end up 645 to 900 wide and 364
  // to 900 high, with the view filling it exactly.
  for (const QSize asked : {QSize(2000, 2000), QSize(100, 100)}) {
    w->resize(asked);
    QTest::qWait(50);
    const QSize content = w->centralWidget()->size();
    EXPECT_LE(content.width(), 900);
    EXPECT_LE(content.height(), 900);
    EXPECT_GE(content.width(), 645);
    EXPECT_GE(content.height(), 364);
    EXPECT_EQ(w->FBViewer->geometry(), QRect(QPoint(0, 0), content));
  }
  // The menu items are triggered without naming a window, so this one has to be active first.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  MenuBar1::instance().item("EditSelectAll")->trigger();
  MenuBar1::instance().item("EditCopy")->trigger();
  // The web engine copies asynchronously, so the clipboard is polled instead of read once.
  EXPECT_TRUE(
      testsupport::waitFor([] { return QGuiApplication::clipboard()->text().contains("hello page"); }, 10000))
      << QGuiApplication::clipboard()->text().toStdString();
}

// The sign-in page takes the operator's click and typing: the web view's
// own input surface keeps its focus whatever the window's keyboard rules.
TEST_F(SignIn, TheSignInPageTakesAClickAndTyping) {
  FBAuthWindow* w = FBAuthWindow::instance();
  bool loaded = false;
  QObject::connect(w->FBViewer, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  w->FBViewer->setHtml(
      "<html><body style='margin:0'><input id='email' style='position:absolute;left:0;top:0;width:300px;"
      "height:40px'></body></html>");
  ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }, 30000));
  ASSERT_TRUE(testsupport::showActive(w));
  // Makes the asynchronous runJavaScript() act like a plain call by running events until the
  // callback has answered. Without an answer in time it returns an empty string, which the callers
  // treat as not ready yet.
  const auto evaluate = [&](const QString& script) {
    QVariant result;
    bool answered = false;
    w->FBViewer->page()->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      answered = true;
    });
    (void)testsupport::waitFor([&] { return answered; }, 10000);
    return result.toString();
  };
  // A new view's page takes input only once its input surface is up, which
  // can come after the load under load: the operator clicks the field until
  // it has the caret, then types.
  EXPECT_TRUE(testsupport::waitFor(
      [&] {
        // The field covers 300 by 40 pixels from the page's top left corner, so this point is
        // inside it at mid height.
        testsupport::click(w->FBViewer, QPoint(100, 20));
        return evaluate("document.activeElement ? document.activeElement.id : ''") == "email";
      },
      30000, 100));
  testsupport::keys(w, "booth@example.org");
  // Declared outside the wait so that a failure reports the text last read from the field.
  QString value;
  (void)testsupport::waitFor(
      [&] { return (value = evaluate("document.getElementById('email').value")) == "booth@example.org"; },
      30000, 50);
  EXPECT_EQ(value, "booth@example.org");
}

// The four Facebook windows as drawn, kept as pictures beside the build.
TEST(FacebookScreens, TheFourWindows) {
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  // Saves one window as a picture. A failed ASSERT leaves only this lambda, so the remaining
  // windows are still drawn. The platform name in the file name keeps runs on different platforms
  // from overwriting each other.
  auto keep = [&](QWidget* w, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(200);
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + "/" + name + "-" + QGuiApplication::platformName() + ".png"));
  };
  // Three entries in each list, set before the page window is asked for so that it has rows to
  // show.
  FBProperties.PagesFound = {"EAApage1", "EAApage2", "EAApage3"};
  FBProperties.NameFound = {"Brisola Booth", "Gala Night", "Photo Corner"};
  FBProperties.CategoryFound = {"Local business", "Event", "Shop"};
  keep(SelectPageWindow::instance(), "facebook-select-page");
  keep(CreateAlbumWindow::instance(), "facebook-album");
  FBBatchProgressWindow* progress = FBBatchProgressWindow::instance();
  progress->setCounts(3, 12);
  keep(progress, "facebook-batch");
  FBAuthWindow* auth = FBAuthWindow::instance();
  auth->FBViewer->setHtml("<html><body><h2>Log in to Facebook</h2><p>Email or phone</p></body></html>");
  // setHtml() returns before the page is drawn, and exposure of the window says nothing about its
  // web content, hence the longer wait.
  QTest::qWait(1500);
  keep(auth, "facebook-authorization");
  // Nothing is left open for the next case. The fan page list refuses a
  // close (a page must be chosen), so it goes as at a new start.
  delete SelectPageWindow::instance();
  // This case has no fixture, so it closes its windows itself.
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  // Carries out pending deleteLater() calls now, without waiting for control to return to an event
  // loop.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(FBAuthWindow::exists());
}
