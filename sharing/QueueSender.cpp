/*
 * Sends queued e-mails and Facebook photos from two database tables on a thread of its own.
 * QueueMail and QueueFacebook store a row with its picture and a reference to its secret, then
 * wake the thread; Event_Run waits for a request or a timer and has WorkOff go through both tables
 * row by row. The outcome of each send decides whether the row is deleted or stays for a later
 * try. The flags shared between callers and the thread are guarded by lock_, which is not held
 * during a send. Run must be called before anything goes out, and after Stop it starts nothing.
 */
#include "sharing/QueueSender.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <set>

#include "core/App.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/HttpTransport.h"
#include "platform/Log.h"
#include "platform/NetSettings.h"
#include "platform/PictureServices.h"
#include "platform/SmtpTransport.h"
#include "sharing/EmailMessage.h"
#include "sharing/GraphForm.h"
#include "sharing/GraphRequest.h"
#include "sharing/MediaQueueModule.h"
#include "sharing/NetworkCheck.h"

namespace {

using namespace std::chrono_literals;
constexpr std::chrono::seconds kFirstPause = 30s;
constexpr int kLongestPauses = 10;  // the longest pause: ten first pauses (5 minutes)

// The cast yields the picture as bytes whatever type the value was stored with, and the alias
// keeps the name under which SendRow asks for it. The credential columns are missing here because
// a select naming a column the table lacks would fail; ReadTable appends them when they exist.
const char kEmailColumns[] =
    "ID, ToAddress, FromAddress, Subject, Body, UserName, Password, SMTPServer, SMTPServerPort, SSL, "
    "ImageName, CAST(Image AS BLOB) AS Image, DateAdded";
const char kFacebookColumns[] =
    "ID, APIKey, ClientID, SecretKey, Token, AlbumDescription, AlbumID, AlbumLocation, AlbumName, IsAlbum, "
    "IsPage, PageToken, ImageName, CAST(Image AS BLOB) AS Image, DateAdded";

// Spaces and case are ignored, so " true " counts; everything else, an empty text included, is
// false.
bool readsTrue(const QString& text) {
  return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Set only in the thread that Run starts. NetworkBack uses it to recognise a call that the sender
// caused itself by checking the network.
thread_local bool onSenderThread = false;

// Text in the system locale's short format, so its form differs between machines; the rows are
// ordered by ID, not by this.
QString today() { return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat); }

// A port text read as a decimal number from its start; 0 when it does not
// start with one (the SMTP client then uses 25).
int portOf(const QString& text) {
  // "587 tls" gives 587, "smtp" gives 0 because no digits are left to convert, and "70000" gives 0
  // because it is out of range.
  const QString t = text.trimmed();
  int i = 0;
  while (i < t.size() && t.at(i).isDigit()) ++i;
  bool ok = false;
  const int port = t.left(i).toInt(&ok);
  return ok && port > 0 && port < 65536 ? port : 0;
}

// The secret a row stands for: its own column when that holds one (rows
// stored the old way), else the row's credential-store entry. *ok is false
// when the row names an entry that cannot be read.
QString secretOf(const platform::RecordSet& row, const char* column, const char* credentialColumn, bool* ok) {
  *ok = true;
  const QString own = row.text(QLatin1String(column));
  if (!own.isEmpty()) return platform::credentials::resolve(own, ok);
  // The column is absent from the row when ReadTable did not select it. The secret is then empty
  // with *ok still true: a row without a secret is not held back, only one whose secret cannot be
  // read.
  if (row.hasField(QLatin1String(credentialColumn)))
    return platform::credentials::resolve(row.text(QLatin1String(credentialColumn)), ok);
  return {};
}

// Shown on the GUI thread without holding up the sender (which must never
// wait for a window, or quitting could wait on it).
void showBox(const QString& text) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app, [text] { platform::messageBox(text); }, Qt::QueuedConnection);
  }
}

}  // namespace

QueueSender::QueueSender(std::shared_ptr<platform::Database> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {
  // Settled once, before the thread exists. Every later select and insert relies on it, and one
  // missing column turns all the extra columns off.
  if (db_) extraColumns_ = MediaQueueModule::EnsureQueueColumns(*db_);
  MediaQueueModule::Events();  // made before any thread reports through it
}

// A std::thread destroyed while still joinable ends the program, so the join must have happened by
// now. After an earlier Stop this call finds nothing to join.
QueueSender::~QueueSender() { Stop(); }

// Read anew after each work-off. A variable that is unset, not a number or not positive leaves the
// default of 30 seconds.
std::chrono::seconds QueueSender::FirstPause() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("BRISOLA_QUEUE_RETRY_SECONDS", &ok);
  return ok && seconds > 0 ? std::chrono::seconds(seconds) : kFirstPause;
}

