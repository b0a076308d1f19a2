// The Facebook windows (fan page, album, batch progress) and the editor's
// Facebook handlers, with the Graph requests going to the HTTPS peer.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/FBBatch.h"
#include "sharing/FBSocket.h"
#include "sharing/GraphForm.h"
#include "sharing/GraphRequest.h"
#include "support/EditorDriving.h"
#include "support/OperatorInput.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"
#include "ui/facebook/FBBatchProgressWindow.h"
#include "ui/facebook/FacebookWiring.h"
#include "ui/facebook/SelectPageWindow.h"

namespace {

QByteArray requestLine(const QByteArray& raw) { return raw.left(raw.indexOf("\r\n")); }
QByteArray bodyOf(const QByteArray& raw) { return raw.mid(raw.indexOf("\r\n\r\n") + 4); }

using testsupport::pressRelease;

class FacebookWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests allowed again (the previous case's TearDown stopped them),
    // and the records as at start.
    GraphRequest::restart();
    ::Setup = SetupRecord{};
    FBProperties = FBPropertiesRecord{};
    setenv("BRISOLA_HTTP_TIMEOUT", "5", 1);
    peers::trustCertificates({peers::httpsCa()});
    tag = peers::uniqueTag();
    recorder = std::make_unique<platform::DialogRecorder>();
    FacebookWiring::install();
    FBProperties.Token = "EAAuser1";
    // An archiving process: no deletion caution while the editor opens.
    ::Setup.ArchiveFolder = true;
  }
  void TearDown() override {
    GraphRequest::shutdown();
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QTest::qWait(10);
  }
  void script(const QList<peers::ScriptedAnswer>& answers) {
    setenv("BRISOLA_GRAPH_BASE", peers::httpsScript(tag, answers).toLocal8Bit().constData(), 1);
  }
  QString prefix() const { return "/" + tag + "/script/"; }
  void pages(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) {
      FBProperties.PagesFound << QString("EAApage%1").arg(i);
      FBProperties.NameFound << names[i];
      FBProperties.CategoryFound << QString("Category %1").arg(i);
    }
  }

  // The context of every connection a case makes to the program's event
  // objects, so none outlives the case.
  QObject context;
  QString tag;
  std::unique_ptr<platform::DialogRecorder> recorder;
};

}  // namespace

TEST_F(FacebookWindows, FanPageListShowsThePagesStripedAndEmptiesTheLists) {
  pages({"First", "Second"});
  emit FBSocket::Events()->FanPagesFound();
  ASSERT_TRUE(SelectPageWindow::exists());
  SelectPageWindow* w = SelectPageWindow::instance();
  EXPECT_EQ(w->windowTitle(), "Select a Fan Page");
  EXPECT_EQ(w->size(), QSize(335, 210));
  EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(w->StaticText1->text(), "Select the Fan Page you wish to post to:");
  EXPECT_EQ(w->OkBtn->text(), "Ok");
  EXPECT_EQ(w->OkBtn->geometry(), QRect(255, 169, 60, 22));
  ASSERT_EQ(w->Listbox1->topLevelItemCount(), 2);
  EXPECT_EQ(w->Listbox1->topLevelItem(0)->text(0), "First");
  EXPECT_EQ(w->Listbox1->topLevelItem(1)->text(1), "Category 1");
  EXPECT_EQ(w->Listbox1->headerItem()->text(0), "Name");
  EXPECT_TRUE(FBProperties.PagesFound.isEmpty());
  EXPECT_TRUE(FBProperties.NameFound.isEmpty());
  EXPECT_TRUE(FBProperties.CategoryFound.isEmpty());

  // Light blue-grey from the first row, white, and on below the last page.
  const QImage list = w->Listbox1->viewport()->grab().toImage();
  const int h = w->Listbox1->visualItemRect(w->Listbox1->topLevelItem(0)).height();
  ASSERT_GT(h, 0);
  const int x = list.width() - 3;
  ASSERT_GT(list.height(), 2 * h + h / 2);  // room for a row below the pages
  for (int row = 0; row * h + h / 2 < list.height(); ++row)
    EXPECT_EQ(list.pixelColor(x, row * h + h / 2), row % 2 ? QColor(Qt::white) : QColor(230, 235, 244))
        << row;
  // Name 70 %, Category the rest.
  EXPECT_NEAR(w->Listbox1->columnWidth(0), w->Listbox1->viewport()->width() * 0.7, 1);
}

TEST_F(FacebookWindows, EveryWayOfChoosingTakesAPageAndTheWindowGoesAfterwards) {
  enum Way { OkNothingSelected, OkReleasedOutside, Return, Enter, DoubleClickSecond };
  struct Case {
    Way way;
    QString token;
  } cases[] = {{OkNothingSelected, "EAApage0"},
               {OkReleasedOutside, "EAApage0"},
               {Return, "EAApage1"},
               {Enter, "EAApage1"},
               {DoubleClickSecond, "EAApage1"}};
  for (const Case& c : cases) {
    pages({"First", "Second"});
    SelectPageWindow* w = SelectPageWindow::instance();
    FBProperties.PageToken.clear();
    QTreeWidget* list = w->Listbox1;
    switch (c.way) {
      case OkNothingSelected:
        pressRelease(w->OkBtn, QPoint(5, 5));
        break;
      case OkReleasedOutside:
        pressRelease(w->OkBtn, QPoint(-200, -100));
        break;
      case Return:
      case Enter:
        list->setCurrentItem(list->topLevelItem(1));
        list->setFocus();
        QTest::keyClick(list, c.way == Return ? Qt::Key_Return : Qt::Key_Enter);
        break;
      case DoubleClickSecond: {
        const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        break;
      }
    }
    EXPECT_EQ(FBProperties.PageToken, c.token) << c.way;
    // Still there right after the choice, gone about 100 ms later.
    EXPECT_TRUE(SelectPageWindow::exists());
    EXPECT_TRUE(testsupport::waitFor([] { return !SelectPageWindow::exists(); }, 2000)) << c.way;
  }
  EXPECT_EQ(recorder->count(), 0);
}

