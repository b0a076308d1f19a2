// The Graph requests of the Facebook integration against the HTTPS peer:
// the page list, the album request and the batch upload.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <mutex>

#include "core/FBProperties.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/FBBatch.h"
#include "sharing/FBSocket.h"
#include "sharing/GraphForm.h"
#include "sharing/GraphRequest.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"

namespace {

// The request line of a recorded request, and its body.
QByteArray requestLine(const QByteArray& raw) { return raw.left(raw.indexOf("\r\n")); }
QByteArray bodyOf(const QByteArray& raw) { return raw.mid(raw.indexOf("\r\n\r\n") + 4); }

QByteArray pageList(const QList<QStringList>& pages) {
  QJsonArray data;
  for (const QStringList& p : pages)
    data.append(QJsonObject{{"access_token", p[0]}, {"name", p[1]}, {"category", p[2]}, {"id", "1"}});
  return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

class Graph : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests allowed again (the previous case's TearDown stopped them),
    // and the Facebook values as at start.
    GraphRequest::restart();
    FBProperties = FBPropertiesRecord{};
    setenv("BRISOLA_HTTP_TIMEOUT", "3", 1);
    peers::trustCertificates({peers::httpsCa()});
    tag = peers::uniqueTag();
    recorder = std::make_unique<platform::DialogRecorder>();
    platform::setLogSink([this](const QString& text) {
      std::lock_guard<std::mutex> lock(logLock);
      logged << text;
    });
    FBProperties.Token = "EAAuser1";
  }
  void TearDown() override {
    GraphRequest::shutdown();
    platform::setLogSink({});
  }

  void script(const QList<peers::ScriptedAnswer>& answers) {
    setenv("BRISOLA_GRAPH_BASE", peers::httpsScript(tag, answers).toLocal8Bit().constData(), 1);
  }
  QList<QByteArray> requests() { return peers::httpsRequests(tag); }
  QString prefix() const { return "/" + tag + "/script/"; }
  QStringList log() {
    std::lock_guard<std::mutex> lock(logLock);
    return logged;
  }
  // No token of the test ever reaches the log.
  void expectNoTokenLogged() {
    for (const QString& line : log()) {
      EXPECT_FALSE(line.contains("EAAuser1")) << line.toStdString();
      EXPECT_FALSE(line.contains("EAApage")) << line.toStdString();
    }
  }

  // The context of every connection a case makes to the program's event
  // objects, so none outlives the case.
  QObject context;
  QString tag;
  std::unique_ptr<platform::DialogRecorder> recorder;
  std::mutex logLock;
  QStringList logged;
};

}  // namespace

TEST_F(Graph, PageListIsReadAsJsonInReplyOrderSkippingTheUsersOwnToken) {
  script({{200, pageList({{"EAApage1", "Café d'Été", "Local business"},
                          {"EAAuser1", "Myself", "Person"},
                          {"EAApage2", "Band \"Loud\"/Live", "Musician/band"}})}});
  int found = 0;
  QObject::connect(FBSocket::Events(), &FBSocketEvents::FanPagesFound, &context, [&] { ++found; });
  FBProperties.PagesFound = {"EAApage0"};
  FBProperties.NameFound = {"Earlier"};
  FBProperties.CategoryFound = {"Shop"};
  FBSocket::RequestPageList();
  EXPECT_EQ(FBProperties.TaskID, "Page");
  EXPECT_EQ(FBProperties.FBAcctName, "me");
  ASSERT_TRUE(testsupport::waitFor([&] { return found == 1; }));
  // Appended to what was there, names whole.
  EXPECT_EQ(FBProperties.PagesFound, QStringList({"EAApage0", "EAApage1", "EAApage2"}));
  EXPECT_EQ(FBProperties.NameFound, QStringList({"Earlier", "Café d'Été", "Band \"Loud\"/Live"}));
  EXPECT_EQ(FBProperties.CategoryFound, QStringList({"Shop", "Local business", "Musician/band"}));
  EXPECT_TRUE(FBProperties.TaskID.isEmpty());
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(requestLine(sent[0]), "GET " + prefix().toUtf8() + "me/accounts?access_token=EAAuser1 HTTP/1.1");
  EXPECT_EQ(recorder->count(), 0);
  expectNoTokenLogged();
}

