/*
 * Keeps the running print count in memory as text and mirrors it in a one-row table of the log
 * database. Each operation changes the text and announces it under the lock, then writes or reads
 * the table, and reports a database error only after the lock is released. The count in memory
 * moves even when storing fails.
 */
#include "core/PrintCounter.h"

#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"

namespace {
const QString kInsertFailed = QStringLiteral("Something went wrong. Print Count Failed.");
const QString kUpdateFailed = QStringLiteral("Something went wrong. Print Count could not update.");
}  // namespace

PrintCounter::PrintCounter(platform::Database* logDb, QObject* parent) : QObject(parent), db_(logDb) {}

PrintCounter& PrintCounter::instance() {
  static PrintCounter* counter = new PrintCounter();
  return *counter;
}

void PrintCounter::setDatabase(platform::Database* logDb) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  db_ = logDb;
}

QString PrintCounter::count() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return count_;
}

// Load, Reset and CountPrint call this with lock_ already held, which is why the mutex is
// recursive. Slots connected directly run under that outer lock and can still call count() on the
// same thread.
void PrintCounter::setCount(const QString& text) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    count_ = text;
  }
  emit countChanged(text);
}

void PrintCounter::reportError(const Failure& f) {
  // The log database's own error in the program's database-error form, then
  // what it meant for the count. Shown after every lock is released.
  platform::messageBox(QStringLiteral("Database Error: ") + QString::number(f.error.code) + "\n\n" +
                       f.error.message);
  platform::messageBox(f.message);
}

void PrintCounter::Load() {
  std::optional<Failure> failure;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!db_) return;
    platform::RecordSet rs = db_->select(QStringLiteral("SELECT Counting FROM Counter"));
    if (!rs.isValid()) {
      failure = Failure{db_->lastError(), kUpdateFailed};
      setCount(QStringLiteral("0"));
    } else {
      // Field numbers start at 1, so this is Counting.
      setCount(rs.eof() ? QStringLiteral("0") : rs.text(1));
    }
  }
  if (failure) reportError(*failure);
}

void PrintCounter::Reset() {
  std::optional<Failure> failure;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    setCount(QStringLiteral("0"));
    failure = store(count_);
  }
  if (failure) reportError(*failure);
}

// The new total is stored, not an increment. If 41 is stored and writing 42 fails, the next print
// writes 43 and the table has caught up.
void PrintCounter::CountPrint() {
  std::optional<Failure> failure;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    setCount(platform::numberText(platform::integerValue(count_) + 1));
    failure = store(count_);
  }
  if (failure) reportError(*failure);
}

std::optional<PrintCounter::Failure> PrintCounter::store(const QString& text) {
  // With no database the count lives in memory alone, and that is not a failure.
  if (!db_) return std::nullopt;
  // Select and write in one transaction, so two writers never both insert.
  platform::Database::Transaction tx(*db_);
  platform::RecordSet rs = db_->select(QStringLiteral("SELECT Counting FROM Counter"));
  if (!rs.isValid()) return Failure{db_->lastError(), kUpdateFailed};  // tx rolls back
  const bool empty = rs.eof();
  if (empty) {
    platform::DatabaseRecord record;
    record.setColumn(QStringLiteral("Counting"), text);
    if (!db_->insertRecord(QStringLiteral("Counter"), record))
      return Failure{db_->lastError(), kInsertFailed};
  } else if (!db_->execute(QStringLiteral("UPDATE Counter SET Counting = ? "
                                          "WHERE rowid = (SELECT rowid FROM Counter LIMIT 1)"),
                           {text})) {
    return Failure{db_->lastError(), kUpdateFailed};
  }
  // The message follows the path taken, since a failed commit loses the insert or the update
  // alike.
  if (!tx.commit()) return Failure{db_->lastError(), empty ? kInsertFailed : kUpdateFailed};
  return std::nullopt;
}
