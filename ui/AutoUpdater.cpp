/*
 * Runs the update check on a thread of its own: it fetches a marker file, compares it with the
 * expected word, then fetches the version document and emits updateAvailable for each version that
 * sorts after the running one. startCheck fills in the addresses, connects the receiver and starts
 * the thread, which is deleted after it finishes. All checks share one abort flag and a locked set
 * of live objects, which abortAll uses to stop them and wait for their end.
 */
#include "ui/AutoUpdater.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <atomic>
#include <mutex>
#include <set>

#include "core/App.h"
#include "platform/HttpTransport.h"
#include "platform/NetSettings.h"

namespace {

// A version document or marker file is tiny; anything larger is not one.
constexpr qint64 kMaxBody = 1 << 20;

// Handed to every request by Fetch, so raising it once concerns all checks together.
std::atomic<bool> gAbort{false};
// Guards gRunning; it is never held while waiting for a thread.
std::mutex gRunningLock;
std::set<AutoUpdater*> gRunning;

QString envOr(const char* name, const QString& fallback) {
  const QByteArray v = qgetenv(name);
  return v.isEmpty() ? fallback : QString::fromUtf8(v);
}

}  // namespace

// Registered from construction, not from start(); waiting for a thread that was never started
// returns at once.
AutoUpdater::AutoUpdater(QObject* parent) : QThread(parent) {
  std::lock_guard<std::mutex> g(gRunningLock);
  gRunning.insert(this);
}

// The inner block releases the lock before wait(), so other checks can register or leave
// meanwhile.
AutoUpdater::~AutoUpdater() {
  {
    std::lock_guard<std::mutex> g(gRunningLock);
    gRunning.erase(this);
  }
  wait();
}

QString AutoUpdater::updateBase() {
  // Trailing slashes are dropped because the callers append paths that begin with one.
  QString base = envOr("BRISOLA_UPDATE_BASE", QStringLiteral("https://update.brisola.example"));
  while (base.endsWith('/')) base.chop(1);
  return base;
}

QString AutoUpdater::markerWord() {
  return envOr("BRISOLA_UPDATE_MARKER", QStringLiteral("brisolaupdatesok"));
}

QString AutoUpdater::downloadUrl() {
#ifdef Q_OS_WIN
  const QString package = QStringLiteral("/downloads/brisolawin.zip");
#else
  const QString package = QStringLiteral("/downloads/brisolamacos.zip");
#endif
  // The override replaces the whole address, package path included.
  return envOr("BRISOLA_UPDATE_DOWNLOAD", updateBase() + package);
}

int AutoUpdater::timeoutSeconds() { return platform::networkTimeoutSeconds(); }

QString AutoUpdater::ShortVersion() { return QStringLiteral(BRISOLA_VERSION_TEXT); }

AutoUpdater* AutoUpdater::startCheck(QObject* receiver, const char* slot) {
  // It has no parent and goes through deleteLater once finished, so callers must not keep the
  // returned pointer. The addresses are set before start() because the new thread reads them
  // without a lock.
  auto* u = new AutoUpdater();
  u->urltext = markerWord();
  u->urltest = updateBase() + "/xml/who.txt";
  u->updateurl = updateBase() + "/xml/brisola.xml";
  // The signal is emitted on the worker thread; the queued connection runs the slot in the
  // receiver's thread.
  if (receiver) connect(u, SIGNAL(updateAvailable()), receiver, slot, Qt::QueuedConnection);
  connect(u, &QThread::finished, u, &QObject::deleteLater);
  u->start(QThread::LowPriority);
  return u;
}

void AutoUpdater::abortAll() {
  // The flag goes up before the waiting starts and down after it, so that later checks can run
  // again. The set is copied because the waits must not hold the lock.
  gAbort = true;
  std::set<AutoUpdater*> running;
  {
    std::lock_guard<std::mutex> g(gRunningLock);
    running = gRunning;
  }
  for (AutoUpdater* u : running) u->wait();
  gAbort = false;
}

void AutoUpdater::run() {
  // An exception that left run() would terminate the program.
  try {
    Event_Run();
  } catch (...) {
    // Whatever goes wrong while checking for an update ends up in the crash
    // report, not the program.
    App::ReportCurrentException();
  }
}

std::optional<QByteArray> AutoUpdater::Fetch(const QString& url) {
  const platform::HttpResult r = platform::HttpTransport::get(url, &gAbort);
  // An empty 2xx body is still returned, so Event_Run tests for emptiness itself. A body of
  // exactly 1048576 bytes passes.
  if (!r.transferred || r.status < 200 || r.status > 299 || r.body.size() > kMaxBody) return std::nullopt;
  return r.body;
}

QStringList AutoUpdater::announcedVersions(const QByteArray& document) {
  // The first five bytes as received (a byte-order mark is not skipped).
  if (document.left(5).toLower() != QByteArrayLiteral("<?xml")) return {};
  // The reader gets this same string, so its character offsets can be used as positions in it.
  const QString text = QString::fromUtf8(document);
  QXmlStreamReader xml(text);
  QStringList found;
  // The root element is at depth 1 and its children at 2; the count drops only after an end tag
  // has been handled.
  int depth = 0;
  qint64 versionStart = -1;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // A direct child of the root element named "version". Its start tag
      // ends where the reader stands; it begins at the last "<" before that
      // ("<" cannot occur inside a tag).
      if (depth == 2 && xml.name().compare(QLatin1String("version"), Qt::CaseInsensitive) == 0)
        versionStart = text.lastIndexOf(QLatin1Char('<'), xml.characterOffset() - 1);
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 2 && versionStart >= 0) {
        // The element as written: opening tag, version text, closing tag.
        const QString element = text.mid(versionStart, xml.characterOffset() - versionStart);
        // Cuts the closing tag's 10 characters, then the opening tag's 9: a 22-character element
        // keeps 12, then 3, such as "2.1". The lengths are fixed, so the tags must be written
        // without attributes or spaces.
        const qsizetype keep = element.size() - 10;
        QString version = keep > 0 ? element.left(keep) : QString();
        const qsizetype rest = version.size() - 9;
        version = rest > 0 ? version.right(rest) : QString();
        found << version;
        versionStart = -1;
      }
      --depth;
    }
  }
  // A document that breaks off or is malformed announces nothing, even if versions were found
  // before the error.
  if (xml.hasError()) return {};
  return found;
}

bool AutoUpdater::isNewer(const QString& current, const QString& announced) {
  // Compared as text, character by character: "2.0" sorts before "2.1", and equal texts are not
  // newer.
  return QString::compare(current, announced, Qt::CaseInsensitive) < 0;
}

void AutoUpdater::Event_Run() {
  if (urltest.isEmpty()) return;
  const auto marker = Fetch(urltest);
  if (!marker || marker->isEmpty()) return;
  // The whole file must match apart from case; even a trailing line break ends the check.
  if (QString::fromUtf8(*marker).compare(urltext, Qt::CaseInsensitive) != 0) return;
  if (updateurl.isEmpty()) return;
  const auto document = Fetch(updateurl);
  if (!document || document->isEmpty()) return;
  const QString current = ShortVersion();
  for (const QString& announced : announcedVersions(*document)) {
    // Several newer versions emit several signals, so the receiving slot must bear being called
    // repeatedly.
    if (isNewer(current, announced)) emit updateAvailable();
  }
}