TEST_F(FacebookWindows, TheFanPageWindowIgnoresEscapeAndTheWindowManager) {
  pages({"Only"});
  SelectPageWindow* w = SelectPageWindow::instance();
  QTest::keyClick(w, Qt::Key_Escape);
  w->close();
  QTest::qWait(250);
  EXPECT_TRUE(SelectPageWindow::exists());
  EXPECT_TRUE(FBProperties.PageToken.isEmpty());
}

TEST_F(FacebookWindows, APageChosenWithTheAlbumTickedWithdrawsTheAlbumAndSaysSo) {
  PreferencesWindow* editor = PreferencesWindow::instance();
  FBProperties.AlbumID = "1234";
  FBProperties.LastAlbumID = "999";
  editor->AlbumCheckbox->setChecked(true);  // has an id: no album window
  ASSERT_TRUE(FBProperties.IsAlbum);
  ASSERT_FALSE(CreateAlbumWindow::exists());
  pages({"Only"});
  pressRelease(SelectPageWindow::instance()->OkBtn, QPoint(5, 5));
  ASSERT_TRUE(testsupport::waitFor([] { return !SelectPageWindow::exists(); }, 2000));
  EXPECT_EQ(recorder->texts(),
            QStringList{"Your current album does not apply to your Fan Page.\nPlease set your album again."});
  EXPECT_TRUE(FBProperties.AlbumID.isEmpty());
  EXPECT_TRUE(FBProperties.LastAlbumID.isEmpty());
  EXPECT_FALSE(FBProperties.IsAlbum);
  EXPECT_FALSE(editor->AlbumCheckbox->isChecked());
  EXPECT_TRUE(editor->AlbumEditText->isHidden());
  EXPECT_EQ(FBProperties.PageToken, "EAApage0");

  // Without the album ticked, the album stays and nothing is said.
  recorder->clear();
  FBProperties.AlbumID = "5678";
  pages({"Only"});
  pressRelease(SelectPageWindow::instance()->OkBtn, QPoint(5, 5));
  ASSERT_TRUE(testsupport::waitFor([] { return !SelectPageWindow::exists(); }, 2000));
  EXPECT_EQ(FBProperties.AlbumID, "5678");
  EXPECT_EQ(recorder->count(), 0);
}

TEST_F(FacebookWindows, TickingPostToFanPageAsksForThePagesAndListsThem) {
  script({{200, R"({"data":[{"access_token":"EAApageA","name":"Booth","category":"Shop","id":"1"},)"
                R"({"access_token":"EAApageB","name":"Band","category":"Musician/band","id":"2"}]})"}});
  PreferencesWindow* editor = PreferencesWindow::instance();
  FBProperties.FBAcctName.clear();
  editor->PageCheckbox->setChecked(true);
  EXPECT_TRUE(FBProperties.IsPage);
  EXPECT_FALSE(editor->PageEditText->isHidden());
  ASSERT_TRUE(testsupport::waitFor([] { return SelectPageWindow::exists(); }));
  const auto sent = peers::httpsRequests(tag);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(requestLine(sent[0]), "GET " + prefix().toUtf8() + "me/accounts?access_token=EAAuser1 HTTP/1.1");
  QTreeWidget* list = SelectPageWindow::instance()->Listbox1;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Booth");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Band");
  pressRelease(SelectPageWindow::instance()->OkBtn, QPoint(5, 5));
  ASSERT_TRUE(testsupport::waitFor([] { return !SelectPageWindow::exists(); }, 2000));
  EXPECT_EQ(FBProperties.PageToken, "EAApageA");
  EXPECT_TRUE(editor->PageCheckbox->isChecked());
}

TEST_F(FacebookWindows, NoFanPageUnticksTheBoxThenSaysSo) {
  script({{200, R"({"data":[]})"}});
  PreferencesWindow* editor = PreferencesWindow::instance();
  editor->PageCheckbox->setChecked(true);
  ASSERT_TRUE(testsupport::waitFor([&] { return recorder->count() == 1; }));
  EXPECT_EQ(recorder->texts(), QStringList{"No Fan Pages Found."});
  EXPECT_FALSE(editor->PageCheckbox->isChecked());
  EXPECT_TRUE(editor->PageEditText->isHidden());
  EXPECT_FALSE(FBProperties.IsPage);
  EXPECT_FALSE(SelectPageWindow::exists());
}

TEST_F(FacebookWindows, WithoutAnEditorOnlyTheFacebookValuesChange) {
  script({{200, R"({"data":[]})"}});
  FBProperties.IsPage = true;
  FBSocket::RequestPageList();
  ASSERT_TRUE(testsupport::waitFor([&] { return recorder->count() == 1; }));
  EXPECT_FALSE(FBProperties.IsPage);
  EXPECT_FALSE(PreferencesWindow::exists());
  FacebookWiring::untickEditorAlbum();
  FacebookWiring::hideEditorAlbumEdit();
  EXPECT_FALSE(FacebookWiring::editorAlbumTicked());
  emit FBPropertiesRecord::Events()->TokenParsed(true);
  emit FBPropertiesRecord::Events()->SignInClosed();
  EXPECT_FALSE(PreferencesWindow::exists());
}

