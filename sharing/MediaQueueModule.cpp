/*
 * Keeps the program's single queue sender behind one mutex: the open functions create and start
 * it, NetworkBack wakes it, and CloseSendMedia takes it out of its slot, stops it and deletes it.
 * Once opened while an application object exists, the sender is closed when that application
 * quits. The remaining functions serve the sender and the queue tables: the events object, the
 * cover resize and the credential columns.
 */
#include "sharing/MediaQueueModule.h"

#include <QCoreApplication>
#include <QPainter>
#include <mutex>

#include "core/App.h"
#include "platform/Database.h"
#include "platform/Log.h"
#include "sharing/QueueSender.h"

namespace MediaQueueModule {
namespace {

std::mutex& senderLock() {
  static std::mutex m;
  return m;
}
QueueSender*& sender() {
  static QueueSender* s = nullptr;
  return s;
}

}  // namespace

QueueSender* SendMedia() {
  std::lock_guard<std::mutex> guard(senderLock());
  return sender();
}

// The lock is held from the test to Run, so two threads opening at once cannot create two senders.
void OpenSendMedia() {
  std::lock_guard<std::mutex> guard(senderLock());
  if (sender()) return;
  auto* s = new QueueSender(App::MediaQueueDB);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    s->moveToThread(app->thread());
    // The sender's thread never outlives the application object (nor the
    // connections it uses), whether or not the event loop ran.
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { CloseSendMedia(); });
    // A sender may be opened again after a close, but the post routine needs registering only once
    // per process. CloseSendMedia finds an empty slot on a second call and returns.
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine([] { CloseSendMedia(); }); });
  }
  sender() = s;
  s->Run();
}

bool HasQueuedRows(platform::Database& db) {
  for (const char* table : {"EmailQueue", "FBQueue"}) {
    const platform::RecordSet rs =
        db.select(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    if (rs.isValid() && !rs.eof() && rs.value(1).toLongLong() > 0) return true;
  }
  return false;
}

void OpenSendMediaIfQueued() {
  const std::shared_ptr<platform::Database> db = App::MediaQueueDB;
  if (db && HasQueuedRows(*db)) OpenSendMedia();
}

// Calling under the lock keeps CloseSendMedia from deleting the sender halfway through.
void NetworkBack() {
  std::lock_guard<std::mutex> guard(senderLock());
  if (QueueSender* s = sender()) s->NetworkBack();
}

void CloseSendMedia() {
  QueueSender* s = nullptr;
  {
    // Only the swap is locked. Stop joins the sender's thread, and that thread may itself be
    // waiting for this lock in NetworkBack, so joining with the lock held could hang.
    std::lock_guard<std::mutex> guard(senderLock());
    std::swap(s, sender());
  }
  if (!s) return;
  s->Stop();
  delete s;
}

QueueEvents* Events() {
  static QueueEvents* events = [] {
    auto* e = new QueueEvents;
    if (QCoreApplication* app = QCoreApplication::instance()) e->moveToThread(app->thread());
    return e;
  }();
  return events;
}

// Fits one side and falls back to the other when the result would not cover the box. A 3000 by
// 2000 picture for 960 by 960 becomes 1440 by 960; for 1200 by 1000, fitting the width gives a
// height near 800, so the height is fitted instead: 1500 by 1000.
QImage MasterResize(const QImage& picture, int width, int height) {
  const int W = picture.width();
  const int H = picture.height();
  if (W <= 0 || H <= 0 || width <= 0 || height <= 0) return QImage();
  const auto fitHeight = [&] { return QSize(static_cast<int>(static_cast<double>(W) / H * height), height); };
  const auto fitWidth = [&] { return QSize(width, static_cast<int>(static_cast<double>(H) / W * width)); };
  QSize size;
  if (H <= W) {
    if (width <= height) {
      size = fitHeight();
      if (size.width() < width) size = fitWidth();
    } else {
      size = fitWidth();
      if (size.height() < height) size = fitHeight();
    }
  } else {
    if (height <= width) {
      size = fitWidth();
      if (size.height() < height) size = fitHeight();
    } else {
      size = fitHeight();
      if (size.width() < width) size = fitWidth();
    }
  }
  if (size.width() <= 0 || size.height() <= 0) return QImage();
  QImage out(size, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint(0, 0), size), picture);
  p.end();
  return out;
}

bool EnsureQueueColumns(platform::Database& db) {
  const struct {
    const char* table;
    const char* column;
  } wanted[] = {
      {"EmailQueue", "PasswordCredential"},
      {"FBQueue", "TokenCredential"},
      {"FBQueue", "PageTokenCredential"},
      {"FBQueue", "FBAcctName"},
  };
  bool ok = true;
  for (const auto& w : wanted) {
    bool listed = false;
    const QStringList fields = db.fieldNames(QLatin1String(w.table), &listed);
    // A table whose columns cannot be listed counts as a failure, but the loop goes on to the
    // others.
    if (!listed) {
      ok = false;
      continue;
    }
    if (fields.contains(QLatin1String(w.column), Qt::CaseInsensitive)) continue;
    if (!db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 varchar")
                        .arg(platform::quoteIdentifier(QLatin1String(w.table)),
                             platform::quoteIdentifier(QLatin1String(w.column))))) {
      platform::log(QStringLiteral("The media queue could not add the column %1 to %2: %3")
                        .arg(QLatin1String(w.column), QLatin1String(w.table), db.errorMessage()));
      ok = false;
    }
  }
  return ok;
}

}  // namespace MediaQueueModule
