/*
 * Gives tests their way to the SMTP and HTTPS peers, which run as separate processes, through
 * files in a state folder per peer. Ports, certificates, stored mails and recorded requests are
 * read from there; scripted answers and release marks are written there for the HTTPS peer. A tag
 * ties it together: it goes into a recipient address or a URL path, and the same tag later picks
 * out that test's mails or requests. For a server that starts late, laterSmtpDir comes before
 * startSmtp, as it supplies the folder and certificate.
 */
#include "support/PeerSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>
#include <cstdlib>

#include "support/TestSupport.h"

namespace peers {
namespace {

// Text that is no number, empty text included, gives port 0.
int readPort(const QString& file) { return testsupport::readFile(file).trimmed().toInt(); }

}  // namespace

QString smtpDir() { return testsupport::peerDir("smtp"); }
int smtpPort() { return readPort(smtpDir() + "/port"); }
int smtpStartTlsPort() { return readPort(smtpDir() + "/starttls_port"); }
QString smtpCert() { return smtpDir() + "/cert.pem"; }

QList<StoredMail> smtpMails(const QString& tag, const QString& dir) {
  QList<StoredMail> out;
  QDir mail(dir + "/mail");
  for (const QString& name : mail.entryList({"*.eml"}, QDir::Files, QDir::Name)) {
    // Dropping the four characters of ".eml" leaves the name shared with the envelope: a.eml goes
    // with a.json. An envelope that does not parse has no recipients, so its mail is left out.
    const QString base = mail.filePath(name.chopped(4));
    const QJsonObject env = QJsonDocument::fromJson(testsupport::readFile(base + ".json")).object();
    bool match = false;
    for (const QJsonValue& r : env.value("rcpt_tos").toArray()) match = match || r.toString().contains(tag);
    if (match) out.append({testsupport::readFile(base + ".eml"), env});
  }
  return out;
}

int freePort() {
  QProcess p;
  // Binding to port 0 lets the kernel pick an unused port; the socket closes as the interpreter
  // exits, so nothing listens there on return. If the interpreter fails, the result is 0.
  p.start("/usr/bin/python3",
          {"-c", "import socket;s=socket.socket();s.bind(('127.0.0.1',0));print(s.getsockname()[1])"});
  p.waitForFinished();
  return p.readAllStandardOutput().trimmed().toInt();
}

QString laterSmtpDir() {
  const QString dir = testsupport::homeDir() + "/smtp";
  QDir().mkpath(dir);
  QFile::copy(smtpDir() + "/cert.pem", dir + "/cert.pem");
  QFile::copy(smtpDir() + "/key.pem", dir + "/key.pem");
  trustCertificates({dir + "/cert.pem"});
  return dir;
}

bool startSmtp(QProcess& server, const QString& dir, int port) {
  server.start("/usr/bin/python3",
               {BRISOLA_SOURCE_DIR "/tests/peers/smtp_peer.py", dir, "--port", QString::number(port)});
  // The port file is the sign that the server is up, so `dir` must not hold one beforehand.
  return testsupport::waitFor([&] { return QFileInfo::exists(dir + "/port"); });
}

QString httpsDir() { return testsupport::peerDir("https"); }
int httpsPort() { return readPort(httpsDir() + "/port"); }
QString httpsCa() { return httpsDir() + "/ca.pem"; }
QString httpsBase(const QString& tag, const QString& answer) {
  return QStringLiteral("https://127.0.0.1:%1/%2/%3/").arg(httpsPort()).arg(tag, answer);
}

namespace {

// One of the three values of a tcp_wmem or tcp_rmem setting.
qsizetype tcpBufferSetting(const char* name, int index, qsizetype otherwise) {
  // The kernel separates the values with tabs; simplified() makes them single spaces, so
  // "4096\t131072\t6291456" splits into three and index 1 gives 131072.
  const QList<QByteArray> values =
      testsupport::readFile(QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(name))
          .simplified()
          .split(' ');
  bool ok = false;
  const qsizetype value = values.size() == 3 ? values[index].toLongLong(&ok) : 0;
  return ok && value > 0 ? value : otherwise;
}

}  // namespace

// With both fallbacks this comes to 4194304 + 131072 + 2097152 = 6422528 bytes.
qsizetype stuckBodySize() {
  // The sender's buffer grows at most to tcp_wmem's largest value; the
  // peer's stays at tcp_rmem's starting one, since only reading grows it.
  // Beyond both, a margin for the TLS and HTTP client's own buffers.
  return tcpBufferSetting("tcp_wmem", 2, 4 * 1024 * 1024) + tcpBufferSetting("tcp_rmem", 1, 128 * 1024) +
         2 * 1024 * 1024;
}

void releaseHeld(const QString& tag) { testsupport::writeFile(httpsDir() + "/released/" + tag, {}); }

QList<QByteArray> httpsRequests(const QString& tag) {
  QList<QByteArray> out;
  QDir dir(httpsDir() + "/requests/" + tag);
  for (const QString& name : dir.entryList({"*.bin"}, QDir::Files, QDir::Name))
    out.append(testsupport::readFile(dir.filePath(name)));
  return out;
}

QString httpsScript(const QString& tag, const QList<ScriptedAnswer>& answers) {
  QJsonArray list;
  for (const ScriptedAnswer& a : answers) {
    QJsonObject o;
    o.insert("status", a.status);
    // The body travels as JSON text, so it has to be valid UTF-8 to arrive unchanged.
    o.insert("body", QString::fromUtf8(a.body));
    o.insert("delay_ms", a.delayMs);
    o.insert("match", a.match);
    o.insert("repeat", a.repeat);
    list.append(o);
  }
  testsupport::writeFile(httpsDir() + "/scripts/" + tag + ".json", QJsonDocument(list).toJson());
  return httpsBase(tag, "script");
}

QString webBase(const QString& tag, const QString& mode) {
  return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(readPort(httpsDir() + "/http_port")).arg(tag, mode);
}

QString webToken(const QString& tag) { return "EAA" + tag + "ZD9"; }

// Id128 is plain hex without braces or dashes, so the 13-character tag fits URL paths and file
// names as it is.
QString uniqueTag() { return "t" + QUuid::createUuid().toString(QUuid::Id128).left(12); }

void trustCertificates(const QStringList& pemFiles) {
  QByteArray all;
  for (const QString& f : pemFiles) all += testsupport::readFile(f) + "\n";
  const QString path = testsupport::homeDir() + "/trusted.pem";
  // One file holds the whole list, and laterSmtpDir writes it too: pass every certificate needed
  // in a single call.
  testsupport::writeFile(path, all);
  setenv("BRISOLA_CA_FILE", path.toLocal8Bit().constData(), 1);
}

}  // namespace peers
