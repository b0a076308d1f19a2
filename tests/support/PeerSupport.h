#pragma once
// Access to the SMTP and HTTPS peers' state folders.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QProcess;

namespace peers {

struct StoredMail {
  QByteArray content;    // the message bytes as the server received them
  QJsonObject envelope;  // mail_from, rcpt_tos, auth
};

QString smtpDir();
int smtpPort();          // implicit TLS
int smtpStartTlsPort();  // plain, offers STARTTLS
QString smtpCert();
inline constexpr char kSmtpUser[] = "brisola";
inline constexpr char kSmtpPassword[] = "peer-secret";
// Mails whose envelope names a recipient containing tag, oldest first.
QList<StoredMail> smtpMails(const QString& tag, const QString& dir = smtpDir());

// A loopback port where nothing listens (yet).
int freePort();
// Starts an SMTP server of the test's own on `port`, with the shared peer's
// certificate (trusted by laterSmtpDir already), storing into `dir`.
// laterSmtpDir makes that folder before the server exists, so a program
// started earlier trusts the server to come.
QString laterSmtpDir();
bool startSmtp(QProcess& server, const QString& dir, int port);

QString httpsDir();
int httpsPort();
QString httpsCa();
// "https://127.0.0.1:<port>/<tag>/<answer>/", answer 200 | 400 | 500 |
// stall (the whole request read, never answered) | hold (the head read,
// never answered; see stuckBodySize)
QString httpsBase(const QString& tag, const QString& answer);
// A body size that cannot all go out to the "hold" answer, which never
// reads past the head: more than the loopback socket buffers can take in.
qsizetype stuckBodySize();
// Lets the peer take in and drop the bodies it holds for tag (once their
// senders are done with them).
void releaseHeld(const QString& tag);
// Raw requests recorded under tag, oldest first (the plain-HTTP web
// routes record there too).
QList<QByteArray> httpsRequests(const QString& tag);

// One answer of a scripted tag: status, body, a delay before answering,
// and, when match is not empty, only for a request line containing it.
// A repeated answer is never used up.
struct ScriptedAnswer {
  ScriptedAnswer(int status, QByteArray body, int delayMs = 0, QString match = {}, bool repeat = false)
      : status(status), body(std::move(body)), delayMs(delayMs), match(std::move(match)), repeat(repeat) {}
  int status;
  QByteArray body;
  int delayMs;
  QString match;
  bool repeat;
};
// Sets the answers of tag and returns "https://127.0.0.1:<port>/<tag>/script/".
QString httpsScript(const QString& tag, const QList<ScriptedAnswer>& answers);

// The plain-HTTP web routes of the same peer (the sign-in pages):
// "http://127.0.0.1:<port>/<tag>/<mode>", mode token | hop | never | closed.
QString webBase(const QString& tag, const QString& mode);
// The token the web routes hand out for tag.
QString webToken(const QString& tag);

// A unique name for this test process.
QString uniqueTag();
// Points BRISOLA_CA_FILE at a file holding the given PEM files.
void trustCertificates(const QStringList& pemFiles);

}  // namespace peers