void QueueSender::Run() {
  std::lock_guard<std::mutex> guard(lock_);
  // A thread stays joinable until it is joined, even when its function has returned, so a second
  // Run never starts another one.
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] {
    onSenderThread = true;
    // An exception leaving a thread's function would end the program, so it is reported here
    // instead.
    try {
      Event_Run();
    } catch (...) {
      App::ReportCurrentException();
    }
  });
}

void QueueSender::Stop() {
  {
    // Set under the lock so that Event_Run cannot miss the change between testing its condition
    // and going to sleep. The transports hold the address of cancel_, which lets them break off a
    // send under way.
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, since the thread needs it to finish its round. A thread cannot join
  // itself, hence the comparison of ids.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  idle_.notify_all();
}

// Asks for a work-off at once, even during a pause, because pending_ overrides the timer. A
// request made while one is running stays set and brings another round straight after it.
void QueueSender::CheckQueue() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    pending_ = true;
  }
  wake_.notify_all();
}

void QueueSender::NetworkBack() {
  // A call from the sender's own thread comes out of the gate check in WorkOff, which goes on to
  // send the rows anyway; noting it would only cause a needless second round.
  if (!onSenderThread) CheckQueue();
}

void QueueSender::RowQueued() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // During a pause after a failure the new row waits for the timer, like
    // the rows before it: a busy outage must not retry (and lengthen the
    // pause) once per picture.
    if (busy_) {
      // Whether this row needs another round depends on how the running one ends, so Event_Run
      // decides that afterwards.
      queuedWhileBusy_ = true;
    } else if (!pausing_) {
      // Also reached while the gate is closed, as that wait does not set pausing_. The extra round
      // is cheap, since the look-up itself is limited to once a minute.
      pending_ = true;
    }
  }
  wake_.notify_all();
}

// True when nothing is requested or running, or the sender has been stopped; false when the time
// runs out first. Rows waiting for a retry timer count as idle.
bool QueueSender::WaitUntilIdle(int timeoutMs) {
  std::unique_lock<std::mutex> guard(lock_);
  return idle_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                        [this] { return stopping_ || (!pending_ && !busy_); });
}

void QueueSender::Event_Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    // Tested again after every wake-up, since a condition variable may wake without cause. The
    // wait ends on a stop, on a request or when the retry time is reached.
    while (!stopping_ && !pending_ && !(retryAt_ && std::chrono::steady_clock::now() >= *retryAt_)) {
      if (retryAt_) {
        wake_.wait_until(guard, *retryAt_);
      } else {
        wake_.wait(guard);
      }
    }
    if (stopping_) break;
    // Cleared before the work starts, so a request that arrives during it is kept for the next
    // round. The lock is then released, or every caller queueing a picture would wait for the
    // network.
    pending_ = false;
    retryAt_.reset();
    busy_ = true;
    guard.unlock();

    // An exception leaves this value in place, so an unexpected failure leads to a pause and not
    // to an immediate new attempt.
    WorkResult result = WorkResult::RetryLater;
    try {
      result = WorkOff();
    } catch (...) {
      App::ReportCurrentException();
    }

    guard.lock();
    busy_ = false;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::seconds first = FirstPause();
    // A row queued during a failed work-off waits for the pause like the rest;
    // after any other outcome it gets a work-off of its own (the one that ran
    // may have read the table before it came).
    if (queuedWhileBusy_ && result != WorkResult::RetryLater) pending_ = true;
    queuedWhileBusy_ = false;
    if (result == WorkResult::RetryLater) {
      // Doubles with each failure in a row up to ten first pauses: 30, 60, 120, 240, then 300
      // seconds.
      pause_ = pause_.count() == 0 ? first : std::min(pause_ * 2, first * kLongestPauses);
      retryAt_ = now + pause_;
      pausing_ = true;
    } else if (result == WorkResult::GateClosed) {
      // At least one second, because a recheck already due gives 0 and the loop would then spin.
      // The length of the failure pause is left as it was.
      retryAt_ = now + std::chrono::seconds(std::max(1, NetworkCheck::SecondsUntilRecheck()));
      pausing_ = false;
    } else {
      // Success starts the series over, so the next failure waits only the first pause again.
      pause_ = std::chrono::seconds(0);
      pausing_ = false;
    }
    // Sent after pending_ has been settled, so WaitUntilIdle does not return while a row queued
    // during the work still awaits its own round.
    idle_.notify_all();
  }
  idle_.notify_all();
}