TEST_F(FacebookWindows, AlbumWindowPagesOkAndCancel) {
  PreferencesWindow* editor = PreferencesWindow::instance();
  FBProperties.AlbumID = "  77 ";
  // Ticking without an album id opens the album window on page 0.
  FBProperties.AlbumID.clear();
  editor->AlbumCheckbox->setChecked(true);
  ASSERT_TRUE(CreateAlbumWindow::exists());
  CreateAlbumWindow* w = CreateAlbumWindow::instance();
  EXPECT_EQ(w->windowTitle(), "Photo Album");
  EXPECT_EQ(w->size(), QSize(335, 164));
  EXPECT_EQ(w->AlbumPanel->currentIndex(), 0);
  EXPECT_EQ(w->StaticText1->text(), "Do you want to create a new Photo Album?");
  EXPECT_EQ(w->LocationField->text(), "Event Location");
  EXPECT_FALSE(editor->AlbumEditText->isHidden());
  EXPECT_FALSE(FBProperties.IsAlbum);
  w->NoBtn->click();
  EXPECT_EQ(w->AlbumPanel->currentIndex(), 2);
  w->AlbumIDText->setText(" 10150 ");
  w->CancelBtn4->click();
  EXPECT_EQ(FBProperties.AlbumID, " 10150 ");
  EXPECT_TRUE(FBProperties.IsAlbum);
  ASSERT_TRUE(testsupport::waitFor([] { return !CreateAlbumWindow::exists(); }, 2000));

  // A new window shows the id on page 2; every Cancel (and Escape, and the
  // window manager's close) keeps it and withdraws the album choice.
  enum Way { Page0, Page1, Page2, Escape, WindowManager };
  for (Way way : {Page0, Page1, Page2, Escape, WindowManager}) {
    editor->AlbumCheckbox->setChecked(true);
    editor->AlbumEditText->setVisible(true);
    w = CreateAlbumWindow::instance();
    EXPECT_EQ(w->AlbumIDText->text(), " 10150 ");
    switch (way) {
      case Page0:
        w->CancelBtn->click();
        break;
      case Page1:
        w->YesBtn->click();
        w->CancelBtn1->click();
        break;
      case Page2:
        w->NoBtn->click();
        w->CancelBtn2->click();
        break;
      case Escape:
        QTest::keyClick(w, Qt::Key_Escape);
        break;
      case WindowManager:
        w->close();
        break;
    }
    EXPECT_FALSE(editor->AlbumCheckbox->isChecked()) << way;
    EXPECT_TRUE(editor->AlbumEditText->isHidden()) << way;
    EXPECT_FALSE(FBProperties.IsAlbum) << way;
    EXPECT_EQ(FBProperties.AlbumID, " 10150 ") << way;
    EXPECT_TRUE(testsupport::waitFor([] { return !CreateAlbumWindow::exists(); }, 2000)) << way;
  }
}

// The wizard's fields take the operator's clicks and typing: an existing
// album's id on page 2, a new album's name and description on page 1 (the
// Tab key goes from the name to the description).
TEST_F(FacebookWindows, PhotoAlbumTakesTypingOnItsPages) {
  using namespace testsupport;
  script({{200, R"({"id":"555"})"}});
  FBProperties.AlbumID = "42";
  CreateAlbumWindow* w = CreateAlbumWindow::instance();
  ASSERT_TRUE(showActive(w));
  click(w->NoBtn);
  ASSERT_EQ(w->AlbumPanel->currentIndex(), 2);
  EXPECT_EQ(w->AlbumIDText->text(), "42");
  ASSERT_TRUE(typeInto(w->AlbumIDText, "10150146071791729"));
  EXPECT_EQ(w->AlbumIDText->text(), "10150146071791729");
  click(w->CancelBtn4);
  EXPECT_EQ(FBProperties.AlbumID, "10150146071791729");
  EXPECT_TRUE(FBProperties.IsAlbum);
  ASSERT_TRUE(waitFor([] { return !CreateAlbumWindow::exists(); }, 2000));

  w = CreateAlbumWindow::instance();
  ASSERT_TRUE(showActive(w));
  click(w->YesBtn);
  ASSERT_EQ(w->AlbumPanel->currentIndex(), 1);
  ASSERT_TRUE(typeInto(w->AlbumNameTextField, "Gala 2026"));
  tabAway(w);
  ASSERT_EQ(QApplication::focusWidget(), w->AlbumDescField.get());
  key(w, Qt::Key_A, Qt::ControlModifier);
  keys(w, "Prom night");
  EXPECT_EQ(w->AlbumNameTextField->text(), "Gala 2026");
  EXPECT_EQ(w->AlbumDescField->text(), "Prom night");
  click(w->CreateAlbumBtn);
  ASSERT_TRUE(waitFor([&] { return peers::httpsRequests(tag).size() == 1; }));
  EXPECT_EQ(bodyOf(peers::httpsRequests(tag)[0]),
            GraphForm::AlbumForm("EAAuser1", "Gala 2026", "Event Location", "Prom night"));
  ASSERT_TRUE(waitFor([] { return FBProperties.AlbumID == "555"; }));
}

