// The latency of one camera picture through the running program: a
// 24-megapixel camera JPEG is renamed into the watch folder of a plain
// 6 x 4 process that prints on the "PDF" queue of a private cupsd, and the
// time until cupsd has accepted the job (its document file appears in the
// spool) is measured; also when the composite appears, which shows how much
// of the time is the watch-folder scan's wait (a file is taken only when a
// second scan finds it unchanged, 250 ms and one pass after the first).
// Each job's id (from its document file's name) must be the one the
// program's daily log gives for that copy.
// Median of 10 drops (target: under 0.8 s on an idle machine).
// BRISOLA_BENCH_SMOKE=1 makes it two drops of a small picture.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/App.h"
#include "core/Setup.h"
#include "platform/Database.h"
#include "tests/engine/PassFixture.h"

namespace {

bool smoke() { return qEnvironmentVariableIsSet("BRISOLA_BENCH_SMOKE"); }

bool waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::usleep(500);
  }
  return true;
}

QByteArray cameraJpeg(QSize s) {
  QImage img(s, QImage::Format_RGB32);
  auto* rng = QRandomGenerator::global();
  for (int y = 0; y < s.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < s.width(); ++x) {
      const int n = int(rng->bounded(24));
      line[x] = qRgb(90 + n + x * 60 / s.width(), 120 + n, 150 + n - y * 60 / s.height());
    }
  }
  return passfixture::encoded(img, "JPG", 92);
}

// The document files of the jobs cupsd holds: it writes one as it accepts a
// job (the control file may wait for its next state save).
QSet<QString> jobFiles(const QDir& spool) {
  const QStringList names = spool.entryList({QStringLiteral("d*")}, QDir::Files);
  return QSet<QString>(names.begin(), names.end());
}

// The job id in a document file's name ("d00012-001").
int jobOf(const QString& documentFile) { return documentFile.mid(1, 5).toInt(); }

// The job ids that the program's daily logs under `home` give its copies.
QSet<int> loggedJobs(const QString& home) {
  QSet<int> ids;
  const QDir logs(home + QStringLiteral("/Documents/Brisola 1.5 Logs"));
  const QRegularExpression job(QStringLiteral(" as job (\\d+)\\.$"), QRegularExpression::MultilineOption);
  for (const QString& name : logs.entryList({QStringLiteral("*.Log")}, QDir::Files)) {
    QFile f(logs.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(f.readAll());
    for (auto it = job.globalMatch(text); it.hasNext();) ids.insert(it.next().captured(1).toInt());
  }
  return ids;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
  qputenv("BRISOLA_CREDENTIAL_STORE", "memory");
  qputenv("BRISOLA_NETCHECK_HOSTS", "localhost.invalid,localhost.invalid");
  QGuiApplication app(argc, argv);

  // The private cupsd with its "PDF" queue; the program inherits its address.
  const QString cups = home.path() + QStringLiteral("/cupsd");
  const QString peers = QStringLiteral(BRISOLA_SOURCE_DIR "/tests/peers/");
  if (QProcess::execute(peers + QStringLiteral("cupsd-start.sh"), {cups}) != 0) {
    std::printf("the private cupsd did not start\n");
    return 1;
  }
  const QString state = QFileInfo(cups).symLinkTarget();
  qputenv("CUPS_SERVER", (state + QStringLiteral("/cups.sock")).toLocal8Bit());
  qputenv("CUPS_SERVERROOT", (state + QStringLiteral("/etc")).toLocal8Bit());
  const QDir spool(state + QStringLiteral("/spool"));

  const int drops = smoke() ? 2 : 10;
  const QSize size = smoke() ? QSize(1500, 1000) : QSize(6000, 4000);
  const QByteArray camera = cameraJpeg(size);
  QDir(home.path()).mkpath(QStringLiteral("staging"));
  QDir(home.path()).mkpath(QStringLiteral("watch"));
  const QDir staging(home.path() + QStringLiteral("/staging"));
  const QDir watch(home.path() + QStringLiteral("/watch"));

  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(BRISOLA_BINARY_DIR "/bin/brisola"), {});
  int rc = 0;
  std::vector<double> accepted, composed;
  QList<int> jobs;
  if (!program.waitForStarted(10000)) {
    std::printf("the program did not start\n");
    rc = 1;
  } else {
    const QString settings = App::PrefsFile(QStringLiteral("Brisola Settings.db"));
    platform::Database db(settings);
    SetupRecord r = passfixture::plainProcess(QStringLiteral("Latency"), watch.path());
    passfixture::printOn(r, QStringLiteral("PDF"));
    const bool added = waitUntil(
        [&] {
          return QFileInfo::exists(settings) && db.connect() &&
                 db.tableNames().contains(QStringLiteral("Setup")) &&
                 db.insertRecord(QStringLiteral("Setup"), r.toRow());
        },
        20000);
    db.close();
    if (!added) {
      std::printf("the process could not be added\n");
      rc = 1;
    }
    std::printf("camera picture %dx%d, %lld bytes; %d drops\n", size.width(), size.height(),
                static_cast<long long>(camera.size()), drops);
    // One picture first, not counted: the program is past its splash window
    // and its caches are warm.
    for (int i = 0; rc == 0 && i <= drops; ++i) {
      const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
      QFile staged(staging.filePath(name));
      staged.open(QIODevice::WriteOnly);
      staged.write(camera);
      staged.close();
      const QSet<QString> before = jobFiles(spool);
      const QString composite =
          watch.filePath(QStringLiteral("Composites/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
      QElapsedTimer t;
      t.start();
      if (!QFile::rename(staged.fileName(), watch.filePath(name))) {
        std::printf("the drop could not be renamed\n");
        rc = 1;
        break;
      }
      double composedMs = -1;
      const bool ok = waitUntil(
          [&] {
            if (composedMs < 0 && QFileInfo::exists(composite)) composedMs = t.nsecsElapsed() / 1e6;
            return !(jobFiles(spool) - before).isEmpty();
          },
          i == 0 ? 60000 : 30000);
      const double ms = t.nsecsElapsed() / 1e6;
      if (!ok) {
        std::printf("drop %d: no job in time (composite after %.1f ms; watch: %s; spool: %s)\n", i,
                    composedMs, qPrintable(QDir(watch).entryList().join(' ')),
                    qPrintable(spool.entryList().join(' ')));
        rc = 1;
        break;
      }
      const QSet<QString> added = jobFiles(spool) - before;
      const int job = added.isEmpty() ? 0 : jobOf(*added.begin());
      jobs << job;
      if (i > 0) {
        accepted.push_back(ms);
        composed.push_back(composedMs);
        std::printf("drop %2d: composite after %7.1f ms, job %d accepted after %7.1f ms\n", i, composedMs,
                    job, ms);
      }
      // The next drop meets an idle program.
      waitUntil([&] { return QFileInfo::exists(watch.filePath(QStringLiteral("Archive/") + name)); }, 30000);
      QThread::msleep(500);
    }
  }
  if (rc == 0) {
    // Each copy's log line names the job cupsd accepted for it.
    const QSet<int> logged = loggedJobs(home.path());
    int named = 0;
    for (int job : jobs) named += logged.contains(job) ? 1 : 0;
    std::printf("job ids in the log: %d of %lld\n", named, static_cast<long long>(jobs.size()));
    if (named != jobs.size()) rc = 1;
    std::printf("median: composite %.1f ms, job accepted %.1f ms (target 800 ms)\n", median(composed),
                median(accepted));
  }
  program.terminate();
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished(5000);
  }
  QProcess::execute(peers + QStringLiteral("cupsd-stop.sh"), {cups});
  return rc;
}