// With the gate closed no row is touched. GateClosed sets a timer for the next look-up only if
// rows are waiting; an empty queue gives Done, and the thread sleeps until it is woken.
QueueSender::WorkResult QueueSender::WorkOff() {
  if (!db_) return WorkResult::Done;
  // A station may start before its network is up: a closed gate is looked
  // at again, at most once a minute, while rows wait.
  if (!Setup.IsNetworkAvailable && !NetworkCheck::RecheckIfDue())
    return MediaQueueModule::HasQueuedRows(*db_) ? WorkResult::GateClosed : WorkResult::Done;
  // Both tables are read before the results are combined. Joining the calls themselves with &&
  // would hold the photos back whenever an e-mail failed.
  const bool emailsDone = ReadEmail();
  const bool photosDone = ReadFacebook();
  return emailsDone && photosDone ? WorkResult::Done : WorkResult::RetryLater;
}

bool QueueSender::ReadEmail() { return ReadTable(QStringLiteral("EmailQueue"), EmailRecCount); }
bool QueueSender::ReadFacebook() { return ReadTable(QStringLiteral("FBQueue"), FBRecCount); }

// Sends the rows of a table in ID order, each once per work-off; rows queued
// meanwhile are taken too. False when a row waits for a later try.
bool QueueSender::ReadTable(const QString& table, std::atomic<qint32>& count) {
  const bool email = table == QLatin1String("EmailQueue");
  QString columns = QLatin1String(email ? kEmailColumns : kFacebookColumns);
  if (extraColumns_)
    columns += email ? QStringLiteral(", PasswordCredential")
                     : QStringLiteral(", TokenCredential, PageTokenCredential, FBAcctName");
  // Rows to be retried or held stay in the table and turn up in every new list of IDs. Without
  // this set the loop would take the same row for ever.
  std::set<qint64> tried;
  bool allDone = true;
  for (;;) {
    if (cancel_) return false;
    // Only the IDs are listed, and anew each round, which is how rows queued meanwhile are found.
    // The pictures are loaded one row at a time, so a long queue does not fill the memory.
    const platform::RecordSet ids = db_->select(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table));
    if (!ids.isValid()) {
      platform::log(QStringLiteral("The media queue could not read %1: %2").arg(table, db_->errorMessage()));
      return false;
    }
    // Includes the row about to be sent and those waiting for a later try. The last round, which
    // finds nothing untried, leaves the number of rows that stay.
    count = ids.rowCount();
    // -1 stands for none found, so the search relies on IDs not being negative. With rows 3, 4 and
    // 5 and 3 already tried, next becomes 4.
    qint64 next = -1;
    for (int i = 0; i < ids.rowCount() && next < 0; ++i) {
      const qint64 id = ids.row(i).at(0).toLongLong();
      if (!tried.count(id)) next = id;
    }
    if (next < 0) return allDone;
    tried.insert(next);

    const platform::RecordSet row =
        db_->select(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(columns, table), {next});
    if (!row.isValid()) {
      platform::log(QStringLiteral("The media queue could not read row %1 of %2: %3")
                        .arg(next)
                        .arg(table, db_->errorMessage()));
      allDone = false;
      continue;
    }
    if (row.eof()) continue;  // gone meanwhile

    // If SendRow throws, the row counts as not sent and stays queued.
    Outcome outcome = Outcome::Retry;
    try {
      outcome = SendRow(table, row);
    } catch (...) {
      App::ReportCurrentException();
    }
    if (outcome == Outcome::Retry) {
      allDone = false;
      continue;
    }
    // Leaves allDone alone: a row whose secret cannot be read does not bring on retry pauses. It
    // is looked at again in the next work-off, whatever causes that one.
    if (outcome == Outcome::Held) continue;
    // Every outcome other than Retry and Held ends here, so refused and unusable rows are removed
    // as well as sent ones. A failed deletion ends this table and makes the work-off count as
    // failed, which puts a pause before the next one.
    if (!DeleteRow(table, row)) return false;
  }
}