TEST_F(FacebookWindows, CreateAlbumPostsTheFormAndTheIdFollowsTheWindow) {
  script({{200, R"({"id":"10150146071791729"})", 1500}});
  FBProperties.FBAcctName.clear();
  CreateAlbumWindow* w = CreateAlbumWindow::instance();
  w->YesBtn->click();
  EXPECT_EQ(w->AlbumPanel->currentIndex(), 1);
  w->AlbumNameTextField->setText("Gala 2026");
  w->CreateAlbumBtn->click();
  EXPECT_TRUE(FBProperties.IsAlbum);
  EXPECT_TRUE(FBProperties.CreatingAlbum);
  EXPECT_EQ(FBProperties.TaskID, "Album");
  // Gone long before the slow reply.
  ASSERT_TRUE(testsupport::waitFor([] { return !CreateAlbumWindow::exists(); }, 1000));
  EXPECT_TRUE(FBProperties.AlbumID.isEmpty());
  ASSERT_TRUE(testsupport::waitFor([] { return !FBProperties.AlbumID.isEmpty(); }));
  EXPECT_EQ(FBProperties.AlbumID, "10150146071791729");
  EXPECT_FALSE(FBProperties.CreatingAlbum);
  const auto sent = peers::httpsRequests(tag);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(requestLine(sent[0]), "POST " + prefix().toUtf8() + "me/albums HTTP/1.1");
  EXPECT_EQ(bodyOf(sent[0]),
            GraphForm::AlbumForm("EAAuser1", "Gala 2026", "Event Location", "Your Album Description"));
}

TEST_F(FacebookWindows, BatchFromTheEditorCountsInTheWindowAndCloses) {
  const QString folder = testsupport::homeDir() + "/Desktop/batch";
  QDir().mkpath(folder);
  const QByteArray jpeg = testsupport::readFile(testsupport::fixturePath("plain.jpg"));
  for (const char* n : {"b.jpg", "a.jpg"}) testsupport::writeFile(folder + "/" + n, jpeg);
  testsupport::writeFile(folder + "/c.png", "not a jpeg");
  script({{200, R"({"id":"1"})", 300, "", true}});
  PreferencesWindow* editor = PreferencesWindow::instance();
  QStringList seen;
  QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressChanged, &context, [&](int, int) {
    if (FBBatchProgressWindow::exists()) seen << FBBatchProgressWindow::instance()->StaticText1->text();
  });
  recorder->queuePath(folder);
  editor->batchpostBtn_Action();
  const auto requests = recorder->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, platform::DialogKind::SelectFolder);
  EXPECT_EQ(requests[0].text, " Please select the folder that you wish to upload to Facebook.");
  EXPECT_EQ(requests[0].title, "Batch Upload to Facebook");
  EXPECT_EQ(requests[0].acceptCaption, "Select");
  EXPECT_EQ(QDir(requests[0].startPath), QDir(testsupport::homeDir() + "/Desktop"));
  ASSERT_TRUE(testsupport::waitFor([] { return FBBatchProgressWindow::exists(); }));
  FBBatchProgressWindow* w = FBBatchProgressWindow::instance();
  EXPECT_EQ(w->windowTitle(), "Facebook Batch Upload");
  EXPECT_EQ(w->PushButton1->text(), "Cancel");
  EXPECT_EQ(editor->batchloaderTest->text(), "2");
  ASSERT_TRUE(testsupport::waitFor([] { return !FBBatchProgressWindow::exists(); }));
  EXPECT_EQ(seen, QStringList({"0 of 2 processed", "1 of 2 processed", "2 of 2 processed"}));
  ASSERT_TRUE(testsupport::waitFor([&] { return peers::httpsRequests(tag).size() == 2; }));
  EXPECT_TRUE(requestLine(peers::httpsRequests(tag)[0]).contains("me/photos?access_token=EAAuser1"));
}

TEST_F(FacebookWindows, RefusedPhotosAreCountedOnTheWindowsLastLine) {
  const QString folder = testsupport::homeDir() + "/Desktop/refused";
  QDir().mkpath(folder);
  const QByteArray jpeg = testsupport::readFile(testsupport::fixturePath("plain.jpg"));
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) testsupport::writeFile(folder + "/" + n, jpeg);
  // An expired token, a server error page, and another refusal.
  script(
      {{400, R"({"error":{"message":"Error validating access token.","type":"OAuthException","code":190}})"},
       {500, "<html><body>Internal Server Error</body></html>"},
       {400,
        R"({"error":{"message":"Error validating access token.","type":"OAuthException","code":190}})"}});
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([] { return FBBatchProgressWindow::exists(); }));
  FBBatchProgressWindow* w = FBBatchProgressWindow::instance();
  ASSERT_TRUE(testsupport::waitFor([&] { return w->StaticText1->text() == "3 of 3 processed, 3 refused"; }))
      << w->StaticText1->text().toStdString();
  // It stays until the operator closes it.
  testsupport::waitFor([] { return false; }, 200);
  ASSERT_TRUE(FBBatchProgressWindow::exists());
  pressRelease(w->PushButton1, QPoint(-50, -50));
  EXPECT_TRUE(testsupport::waitFor([] { return !FBBatchProgressWindow::exists(); }, 1000));
}