TEST_F(Graph, NoPageFoundWithdrawsTheFanPageChoiceThenSaysSo) {
  const QByteArray many = [] {
    QList<QStringList> pages;
    for (int i = 0; i < 60; ++i) pages << QStringList{QString("EAApage%1").arg(i), "n", "c"};
    return pageList(pages);
  }();
  struct Case {
    QByteArray reply;
    int pages;
  } cases[] = {
      {"not json at all", 0},
      {R"({"error":{"message":"Invalid OAuth access token.","code":190}})", 0},
      {R"({"data":[]})", 0},
      {pageList({{"EAAuser1", "Myself", "Person"}}), 0},
      {R"({"data":[{"name":"No token","category":"x"}]})", 0},
      // Only the first 51 entries are read.
      {many, 51},
  };
  for (const Case& c : cases) {
    tag = peers::uniqueTag();
    script({{400, c.reply}});
    recorder->clear();
    FBProperties.PagesFound.clear();
    FBProperties.NameFound.clear();
    FBProperties.CategoryFound.clear();
    FBProperties.IsPage = true;
    bool isPageWhenWithdrawn = false;
    int none = 0, found = 0;
    auto a = QObject::connect(FBSocket::Events(), &FBSocketEvents::NoFanPagesFound, &context, [&] {
      ++none;
      isPageWhenWithdrawn = FBProperties.IsPage;
      EXPECT_EQ(recorder->count(), 0);  // the editor first, the message after
    });
    auto b = QObject::connect(FBSocket::Events(), &FBSocketEvents::FanPagesFound, &context, [&] { ++found; });
    FBSocket::RequestPageList();
    ASSERT_TRUE(testsupport::waitFor([&] { return none + found == 1; })) << c.reply.constData();
    QObject::disconnect(a);
    QObject::disconnect(b);
    EXPECT_EQ(FBProperties.PagesFound.size(), c.pages);
    if (c.pages == 0) {
      EXPECT_EQ(none, 1);
      EXPECT_TRUE(isPageWhenWithdrawn);
      EXPECT_FALSE(FBProperties.IsPage);
      EXPECT_EQ(recorder->texts(), QStringList{"No Fan Pages Found."});
    } else {
      EXPECT_EQ(found, 1);
      EXPECT_TRUE(FBProperties.IsPage);
      EXPECT_EQ(recorder->count(), 0);
    }
  }
}

TEST_F(Graph, AReplyIsReadOnlyWhileItsOwnTaskIsAwaited) {
  script({{200, pageList({{"EAApageA", "First", "c"}}), 0, "acct1"},
          {200, pageList({{"EAApageB", "Second", "c"}}), 600, "acct2"},
          {200, R"({"id":"31337"})", 0, "albums"}});
  // Two page requests: the first reply is read, the later one dropped.
  FBProperties.FBAcctName = "acct1";
  FBSocket::RequestPageList();
  FBProperties.FBAcctName = "acct2";
  FBSocket::RequestPageList();
  ASSERT_TRUE(testsupport::waitFor([&] { return requests().size() == 2 && GraphRequest::inFlight() == 0; }));
  testsupport::waitFor([] { return false; }, 300);  // let the queued reports run
  EXPECT_EQ(FBProperties.NameFound, QStringList{"First"});

  // A page reply never becomes an album id: the album request took over the
  // awaited task before the page reply came.
  FBProperties.PagesFound.clear();
  FBProperties.NameFound.clear();
  FBProperties.CategoryFound.clear();
  FBProperties.AlbumID = "keep";
  FBSocket::Event_PageReceived("Page", pageList({{"EAApageC", "Late", "c"}}));  // nothing awaited
  EXPECT_TRUE(FBProperties.PagesFound.isEmpty());
  FBProperties.TaskID = "Album";
  FBSocket::Event_PageReceived("Page", R"({"id":"123"})");
  EXPECT_EQ(FBProperties.AlbumID, "keep");
  EXPECT_EQ(FBProperties.TaskID, "Album");
  expectNoTokenLogged();
}