QueueSender::Outcome QueueSender::SendRow(const QString& table, const platform::RecordSet& row) {
  const bool email = table == QLatin1String("EmailQueue");
  const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
  // Only the file's own name travels; folders in a stored name go nowhere.
  const QString name = QFileInfo(row.text(QStringLiteral("ImageName"))).fileName();
  QByteArray jpeg = row.bytes(QStringLiteral("Image"));
  QImage picture;
  // Decoding shows that the bytes are a readable picture. A stored JPEG still goes out byte for
  // byte; the decoded picture is used only to encode other formats.
  if (jpeg.isEmpty() || !picture.loadFromData(jpeg)) {
    platform::log(
        QStringLiteral("Queued %1 %2 (%3) holds no readable picture and was removed from the queue.")
            .arg(email ? QStringLiteral("e-mail") : QStringLiteral("Facebook photo"))
            .arg(id)
            .arg(name));
    return Outcome::Unusable;
  }
  // Stored rows hold JPEG data; anything else is sent as JPEG too.
  if (!jpeg.startsWith("\xFF\xD8")) jpeg = platform::encodeJpeg(picture, 100);

  if (email) return EmailSendSSL(row, name, jpeg);

  bool userRead = true;
  bool pageRead = true;
  const QString userToken = secretOf(row, "Token", "TokenCredential", &userRead);
  const QString pageToken = secretOf(row, "PageToken", "PageTokenCredential", &pageRead);
  // Both secrets must be readable, even if only one will be used. Otherwise an unreadable page
  // token could come back empty, and the choice below would post the page's photo with the user's
  // token.
  if (!userRead || !pageRead) {
    ReportHeld(table, id, QStringLiteral("token"), name);
    return Outcome::Held;
  }
  const QString token =
      readsTrue(row.text(QStringLiteral("IsPage"))) && !pageToken.isEmpty() ? pageToken : userToken;
  if (readsTrue(row.text(QStringLiteral("IsAlbum")))) {
    const QString album = row.text(QStringLiteral("AlbumID")).trimmed();
    // A blank album id falls through to the account's own photos after a line in the log, so the
    // photo is not lost.
    if (!album.isEmpty()) return FBPostPhotosToAlbum(token, album, name, jpeg);
    platform::log(QStringLiteral("Facebook photo %1 was queued for an album without an id; it goes to the "
                                 "account's photos.")
                      .arg(name));
  }
  return FBPostPhotos(token, row.text(QStringLiteral("FBAcctName")).trimmed(), name, jpeg);
}

