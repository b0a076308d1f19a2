/*
 * Gives tests their paths, whole-file reading and writing, child processes, a log capture and an
 * event-loop wait. Paths come from the environment or from build-time macros. The secret service
 * peer drives its start and stop scripts through runProgram, then reads the bus address from a
 * file in its state folder. A case run in a child is this same executable started again, marked by
 * an environment variable that inChildCase looks for.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <utility>

#include "platform/Log.h"

namespace testsupport {

QString homeDir() { return QString::fromLocal8Bit(qgetenv("HOME")); }
QString binaryDir() { return QStringLiteral(BRISOLA_BINARY_DIR); }
QString fixtureDir() { return QStringLiteral(BRISOLA_FIXTURE_DIR); }
QString fixturePath(const QString& name) { return fixtureDir() + QLatin1Char('/') + name; }

QString peerDir(const QString& name) {
  QByteArray base = qgetenv("BRISOLA_PEER_DIR");
  // An empty variable counts as unset, so the path built in at compile time applies.
  QString dir = base.isEmpty() ? QStringLiteral(BRISOLA_PEER_STATE) : QString::fromLocal8Bit(base);
  return dir + QLatin1Char('/') + name;
}

QString todaysLogPath() {
  const QDate d = QDate::currentDate();
  // Month and day carry no leading zero: 5 March 2024 gives "2024-3-5".
  return homeDir() + QStringLiteral("/Documents/Brisola 1.5 Logs/Brisola 1.5 Log %1-%2-%3.Log")
                         .arg(d.year())
                         .arg(d.month())
                         .arg(d.day());
}

QString todaysLog() { return QString::fromUtf8(readFile(todaysLogPath())); }

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

QByteArray runProgram(const QString& program, const QStringList& args, int* exitCode, int timeoutMs,
                      QByteArray* standardError) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(10000)) {
    if (exitCode) *exitCode = -1;
    return {};
  }
  // End of input at once, so a program that reads its standard input does not wait until the
  // timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    if (exitCode) *exitCode = -1;
    return p.readAllStandardOutput();
  }
  // A crash also gives -1, so callers can tell it from a normal exit with a code of its own.
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  if (standardError) *standardError = p.readAllStandardError();
  return p.readAllStandardOutput();
}

bool inChildCase() { return !qEnvironmentVariableIsEmpty("BRISOLA_CHILD_CASE"); }

bool runCaseInChild(const QString& fullName, QByteArray* output, int timeoutMs) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("BRISOLA_CHILD_CASE"), fullName);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                        QStringLiteral("--gtest_filter=") + fullName});
  const bool finished = child.waitForFinished(timeoutMs);
  if (!finished) child.kill();
  child.waitForFinished();
  const QByteArray out = child.readAll();
  if (output) *output = out;
  // The exit code alone is not enough: googletest also exits with 0 when the filter matches no
  // case or the case skips itself. Only a pass prints the OK line with the name.
  return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
         out.contains(QByteArray("[       OK ] ") + fullName.toUtf8());
}

SecretServicePeer::SecretServicePeer(QString state) : state_(std::move(state)) {}

SecretServicePeer::~SecretServicePeer() { stop(); }

QByteArray SecretServicePeer::start(bool keepKeyring) {
  // The script inherits this variable from the test process; it is unset after the run so that a
  // later start without keepKeyring does not see it.
  if (keepKeyring) qputenv("BRISOLA_SECRETS_KEEP", "1");
  int rc = -1;
  runProgram(QStringLiteral(BRISOLA_PEERS_SCRIPT_DIR "/secrets-start.sh"), {state_}, &rc);
  qunsetenv("BRISOLA_SECRETS_KEEP");
  return rc == 0 ? readFile(state_ + QStringLiteral("/bus-address")).trimmed() : QByteArray();
}

void SecretServicePeer::stop() {
  runProgram(QStringLiteral(BRISOLA_PEERS_SCRIPT_DIR "/secrets-stop.sh"), {state_});
}

LogCapture::LogCapture() {
  platform::setLogSink([this](const QString& line) {
    std::lock_guard<std::mutex> hold(lock_);
    lines << line;
  });
}

// The sink holds a pointer to this object, so it is replaced before lines and lock_ are destroyed.
LogCapture::~LogCapture() { platform::setLogSink({}); }

bool waitFor(const std::function<bool()>& predicate, int ms, int pollMs) {
  const QDeadlineTimer deadline(ms);
  // The predicate is tested before the deadline, so it runs at least once even with ms of 0, and
  // once more after the last wait.
  while (!predicate()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(pollMs);
  }
  return true;
}

}  // namespace testsupport