TEST_F(Graph, AlbumRequestPostsTheAlbumFormAndTakesTheReplysId) {
  script({{200, R"({"id":"10150146071791729"})", 300}});
  FBProperties.IsPage = true;
  FBProperties.PageToken.clear();  // no page token: the user's token
  FBProperties.AlbumName = "Album 1";
  FBProperties.AlbumLocation = "Event Location";
  FBProperties.AlbumDescription = "Your Album Description";
  FBSocket::RequestAlbum();
  EXPECT_EQ(FBProperties.TaskID, "Album");
  EXPECT_TRUE(FBProperties.CreatingAlbum);
  ASSERT_TRUE(testsupport::waitFor([&] { return !FBProperties.CreatingAlbum; }));
  EXPECT_EQ(FBProperties.AlbumID, "10150146071791729");
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(requestLine(sent[0]), "POST " + prefix().toUtf8() + "me/albums HTTP/1.1");
  EXPECT_TRUE(sent[0].contains("\r\nContent-Type: " + GraphForm::ContentType() + "\r\n"));
  EXPECT_EQ(bodyOf(sent[0]),
            GraphForm::AlbumForm("EAAuser1", "Album 1", "Event Location", "Your Album Description"));
  expectNoTokenLogged();
}

TEST_F(Graph, AnAlbumErrorEmptiesTheAlbumAndTheRequestStillWaits) {
  script({{400, R"({"error":{"message":"(#200) Permissions error","code":200}})"}, {200, R"({"id":"42"})"}});
  FBProperties.IsPage = true;
  FBProperties.PageToken = "EAApage7";
  FBProperties.AlbumID = "old";
  FBSocket::RequestAlbum();
  ASSERT_TRUE(testsupport::waitFor([&] { return FBProperties.TaskID.isEmpty(); }));
  EXPECT_TRUE(FBProperties.AlbumID.isEmpty());
  EXPECT_TRUE(FBProperties.CreatingAlbum);
  // The page token went in the form.
  ASSERT_EQ(requests().size(), 1);
  EXPECT_TRUE(bodyOf(requests()[0]).contains("name=\"access_token\"\r\n\r\nEAApage7\r\n"));

  // An id read while no album request waits is only remembered.
  FBProperties.CreatingAlbum = false;
  FBProperties.AlbumID = "kept";
  FBProperties.TaskID = "Album";
  FBSocket::Event_PageReceived("Album", R"({"id":"555"})");
  EXPECT_EQ(FBProperties.AlbumID, "kept");
  EXPECT_EQ(FBProperties.LastAlbumID, "555");
  expectNoTokenLogged();
}

TEST_F(Graph, AFailedTransferIsLoggedWithoutItsTokenAndShowsNothing) {
  setenv("BRISOLA_GRAPH_BASE", "https://127.0.0.1:9/", 1);
  FBSocket::RequestPageList();
  ASSERT_TRUE(testsupport::waitFor([&] { return GraphRequest::inFlight() == 0 && !log().isEmpty(); }));
  EXPECT_EQ(FBProperties.TaskID, "Page");
  EXPECT_EQ(recorder->count(), 0);
  ASSERT_EQ(log().size(), 1);
  EXPECT_TRUE(log()[0].contains("me/accounts?access_token=<hidden>")) << log()[0].toStdString();
  expectNoTokenLogged();
}

// ------------------------------------------------------------ batch upload

namespace {

class Batch : public Graph {
 protected:
  void SetUp() override {
    Graph::SetUp();
    folder = testsupport::homeDir() + "/Desktop/upload";
    QDir().mkpath(folder);
    jpeg = testsupport::readFile(testsupport::fixturePath("plain.jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressChanged, &context,
                     [this](int v, int m) { counts << QString("%1 of %2").arg(v).arg(m); });
    QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressOpened, &context, [this] { ++opened; });
    QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressClosed, &context, [this] { ++closed; });
    QObject::connect(FBBatch::Events(), &FBBatchEvents::WaitingCount, &context,
                     [this](int n) { waiting = n; });
  }
  void put(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(testsupport::writeFile(folder + "/" + name, bytes));
  }
  // The folder of the batch tests: three JPEGs (named out of order), a PNG,
  // a hidden JPEG, a folder named x.jpg and a y.jpg that is no picture.
  void fillMixedFolder() {
    put("c.jpe", jpeg);
    put("a.jpg", jpeg);
    put("b.JPEG", jpeg);
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(folder + "/d.png"));
    put(".hidden.jpg", jpeg);
    QDir().mkpath(folder + "/x.jpg");
    put("y.jpg", "plain text, no picture");
  }

  // Every recorded request posts one of the named files to the object's
  // photos with the token, each file once. The peer records a request once it
  // has read it whole, so its order of recording is not the order of
  // sending: the forms are compared as a set.
  void expectPhotoPosts(const QString& object, const QString& token, const QStringList& names) {
    QList<QByteArray> bodies;
    for (const QByteArray& r : requests()) {
      EXPECT_EQ(requestLine(r), "POST " + prefix().toUtf8() + object.toUtf8() +
                                    "/photos?access_token=" + token.toUtf8() + " HTTP/1.1");
      EXPECT_TRUE(r.contains("\r\nContent-Type: " + GraphForm::ContentType() + "\r\n"));
      bodies << bodyOf(r);
    }
    QList<QByteArray> want;
    for (const QString& name : names) want << GraphForm::PhotoForm(token, name, jpeg);
    std::sort(bodies.begin(), bodies.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(bodies, want);
  }

  QString folder;
  QByteArray jpeg;
  QStringList counts;
  int opened = 0, closed = 0, waiting = -1;
};

}  // namespace

TEST_F(Batch, CollectsOnlyVisibleJpegFilesInNameOrder) {
  fillMixedFolder();
  EXPECT_EQ(FBBatch::Collect(folder),
            QStringList({folder + "/a.jpg", folder + "/b.JPEG", folder + "/c.jpe"}));
  EXPECT_TRUE(FBBatch::Collect(folder + "/missing").isEmpty());
}

TEST_F(Batch, PostsEveryJpegInTurnWithTheCounts) {
  fillMixedFolder();
  script({{200, R"({"id":"901","post_id":"1_2"})", 0, "", true}});
  FBProperties.FBAcctName.clear();
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return closed >= 1 && requests().size() == 3; }));
  EXPECT_EQ(waiting, 3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(counts, QStringList({"0 of 3", "1 of 3", "2 of 3", "3 of 3"}));
  EXPECT_EQ(FBProperties.FBAcctName, "me");
  EXPECT_TRUE(FBProperties.FBBatchloader.isEmpty());
  expectPhotoPosts("me", "EAAuser1", {"a.jpg", "b.JPEG", "c.jpe"});
  // Not in album mode: replies change no album.
  EXPECT_TRUE(FBProperties.LastAlbumID.isEmpty());
  expectNoTokenLogged();
}

TEST_F(Batch, TheNextFileGoesOutOnceTheBodyIsSentWithoutWaitingForTheReply) {
  put("1.jpg", jpeg);
  put("2.jpg", jpeg);
  put("3.jpg", jpeg);
  // The peer never answers (and no transfer times out meanwhile): a chain
  // that waited for replies would stop at the first file.
  setenv("BRISOLA_HTTP_TIMEOUT", "60", 1);
  setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "stall").toLocal8Bit().constData(), 1);
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return requests().size() == 3 && counts.last() == "3 of 3"; }));
  EXPECT_EQ(GraphRequest::inFlight(), 3);
  // The window waits for the replies: its last line counts what was refused.
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(FBBatch::Awaited(), 3);

  // Quitting cuts them off, and the log says so for each, without a token.
  FBBatch::Quit();
  GraphRequest::shutdown();
  const QStringList cut = log().filter("was cut off");
  ASSERT_EQ(cut.size(), 3) << log().join("\n").toStdString();
  for (const QString& line : cut)
    EXPECT_TRUE(line.contains("photos?access_token=<hidden>")) << line.toStdString();
  expectNoTokenLogged();
}