// Builds and sends one e-mail and turns the server's answer into an outcome. Problems that a later
// try cannot cure, such as no recipient or a bad address, are settled before the password is read
// or a connection made.
QueueSender::Outcome QueueSender::EmailSendSSL(const platform::RecordSet& row, const QString& name,
                                               const QByteArray& jpeg) {
  platform::SmtpRequest request;
  request.recipients = EmailMessage::Recipients(row.text(QStringLiteral("ToAddress")));
  if (request.recipients.isEmpty()) {
    platform::log(
        QStringLiteral("Queued e-mail of %1 has no recipient and was removed from the queue.").arg(name));
    return Outcome::Unusable;
  }
  request.from = row.text(QStringLiteral("FromAddress")).trimmed();
  bool usable = platform::SmtpTransport::isSafeAddress(request.from);
  // One bad recipient makes the whole e-mail unusable; it is not sent to the remaining ones.
  for (const QString& r : request.recipients) usable = usable && platform::SmtpTransport::isSafeAddress(r);
  if (!usable) {
    platform::log(
        QStringLiteral("Queued e-mail of %1 has an unusable address and was removed from the queue.")
            .arg(name));
    return Outcome::Unusable;
  }
  request.server = row.text(QStringLiteral("SMTPServer")).trimmed();
  request.port = portOf(row.text(QStringLiteral("SMTPServerPort")));
  // Despite the method's name, TLS from the first byte is requested only when the row's SSL column
  // reads true.
  request.implicitTls = readsTrue(row.text(QStringLiteral("SSL")));
  request.userName = row.text(QStringLiteral("UserName"));
  bool passwordRead = true;
  request.password = secretOf(row, "Password", "PasswordCredential", &passwordRead);
  if (!passwordRead) {
    ReportHeld(QStringLiteral("EmailQueue"), row.value(QStringLiteral("ID")).toLongLong(),
               QStringLiteral("password"), name);
    return Outcome::Held;
  }
  // The message carries the time of this attempt, not the time at which the row was queued.
  request.message =
      EmailMessage::Build(request.recipients, request.from, row.text(QStringLiteral("Subject")),
                          row.text(QStringLiteral("Body")), name, jpeg, QDateTime::currentDateTime());

  const platform::SmtpResult result = platform::SmtpTransport::send(request, &cancel_);
  const QString to = request.recipients.join(QStringLiteral(", "));
  // Sent and Refused are final, and the row will be deleted. Transient leaves the switch and ends
  // in Retry.
  switch (result.outcome) {
    case platform::SmtpResult::Outcome::Sent:
      platform::log(QStringLiteral("Message Sent: %1 to %2").arg(name, to));
      emit MediaQueueModule::Events()->MessageSent();
      return Outcome::Sent;
    case platform::SmtpResult::Outcome::Refused: {
      const QString reply = QStringLiteral("%1 %2").arg(result.replyCode).arg(result.replyText);
      platform::log(QStringLiteral("Send Failure: %1 (e-mail of %2 to %3, removed from the queue)")
                        .arg(reply, name, to));
      showBox(QStringLiteral("Error: ") + reply);
      emit MediaQueueModule::Events()->ServerError(result.replyCode, result.replyText);
      return Outcome::Refused;
    }
    case platform::SmtpResult::Outcome::Transient:
      break;
  }
  // A send broken off by Stop is not logged as a failure, as the row simply stays queued.
  if (!cancel_) {
    const QString why =
        result.replyCode ? QStringLiteral("%1 %2").arg(result.replyCode).arg(result.replyText) : result.error;
    platform::log(QStringLiteral("E-mail of %1 to %2 not sent yet (%3); it stays queued for a later try.")
                      .arg(name, to, why));
  }
  return Outcome::Retry;
}

QueueSender::Outcome QueueSender::FBPostPhotos(const QString& token, const QString& account,
                                               const QString& name, const QByteArray& jpeg) {
  // In the Graph API "me" stands for the owner of the token, so a row without an account name
  // still has a target.
  return PostPhoto(account.isEmpty() ? QStringLiteral("me") : account, token, name, jpeg);
}

QueueSender::Outcome QueueSender::FBPostPhotosToAlbum(const QString& token, const QString& albumID,
                                                      const QString& name, const QByteArray& jpeg) {
  return PostPhoto(albumID, token, name, jpeg);
}

QueueSender::Outcome QueueSender::PostPhoto(const QString& object, const QString& token, const QString& name,
                                            const QByteArray& jpeg) {
  // The object is one path segment; the token travels only in the form.
  const QString url = platform::graphBase() + QString::fromLatin1(QUrl::toPercentEncoding(object)) +
                      QStringLiteral("/photos");
  const platform::HttpResult result = platform::HttpTransport::post(
      url, GraphForm::PhotoForm(token, name, jpeg), GraphForm::ContentType(), &cancel_);
  // The status alone is not enough: an answer of 200 whose body holds a Graph error object is a
  // refusal.
  if (result.transferred && !GraphRequest::isRefusal(result.status, result.body) && result.status >= 200 &&
      result.status < 300) {
    platform::log(QStringLiteral("Facebook photo %1 posted to %2.").arg(name, object));
    return Outcome::Sent;
  }
  if (!result.transferred) {
    if (cancel_) {
      platform::log(QStringLiteral("Facebook photo %1 was cut off: the program quit. It stays queued for the "
                                   "next run.")
                        .arg(name));
    } else {
      platform::log(QStringLiteral("Facebook photo %1 not posted yet (%2); it stays queued for a later try.")
                        .arg(name, result.error));
    }
    return Outcome::Retry;
  }
  // An answer that is no success and no refusal (a 3xx, say) is tried again.
  const bool refused = GraphRequest::isRefusal(result.status, result.body);
  // Decides between waiting and giving up. A 302 is no refusal and is tried again, as are 503, 408
  // and 429, which may pass with time. A 400, or a 200 with an error object, is final and the row
  // is removed.
  const bool passing = !refused || result.status >= 500 || result.status == 408 || result.status == 429;
  const QString why = GraphRequest::refusalText(result.status, url, result.body);
  if (passing) {
    platform::log(
        QStringLiteral("Facebook did not take photo %1 for now (%2); it stays queued for a later try.")
            .arg(name, why));
    return Outcome::Retry;
  }
  platform::log(
      QStringLiteral("Facebook refused photo %1 (%2); it was removed from the queue.").arg(name, why));
  return Outcome::Refused;
}

