#pragma once
// The send queue's sender. Queueing (on the caller's thread) inserts one row
// into the media-queue database, commits and wakes the sender; one sender
// thread for the whole run works the tables off: e-mails by ID, then the
// Facebook photos. A row is deleted only when its send succeeded or was
// refused for good; a row that fails for a passing reason (no connection,
// TLS, time-out, a 4xx SMTP or 5xx HTTP answer) waits for a later try on
// the sender's own timer: 30 s, doubling while the failures go on, at most
// ten times that (5 minutes). Queueing during such a pause only stores the
// row; the timer, a network found back or an explicit CheckQueue tries.
// BRISOLA_QUEUE_RETRY_SECONDS sets the first pause (tests shorten it).
//
// A row whose password or token cannot be read (no keyring, no entry) is
// kept and reported once; it is never sent without its secret.
//
// A row carries everything it needs: its SMTP server, port, SSL flag and
// user, the Facebook account, and references to its own copies of the
// password and tokens in the credential store. The sender reads no process
// settings when it sends.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "core/FBProperties.h"
#include "core/Setup.h"

namespace platform {
class Database;
class RecordSet;
}  // namespace platform

class QueueSender : public QObject {
  Q_OBJECT
 public:
  explicit QueueSender(std::shared_ptr<platform::Database> db, QObject* parent = nullptr);
  ~QueueSender() override;

  // Rows found by the last look at each table.
  std::atomic<qint32> EmailRecCount{0};
  std::atomic<qint32> FBRecCount{0};
  std::atomic<qint32> MMSRecCount{0};

  // Starts the sender's thread; its first work-off follows at once.
  void Run();
  // Ends the thread; a send under way is cancelled and its row stays.
  void Stop();

  // Queues the picture as an e-mail of the process whose settings are given
  // (the mail fields and SMTP settings of the record) and wakes the sender.
  // False when the row could not be stored, or its password could not be
  // kept in a credential entry of its own (then nothing is queued).
  bool QueueMail(const QImage& picture, const QString& imageName, const SetupRecord& settings);
  // Queues the picture, reduced to cover 960 by 960, as a Facebook photo
  // and wakes the sender. albumID is empty when the photo goes to no album.
  // False when the row could not be stored, or a token could not be kept in
  // a credential entry of its own (then nothing is queued).
  bool QueueFacebook(const QString& token, const QString& pageToken, const QString& albumID,
                     const QImage& picture, const QString& imageName, const FBPropertiesRecord& facebook);
  // The MMS queue is never filled.
  void QueueMMS() {}

  // Wakes the sender for a work-off of both tables now, also during a pause
  // after a failure; returns at once. Nothing is sent while the network gate
  // is closed.
  void CheckQueue();

  // The network check found the network back: a try now (from any thread
  // but the sender's own, whose work-off is already trying).
  void NetworkBack();

  // The first pause after a failed try (BRISOLA_QUEUE_RETRY_SECONDS, else
  // 30 s); the pause doubles up to ten times this.
  static std::chrono::seconds FirstPause();

  // Waits until no work-off is asked for or under way; false on time-out.
  bool WaitUntilIdle(int timeoutMs);

 private:
  // Held: the row's secret cannot be read; it stays, and is no failure of
  // the server's (no pause).
  enum class Outcome { Sent, Refused, Retry, Unusable, Held };
  enum class WorkResult { Done, RetryLater, GateClosed };

  void Event_Run();
  WorkResult WorkOff();
  bool ReadEmail();
  bool ReadFacebook();
  bool ReadTable(const QString& table, std::atomic<qint32>& count);
  Outcome SendRow(const QString& table, const platform::RecordSet& row);
  Outcome EmailSendSSL(const platform::RecordSet& row, const QString& name, const QByteArray& jpeg);
  Outcome FBPostPhotos(const QString& token, const QString& account, const QString& name,
                       const QByteArray& jpeg);
  Outcome FBPostPhotosToAlbum(const QString& token, const QString& albumID, const QString& name,
                              const QByteArray& jpeg);
  Outcome PostPhoto(const QString& object, const QString& token, const QString& name, const QByteArray& jpeg);
  bool DeleteRow(const QString& table, const platform::RecordSet& row);
  // Wakes the sender for a new row unless a pause after a failure runs.
  void RowQueued();
  // Reports, once per row and run, that its secret cannot be read.
  void ReportHeld(const QString& table, qint64 id, const QString& what, const QString& name);

  std::shared_ptr<platform::Database> db_;
  bool extraColumns_ = false;

  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool pending_ = true;  // the first run works the queue off once
  bool busy_ = false;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::optional<std::chrono::steady_clock::time_point> retryAt_;
  bool pausing_ = false;  // retryAt_ is the end of a pause after a failure
  // A row came while a work-off ran: another work-off follows, unless that one
  // failed (then the row waits for the pause's end, like the rows before it).
  bool queuedWhileBusy_ = false;
  std::chrono::seconds pause_{0};
  std::mutex heldLock_;
  std::set<std::pair<QString, qint64>> heldReported_;
};