TEST_F(FacebookWindows, CancelOrEscapeInTheProgressWindowStopsTheBatch) {
  const QByteArray jpeg = testsupport::readFile(testsupport::fixturePath("plain.jpg"));
  const QString folder = testsupport::homeDir() + "/batch";
  // The first file carries more bytes after its picture than the socket
  // buffers take in: a small body counts as sent as soon as the kernel has
  // it, whether or not the peer reads it.
  testsupport::writeFile(folder + "/0.jpg", jpeg + QByteArray(peers::stuckBodySize(), '\0'));
  for (int i = 1; i < 4; ++i) testsupport::writeFile(folder + QString("/%1.jpg").arg(i), jpeg);
  for (int way = 0; way < 3; ++way) {
    tag = peers::uniqueTag();
    // The peer reads the first upload's head and no further: its body never
    // finishes going out, so nothing after it goes out.
    setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "hold").toLocal8Bit().constData(), 1);
    FBBatch::FBPhotoBatch(folder);
    ASSERT_TRUE(testsupport::waitFor([] { return FBBatchProgressWindow::exists(); }));
    FBBatchProgressWindow* w = FBBatchProgressWindow::instance();
    ASSERT_TRUE(testsupport::waitFor([&] { return !peers::httpsRequests(tag).isEmpty(); }));
    ASSERT_EQ(FBProperties.FBBatchloader.size(), 3) << way;
    if (way == 0) pressRelease(w->PushButton1, QPoint(-50, -50));
    if (way == 1) QTest::keyClick(w, Qt::Key_Escape);
    if (way == 2) w->close();
    EXPECT_TRUE(FBProperties.FBBatchloader.isEmpty()) << way;
    EXPECT_TRUE(testsupport::waitFor([] { return !FBBatchProgressWindow::exists(); }, 1000)) << way;
    GraphRequest::shutdown();
    GraphRequest::restart();
    peers::releaseHeld(tag);
    EXPECT_EQ(peers::httpsRequests(tag).size(), 1) << way;
  }
}