void QueueSender::ReportHeld(const QString& table, qint64 id, const QString& what, const QString& name) {
  {
    std::lock_guard<std::mutex> guard(heldLock_);
    // A held row is looked at in every work-off, so without this set it would fill the log. The
    // table is part of the key because both tables can use the same ID.
    if (!heldReported_.insert({table, id}).second) return;
  }
  platform::log(
      QStringLiteral("The %1 of the queued %2 %3 cannot be read (%4); it stays queued and is not sent "
                     "without it.")
          .arg(what,
               table == QLatin1String("EmailQueue") ? QStringLiteral("e-mail of")
                                                    : QStringLiteral("Facebook photo"),
               name, platform::credentialStore().lastError()));
}

// Deletes the row first and its secrets afterwards. In the other order a failed deletion would
// leave a queued row whose secret is gone.
bool QueueSender::DeleteRow(const QString& table, const platform::RecordSet& row) {
  const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
  if (!db_->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id})) {
    platform::log(QStringLiteral("The media queue could not remove row %1 of %2: %3")
                      .arg(id)
                      .arg(table, db_->errorMessage()));
    return false;
  }
  db_->commit();
  const QStringList secretColumns =
      table == QLatin1String("EmailQueue")
          ? QStringList{"Password", "PasswordCredential"}
          : QStringList{"Token", "PageToken", "TokenCredential", "PageTokenCredential"};
  for (const QString& column : secretColumns) {
    // Credential columns that were not selected are missing from the row and are skipped.
    if (row.hasField(column)) platform::credentials::removeReferenced(row.text(column));
  }
  return true;
}

bool QueueSender::QueueMail(const QImage& picture, const QString& imageName, const SetupRecord& settings) {
  if (!db_) {
    platform::log(QStringLiteral("No media queue: the e-mail of %1 was not queued.").arg(imageName));
    return false;
  }
  bool kept = true;
  // The row gets a secret of its own, because DeleteRow removes what the row refers to once it is
  // done with. An empty password needs no entry and counts as kept.
  const QString credential =
      settings.EmailPassword.isEmpty()
          ? QString()
          : platform::credentials::copySecret(settings.EmailPassword, QStringLiteral("Brisola queued e-mail"),
                                              &kept);
  if (!kept) {
    // A row without its password could never be sent: the caller keeps the
    // picture and tries again later.
    platform::log(
        QStringLiteral("The e-mail password could not be kept for the mail of %1 (%2); the mail is not "
                       "queued.")
            .arg(imageName, platform::credentialStore().lastError()));
    return false;
  }
  platform::DatabaseRecord record;
  record.setColumn(QStringLiteral("ToAddress"), settings.EmailToField);
  record.setColumn(QStringLiteral("FromAddress"), settings.EmailFromField);
  record.setColumn(QStringLiteral("Subject"), settings.EmailSubject);
  record.setColumn(QStringLiteral("Body"), settings.EmailBody);
  record.setColumn(QStringLiteral("UserName"), settings.EmailUserName);
  // Left empty so that no password stands in the table; secretOf then turns to the credential
  // column.
  record.setColumn(QStringLiteral("Password"), QString(""));
  record.setColumn(QStringLiteral("SMTPServer"), settings.EmailSMTPServer);
  record.setColumn(QStringLiteral("SMTPServerPort"), settings.EmailSMTPPort);
  record.setColumn(QStringLiteral("SSL"), boolText(settings.EmailSSL));
  record.setColumn(QStringLiteral("ImageName"), imageName);
  record.setBlobColumn(QStringLiteral("Image"), platform::encodeJpeg(picture, 100));
  record.setColumn(QStringLiteral("DateAdded"), today());
  if (extraColumns_) record.setColumn(QStringLiteral("PasswordCredential"), credential);
  const bool stored = db_->insertRecord(QStringLiteral("EmailQueue"), record);
  if (!stored) {
    // No row refers to the copied secret now, and so nothing else would remove it later.
    platform::credentials::removeReferenced(credential);
    App::DisplayDatabaseError(true, db_.get());
    platform::messageBox(QStringLiteral("There was a problem saving your settings."));
  }
  // Committed before RowQueued, so the row is stored by the time the sender is woken. After a
  // failed insert the wake-up is harmless: it only makes the sender look at the queue.
  db_->commit();
  RowQueued();
  return stored;
}

