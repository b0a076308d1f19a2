/*
 * Stores a picture's progress by upserts and reads it back as an Entry. The single-column record
 * methods go through the write overload that builds the statement, and the others pass their own;
 * both end in the overload that runs it in a transaction. load and write make the table on first
 * use through ensureTable. Each record method sets only its own columns, so the steps may come in
 * any order and be repeated.
 */
#include "engine/OutputJournal.h"

#include <QVariant>
#include <csignal>

#include "platform/Database.h"

namespace {

// The ON CONFLICT clauses below rely on this primary key. The defaults of 0 let a row begun by one
// step read as "not done" for the others. A column added here does not reach a table that already
// exists.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS OutputJournal (CameraFile varchar NOT NULL, Size integer NOT NULL, "
    "Modified integer NOT NULL, Filename varchar, CompositeFileName varchar, CompositeDone integer DEFAULT "
    "0, "
    "Approved integer DEFAULT 0, Copies varchar, Mailed integer DEFAULT 0, Posted integer DEFAULT 0, "
    "Printed integer DEFAULT 0, PRIMARY KEY (CameraFile, Size, Modified))";

}  // namespace

// A file without a valid date gets 0 and still has a usable key, since Key::isValid looks only at
// path and size.
OutputJournal::Key OutputJournal::keyOf(const QString& file, qint64 size, const QDateTime& modified) {
  Key k;
  k.file = file;
  k.size = size;
  k.modified = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
  return k;
}

bool OutputJournal::ensureTable() {
  if (!db_) return false;
  // Set only by success, so a failed creation is tried again at the next call.
  if (ready_) return true;
  // Asked once for each picture's journal, so a log database made anew under
  // a running program still gets its table.
  ready_ = db_->execute(QLatin1String(kCreate));
  if (!ready_) error_ = db_->errorMessage();
  return ready_;
}

// An entry with found false can mean no database, an unusable key, a failed query or no row; a
// caller that must tell a failed query apart needs lastError.
OutputJournal::Entry OutputJournal::load(const Key& key) {
  Entry e;
  if (!key.isValid() || !ensureTable()) return e;
  const platform::RecordSet rs = db_->select(
      QStringLiteral("SELECT Filename, CompositeFileName, CompositeDone, Approved, Copies, Mailed, Posted, "
                     "Printed FROM OutputJournal WHERE CameraFile = ? AND Size = ? AND Modified = ?"),
      {key.file, key.size, key.modified});
  if (!rs.isValid()) {
    error_ = db_->errorMessage();
    return e;
  }
  if (rs.eof()) return e;
  e.found = true;
  e.filename = rs.text(QStringLiteral("Filename"));
  e.compositeFileName = rs.text(QStringLiteral("CompositeFileName"));
  e.compositeDone = rs.value(QStringLiteral("CompositeDone")).toLongLong() != 0;
  e.approved = rs.value(QStringLiteral("Approved")).toLongLong() != 0;
  e.copies = rs.text(QStringLiteral("Copies"));
  e.mailed = rs.value(QStringLiteral("Mailed")).toLongLong() != 0;
  e.posted = rs.value(QStringLiteral("Posted")).toLongLong() != 0;
  e.printed = int(rs.value(QStringLiteral("Printed")).toLongLong());
  return e;
}

bool OutputJournal::write(const Key& key, const char* sql, const QVariantList& values) {
  // Tested before the key, so without a database even an invalid key counts as written.
  if (!db_) return true;
  if (!key.isValid()) return false;
  if (!ensureTable()) return false;
  platform::Database::Transaction tx(*db_);
  if (!tx.ok() || !db_->execute(QLatin1String(sql), values) || !tx.commit()) {
    error_ = db_->errorMessage();
    return false;
  }
  return true;
}

// The type of the third argument picks the overload: a single value comes here, a list goes to the
// one above. A column name cannot be bound as a parameter, so it replaces all three %1 marks;
// "Mailed" with 1 inserts a row or changes only Mailed in the existing one.
bool OutputJournal::write(const Key& key, const char* column, const QVariant& value) {
  // The column name is one of ours, never outside text.
  const QString sql = QStringLiteral(
                          "INSERT INTO OutputJournal (CameraFile, Size, Modified, %1) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (CameraFile, Size, Modified) DO UPDATE SET %1 = excluded.%1")
                          .arg(QLatin1String(column));
  return write(key, sql.toUtf8().constData(), {key.file, key.size, key.modified, value});
}

bool OutputJournal::recordNames(const Key& key, const QString& filename, const QString& compositeFileName) {
  return write(key,
               "INSERT INTO OutputJournal (CameraFile, Size, Modified, Filename, CompositeFileName) "
               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (CameraFile, Size, Modified) DO UPDATE SET "
               "Filename = excluded.Filename, CompositeFileName = excluded.CompositeFileName",
               {key.file, key.size, key.modified, filename, compositeFileName});
}

bool OutputJournal::recordComposite(const Key& key) { return write(key, "CompositeDone", 1); }

// One statement sets both columns, so an approval is never stored without its copies.
bool OutputJournal::recordApproval(const Key& key, const QString& copies) {
  return write(
      key,
      "INSERT INTO OutputJournal (CameraFile, Size, Modified, Approved, Copies) VALUES (?, ?, ?, 1, ?) "
      "ON CONFLICT (CameraFile, Size, Modified) DO UPDATE SET Approved = 1, Copies = excluded.Copies",
      {key.file, key.size, key.modified, copies});
}

bool OutputJournal::recordMail(const Key& key) { return write(key, "Mailed", 1); }

bool OutputJournal::recordFacebook(const Key& key) { return write(key, "Posted", 1); }

// The count replaces the stored one: 2 and then 3 leaves 3, not 5, so callers pass the total so
// far.
bool OutputJournal::recordPrinted(const Key& key, int copies) { return write(key, "Printed", copies); }

bool OutputJournal::remove(const Key& key) {
  return write(key, "DELETE FROM OutputJournal WHERE CameraFile = ? AND Size = ? AND Modified = ?",
               {key.file, key.size, key.modified});
}

void killPointReached(const char* point) {
  if (qEnvironmentVariable("BRISOLA_TEST_KILL_POINT") == QLatin1String(point)) ::raise(SIGKILL);
}