TEST_F(FacebookWindows, RequestTokenHidesTheEditorAndStartsTheSignIn) {
  int signIns = 0;
  FBPropertiesRecord::GetTokenHook = [&] { ++signIns; };
  PreferencesWindow* editor = PreferencesWindow::instance();
  editor->FacebookGroup->setEnabled(true);
  editor->TokenReqText->setVisible(true);
  QTest::mousePress(editor->TokenReqText, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(editor->TokenReqText, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(signIns, 1);
  EXPECT_FALSE(editor->isVisible());
  // The sign-in's outcome reaches the editor.
  FBProperties.Token = "EAAnew7";
  emit FBPropertiesRecord::Events()->TokenParsed(true);
  emit FBPropertiesRecord::Events()->SignInClosed();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->CustomTokenField->text(), "EAAnew7");
  EXPECT_EQ(editor->accesstokentxt->text(), "Loaded");
  EXPECT_EQ(editor->accesstokentxt->palette().color(QPalette::WindowText), QColor(0, 165, 0));
  FBProperties.Token.clear();
  emit FBPropertiesRecord::Events()->TokenParsed(false);
  emit FBPropertiesRecord::Events()->SignInClosed();
  EXPECT_EQ(editor->CustomTokenField->text(), "EAAnew7");
  EXPECT_EQ(editor->accesstokentxt->text(), "Not Set");
  EXPECT_EQ(editor->accesstokentxt->palette().color(QPalette::WindowText), QColor(183, 0, 0));
  EXPECT_TRUE(editor->TokenReqText->isHidden());
  EXPECT_FALSE(editor->batchpostBtn->isEnabled());
  EXPECT_FALSE(editor->AlbumCheckbox->isEnabled());
  FBPropertiesRecord::GetTokenHook = nullptr;
}

namespace {

// A stored process that posts to Facebook with the user's token, opened in
// the editor as the list's double click does; the databases are the test
// home's.
struct PostingProcess {
  QTemporaryDir folder;
  qint32 id = 0;
  PreferencesWindow* editor = nullptr;

  explicit PostingProcess(bool ok) {
    if (!ok) return;
    SetupRecord r = testsupport::processIn(QStringLiteral("Gala"), folder.path());
    r.ArchiveFolder = true;
    r.CompositeSave = true;
    r.PrintImage = false;
    r.FBPost = true;
    EXPECT_TRUE(ProcessStore::insertProcess(r, &id).ok());
    FBPropertiesRecord fb;
    fb.Token = QStringLiteral("EAAuser1");
    EXPECT_TRUE(ProcessStore::saveFacebook(QString::number(id), fb).ok());
    ::Setup.ClearSet();
    FBProperties = FBPropertiesRecord{};
    EXPECT_TRUE(ProcessStore::load(id, ::Setup, FBProperties).ok());
    ::Setup.IsNewSetup = false;
    editor = PreferencesWindow::instance();
  }
  FBPropertiesRecord stored() const {
    FBPropertiesRecord fb;
    EXPECT_TRUE(ProcessStore::loadFacebook(QString::number(id), fb).ok());
    return fb;
  }
};

// On the Facebook tab, "Post Photos to Album" ticked while no album is set,
// then "Yes" and "Create Album" in the Photo Album window: the album request
// is on its way and the window has gone.
void createAlbumByClicks(PreferencesWindow* editor) {
  using namespace testsupport;
  ASSERT_TRUE(showActive(editor));
  showTab(editor, 5);
  ASSERT_TRUE(editor->AlbumCheckbox->isEnabled());
  click(editor->AlbumCheckbox);
  ASSERT_TRUE(CreateAlbumWindow::exists());
  CreateAlbumWindow* w = CreateAlbumWindow::instance();
  ASSERT_TRUE(showActive(w));
  click(w->YesBtn);
  click(w->CreateAlbumBtn);
  ASSERT_TRUE(waitFor([] { return !CreateAlbumWindow::exists(); }, 1000));
  ASSERT_TRUE(showActive(editor));
}

bool busyCursor() {
  return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The editor closed while Ok waited for its album: its busy cursor gone,
// the late reply dropped with one log line (`settle` ms allowed after it),
// nothing of the album stored and no box shown.
void expectTheSaveCancelled(const PostingProcess& p, const QStringList& logged,
                            const platform::DialogRecorder& recorder, int settle) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_TRUE(testsupport::waitFor([&] { return !logged.filter("new album").isEmpty(); }, 10000));
  QTest::qWait(settle);
  EXPECT_EQ(logged.filter("new album").size(), 1) << logged.join('\n').toStdString();
  const FBPropertiesRecord fb = p.stored();
  EXPECT_FALSE(fb.IsAlbum);
  EXPECT_TRUE(fb.AlbumID.isEmpty());
  EXPECT_EQ(recorder.count(), 0) << recorder.texts().join(" | ").toStdString();
}

// The program started, the log read from here on, and a stored posting
// process open in the editor with a new album asked for by clicks; the
// saves (each refills the main list) and the Facebook replies are counted.
struct AlbumAskedFor {
  QStringList logged;
  int saves = 0;
  int replies = 0;
  QObject counting;  // the counters' connections go with it
  std::unique_ptr<PostingProcess> process;

  AlbumAskedFor() {
    QObject::connect(&WindowSignals::instance(), &WindowSignals::processListChanged, &counting,
                     [this] { ++saves; });
    QObject::connect(FBSocket::Events(), &FBSocketEvents::RequestEnded, &counting, [this] { ++replies; });
    EXPECT_TRUE(App::Event_Open());
    // After the program's start, which points the log at the daily file.
    platform::setLogSink([this](const QString& line) { logged << line; });
    process = std::make_unique<PostingProcess>(true);
    if (process->editor) createAlbumByClicks(process->editor);
  }
  ~AlbumAskedFor() { platform::setLogSink({}); }
  AlbumAskedFor(const AlbumAskedFor&) = delete;
  AlbumAskedFor& operator=(const AlbumAskedFor&) = delete;
};

}  // namespace

// One click on Ok while the album request is on its way: the click ends at
// once (the button is not left pressed), the editor shows the busy cursor
// and takes no input but Cancel, and the save follows the album's id by
// itself, exactly once, with that id stored.
TEST_F(FacebookWindows, OneClickOnOkWhileTheAlbumIsPendingSavesWithItsId) {
  using namespace testsupport;
  script({{200, R"({"id":"10150146071791729"})", 2500}});
  ASSERT_TRUE(App::Event_Open());
  PostingProcess p(true);
  ASSERT_TRUE(p.editor);
  ASSERT_TRUE(p.editor->FBCheckBox->isChecked());
  FBProperties.FBAcctName.clear();
  createAlbumByClicks(p.editor);
  ASSERT_TRUE(FBSocket::AlbumPending());
  ASSERT_TRUE(FBProperties.AlbumID.isEmpty());
  int saves = 0;
  QObject::connect(&WindowSignals::instance(), &WindowSignals::processListChanged, &context,
                   [&] { ++saves; });

  showTab(p.editor, 0);
  click(p.editor->SavePrefsBtn());
  ASSERT_TRUE(PreferencesWindow::exists()) << recorder->texts().join(" | ").toStdString();
  EXPECT_FALSE(p.editor->SavePrefsBtn()->isDown());
  EXPECT_TRUE(busyCursor());
  // Closed to input meanwhile: a box, a field, Return and a second Ok do
  // nothing.
  const bool box = p.editor->PrintImagesCheckbox->isChecked();
  click(p.editor->PrintImagesCheckbox);
  EXPECT_EQ(p.editor->PrintImagesCheckbox->isChecked(), box);
  const QString name = p.editor->SettingsNameText->text();
  click(p.editor->SettingsNameText);
  keys(p.editor, "xyz");
  EXPECT_EQ(p.editor->SettingsNameText->text(), name);
  QTabBar* tabs = p.editor->TabPanel1()->tabBar();
  click(tabs, tabs->tabRect(5).center());
  EXPECT_EQ(p.editor->TabPanel1()->value(), 0);
  key(p.editor, Qt::Key_Return);
  click(p.editor->SavePrefsBtn());
  EXPECT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(saves, 0);

  ASSERT_TRUE(waitFor([] { return !PreferencesWindow::exists(); }, 10000))
      << recorder->texts().join(" | ").toStdString();
  QTest::qWait(50);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  const FBPropertiesRecord fb = p.stored();
  EXPECT_TRUE(fb.IsAlbum);
  EXPECT_EQ(fb.AlbumID, "10150146071791729");
  EXPECT_EQ(recorder->count(), 0) << recorder->texts().join(" | ").toStdString();
  App::Reset();
}

// An album request that ends without an id (Facebook refused it) leaves
// Ok refused with a caution until the album is set again or unticked;
// whether the click comes before the refusal or after it.
TEST_F(FacebookWindows, OkRefusesAnAlbumWithoutAnId) {
  using namespace testsupport;
  for (const int delay : {1500, 0}) {
    SCOPED_TRACE(delay);
    recorder->clear();
    tag = peers::uniqueTag();
    script({{400, R"({"error":{"message":"Invalid OAuth access token.","code":190}})", delay}});
    ASSERT_TRUE(App::Event_Open());
    PostingProcess p(true);
    ASSERT_TRUE(p.editor);
    createAlbumByClicks(p.editor);
    if (delay == 0) {
      ASSERT_TRUE(waitFor([] { return !FBSocket::AlbumPending(); }));
    }
    click(p.editor->SavePrefsBtn());
    ASSERT_TRUE(waitFor([&] { return recorder->count() == 1; }, 10000));
    EXPECT_EQ(recorder->texts()[0],
              "Your Photo Album has no ID.\nPlease set your album again or untick \"Post Photos to Album\".");
    EXPECT_EQ(recorder->requests()[0].icon, platform::DialogIcon::Caution);
    QTest::qWait(50);
    ASSERT_TRUE(PreferencesWindow::exists());
    EXPECT_FALSE(busyCursor());
    EXPECT_FALSE(p.editor->SavePrefsBtn()->isDown());
    // Unticked: posting to the account's photos is what the operator chose.
    click(p.editor->AlbumCheckbox);
    ASSERT_FALSE(p.editor->AlbumCheckbox->isChecked());
    click(p.editor->SavePrefsBtn());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PreferencesWindow::exists());
    EXPECT_FALSE(p.stored().IsAlbum);
    EXPECT_EQ(recorder->count(), 1) << recorder->texts().join(" | ").toStdString();
    App::Reset();
  }
}