TEST_F(Batch, RefusedPhotosAreLoggedAndCountedAndTheWindowStays) {
  for (const char* n : {"1.jpg", "2.jpg", "3.jpg"}) put(n, jpeg);
  const QByteArray expired =
      R"({"error":{"message":"Error validating access token: Session has expired.","type":"OAuthException","code":190}})";
  script({{400, expired},
          {500, "<html><body><h1>500 Internal Server Error</h1></body></html>"},
          {200, R"({"error":{"message":"Unsupported post request.","code":100}})"}});
  int refused = 0;
  QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressChanged, &context,
                   [&](int, int, int r) { refused = r; });
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return refused == 3 && FBBatch::Awaited() == 0; }));
  EXPECT_EQ(counts.last(), "3 of 3");
  EXPECT_EQ(FBBatch::Refused(), 3);
  EXPECT_EQ(closed, 0);  // the operator reads the last line and closes it
  const QStringList lines = log().filter("Facebook refused the batch photo");
  ASSERT_EQ(lines.size(), 3) << log().join("\n").toStdString();
  const QString all = lines.join("\n");
  EXPECT_TRUE(all.contains("(HTTP 400, https://127.0.0.1:")) << all.toStdString();
  EXPECT_TRUE(
      all.contains("/me/photos?access_token=<hidden>: Error validating access token: Session has expired."))
      << all.toStdString();
  EXPECT_TRUE(all.contains("(HTTP 500, ")) << all.toStdString();
  EXPECT_TRUE(all.contains(": no message from Graph).")) << all.toStdString();
  EXPECT_TRUE(all.contains("(HTTP 200, ")) << all.toStdString();
  EXPECT_TRUE(all.contains(": Unsupported post request.).")) << all.toStdString();
  for (const char* n : {"1.jpg", "2.jpg", "3.jpg"}) EXPECT_EQ(lines.filter(n).size(), 1) << n;
  expectNoTokenLogged();

  // A batch that follows starts counting afresh, and closes when all went well.
  tag = peers::uniqueTag();
  script({{200, R"({"id":"1"})", 0, "", true}});
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return closed == 1; }));
  EXPECT_EQ(FBBatch::Refused(), 0);
  EXPECT_EQ(refused, 0);
}

