/*
 * Drives the SMTP, HTTP and DNS code over real sockets against loopback peers and judges it by two
 * views: the result the caller gets and what the peer recorded. A fresh tag goes into the mail
 * addresses or the URL, and the peer's records are looked up by that tag, so one case does not
 * count another's traffic. Trusted certificates and environment variables belong to the whole
 * process and outlive a case. A case that depends on them therefore sets them before its first
 * request.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <thread>

#include "platform/Dns.h"
#include "platform/HttpTransport.h"
#include "platform/SmtpTransport.h"
#include "sharing/EmailMessage.h"
#include "support/PeerSupport.h"

using platform::SmtpResult;

namespace {

// Both recipients start with the tag, so a lookup by tag finds the mail. It is still one message
// with two envelope recipients, which is why a delivery counts as 1 and not 2.
platform::SmtpRequest mailTo(const QString& tag, int port, bool implicitTls) {
  platform::SmtpRequest r;
  r.server = "127.0.0.1";
  r.port = port;
  r.implicitTls = implicitTls;
  r.userName = peers::kSmtpUser;
  r.password = peers::kSmtpPassword;
  r.from = "booth@example.org";
  r.recipients = {tag + "-1@example.org", tag + "-2@example.org"};
  // The text includes a line that starts with a dot, a character SMTP treats specially in that
  // position.
  r.message = EmailMessage::Build(r.recipients, r.from, "Photo", "Hi\r\n.leading dot\r\n", "a.jpg",
                                  QByteArray("\xFF\xD8 jpeg \xFF\xD9"), QDateTime::currentDateTime());
  return r;
}

// A TCP socket bound to a free loopback port; port receives the port.
int boundLoopbackSocket(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the kernel to pick a free one; getsockname
  // below reads back its choice.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the caller gets -1 and its port variable keeps its old value.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// A loopback port nobody listens on.
int closedPort() {
  int port = 0;
  // The socket was bound but never listened, so once it is closed a connection to that port is
  // refused.
  close(boundLoopbackSocket(&port));
  return port;
}

}  // namespace

TEST(SmtpTransport, ImplicitTlsDeliversTheBytesWithTheirEnvelope) {
  peers::trustCertificates({peers::smtpCert()});
  const QString tag = peers::uniqueTag();
  const platform::SmtpRequest r = mailTo(tag, peers::smtpPort(), true);
  const SmtpResult res = platform::SmtpTransport::send(r);
  ASSERT_EQ(res.outcome, SmtpResult::Outcome::Sent) << res.error.toStdString();
  const auto mails = peers::smtpMails(tag);
  ASSERT_EQ(mails.size(), 1);
  // Compares the stored content byte for byte, so a changed line ending, dot or attachment byte
  // would show here.
  EXPECT_EQ(mails[0].content, r.message);
  EXPECT_EQ(mails[0].envelope.value("mail_from").toString(), "booth@example.org");
  EXPECT_EQ(mails[0].envelope.value("rcpt_tos").toVariant().toStringList(), r.recipients);
  EXPECT_EQ(mails[0].envelope.value("auth").toString(), "brisola");
}

TEST(SmtpTransport, WithoutSslThePasswordGoesOnlyAfterStartTls) {
  peers::trustCertificates({peers::smtpCert()});
  const QString tag = peers::uniqueTag();
  // The peer's plain port refuses AUTH before STARTTLS, so a delivery proves
  // the upgrade happened.
  const SmtpResult res = platform::SmtpTransport::send(mailTo(tag, peers::smtpStartTlsPort(), false));
  ASSERT_EQ(res.outcome, SmtpResult::Outcome::Sent) << res.error.toStdString();
  EXPECT_EQ(peers::smtpMails(tag).size(), 1);
}

TEST(SmtpTransport, WrongPasswordIsARefusalWithTheServersReply) {
  peers::trustCertificates({peers::smtpCert()});
  platform::SmtpRequest r = mailTo(peers::uniqueTag(), peers::smtpPort(), true);
  r.password = "wrong";
  const SmtpResult res = platform::SmtpTransport::send(r);
  EXPECT_EQ(res.outcome, SmtpResult::Outcome::Refused);
  // 535 is SMTP's reply for failed authentication. The code and the text after it are reported
  // separately, so the text does not repeat the number.
  EXPECT_EQ(res.replyCode, 535);
  EXPECT_EQ(res.replyText, "5.7.8 Authentication credentials invalid");
}

TEST(SmtpTransport, UnreachableOrUntrustedServerIsTransient) {
  peers::trustCertificates({peers::smtpCert()});
  const SmtpResult closed = platform::SmtpTransport::send(mailTo("x", closedPort(), true));
  EXPECT_EQ(closed.outcome, SmtpResult::Outcome::Transient);
  // No server spoke, so there is no reply code to report; 0 stands for that.
  EXPECT_EQ(closed.replyCode, 0);

  // The same running server is now used with nothing trusted, so the certificate is the only
  // obstacle. The empty mailbox below shows that delivery did not go ahead regardless.
  peers::trustCertificates({});
  const QString tag = peers::uniqueTag();
  const SmtpResult untrusted = platform::SmtpTransport::send(mailTo(tag, peers::smtpPort(), true));
  EXPECT_EQ(untrusted.outcome, SmtpResult::Outcome::Transient);
  EXPECT_TRUE(peers::smtpMails(tag).isEmpty());
}

TEST(SmtpTransport, AddressesCannotCarryCommands) {
  peers::trustCertificates({peers::smtpCert()});
  const QString tag = peers::uniqueTag();
  platform::SmtpRequest r = mailTo(tag, peers::smtpPort(), true);
  r.from = "booth@example.org>\r\nRCPT TO:<" + tag + "-extra@example.org";
  const SmtpResult res = platform::SmtpTransport::send(r);
  EXPECT_EQ(res.outcome, SmtpResult::Outcome::Refused);
  EXPECT_TRUE(peers::smtpMails(tag).isEmpty());
}

TEST(HttpTransport, PostCarriesTheBodyAndReportsTheStatus) {
  peers::trustCertificates({peers::httpsCa()});
  const QString tag = peers::uniqueTag();
  // The explicit length carries the body past its zero byte; without it QByteArray would stop
  // after the 13 bytes before it.
  const QByteArray body("----x\r\nbinary\0body", 17);
  for (const QString answer : {"200", "400", "500"}) {
    const platform::HttpResult res = platform::HttpTransport::post(
        peers::httpsBase(tag, answer) + "me/photos", body, "multipart/form-data; boundary=x");
    // An error status still counts as transferred: the flag tells whether an answer came, and
    // status tells which one.
    ASSERT_TRUE(res.transferred) << res.error.toStdString();
    EXPECT_EQ(res.status, answer.toInt());
  }
  const auto requests = peers::httpsRequests(tag);
  ASSERT_EQ(requests.size(), 3);
  EXPECT_TRUE(requests[0].startsWith("POST /" + tag.toUtf8() + "/200/me/photos HTTP/1.1\r\n"));
  EXPECT_TRUE(requests[0].contains("\r\nContent-Type: multipart/form-data; boundary=x\r\n"));
  EXPECT_TRUE(requests[0].endsWith("\r\n\r\n" + body));
}

TEST(HttpTransport, StalledOrUntrustedServerGivesNoAnswer) {
  setenv("BRISOLA_HTTP_TIMEOUT", "2", 1);
  peers::trustCertificates({peers::httpsCa()});
  const platform::HttpResult stalled = platform::HttpTransport::post(
      peers::httpsBase(peers::uniqueTag(), "stall") + "me/photos", "x", "text/plain");
  EXPECT_FALSE(stalled.transferred);
  EXPECT_EQ(stalled.status, 0);

  peers::trustCertificates({});
  const QString tag = peers::uniqueTag();
  const platform::HttpResult untrusted =
      platform::HttpTransport::post(peers::httpsBase(tag, "200") + "me/photos", "x", "text/plain");
  EXPECT_FALSE(untrusted.transferred);
  // The certificate is rejected during the TLS handshake, before any HTTP is sent, so the peer has
  // no request to record.
  EXPECT_TRUE(peers::httpsRequests(tag).isEmpty());
}

TEST(HttpTransport, BodySentIsReportedOnceWhenTheLastByteHasGoneOut) {
  setenv("BRISOLA_HTTP_TIMEOUT", "2", 1);
  peers::trustCertificates({peers::httpsCa()});
  const QByteArray body(3 * 1024 * 1024, 'b');
  const QString holdTag = peers::uniqueTag();
  // Each row pairs a URL and body with the number of callback calls expected. An empty body still
  // counts as sent and gives 1.
  struct Case {
    QString url;
    QByteArray body;
    int reports;
  } cases[] = {
      {peers::httpsBase(peers::uniqueTag(), "200") + "me/photos", body, 1},
      {peers::httpsBase(peers::uniqueTag(), "200") + "me/photos", QByteArray(), 1},
      // Sent, but never answered: the body still went out.
      {peers::httpsBase(peers::uniqueTag(), "stall") + "me/photos", body, 1},
      // Never wholly taken in: not sent.
      {peers::httpsBase(holdTag, "hold") + "me/photos", QByteArray(peers::stuckBodySize(), 'b'), 0},
      {QStringLiteral("https://127.0.0.1:%1/me/photos").arg(closedPort()), body, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0 for each row, so a second call within one transfer would show as 2 and not be
    // hidden in a running total.
    int reports = 0;
    const platform::HttpResult res =
        platform::HttpTransport::post(c.url, c.body, "image/jpeg", nullptr, [&] { ++reports; });
    EXPECT_EQ(reports, c.reports) << c.url.toStdString() << " " << res.error.toStdString();
  }
  peers::releaseHeld(holdTag);
}

TEST(HttpTransport, CancelEndsATransferAtOnce) {
  peers::trustCertificates({peers::httpsCa()});
  // Set before the transfer starts, so the stalling peer's silence need not run into the timeout.
  std::atomic<bool> cancel{true};
  const platform::HttpResult res = platform::HttpTransport::post(
      peers::httpsBase(peers::uniqueTag(), "stall") + "me/photos", "x", "text/plain", &cancel);
  EXPECT_FALSE(res.transferred);
}

// The program's own outside connections go through the proxy the operator's
// shell names, as libcurl's do by default: the proxy is asked to CONNECT to
// the host (here a loopback stand-in that records the request and refuses).
TEST(HttpTransport, OutsideRequestsGoThroughTheShellsProxy) {
  int port = 0;
  const int fd = boundLoopbackSocket(&port);
  ASSERT_GE(fd, 0);
  // Listening starts before the thread and the request, so a connection that comes before accept
  // waits in the backlog and is not refused.
  ASSERT_EQ(listen(fd, 1), 0);
  QByteArray asked;
  std::thread proxy([&] {
    const int c = accept(fd, nullptr, nullptr);
    if (c < 0) return;
    char buf[4096];
    // The request can arrive in several pieces; reading goes on to the blank line that ends the
    // headers, or until the client closes.
    while (!asked.contains("\r\n\r\n")) {
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      asked.append(buf, n);
    }
    const char refusal[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
    (void)!write(c, refusal, sizeof refusal - 1);
    close(c);
  });
  setenv("BRISOLA_HTTP_TIMEOUT", "5", 1);
  // Either variable could exempt the host from the proxy, and the request would then bypass the
  // listener.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  setenv("https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(port).toLatin1().constData(), 1);
  const platform::HttpResult res = platform::HttpTransport::get("https://update.example.invalid/check");
  // Wakes the thread if it is still blocked in accept because no connection came; otherwise join
  // would hang. The join also has to precede the reading of asked, which the thread writes without
  // a lock.
  shutdown(fd, SHUT_RDWR);
  proxy.join();
  close(fd);
  EXPECT_FALSE(res.transferred);
  EXPECT_TRUE(asked.startsWith("CONNECT update.example.invalid:443 HTTP/1.1\r\n")) << asked.toStdString();
}

TEST(Dns, ResolvesNamesAndGivesNothingForUnknownOnes) {
  EXPECT_EQ(platform::resolveHostAddress("127.0.0.2"), "127.0.0.2");
  EXPECT_EQ(platform::resolveHostAddress("localhost"), "127.0.0.1");
  // The .invalid domain is reserved never to resolve, so this holds on any network; failure comes
  // back as an empty string.
  EXPECT_EQ(platform::resolveHostAddress("name.invalid"), "");
  EXPECT_EQ(platform::resolveHostAddress(""), "");
}