// Closing the editor while Ok waits for the album (Cancel, Escape, the
// window manager's close) cancels the save: nothing is stored, the late
// reply is dropped with its log line, and nothing runs on the gone editor.
// Cancel is meant from its press: with the reply delivered while the
// button is still held, the release closes the editor and nothing is saved.
TEST_F(FacebookWindows, ClosingTheEditorWhileOkWaitsSavesNothing) {
  using namespace testsupport;
  enum Way { CancelButton, Escape, WindowManager, CancelHeldAcrossTheReply };
  for (Way way : {CancelButton, Escape, WindowManager, CancelHeldAcrossTheReply}) {
    SCOPED_TRACE(way);
    tag = peers::uniqueTag();
    script({{200, R"({"id":"4242"})", 1200}});
    AlbumAskedFor asked;
    ASSERT_FALSE(HasFatalFailure());
    PostingProcess& p = *asked.process;
    click(p.editor->SavePrefsBtn());
    ASSERT_TRUE(PreferencesWindow::exists());
    ASSERT_TRUE(busyCursor()) << recorder->texts().join(" | ").toStdString();
    if (way == CancelButton) click(p.editor->CancelPrefsBtn());
    if (way == Escape) key(p.editor, Qt::Key_Escape);
    if (way == WindowManager) p.editor->windowHandle()->close();
    if (way == CancelHeldAcrossTheReply) {
      QPointer<QWidget> cancel(p.editor->CancelPrefsBtn());
      press(cancel);
      ASSERT_TRUE(waitFor([&] { return asked.replies == 1; }, 10000));
      QTest::qWait(100);
      EXPECT_TRUE(PreferencesWindow::exists()) << "closed before Cancel's release";
      if (cancel) release(cancel);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PreferencesWindow::exists());
    expectTheSaveCancelled(p, asked.logged, *recorder, 100);
    App::Reset();
  }
}

// Ok held while the album's id comes: the save comes once, at the reply;
// the release after it adds none.
TEST_F(FacebookWindows, AReplyWhileOkIsHeldSavesOnce) {
  using namespace testsupport;
  script({{200, R"({"id":"4242"})", 600}});
  AlbumAskedFor asked;
  ASSERT_FALSE(HasFatalFailure());
  PostingProcess& p = *asked.process;
  QPointer<QWidget> ok(p.editor->SavePrefsBtn());
  press(ok);
  ASSERT_TRUE(busyCursor());
  ASSERT_TRUE(waitFor([] { return !PreferencesWindow::exists(); }, 10000))
      << recorder->texts().join(" | ").toStdString();
  if (ok) release(ok);
  QTest::qWait(50);
  EXPECT_EQ(asked.saves, 1);
  EXPECT_EQ(p.stored().AlbumID, "4242");
  EXPECT_EQ(recorder->count(), 0) << recorder->texts().join(" | ").toStdString();
  App::Reset();
}

