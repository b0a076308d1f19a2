#include "sharing/FBBatch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>

#include "core/App.h"
#include "core/FBProperties.h"
#include "platform/Log.h"
#include "platform/PictureServices.h"
#include "sharing/FBAddresses.h"
#include "sharing/FBSocket.h"
#include "sharing/GraphForm.h"
#include "sharing/GraphRequest.h"

namespace {

int g_value = 0;
int g_maximum = 0;
// Photos of the running batch that were not posted, and requests whose
// replies are still awaited: the window's last line waits for them.
int g_refused = 0;
int g_awaited = 0;

class UnreadableBatchFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool namedAsJpeg(const QString& name) {
  const QString lower = name.toLower();
  return lower.endsWith(QLatin1String("jpg")) || lower.endsWith(QLatin1String("jpeg")) ||
         lower.endsWith(QLatin1String("jpe"));
}

// Opens the file as a JPEG picture, decoded at an eighth of its size: only
// whether it decodes matters, the picture is not kept.
bool opensAsJpeg(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (platform::decodeJpegAtScale(bytes, [](QSize) { return 1; })) return true;
  // Colour spaces TurboJPEG declines (CMYK) are still JPEG pictures.
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "jpeg");
  if (!reader.canRead()) return false;
  const QSize size = reader.size();
  if (size.isValid()) reader.setScaledSize((size / 8).expandedTo(QSize(1, 1)));
  return !reader.read().isNull();
}

void report(const QString& why) {
  try {
    throw UnreadableBatchFile(why.toStdString());
  } catch (...) {
    App::ReportCurrentException();
  }
}

void setCounts(int value, int maximum) {
  g_value = value;
  g_maximum = maximum;
  emit FBBatch::Events()->ProgressChanged(value, maximum, g_refused);
}

// Every file handed to a request and every reply in: the window closes,
// unless photos were refused; then it stays with its last line ("3 of 3
// processed, 3 refused") until the operator closes it.
void closeWhenDone() {
  if (g_awaited > 0 || !FBProperties.FBBatchloader.isEmpty() || g_value != g_maximum) return;
  if (g_refused == 0) emit FBBatch::Events()->ProgressClosed();
}

}  // namespace

FBBatchEvents* FBBatch::Events() {
  static FBBatchEvents* events = new FBBatchEvents;
  return events;
}

int FBBatch::Value() { return g_value; }
int FBBatch::Maximum() { return g_maximum; }
int FBBatch::Refused() { return g_refused; }
int FBBatch::Awaited() { return g_awaited; }

QStringList FBBatch::Collect(const QString& folder) {
  QStringList files;
  QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return files;
  QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    const QFileInfo info(dir.filePath(name));
    // Links are judged as they stand, never followed.
    if (info.isSymLink() || !info.exists() || info.isDir() || info.isHidden()) continue;
    if (!namedAsJpeg(name)) continue;
    if (opensAsJpeg(info.filePath())) files << info.filePath();
  }
  return files;
}

void FBBatch::FBPhotoBatch(const QString& folder) {
  // Decoding every candidate takes a while on a big folder: it runs away
  // from the GUI thread, and the chain starts when it is done.
  QThreadPool::globalInstance()->start([folder] {
    try {
      const QStringList files = Collect(folder);
      QMetaObject::invokeMethod(
          Events(), [files] { collected(files); }, Qt::QueuedConnection);
    } catch (...) {
      // A candidate too big to read into memory, say: the crash report
      // tells of it and no batch starts.
      App::ReportCurrentException();
    }
  });
}

void FBBatch::collected(const QStringList& files) {
  // A batch started while replies of another are awaited counts on with it.
  if (GraphRequest::inFlight() == 0) g_awaited = 0;  // replies dropped at a shutdown
  if (g_awaited == 0) g_refused = 0;
  FBProperties.FBBatchloader += files;
  const int waiting = static_cast<int>(FBProperties.FBBatchloader.size());
  emit Events()->WaitingCount(waiting);
  emit Events()->ProgressOpened();
  setCounts(0, waiting);
  emit Events()->Collected();
  try {
    BatchRun();
  } catch (...) {
    App::ReportCurrentException();
  }
}