TEST_F(Batch, AlbumRepliesAreOnlyRemembered) {
  put("a.jpg", jpeg);
  put("b.jpg", jpeg);
  script({{200, R"({"id":"777","post_id":"1_2"})", 0, "", true}});
  FBProperties.IsAlbum = true;
  FBProperties.AlbumID = "4455";
  FBProperties.CreatingAlbum = true;  // an album request of the window waits
  FBProperties.IsPage = true;
  FBProperties.PageToken = "EAApage9";
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return requests().size() == 2 && GraphRequest::inFlight() == 0; }));
  testsupport::waitFor([&] { return FBProperties.LastAlbumID == "777"; });
  EXPECT_EQ(FBProperties.LastAlbumID, "777");
  EXPECT_EQ(FBProperties.AlbumID, "4455");
  EXPECT_TRUE(FBProperties.CreatingAlbum);
  expectPhotoPosts("4455", "EAApage9", {"a.jpg", "b.jpg"});

  // An error reply does not empty the album either.
  tag = peers::uniqueTag();
  script({{400, R"({"error":{"message":"bad","code":100}})", 0, "", true}});
  put("c.jpg", jpeg);
  QFile::remove(folder + "/a.jpg");
  QFile::remove(folder + "/b.jpg");
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return requests().size() == 1 && GraphRequest::inFlight() == 0; }));
  testsupport::waitFor([] { return false; }, 200);
  EXPECT_EQ(FBProperties.AlbumID, "4455");
  expectNoTokenLogged();
}

TEST_F(Batch, AlbumModeWithoutAnAlbumIdPostsToTheAccountAndSaysSoInTheLog) {
  put("a.jpg", jpeg);
  script({{200, "{}", 0, "", true}});
  FBProperties.IsAlbum = true;
  FBProperties.AlbumID.clear();
  FBProperties.FBAcctName = "booth";
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return requests().size() == 1 && closed >= 1; }));
  EXPECT_EQ(requestLine(requests()[0]),
            "POST " + prefix().toUtf8() + "booth/photos?access_token=EAAuser1 HTTP/1.1");
  EXPECT_TRUE(log().join("\n").contains("no album id")) << log().join("\n").toStdString();
}

