#pragma once
// Access to the SMTP and HTTPS peers' state folders.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/Setup.h"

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
// The e-mail settings of a process sending through 127.0.0.1:port with the
// peer's user and password.
SetupRecord mailSettings(const QString& to, int port, const QString& subject);

QString httpsDir();
int httpsPort();
QString httpsCa();
// "https://127.0.0.1:<port>/<tag>/<answer>/"
QString httpsBase(const QString& tag, const QString& answer);
// Raw requests recorded under tag, oldest first.
QList<QByteArray> httpsRequests(const QString& tag);

// A unique name for this test process.
QString uniqueTag();
// Points BRISOLA_CA_FILE at a file holding the given PEM files.
void trustCertificates(const QStringList& pemFiles);
// Waits up to ms for predicate; true when it held.
bool waitFor(const std::function<bool()>& predicate, int ms = 20000);

}  // namespace peers
