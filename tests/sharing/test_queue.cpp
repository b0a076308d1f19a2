/*
 * Drives the send queue from outside: cases queue mails and photos, let the sender work, then
 * compare the table rows, what the local SMTP and HTTPS peers received, the dialogs and the log. A
 * row is stored first and leaves its table once it was sent, refused or found unreadable; the
 * network gate decides whether it may go out. The sender works on its own thread, so a case waits
 * until it is idle before looking. Databases, gate, credential store and settings are shared by
 * the whole process, so the fixture resets them. The last tests cover resizing and the gate alone.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <vector>

#include "MailSettings.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/EmailMessage.h"
#include "sharing/GraphForm.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/NetworkCheck.h"
#include "sharing/QueueSender.h"
#include "support/PeerSupport.h"
#include "support/TestSupport.h"

namespace {

// Makes a gradient, red growing with x and green with y, so the JPEG holds real picture content.
// For w = 64 the last column gets red 63 * 255 / 64 = 251. A width or height of 0 skips the inner
// loop, so nothing is divided by zero.
QImage picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
  return img;
}

// Gives a case a closed gate, a loaded queue database, a dialog recorder and a tag of its own. The
// peers are shared between cases, so the tag in addresses and URLs is what tells one case's mails
// and requests from another's.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    // As a program that has just started: no queue sender (a case may leave
    // one running, as the program does until it quits), no databases, a
    // closed gate, the default credential store, empty records.
    MediaQueueModule::CloseSendMedia();
    // The sender is closed before this reset so that no thread is still using the databases when
    // they go.
    App::Reset();
    NetworkCheck::Reset();
    platform::setCredentialStore(nullptr);
    ::Setup = SetupRecord{};
    FBProperties = FBPropertiesRecord{};
    // Environment variables outlive a case, and some cases change this one, so the 3 seconds are
    // set again each time.
    setenv("BRISOLA_HTTP_TIMEOUT", "3", 1);
    peers::trustCertificates({peers::smtpCert(), peers::httpsCa()});
    App::FolderCheck();
    // A fatal failure here makes gtest skip the test body, so no case runs with a null database;
    // TearDown still runs.
    ASSERT_TRUE(App::LoadMediaQueueDB());
    db = App::MediaQueueDB;
    recorder = std::make_unique<platform::DialogRecorder>();
    tag = peers::uniqueTag();
  }
  void TearDown() override {
    // Stop the sender first: it may still report to the recorder that the next line destroys.
    MediaQueueModule::CloseSendMedia();
    recorder.reset();
  }

  // Two different loopback addresses satisfy the check without any outside network. The cases use
  // this both to open the gate beforehand and to release rows that were queued while it was
  // closed.
  void openGate() {
    setenv("BRISOLA_NETCHECK_HOSTS", "127.0.0.1,127.0.0.2", 1);
    ASSERT_TRUE(NetworkCheck::Check());
  }
  // Opens the sender on demand, so a case that has called CloseSendMedia gets a new one simply by
  // asking again.
  QueueSender* sender() {
    MediaQueueModule::OpenSendMedia();
    return MediaQueueModule::SendMedia();
  }
  void settle() {
    // The refusal box is posted to the GUI thread; let it arrive.
    ASSERT_TRUE(testsupport::waitFor([this] { return sender()->WaitUntilIdle(10); }, 60000));
    // Being idle only means that the sender is done; what it posted to this thread is delivered by
    // this call.
    QCoreApplication::processEvents();
  }
  // Asks for a look at the queue now instead of leaving it to the sender's timer, then waits for
  // the result.
  void workOff() {
    sender()->CheckQueue();
    settle();
  }

  SetupRecord mail(const QString& to, int port, const QString& subject = "Your photo") {
    return peers::mailSettings(to, port, subject);
  }

  // Counts the rows of a table; columns are numbered from 1. A failed query gives -1, so a missing
  // table cannot pass for an empty one.
  int rows(const QString& table) {
    const platform::RecordSet rs = db->select("SELECT count(*) FROM " + table);
    return rs.isValid() && !rs.eof() ? rs.value(1).toInt() : -1;
  }
  // Reads a whole table in ID order. The cast gives the image as raw bytes even where the column
  // holds it as text, as rows stored the old way do.
  platform::RecordSet all(const QString& table) {
    return db->select("SELECT *, CAST(Image AS BLOB) AS ImageBytes FROM " + table + " ORDER BY ID");
  }

  // The context of every connection a case makes to the queue's events, so
  // none outlives the case.
  QObject context;
  // Shares ownership with App, so the handle stays valid after App::Reset; a case that loads the
  // database anew must assign it again, or it would go on reading through the old one.
  std::shared_ptr<platform::Database> db;
  std::unique_ptr<platform::DialogRecorder> recorder;
  QString tag;
};

}  // namespace

// SetUp leaves the gate closed, so the row must stay in the table, where its columns can be read
// one by one.
TEST_F(Queue, GateClosedQueueingStoresTheRowWithoutItsPasswordAndSendsNothing) {
  sender()->QueueMail(picture(64, 48), "IMG_0001.png", mail(tag + "@example.org", peers::smtpPort()));
  settle();
  ASSERT_EQ(rows("EmailQueue"), 1);
  platform::RecordSet r = all("EmailQueue");
  EXPECT_EQ(r.text("ToAddress"), tag + "@example.org");
  EXPECT_EQ(r.text("FromAddress"), "booth@example.org");
  EXPECT_EQ(r.text("Subject"), "Your photo");
  EXPECT_EQ(r.text("Body"), "Thank you for coming!\rSee you.");
  EXPECT_EQ(r.text("UserName"), "brisola");
  EXPECT_EQ(r.text("Password"), "");
  // The column is written as an empty string, not left NULL; the text check above may not tell the
  // two apart.
  EXPECT_FALSE(r.isNull("Password"));
  EXPECT_EQ(r.text("SMTPServer"), "127.0.0.1");
  EXPECT_EQ(r.text("SMTPServerPort"), QString::number(peers::smtpPort()));
  EXPECT_EQ(r.text("SSL"), "True");
  EXPECT_EQ(r.text("ImageName"), "IMG_0001.png");
  EXPECT_EQ(r.text("DateAdded"), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  const QByteArray jpeg = r.bytes("ImageBytes");
  EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
  // The image keeps its 64 x 48 size in a mail; only the photo queue is expected to enlarge it.
  EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(64, 48));
  // The password lives in the credential store, in the row's own entry.
  EXPECT_TRUE(platform::credentials::isReference(r.text("PasswordCredential")));
  EXPECT_EQ(platform::credentials::resolve(r.text("PasswordCredential")), peers::kSmtpPassword);
  EXPECT_TRUE(peers::smtpMails(tag).isEmpty());
  EXPECT_EQ(recorder->count(), 0);
}

// Queues behind a closed gate first, so that the stored JPEG can be read before sending removes
// the row. The received mail is then compared with the builder's output and with what Python's
// reader makes of it.
TEST_F(Queue, OpenGateSendsTheMailAsBuiltAndRemovesTheRow) {
  sender()->QueueMail(picture(120, 80), "IMG 0002.jpg",
                      mail(tag + "-a@example.org, " + tag + "-b@example.org,", peers::smtpPort()));
  settle();
  const QByteArray queued = all("EmailQueue").bytes("ImageBytes");
  ASSERT_FALSE(queued.isEmpty());
  openGate();
  workOff();

  EXPECT_EQ(rows("EmailQueue"), 0);
  const auto mails = peers::smtpMails(tag);
  ASSERT_EQ(mails.size(), 1);
  const QStringList recipients{tag + "-a@example.org", tag + "-b@example.org"};
  EXPECT_EQ(mails[0].envelope.value("rcpt_tos").toVariant().toStringList(), recipients);
  EXPECT_EQ(mails[0].envelope.value("mail_from").toString(), "booth@example.org");
  EXPECT_EQ(mails[0].envelope.value("auth").toString(), "brisola");

  // Byte for byte what the builder makes, with the date it was sent with.
  const QByteArray content = mails[0].content;
  // The 8 skips the line break and the header's name, 2 + 6 characters, and leaves the index on
  // the date itself. The builder is given this date because the current time would differ from the
  // one in the mail.
  const qsizetype d = content.indexOf("\r\nDate: ") + 8;
  const QDateTime sent = QDateTime::fromString(
      QString::fromLatin1(content.mid(d, content.indexOf("\r\n", d) - d)), Qt::RFC2822Date);
  ASSERT_TRUE(sent.isValid());
  EXPECT_EQ(content, EmailMessage::Build(recipients, "booth@example.org", "Your photo",
                                         "Thank you for coming!\rSee you.", "IMG 0002.jpg", queued, sent));

  // And a standard reader sees the same message.
  const QString file = testsupport::homeDir() + "/received.eml";
  testsupport::writeFile(file, content);
  // Starts at -1 so that a reader that never ran cannot look like one that ended well.
  int rc = -1;
  const QJsonObject parsed =
      QJsonDocument::fromJson(
          testsupport::runProgram("/usr/bin/python3",
                                  {BRISOLA_SOURCE_DIR "/tests/sharing/parse_mail.py", file}, &rc))
          .object();
  ASSERT_EQ(rc, 0);
  const QJsonObject headers = parsed.value("headers").toObject();
  EXPECT_EQ(headers.value("MIME-Version").toString(), "1.0");
  EXPECT_EQ(headers.value("X-Mailer").toString(), "Brisola 1.5 Merrowind (v1.3)");
  EXPECT_EQ(headers.value("To").toString(), recipients.join(", "));
  EXPECT_EQ(parsed.value("boundary").toString(), "fkdn2yqmpt4k");
  EXPECT_EQ(parsed.value("defects").toInt(), 0);
  const QJsonArray parts = parsed.value("parts").toArray();
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].toObject().value("type").toString(), "text/plain");
  // (the reader gives the text part with its own line ends)
  EXPECT_EQ(QByteArray::fromBase64(parts[0].toObject().value("bytes").toString().toLatin1()),
            "Thank you for coming!\nSee you.\n\n");
  EXPECT_EQ(parts[1].toObject().value("type").toString(), "image/jpeg");
  EXPECT_EQ(parts[1].toObject().value("filename").toString(), "IMG 0002.jpg");
  // The decoded attachment must equal the stored bytes, which shows that the image was not encoded
  // a second time on its way out.
  EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject().value("bytes").toString().toLatin1()), queued);
  EXPECT_EQ(recorder->count(), 0);
}

// Mails and photos are queued alternately, so the order they arrive in can only come from the
// sender: all three mails by ID, then the three photos by ID.
TEST_F(Queue, MailsGoInIdOrderBeforeThePhotos) {
  setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "200").toLocal8Bit().constData(), 1);
  FBPropertiesRecord fb;
  for (int i = 1; i <= 3; ++i) {
    sender()->QueueMail(picture(40, 30), QString("IMG_%1.jpg").arg(i),
                        mail(tag + "@example.org", peers::smtpPort(), QString("Photo %1").arg(i)));
    sender()->QueueFacebook("user-token", "", "", picture(40, 30), QString("FB_%1.jpg").arg(i), fb);
  }
  settle();
  ASSERT_EQ(rows("EmailQueue"), 3);
  ASSERT_EQ(rows("FBQueue"), 3);
  openGate();
  workOff();
  EXPECT_EQ(rows("EmailQueue"), 0);
  EXPECT_EQ(rows("FBQueue"), 0);
  const auto mails = peers::smtpMails(tag);
  ASSERT_EQ(mails.size(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(mails[i].content.contains(QString("\r\nSubject: Photo %1\r\n").arg(i + 1).toLatin1())) << i;
  const auto requests = peers::httpsRequests(tag);
  ASSERT_EQ(requests.size(), 3);
  // Every photo was posted after the last mail was stored.
  const QDir mailDir(peers::smtpDir() + "/mail");
  QDateTime lastMail;
  // The mail folder is shared with other cases, so only files that contain this case's tag count
  // towards the latest time.
  for (const QFileInfo& f : mailDir.entryInfoList({"*.eml"}))
    if (testsupport::readFile(f.filePath()).contains(tag.toLatin1()))
      lastMail = std::max(lastMail, f.lastModified());
  const QDir requestDir(peers::httpsDir() + "/requests/" + tag);
  // Equal times are accepted, since two files written in quick succession can carry the same time
  // stamp.
  for (const QFileInfo& f : requestDir.entryInfoList({"*.bin"})) EXPECT_GE(f.lastModified(), lastMail);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(requests[i].contains(QString("filename=\"FB_%1.jpg\"").arg(i + 1).toLatin1())) << i;
}

// With the gate open, queueing starts a try at once, and it fails because the port is closed. Such
// a failure is no refusal: both rows stay and no dialog appears.
TEST_F(Queue, StoppedServerKeepsEveryRowAndALaterTrySendsThem) {
  openGate();
  // A port where nothing listens yet.
  const QString dir = testsupport::homeDir() + "/smtp";
  const int port = peers::freePort();
  ASSERT_GT(port, 0);
  sender()->QueueMail(picture(40, 30), "A.jpg", mail(tag + "@example.org", port, "first"));
  sender()->QueueMail(picture(40, 30), "B.jpg", mail(tag + "@example.org", port, "second"));
  settle();
  EXPECT_EQ(rows("EmailQueue"), 2);
  EXPECT_EQ(recorder->count(), 0);

  QProcess server;
  ASSERT_TRUE(peers::startSmtp(server, dir, port));
  // This server has its own certificate in its own folder, so it can be trusted only after the
  // server has been started there.
  peers::trustCertificates({dir + "/cert.pem"});
  workOff();
  EXPECT_EQ(rows("EmailQueue"), 0);
  const auto mails = peers::smtpMails(tag, dir);
  ASSERT_EQ(mails.size(), 2);
  EXPECT_TRUE(mails[0].content.contains("\r\nSubject: first\r\n"));
  EXPECT_TRUE(mails[1].content.contains("\r\nSubject: second\r\n"));
  // Ends the server and waits for it, so that the QProcess is not destroyed while its program
  // still runs.
  server.kill();
  server.waitForFinished();
}

TEST_F(Queue, RowWhosePasswordCannotBeReadIsKeptReportedOnceAndNeverSentWithoutIt) {
  // A store in memory that the case holds itself lets it take the entry away behind the queue's
  // back; the next SetUp puts the default store back.
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  platform::setCredentialStore(store);
  QStringList logged;
  platform::setLogSink([&](const QString& line) { logged << line; });
  sender()->QueueMail(picture(40, 30), "H.jpg", mail(tag + "@example.org", peers::smtpPort()));
  settle();
  const QString ref = all("EmailQueue").text("PasswordCredential");
  ASSERT_TRUE(platform::credentials::isReference(ref));
  // The reference in the row has 8 characters in front of the store's own key; mid(8) cuts them
  // off.
  store->remove(ref.mid(8));  // the keyring lost the entry
  openGate();
  workOff();
  // The second pass meets the same row again: it must still be kept, but the log line must not be
  // repeated.
  workOff();
  platform::setLogSink({});
  EXPECT_EQ(rows("EmailQueue"), 1);
  EXPECT_TRUE(peers::smtpMails(tag).isEmpty());
  EXPECT_EQ(logged.filter("cannot be read").size(), 1) << logged.join("\n").toStdString();
  EXPECT_EQ(recorder->count(), 0);
}

// After a failed try the queue waits for its own timer: a row queued during
// the pause does not start a try of its own; the timer's try sends both.
// Every try after the failure is timed on the sender's side, so a loaded
// machine can only make the gaps longer, never shorter.
TEST_F(Queue, RowsQueuedDuringAPauseWaitForTheTimer) {
  using Clock = std::chrono::steady_clock;
  // Must equal the seconds set in the environment on the next line, since the checks below measure
  // against it.
  const std::chrono::seconds pause(6);
  setenv("BRISOLA_QUEUE_RETRY_SECONDS", "6", 1);
  std::vector<Clock::time_point> failures;  // one per row not sent
  // The sink is called from the sender's thread while this one reads the list, so both sides take
  // the lock.
  std::mutex logLock;
  platform::setLogSink([&](const QString& line) {
    std::lock_guard<std::mutex> g(logLock);
    if (line.contains("not sent yet")) failures.push_back(Clock::now());
  });
  // The sink must not outlive the list it fills, even when an assertion ends the test early.
  struct SinkReset {
    ~SinkReset() { platform::setLogSink({}); }
  } sinkReset;
  // Returns a copy made under the lock, so the caller can go through it while the sender adds more
  // failures.
  auto failuresSoFar = [&] {
    std::lock_guard<std::mutex> g(logLock);
    return failures;
  };
  openGate();
  const QString dir = peers::laterSmtpDir();
  // Nothing listens on this port until startSmtp below, which makes the first try fail.
  const int port = peers::freePort();
  sender()->QueueMail(picture(40, 30), "A.jpg", mail(tag + "@example.org", port, "first"));
  ASSERT_TRUE(testsupport::waitFor([&] { return failuresSoFar().size() == 1; }));
  // The failed try is over and its pause runs before the next row comes.
  ASSERT_TRUE(testsupport::waitFor([this] { return sender()->WaitUntilIdle(10); }, 60000));
  const Clock::time_point failedAt = failuresSoFar().front();
  sender()->QueueMail(picture(40, 30), "B.jpg", mail(tag + "@example.org", port, "second"));
  QProcess server;
  ASSERT_TRUE(peers::startSmtp(server, dir, port));
  ASSERT_TRUE(testsupport::waitFor([&] { return peers::smtpMails(tag, dir).size() == 2; }, 60000));
  // Nothing was tried before the timer: neither a try that failed (the new
  // row's own, before the server was up) nor the one that sent both.
  EXPECT_GE(Clock::now() - failedAt, pause);
  const auto all = failuresSoFar();
  // Starts at 1 because entry 0 is the failure that began the pause. With that one at second 0, a
  // further failure at second 4 would break the rule and one at second 6 or later would not.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i] - failedAt, pause) << i;
  EXPECT_TRUE(testsupport::waitFor([&] { return rows("EmailQueue") == 0; }));
  server.kill();
  server.waitForFinished();
}

// A row queued while a try is under way that then fails waits for the pause
// too: it does not start a second try at once (which would also lengthen the
// next pause).
TEST_F(Queue, ARowQueuedDuringAFailingTryWaitsForThePause) {
  setenv("BRISOLA_QUEUE_RETRY_SECONDS", "60", 1);
  // A server that takes the connection and never greets: each try waits for
  // the transfer's time-out (3 s), long enough to queue a row meanwhile.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Closes the socket on every way out, including an assertion that returns early.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{listener};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  // The port was left at 0, so bind picked a free one; getsockname is the way to learn which.
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  std::mutex logLock;
  QStringList failures;
  platform::setLogSink([&](const QString& line) {
    std::lock_guard<std::mutex> g(logLock);
    if (line.contains("not sent yet")) failures << line;
  });
  // Declared after the list and the lock, so it is destroyed before them and the sink is gone
  // while both still exist.
  struct SinkReset {
    ~SinkReset() { platform::setLogSink({}); }
  } sinkReset;
  // Counts the failures whose log line contains the file name, so the tries of the two rows can be
  // told apart.
  auto tries = [&](const QString& name) {
    std::lock_guard<std::mutex> g(logLock);
    return failures.filter(name).size();
  };
  openGate();
  sender()->QueueMail(picture(40, 30), "A.jpg", mail(tag + "@example.org", port, "first"));
  // The try is under way (the server keeps it waiting) when the next row comes.
  ASSERT_FALSE(sender()->WaitUntilIdle(500));
  sender()->QueueMail(picture(40, 30), "B.jpg", mail(tag + "@example.org", port, "second"));
  ASSERT_TRUE(
      testsupport::waitFor([&] { return tries("A.jpg") == 1 && sender()->WaitUntilIdle(10); }, 60000));
  // The condition is never true, so this is a plain wait of 500 ms and its result is not used.
  testsupport::waitFor([] { return false; }, 500);
  EXPECT_EQ(tries("A.jpg"), 1);
  // The second row may be tried once in the pass that was already under way or not at all, so both
  // 0 and 1 are right.
  EXPECT_LE(tries("B.jpg"), 1);
  EXPECT_EQ(rows("EmailQueue"), 2);
}

// Rows that wait for a closed gate go as soon as a network check finds the
// network back, not at the next look the queue itself would take.
TEST_F(Queue, NetworkFoundBackSendsTheWaitingRowsAtOnce) {
  // The same address twice counts as no network, so the check closes the gate without anything
  // having to be unplugged.
  setenv("BRISOLA_NETCHECK_HOSTS", "127.0.0.1,127.0.0.1", 1);  // no network
  ASSERT_FALSE(NetworkCheck::Check());
  sender()->QueueMail(picture(40, 30), "N.jpg", mail(tag + "@example.org", peers::smtpPort()));
  settle();
  ASSERT_EQ(rows("EmailQueue"), 1);
  // More than 30 seconds remain until the next check that is due, so a mail that arrives within
  // the 20 seconds allowed below must have been released by openGate.
  ASSERT_GT(NetworkCheck::SecondsUntilRecheck(), 30);
  QElapsedTimer t;
  t.start();
  openGate();  // the check finds the network back
  ASSERT_TRUE(testsupport::waitFor([&] { return peers::smtpMails(tag).size() == 1; }, 20000));
  EXPECT_LT(t.elapsed(), 20000);
  EXPECT_TRUE(testsupport::waitFor([&] { return rows("EmailQueue") == 0; }));
}

// A refusal by the server is final, unlike a failed connection: the row is dropped, the user sees
// the server's answer, and the next row still goes out.
TEST_F(Queue, WrongPasswordShowsTheServersRefusalAndDropsTheRow) {
  QList<std::pair<int, QString>> refusals;
  int sent = 0;
  // Because the context object belongs to the test's thread, Qt runs these handlers there when
  // events are processed; that is why the variables they fill need no lock.
  QObject::connect(MediaQueueModule::Events(), &QueueEvents::ServerError, &context,
                   [&](int code, const QString& text) {
                     refusals.append({code, text});
                   });
  QObject::connect(MediaQueueModule::Events(), &QueueEvents::MessageSent, &context, [&] { ++sent; });
  openGate();
  SetupRecord wrong = mail(tag + "-x@example.org", peers::smtpPort(), "wrong");
  wrong.EmailPassword = "not-the-password";
  sender()->QueueMail(picture(40, 30), "W.jpg", wrong);
  sender()->QueueMail(picture(40, 30), "R.jpg", mail(tag + "-y@example.org", peers::smtpPort(), "right"));
  settle();
  // The dialog and the two signals arrive separately, so all three are awaited together. Only the
  // accepted mail may raise MessageSent, hence sent == 1 for two rows.
  ASSERT_TRUE(
      testsupport::waitFor([&] { return recorder->count() == 1 && refusals.size() == 1 && sent == 1; }));
  EXPECT_EQ(recorder->texts(), QStringList{"Error: 535 5.7.8 Authentication credentials invalid"});
  EXPECT_EQ(refusals[0].first, 535);
  EXPECT_EQ(refusals[0].second, "5.7.8 Authentication credentials invalid");
  EXPECT_EQ(rows("EmailQueue"), 0);
  EXPECT_EQ(peers::smtpMails(tag + "-x").size(), 0);
  EXPECT_EQ(peers::smtpMails(tag + "-y").size(), 1);
}

// The path takes the album's id if the photo goes to an album that has one, else the account, else
// "me". The page token is used only for a page that has one. The table's order is the order of the
// rows and so of the requests.
TEST_F(Queue, PhotosArePostedAsTheFormToTheirAccountAlbumOrPage) {
  setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "200").toLocal8Bit().constData(), 1);
  const struct {
    QString account, album, pageToken;
    bool isAlbum, isPage;
    QString path, token;
  } cases[] = {
      {"", "", "", false, false, "me/photos", "user-token"},
      {"12345", "", "", false, true, "12345/photos", "user-token"},  // no page token: the user's
      {"12345", "", "page-token", false, true, "12345/photos", "page-token"},
      {"", "777", "page-token", true, false, "777/photos", "user-token"},
      {"12345", "", "", true, false, "12345/photos", "user-token"},  // album without an id
  };
  for (const auto& c : cases) {
    FBPropertiesRecord fb;
    fb.FBAcctName = c.account;
    fb.PageToken = c.pageToken;
    fb.IsAlbum = c.isAlbum;
    fb.IsPage = c.isPage;
    // The page token is passed for the album case as well, to show that having one is not enough:
    // that photo must still go out with the user's token.
    sender()->QueueFacebook("user-token", c.pageToken, c.album, picture(200, 100), "my photo.jpg", fb);
  }
  settle();
  platform::RecordSet r = all("FBQueue");
  // The images are copied out now because sending deletes the rows, and the requests are compared
  // with them afterwards.
  QList<QByteArray> stored;
  for (; !r.eof(); r.moveNext()) {
    EXPECT_EQ(r.text("Token"), "");
    EXPECT_EQ(r.text("PageToken"), "");
    stored.append(r.bytes("ImageBytes"));
  }
  r.moveFirst();
  EXPECT_TRUE(r.isNull("IsPage"));  // no page token: IsPage is not written
  // Photos are enlarged when queued so that both sides reach 960: the scale is the larger of 960 /
  // 200 and 960 / 100, which is 9.6, and gives 1920 x 960.
  EXPECT_EQ(QImage::fromData(stored[0]).size(), QSize(1920, 960));

  openGate();
  workOff();
  EXPECT_EQ(rows("FBQueue"), 0);
  const auto requests = peers::httpsRequests(tag);
  ASSERT_EQ(requests.size(), 5);
  for (int i = 0; i < 5; ++i) {
    const QByteArray& req = requests[i];
    // The headers end at the first empty line; the body starts 4 bytes further on, after the two
    // line breaks.
    const QByteArray head = req.left(req.indexOf("\r\n\r\n"));
    EXPECT_TRUE(
        head.startsWith("POST /" + tag.toLatin1() + "/200/" + cases[i].path.toLatin1() + " HTTP/1.1\r\n"))
        << i;
    EXPECT_TRUE(head.contains("\r\nContent-Type: multipart/form-data; boundary=--------0xKhTmLbOuNdArY\r\n"))
        << i;
    // Tokens belong in the form's body only; neither the request line nor a header may show one.
    EXPECT_FALSE(head.contains("token")) << i;
    EXPECT_EQ(req.mid(head.size() + 4), GraphForm::PhotoForm(cases[i].token, "my photo.jpg", stored[i])) << i;
  }
}

// Such a row carries its token in plain text and its JPEG as text. It must still go out, with
// exactly the bytes that were stored: 30 x 20, not enlarged.
TEST_F(Queue, RowStoredTheOldWayIsPostedWithItsOwnTokenAndBytes) {
  setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "200").toLocal8Bit().constData(), 1);
  QByteArray jpeg;
  {
    // The inner block ends the buffer's life before the bytes it wrote are used.
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    picture(30, 20).save(&b, "JPEG", 100);
  }
  ASSERT_TRUE(
      db->execute("INSERT INTO FBQueue (Token, IsAlbum, IsPage, PageToken, ImageName, Image) "
                  "VALUES ('old-plain-token', 'False', 'False', '', 'old.jpg', CAST(? AS TEXT))",
                  {jpeg}));
  // Confirms that the row really holds text; if it had been stored as a blob, this case would show
  // nothing about old rows.
  ASSERT_EQ(db->select("SELECT typeof(Image) FROM FBQueue").text(1), "text");
  openGate();
  workOff();
  EXPECT_EQ(rows("FBQueue"), 0);
  const auto requests = peers::httpsRequests(tag);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].startsWith("POST /" + tag.toLatin1() + "/200/me/photos HTTP/1.1\r\n"));
  EXPECT_TRUE(requests[0].endsWith("\r\n\r\n" + GraphForm::PhotoForm("old-plain-token", "old.jpg", jpeg)));
}

TEST_F(Queue, GraphAnswersDecideWhetherThePhotoStays) {
  setenv("BRISOLA_HTTP_TIMEOUT", "2", 1);
  openGate();
  // The answer becomes part of the base address and tells the peer how to behave. 200 and 400
  // settle a photo, so its row goes; a 500 or a time-out may pass, so its row stays.
  const struct {
    const char* answer;
    int rowsLeft;
  } cases[] = {{"200", 0}, {"400", 0}, {"500", 1}, {"stall", 1}};
  for (const auto& c : cases) {
    db->execute("DELETE FROM FBQueue");
    MediaQueueModule::CloseSendMedia();  // a fresh sender: no pause left by the case before
    setenv("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, c.answer).toLocal8Bit().constData(), 1);
    sender()->QueueFacebook("t", "", "", picture(20, 20), "p.jpg", FBPropertiesRecord());
    settle();
    EXPECT_EQ(rows("FBQueue"), c.rowsLeft) << c.answer;
  }
  // One request for each of the four cases: none was tried a second time, not even the two whose
  // rows stayed.
  EXPECT_EQ(peers::httpsRequests(tag).size(), 4);
  EXPECT_EQ(recorder->count(), 0);
}

TEST_F(Queue, RefusalsAreLoggedWithStatusAddressAndGraphsMessage) {
  openGate();
  QStringList logged;
  std::mutex lock;
  platform::setLogSink([&](const QString& line) {
    std::lock_guard<std::mutex> g(lock);
    logged << line;
  });
  // In the expected text %1 stands for the port and %2 for the tag, filled in below. The first
  // body has Graph's JSON message, which must be quoted; the second is HTML, so the log has to say
  // that there was none.
  const struct {
    int status;
    QByteArray body;
    int rowsLeft;
    const char* says;
  } cases[] = {
      {400, R"({"error":{"message":"Invalid OAuth access token.","type":"OAuthException","code":190}})", 0,
       "(HTTP 400, https://127.0.0.1:%1/%2/script/me/photos: Invalid OAuth access token.); it was removed"},
      {500, "<html><body>Internal Server Error</body></html>", 1,
       "(HTTP 500, https://127.0.0.1:%1/%2/script/me/photos: no message from Graph); it stays queued"},
  };
  for (const auto& c : cases) {
    db->execute("DELETE FROM FBQueue");
    MediaQueueModule::CloseSendMedia();
    // A new tag for each case keeps its scripted answer and its address apart from those of the
    // case before.
    tag = peers::uniqueTag();
    const QString base = peers::httpsScript(tag, {{c.status, c.body, 0, "", true}});
    setenv("BRISOLA_GRAPH_BASE", base.toLocal8Bit().constData(), 1);
    {
      std::lock_guard<std::mutex> g(lock);
      logged.clear();
    }
    sender()->QueueFacebook("secret-token", "", "", picture(20, 20), "p.jpg", FBPropertiesRecord());
    settle();
    EXPECT_EQ(rows("FBQueue"), c.rowsLeft) << c.status;
    const QString port = QUrl(base).port() > 0 ? QString::number(QUrl(base).port()) : QString();
    // Held to the end of the round, so the list cannot change while its lines are checked.
    std::lock_guard<std::mutex> g(lock);
    const QStringList lines = logged.filter("p.jpg");
    ASSERT_EQ(lines.size(), 1) << logged.join("\n").toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromLatin1(c.says).arg(port, tag))) << lines[0].toStdString();
    for (const QString& line : logged) EXPECT_FALSE(line.contains("secret-token")) << line.toStdString();
  }
  platform::setLogSink({});
  EXPECT_EQ(recorder->count(), 0);
}

TEST_F(Queue, UnreadableRowIsRemovedAndTheQueueGoesOn) {
  // Written straight into the table because QueueMail takes a picture and could not store these
  // bytes. Being first in the table, the row would block the good one if the sender stopped at it.
  db->execute(
      "INSERT INTO EmailQueue (ToAddress, FromAddress, Subject, Body, ImageName, Image, SSL, "
      "SMTPServer, SMTPServerPort, UserName) VALUES (?, 'a@x', 's', 'b', 'bad.jpg', ?, 'True', "
      "'127.0.0.1', ?, 'brisola')",
      {tag + "-bad@example.org", QByteArray("not a picture"), QString::number(peers::smtpPort())});
  sender()->QueueMail(picture(40, 30), "good.jpg", mail(tag + "-good@example.org", peers::smtpPort()));
  settle();
  ASSERT_EQ(rows("EmailQueue"), 2);
  openGate();
  workOff();
  EXPECT_EQ(rows("EmailQueue"), 0);
  EXPECT_EQ(peers::smtpMails(tag + "-bad").size(), 0);
  EXPECT_EQ(peers::smtpMails(tag + "-good").size(), 1);
}

TEST_F(Queue, FailedInsertIsShownAndLeavesNoSecretBehind) {
  auto store = std::make_shared<platform::MemoryCredentialStore>();
  platform::setCredentialStore(store);
  // Opens the sender while both tables still exist, so that it is the inserts that meet the
  // missing ones.
  sender();
  ASSERT_TRUE(db->execute("DROP TABLE EmailQueue"));
  ASSERT_TRUE(db->execute("DROP TABLE FBQueue"));
  sender()->QueueMail(picture(20, 20), "a.jpg", mail(tag + "@example.org", peers::smtpPort()));
  FBPropertiesRecord fb;
  fb.PageToken = "page";
  sender()->QueueFacebook("user", "page", "", picture(20, 20), "b.jpg", fb);
  settle();
  const QStringList texts = recorder->texts();
  // Each failed insert shows two boxes, the database's error and then a general message, the
  // mail's pair before the photo's.
  ASSERT_EQ(texts.size(), 4);
  EXPECT_TRUE(texts[0].startsWith("Database Error: ")) << texts[0].toStdString();
  EXPECT_EQ(texts[1], "There was a problem saving your settings.");
  EXPECT_TRUE(texts[2].startsWith("Facebook Settings Error: ")) << texts[2].toStdString();
  EXPECT_EQ(texts[3], "There was a problem saving your Facebook settings.");
  // The mail's password and both tokens of the photo were handed over; with no row to refer to
  // them, none may remain in the store.
  EXPECT_EQ(store->size(), 0);
}

// Run by KillingTheProgramMidSendLosesNoRow in a child process.
TEST_F(Queue, DISABLED_ChildSendsToAStalledServer) {
  // The parent passes its configuration folder here. Without it the test skips itself, so running
  // the disabled tests by hand does no harm.
  const QByteArray config = qgetenv("BRISOLA_KILL_CONFIG");
  if (config.isEmpty()) GTEST_SKIP();
  MediaQueueModule::CloseSendMedia();
  App::Reset();
  // SetUp has already loaded a database in this process, so it is dropped above and loaded again
  // from the parent's folder, where the parent will look for the row.
  setenv("XDG_CONFIG_HOME", config.constData(), 1);
  App::FolderCheck();
  ASSERT_TRUE(App::LoadMediaQueueDB());
  openGate();
  MediaQueueModule::OpenSendMedia();
  MediaQueueModule::SendMedia()->QueueFacebook("t", "", "", picture(20, 20), "k.jpg", FBPropertiesRecord());
  // Keeps the process alive while the sender's thread waits for the server; the parent kills it
  // long before the minute is over.
  QThread::sleep(60);
}

// Starts this same program again to run only the disabled test above, kills it while its photo is
// being sent, then opens the database it leaves behind.
TEST_F(Queue, KillingTheProgramMidSendLosesNoRow) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("BRISOLA_KILL_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
  env.insert("BRISOLA_GRAPH_BASE", peers::httpsBase(tag, "stall"));
  env.insert("BRISOLA_HTTP_TIMEOUT", "60");
  child.setProcessEnvironment(env);
  child.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_also_run_disabled_tests", "--gtest_filter=Queue.DISABLED_ChildSendsToAStalledServer"});
  ASSERT_TRUE(child.waitForStarted());
  // Once the peer has the request, the child is in the middle of sending; killing it earlier might
  // hit it before the row was even stored. SIGKILL gives it no chance to clean up.
  ASSERT_TRUE(testsupport::waitFor([&] { return peers::httpsRequests(tag).size() == 1; }, 30000));
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  child.waitForFinished();
  MediaQueueModule::CloseSendMedia();
  App::Reset();
  ASSERT_TRUE(App::LoadMediaQueueDB());
  // Reads through a newly opened handle, so the count shows what is on disk after the kill.
  db = App::MediaQueueDB;
  EXPECT_EQ(rows("FBQueue"), 1);
}

// A test that leaves the sender running: the application object's end
// stops it (the process must end cleanly).
TEST(QueueLifetime, SenderLeftRunningEndsWithTheApplication) {
  MediaQueueModule::CloseSendMedia();  // as at start: no sender yet
  App::Reset();
  App::FolderCheck();
  ASSERT_TRUE(App::LoadMediaQueueDB());
  MediaQueueModule::OpenSendMedia();
  // This is a plain TEST without the fixture's TearDown, so nothing here closes the sender again.
  MediaQueueModule::SendMedia()->QueueMail(picture(10, 10), "x.jpg", SetupRecord());
  EXPECT_TRUE(MediaQueueModule::SendMedia()->WaitUntilIdle(30000));
}

// The scale is the larger of 960 / width and 960 / height, so neither side ends below 960. For
// 4000 x 3000 it is 0.32 and gives 1280 x 960; for 1 x 3 it is 960 and gives 960 x 2880. Small
// pictures are enlarged, and a null image stays null.
TEST(MasterResize, CoversTheSizeKeepingTheAspectRatio) {
  const struct {
    QSize in, out;
  } cases[] = {{{4000, 3000}, {1280, 960}},
               {{3000, 4000}, {960, 1280}},
               {{2000, 2000}, {960, 960}},
               {{500, 400}, {1200, 960}},
               {{1, 3}, {960, 2880}}};
  for (const auto& c : cases) {
    const QImage out = MediaQueueModule::MasterResize(QImage(c.in, QImage::Format_RGB32), 960, 960);
    EXPECT_EQ(out.size(), c.out) << c.in.width() << "x" << c.in.height();
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
  }
  EXPECT_TRUE(MediaQueueModule::MasterResize(QImage(), 960, 960).isNull());
}

TEST(NetworkCheck, GateOpensOnlyForTwoDifferentAddresses) {
  NetworkCheck::Reset();  // as at start: no check has run, the gate is closed
  // The open case comes first, so the second one also shows that a check shuts a gate that was
  // open.
  const struct {
    const char* hosts;
    bool open;
  } cases[] = {{"127.0.0.1,127.0.0.2", true},
               {"127.0.0.1,127.0.0.1", false},
               {"127.0.0.1,name.invalid", false},
               {"localhost", false}};
  for (const auto& c : cases) {
    setenv("BRISOLA_NETCHECK_HOSTS", c.hosts, 1);
    NetworkCheck check;
    // Called directly, so the check has finished in this thread when the result is read.
    check.Event_Run();
    // The leading :: is needed: inside a test, plain Setup would find the private member that
    // gtest declares to catch a misspelt SetUp.
    EXPECT_EQ(static_cast<bool>(::Setup.IsNetworkAvailable), c.open) << c.hosts;
  }
}

TEST(NetworkCheck, ClosedGateIsLookedAtAgainAtMostOnceAMinute) {
  NetworkCheck::Reset();  // as at start: no check has run, the gate is closed
  setenv("BRISOLA_NETCHECK_HOSTS", "127.0.0.1,127.0.0.1", 1);
  EXPECT_FALSE(NetworkCheck::RecheckIfDue());  // never checked: checks now
  setenv("BRISOLA_NETCHECK_HOSTS", "127.0.0.1,127.0.0.2", 1);
  // The hosts are good by now, yet the answer stays false because the minute since the last check
  // has not passed.
  EXPECT_FALSE(NetworkCheck::RecheckIfDue());  // too soon
  EXPECT_GT(NetworkCheck::SecondsUntilRecheck(), 50);
  // Check does not wait for the minute, so it finds the network at once; after that RecheckIfDue
  // reports the open gate.
  EXPECT_TRUE(NetworkCheck::Check());
  EXPECT_TRUE(NetworkCheck::RecheckIfDue());
}