TEST_F(Batch, CancelStopsTheRest) {
  for (const char* n : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) put(n, jpeg);
  script({{200, "{}", 0, "", true}});
  QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressChanged, &context, [](int v, int) {
    if (v == 1) FBBatch::Cancel();
  });
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return closed >= 1 && GraphRequest::inFlight() == 0; }));
  testsupport::waitFor([] { return false; }, 300);
  EXPECT_EQ(requests().size(), 1);
  EXPECT_TRUE(FBProperties.FBBatchloader.isEmpty());
}

TEST_F(Batch, AFileUnreadableAtItsTurnStopsTheChainAndStaysFirst) {
  put("1.jpg", jpeg);
  put("2.jpg", jpeg);
  script({{200, "{}", 0, "", true}});
  QObject::connect(FBBatch::Events(), &FBBatchEvents::ProgressChanged, &context, [this](int v, int) {
    if (v == 1) QFile::remove(folder + "/2.jpg");
  });
  FBBatch::FBPhotoBatch(folder);
  ASSERT_TRUE(testsupport::waitFor([&] { return log().join("\n").contains("cannot be read"); }));
  // The first upload is answered (the peer records a request before it
  // answers), and nothing follows it.
  ASSERT_TRUE(testsupport::waitFor([] { return GraphRequest::inFlight() == 0; }));
  testsupport::waitFor([] { return false; }, 300);
  EXPECT_EQ(requests().size(), 1);
  EXPECT_EQ(FBProperties.FBBatchloader, QStringList{folder + "/2.jpg"});
  EXPECT_EQ(closed, 0);  // the window stays with the last counts
  EXPECT_EQ(counts.last(), "1 of 2");
}

TEST_F(Batch, AFolderWithoutPicturesOpensAndClosesAtOnce) {
  for (const QString& f : {folder + "/none", folder + "/missing"}) {
    QDir().mkpath(folder + "/none");
    counts.clear();
    opened = closed = 0;
    FBBatch::FBPhotoBatch(f);
    ASSERT_TRUE(testsupport::waitFor([&] { return closed >= 1; }));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(counts, QStringList{"0 of 0"});
  }
}

namespace {

qint64 virtualSize() {
  for (const QByteArray& line : testsupport::readFile("/proc/self/status").split('\n'))
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

}  // namespace

// Run by ACandidateTooBigForMemoryEndsInACrashReportNotTheProgram in a child
// process, whose address space it caps.
TEST_F(Batch, DISABLED_ChildCollectsACandidateTooBigForMemory) {
  if (qEnvironmentVariableIsEmpty("BRISOLA_CAPPED_CHILD")) GTEST_SKIP();
  put("a.jpg", jpeg);
  QFile huge(folder + "/huge.jpg");
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(qint64(64) << 30));  // sparse: no disk space taken
  huge.close();
  const qint64 size = virtualSize();
  ASSERT_GT(size, 0);
  rlimit cap{};
  cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(size + (qint64(2) << 30));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
  FBBatch::FBPhotoBatch(folder);
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(FBProperties.FBBatchloader.isEmpty());
  const QString daily = testsupport::todaysLog();
  EXPECT_TRUE(daily.contains("\nstd::bad_alloc\n")) << daily.toStdString();
}

TEST_F(Batch, ACandidateTooBigForMemoryEndsInACrashReportNotTheProgram) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("BRISOLA_CAPPED_CHILD", "1");
  // Under the address sanitizer a refused allocation must reach the program
  // as it does in a plain build (a null Qt turns into std::bad_alloc), not
  // end the process.
  if (env.contains("ASAN_OPTIONS"))
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":allocator_may_return_null=1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const char* name = "Batch.DISABLED_ChildCollectsACandidateTooBigForMemory";
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + name});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray out = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QByteArray("[       OK ] ") + name)) << out.toStdString();
}