bool QueueSender::QueueFacebook(const QString& token, const QString& pageToken, const QString& albumID,
                                const QImage& picture, const QString& imageName,
                                const FBPropertiesRecord& facebook) {
  if (!db_) {
    platform::log(QStringLiteral("No media queue: the Facebook photo %1 was not queued.").arg(imageName));
    return false;
  }
  const QString date = today();
  // The shorter side becomes 960, so 3000 by 2000 turns into 1440 by 960; a smaller picture is
  // enlarged by the same rule. E-mails keep the full size.
  const QImage reduced = MediaQueueModule::MasterResize(picture, 960, 960);
  // Decided by the page token in the settings record, not by the pageToken argument. Without it no
  // page secret is stored and IsPage stays null, so the photo goes out with the user's token.
  const bool withPage = !facebook.PageToken.isEmpty();
  const platform::credentials::SaveScope oneSave;
  bool kept = true;
  bool pageKept = true;
  const QString tokenCredential = token.isEmpty() ? QString()
                                                  : platform::credentials::copySecret(
                                                        token, QStringLiteral("Brisola queued photo"), &kept);
  const QString pageCredential =
      withPage && !pageToken.isEmpty()
          ? platform::credentials::copySecret(pageToken, QStringLiteral("Brisola queued photo"), &pageKept)
          : QString();
  if (!kept || !pageKept) {
    // A row without its token could never be posted: the caller keeps the
    // picture and tries again later.
    const QString error = platform::credentialStore().lastError();
    // One of the two copies may have succeeded and would be left with no row to own it. The error
    // text was read beforehand, since these calls use the same store and might replace it.
    platform::credentials::removeReferenced(tokenCredential);
    platform::credentials::removeReferenced(pageCredential);
    platform::log(
        QStringLiteral("The Facebook token could not be kept for the photo %1 (%2); the photo is not queued.")
            .arg(imageName, error));
    return false;
  }
  platform::DatabaseRecord record;
  record.setColumn(QStringLiteral("APIKey"), QString(""));
  record.setColumn(QStringLiteral("ClientID"), facebook.ClientID);
  record.setColumn(QStringLiteral("SecretKey"), QString(""));
  record.setColumn(QStringLiteral("Token"), QString(""));
  record.setColumn(QStringLiteral("AlbumDescription"), facebook.AlbumDescription);
  record.setColumn(QStringLiteral("AlbumID"), albumID);
  record.setColumn(QStringLiteral("AlbumLocation"), facebook.AlbumLocation);
  record.setColumn(QStringLiteral("AlbumName"), facebook.AlbumName);
  record.setColumn(QStringLiteral("IsAlbum"), boolText(facebook.IsAlbum));
  record.setColumn(QStringLiteral("IsPage"), withPage ? QVariant(boolText(facebook.IsPage)) : QVariant());
  record.setColumn(QStringLiteral("PageToken"), QString(""));
  record.setColumn(QStringLiteral("ImageName"), imageName);
  record.setBlobColumn(QStringLiteral("Image"), platform::encodeJpeg(reduced, 100));
  record.setColumn(QStringLiteral("DateAdded"), date);
  // Naming a column that the table lacks would make the insert fail, so these are set only when
  // all of them were found or added.
  if (extraColumns_) {
    record.setColumn(QStringLiteral("TokenCredential"), tokenCredential);
    record.setColumn(QStringLiteral("PageTokenCredential"), pageCredential);
    record.setColumn(QStringLiteral("FBAcctName"), facebook.FBAcctName);
  }
  const bool stored = db_->insertRecord(QStringLiteral("FBQueue"), record);
  if (!stored) {
    // Both copies were made before the insert and have no owner once it has failed.
    platform::credentials::removeReferenced(tokenCredential);
    platform::credentials::removeReferenced(pageCredential);
    App::DisplayDatabaseErrorFB(true, db_.get());
    platform::messageBox(QStringLiteral("There was a problem saving your Facebook settings."));
  }
  db_->commit();
  RowQueued();
  return stored;
}
