#pragma once
// Helpers shared by every test executable.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace testsupport {

// The fresh temporary home this test process runs in (HOME, XDG_*).
QString homeDir();

// Build tree and fixture folders.
QString binaryDir();
QString fixtureDir();
QString fixturePath(const QString& name);

// Folder where a peer fixture keeps its state (a short folder of the build
// tree's own under /tmp, see cmake/Brisola.cmake).
QString peerDir(const QString& name);

// The program's daily log of today in the test home, and what it holds so
// far (empty when there is none).
QString todaysLogPath();
QString todaysLog();

// Reads a whole file; empty on failure.
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs a program with an argument list (never a shell line) and returns its
// standard output; exitCode receives the exit status (-1 if it did not run).
QByteArray runProgram(const QString& program, const QStringList& args, int* exitCode = nullptr,
                      int timeoutMs = 60000, QByteArray* standardError = nullptr);

// Runs one case of this executable (usually a DISABLED_ one, which skips
// itself unless BRISOLA_CHILD_CASE is set) in a child process, for a case
// that changes what a process keeps for its lifetime (its processor
// affinity, its address-space cap). True when it ran and passed; output
// receives what it printed.
bool runCaseInChild(const QString& fullName, QByteArray* output = nullptr, int timeoutMs = 120000);

// Whether this process is the child runCaseInChild started.
bool inChildCase();

// Collects the program's log lines while alive (the log's sink; any thread
// may log). Read `lines` once the work that logs has ended.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  QStringList lines;

 private:
  std::mutex lock_;
};

// A secret service (session bus and keyring daemon) that one case starts in
// a state folder of its own, stopped and started again over the same keyring
// as the case needs, and stopped however the case ends.
class SecretServicePeer {
 public:
  explicit SecretServicePeer(QString state);
  ~SecretServicePeer();
  SecretServicePeer(const SecretServicePeer&) = delete;
  SecretServicePeer& operator=(const SecretServicePeer&) = delete;
  // Starts it (over the keyring it had, with keepKeyring) and returns its bus
  // address; empty when it did not come up.
  QByteArray start(bool keepKeyring = false);
  void stop();

 private:
  QString state_;
};

// Lets the event loop run, looking every pollMs, until predicate holds or ms
// have passed; whether it held.
bool waitFor(const std::function<bool()>& predicate, int ms = 20000, int pollMs = 20);

}  // namespace testsupport