// Facebook refuses the album while Ok is held: the wait ends in the
// caution, and that press is over, whether the caution's box took its
// release (as a modal box on the screen does) or the release still comes.
// After the album is unticked, one click on Ok (or Return) saves, once.
TEST_F(FacebookWindows, ACautionWhileOkIsHeldLeavesNoPressPending) {
  using namespace testsupport;
  struct Round {
    bool boxTakesTheRelease;
    bool byReturn;
  };
  for (const Round round : {Round{true, false}, Round{true, true}, Round{false, false}}) {
    SCOPED_TRACE(testing::Message() << "box takes the release " << round.boxTakesTheRelease << ", by Return "
                                    << round.byReturn);
    recorder->clear();
    tag = peers::uniqueTag();
    script({{400, R"({"error":{"message":"Invalid OAuth access token.","code":190}})", 600}});
    AlbumAskedFor asked;
    ASSERT_FALSE(HasFatalFailure());
    PostingProcess& p = *asked.process;
    auto* ok = p.editor->SavePrefsBtn();
    bool released = false;
    recorder->setResponder([&](const platform::DialogRequest&) {
      if (!round.boxTakesTheRelease) return platform::DialogAnswer{0};
      // A modal box on the screen: the operator lets go of Ok while it is
      // up, and the window system hands that release to no one else.
      QDialog box;
      box.setModal(true);
      box.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
      release(ok);
      released = true;
      box.hide();
      return platform::DialogAnswer{0};
    });
    press(ok);
    ASSERT_TRUE(busyCursor());
    ASSERT_TRUE(waitFor([&] { return recorder->count() == 1; }, 10000));
    recorder->setResponder({});
    EXPECT_EQ(recorder->texts()[0],
              "Your Photo Album has no ID.\nPlease set your album again or untick \"Post Photos to Album\".");
    if (!released) release(ok);
    QTest::qWait(50);
    ASSERT_TRUE(PreferencesWindow::exists());
    EXPECT_FALSE(ok->isDown());
    EXPECT_FALSE(busyCursor());
    EXPECT_EQ(asked.saves, 0);

    click(p.editor->AlbumCheckbox);
    ASSERT_FALSE(p.editor->AlbumCheckbox->isChecked());
    if (round.byReturn)
      key(p.editor, Qt::Key_Return);
    else
      click(ok);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PreferencesWindow::exists()) << recorder->texts().join(" | ").toStdString();
    QTest::qWait(50);
    EXPECT_EQ(asked.saves, 1);
    EXPECT_FALSE(p.stored().IsAlbum);
    EXPECT_EQ(recorder->count(), 1) << recorder->texts().join(" | ").toStdString();
    App::Reset();
  }
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return a;
}

// The window manager's close of a top-level window: WM_DELETE_WINDOW sent
// through the X server, as a window manager sends it.
bool windowManagerClose(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (QGuiApplication::platformName() != "xcb" || !x11 || !x11->connection()) return false;
  xcb_connection_t* c = x11->connection();
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  return true;
}

}  // namespace

// On a real X server: the window manager closes the editor two seconds into
// Ok's wait for a new album. The program goes on (nothing runs on the gone
// editor when the reply comes), nothing is saved, and the late reply is
// dropped with its log line.
TEST_F(FacebookWindows, WindowManagerCloseDuringTheAlbumWaitOnX) {
  using namespace testsupport;
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on an X server";
  script({{200, R"({"id":"4242"})", 4000}});
  AlbumAskedFor asked;
  ASSERT_FALSE(HasFatalFailure());
  PostingProcess& p = *asked.process;
  // Sent from the event loop whatever the click is doing meanwhile.
  bool sent = false;
  QTimer::singleShot(2000, &context, [&] { sent = windowManagerClose(p.editor); });
  click(p.editor->SavePrefsBtn());
  ASSERT_TRUE(busyCursor()) << recorder->texts().join(" | ").toStdString();
  ASSERT_TRUE(waitFor([&] { return sent; }, 5000));
  ASSERT_TRUE(waitFor([] { return !PreferencesWindow::exists(); }, 5000));
  // Settling well past the reply, when the old wait ran on the freed editor.
  expectTheSaveCancelled(p, asked.logged, *recorder, 800);
  App::Reset();
}

// Replies that arrive after the editor that asked for them has closed (a
// page list after Cancel, an album after Cancel) are dropped with one log
// line each: no window, no message, no value changed.
TEST_F(FacebookWindows, RepliesAfterTheEditorClosedAreDroppedWithALogLine) {
  using namespace testsupport;
  script({{200, R"({"data":[{"access_token":"EAApageA","name":"Booth","category":"Shop","id":"1"}]})", 800,
           "accounts"},
          {200, R"({"id":"777"})", 800, "albums"}});
  ASSERT_TRUE(App::Event_Open());
  QStringList logged;
  platform::setLogSink([&](const QString& line) { logged << line; });
  {
    PostingProcess p(true);
    ASSERT_TRUE(p.editor);
    ASSERT_TRUE(showActive(p.editor));
    showTab(p.editor, 5);
    click(p.editor->PageCheckbox);  // asks for the pages
    ASSERT_TRUE(p.editor->PageCheckbox->isChecked());
    click(p.editor->CancelPrefsBtn());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PreferencesWindow::exists());
  }
  ASSERT_TRUE(waitFor([&] { return !logged.isEmpty(); }, 5000));
  QTest::qWait(200);
  EXPECT_FALSE(SelectPageWindow::exists());
  EXPECT_EQ(recorder->count(), 0) << recorder->texts().join(" | ").toStdString();
  EXPECT_TRUE(FBProperties.PagesFound.isEmpty());
  ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged[0].contains("fan pages") && logged[0].contains("dropped")) << logged[0].toStdString();

  // An album asked for, then the editor cancelled: the id goes nowhere.
  logged.clear();
  {
    PostingProcess p(true);
    ASSERT_TRUE(p.editor);
    createAlbumByClicks(p.editor);
    click(p.editor->CancelPrefsBtn());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PreferencesWindow::exists());
  }
  ASSERT_TRUE(waitFor([&] { return !logged.isEmpty(); }, 5000));
  QTest::qWait(200);
  EXPECT_TRUE(FBProperties.AlbumID.isEmpty());
  EXPECT_FALSE(FBSocket::AlbumPending());
  EXPECT_EQ(recorder->count(), 0) << recorder->texts().join(" | ").toStdString();
  ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged[0].contains("new album")) << logged[0].toStdString();
  platform::setLogSink({});
  App::Reset();
}