void FBBatch::BatchRun() {
  if (FBProperties.FBBatchloader.isEmpty()) {
    closeWhenDone();
    return;
  }
  const QString file = FBProperties.FBBatchloader.first();
  const bool started = FBProperties.IsAlbum ? BatchPostPhotosToAlbum(file) : BatchPostPhotos(file);
  // A file that could not be read stops the chain and stays first.
  if (!started) return;
  FBProperties.FBBatchloader.removeFirst();
  setCounts(g_maximum - static_cast<int>(FBProperties.FBBatchloader.size()), g_maximum);
  // The window closes once the replies are in (closeWhenDone).
}

bool FBBatch::BatchPostPhotos(const QString& file) {
  if (FBProperties.FBAcctName.isEmpty()) FBProperties.FBAcctName = QStringLiteral("me");
  return post(FBProperties.FBAcctName, file);
}

bool FBBatch::BatchPostPhotosToAlbum(const QString& file) {
  if (FBProperties.AlbumID.isEmpty()) {
    // No album id would give an address without its object; the photo goes
    // to the account's photos instead, as the send queue does.
    platform::log(QStringLiteral("Batch upload of %1: no album id is set; it goes to the account's photos.")
                      .arg(QFileInfo(file).fileName()));
    return BatchPostPhotos(file);
  }
  return post(FBProperties.AlbumID, file);
}

bool FBBatch::post(const QString& object, const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    platform::log(QStringLiteral("Batch upload stopped: %1 cannot be read (%2).").arg(file, f.errorString()));
    report(QStringLiteral("batch file cannot be read"));
    return false;
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    platform::log(QStringLiteral("Batch upload stopped: %1 cannot be read (%2).").arg(file, f.errorString()));
    report(QStringLiteral("batch file cannot be read"));
    return false;
  }
  const QString token = FBSocket::PostingToken();
  const QByteArray form = GraphForm::PhotoForm(token, QFileInfo(file).fileName(), bytes);
  auto onSent = [] {
    try {
      BatchRun();
    } catch (...) {
      App::ReportCurrentException();
    }
  };
  const QString url = FBAddresses::Photos(object, token);
  const QString name = QFileInfo(file).fileName();
  auto onReply = [url, name](const GraphRequest::Reply& reply) {
    if (g_awaited > 0) --g_awaited;
    // A refusal, or a transfer that failed (logged by the transfer): the
    // photo was not posted, and the window's counts say so.
    const bool refused = !reply.transferred || GraphRequest::isRefusal(reply.status, reply.body);
    if (reply.transferred && refused) {
      platform::log(QStringLiteral("Facebook refused the batch photo %1 (%2).")
                        .arg(name, GraphRequest::refusalText(reply.status, url, reply.body)));
    }
    if (refused) {
      ++g_refused;
      emit Events()->ProgressChanged(g_value, g_maximum, g_refused);
    }
    // A batch reply never changes the album the process posts to: an id
    // read here is only remembered.
    if (reply.transferred && !refused && FBProperties.IsAlbum) {
      const QString id = FBSocket::AlbumIdIn(reply.body);
      if (!id.isEmpty()) FBProperties.LastAlbumID = id;
    }
    closeWhenDone();
  };
  ++g_awaited;
  GraphRequest::post(url, form, GraphForm::ContentType(), Events(), onSent, onReply);
  return true;
}

void FBBatch::Cancel() {
  FBProperties.FBBatchloader.clear();
  emit Events()->ProgressClosed();
}

void FBBatch::Quit() {
  const QStringList waiting = FBProperties.FBBatchloader;
  if (waiting.isEmpty()) return;
  FBProperties.FBBatchloader.clear();
  platform::log(
      QStringLiteral("The batch upload was cut off: the program quit with %1 photo(s) not sent (%2).")
          .arg(waiting.size())
          .arg(QFileInfo(waiting.first()).fileName() +
               (waiting.size() > 1 ? QStringLiteral(" and the rest") : QString())));
}
