#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {

QString homeDir() { return QString::fromLocal8Bit(qgetenv("HOME")); }
QString binaryDir() { return QStringLiteral(BRISOLA_BINARY_DIR); }
QString fixtureDir() { return QStringLiteral(BRISOLA_FIXTURE_DIR); }
QString fixturePath(const QString& name) { return fixtureDir() + QLatin1Char('/') + name; }

QString peerDir(const QString& name) {
  QByteArray base = qgetenv("BRISOLA_PEER_DIR");
  QString dir = base.isEmpty() ? binaryDir() + QStringLiteral("/peers") : QString::fromLocal8Bit(base);
  return dir + QLatin1Char('/') + name;
}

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
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    if (exitCode) *exitCode = -1;
    return p.readAllStandardOutput();
  }
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  if (standardError) *standardError = p.readAllStandardError();
  return p.readAllStandardOutput();
}

}  // namespace testsupport
