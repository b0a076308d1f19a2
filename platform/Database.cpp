/*
 * Wraps one SQLite connection: it opens and probes a file, runs SQL text with bound values and
 * hands query results back as rows held in memory. execute, select and the helpers built on them
 * end in runStatement, which holds the connection's recursive lock, binds through bindValue and
 * fills a RecordSet through columnValue. Failures go through fail, which files the error under the
 * calling thread's id; a successful run erases that entry. A connection must be open before SQL
 * runs. A Transaction keeps the lock for its whole life, so its own thread can go on calling the
 * Database while others wait.
 */
#include "platform/Database.h"

#include <sqlite3.h>

#include "platform/NumberText.h"

namespace platform {

// A doubled quote stays part of the identifier instead of ending it: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ---------------------------------------------------------------- DatabaseRecord

void DatabaseRecord::setColumn(const QString& name, const QVariant& value) {
  // Names match without regard to case, so setting "ID" after "Id" replaces the value but keeps
  // the first spelling and its position.
  for (auto& c : columns_) {
    if (c.first.compare(name, Qt::CaseInsensitive) == 0) {
      c.second = value;
      return;
    }
  }
  columns_.emplace_back(name, value);
}

// An absent column gives an invalid QVariant, which looks the same as a column that was set to
// one; use columns() to tell them apart.
QVariant DatabaseRecord::column(const QString& name) const {
  for (const auto& c : columns_) {
    if (c.first.compare(name, Qt::CaseInsensitive) == 0) return c.second;
  }
  return {};
}

// ---------------------------------------------------------------- Database

namespace {

// Picks the SQLite storage class from the variant's type and returns SQLite's result code. The
// index is 1-based, so values[0] goes to index 1. Buffers local to this function are bound with
// SQLITE_TRANSIENT, which makes SQLite copy them before they go out of scope.
int bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
  if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, index);
  switch (v.typeId()) {
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      // An empty blob is a value, not NULL (a null pointer would bind NULL).
      if (b.isEmpty()) return sqlite3_bind_zeroblob(st, index, 0);
      return sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      // SQLite integers are signed, so the same 64 bits are stored: values above
      // 9223372036854775807 read back as negative numbers.
      return sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
      // Doubles go in as text; a column with numeric or real affinity turns that text back into a
      // number, while a text column keeps it as written.
      const QByteArray t = numberText(v.toDouble()).toUtf8();
      return sqlite3_bind_text64(st, index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case QMetaType::Bool: {
      // A bool is stored as the word, so it reads back as the text "True" or "False" and not as 1
      // or 0. String literals outlive the statement, so no copy is needed.
      const char* t = v.toBool() ? "True" : "False";
      return sqlite3_bind_text(st, index, t, -1, SQLITE_STATIC);
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      return sqlite3_bind_text64(st, index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

// The stored bytes of a text or blob value. sqlite3_column_blob gives a
// text value's bytes as they are (sqlite3_column_text would be the same
// here, but the blob call states that nothing is converted); the size is
// asked after the pointer, as SQLite requires.
QByteArray storedBytes(sqlite3_stmt* st, int i) {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
  const int n = sqlite3_column_bytes(st, i);
  // A zero-length value gives an empty array that is not null, which keeps it distinct from the
  // invalid QVariant that columnValue returns for NULL.
  return p && n > 0 ? QByteArray(p, n) : QByteArray("");
}

// Text and blob both travel as a QByteArray; only the flag tells them apart, and decoded() relies
// on it to choose which values become a QString.
RecordSet::Field columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return {QVariant(static_cast<qint64>(sqlite3_column_int64(st, i))), false};
    case SQLITE_FLOAT:
      return {QVariant(sqlite3_column_double(st, i)), false};
    case SQLITE_TEXT:
      return {QVariant(storedBytes(st, i)), true};
    case SQLITE_BLOB:
      return {QVariant(storedBytes(st, i)), false};
    default:
      return {};
  }
}

}  // namespace

Database::~Database() { close(); }

// Returns false so that callers can record an error and leave in one statement. Code 0 means "no
// error" to readers of DatabaseError, so it is replaced by SQLITE_ERROR.
bool Database::fail(int code, const QString& message) {
  std::lock_guard<std::mutex> g(errorLock_);
  errors_[std::this_thread::get_id()] = DatabaseError{code == 0 ? SQLITE_ERROR : code, message};
  return false;
}

// Takes the message from the connection, which describes its most recent call. It must therefore
// run before any further SQLite call on that connection, such as finalizing the failed statement.
bool Database::fail(int code) {
  QString msg;
  if (db_) {
    msg = QString::fromUtf8(sqlite3_errmsg(db_));
  } else {
    msg = QString::fromUtf8(sqlite3_errstr(code));
  }
  return fail(code, msg);
}

void Database::clearError() {
  std::lock_guard<std::mutex> g(errorLock_);
  errors_.erase(std::this_thread::get_id());
}

DatabaseError Database::lastError() const {
  std::lock_guard<std::mutex> g(errorLock_);
  auto it = errors_.find(std::this_thread::get_id());
  return it == errors_.end() ? DatabaseError{} : it->second;
}

// Closes the old connection first, so a failed open leaves the object disconnected. db_ is set
// only after the probe succeeds; until then errors are read from the local handle, because
// fail(int) would look at db_.
bool Database::openWith(int flags) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  close();
  if (path_.isEmpty()) return fail(SQLITE_CANTOPEN, QStringLiteral("No database file"));
  sqlite3* handle = nullptr;
  const QByteArray p = path_.toUtf8();
  int rc = sqlite3_open_v2(p.constData(), &handle, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite can hand out a handle even when opening fails, and it must still be closed; closing a
    // null handle does nothing.
    sqlite3_close_v2(handle);
    return fail(rc, msg);
  }
  // Keeps result codes to the primary ones, so a caller can compare with SQLITE_BUSY or
  // SQLITE_CONSTRAINT directly.
  sqlite3_extended_result_codes(handle, 0);
  // Waits up to 10000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(handle, 10000);
  // Column names are quoted in double quotes; one that names no column
  // (a column an older file lacks) must fail the statement, not read as a
  // text equal to its name.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  // Probe: reading the schema fails at once on a file that is not a database.
  rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    QString msg = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close_v2(handle);
    return fail(rc, msg);
  }
  db_ = handle;
  clearError();
  return true;
}

bool Database::connect(bool readOnly) {
  return openWith(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

bool Database::createDatabaseFile() { return openWith(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

bool Database::isConnected() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return db_ != nullptr;
}

void Database::close() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (db_) {
    // Autocommit is off while a transaction is open, so 0 here means there is unfinished work to
    // undo before the handle goes.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// Prepares, binds, runs and finalizes the statements of the text one after another, stopping at
// the first failure. Outside a transaction, statements that ran before the failure keep their
// effect. Only the first statement can fill out; rows of later ones are stepped through and
// dropped.
bool Database::runStatement(const QString& sql, const QVariantList& values, RecordSet* out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!db_) return fail(SQLITE_MISUSE, QStringLiteral("The database is not connected"));
  const QByteArray text = sql.toUtf8();
  const char* tail = text.constData();
  const char* end = text.constData() + text.size();
  bool first = true;
  while (tail < end) {
    sqlite3_stmt* st = nullptr;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &st, &next);
    if (rc != SQLITE_OK) {
      fail(rc);
      sqlite3_finalize(st);
      return false;
    }
    tail = next;
    if (!st) continue;  // whitespace or a comment
    if (!first && !values.isEmpty()) {
      sqlite3_finalize(st);
      return fail(SQLITE_MISUSE, QStringLiteral("Bound values need a single statement"));
    }
    // A placeholder left unbound would silently count as NULL, so the counts must match exactly.
    // Without values, a statement containing a ? is refused too.
    const int params = sqlite3_bind_parameter_count(st);
    if (params != values.size()) {
      sqlite3_finalize(st);
      return fail(SQLITE_RANGE,
                  QStringLiteral("Statement expects %1 values, %2 given").arg(params).arg(values.size()));
    }
    for (int i = 0; i < params; ++i) {
      rc = bindValue(st, i + 1, values[i]);
      if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_finalize(st);
        return false;
      }
    }
    if (out && first) {
      out->names_.clear();
      out->rows_.clear();
      const int n = sqlite3_column_count(st);
      for (int i = 0; i < n; ++i) out->names_ << QString::fromUtf8(sqlite3_column_name(st, i));
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (out && first) {
        const int n = sqlite3_column_count(st);
        std::vector<RecordSet::Field> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) row.push_back(columnValue(st, i));
        out->rows_.push_back(std::move(row));
      }
    }
    if (rc != SQLITE_DONE) {
      fail(rc);
      sqlite3_finalize(st);
      return false;
    }
    sqlite3_finalize(st);
    first = false;
  }
  // Set only once the whole text has run, so a query without rows is still valid and differs from
  // a failed one.
  if (out) out->valid_ = true;
  clearError();
  return true;
}

bool Database::execute(const QString& sql, const QVariantList& values) {
  return runStatement(sql, values, nullptr);
}

RecordSet Database::select(const QString& sql, const QVariantList& values) {
  RecordSet rs;
  if (!runStatement(sql, values, &rs)) return RecordSet();
  return rs;
}

bool Database::insertRecord(const QString& table, const DatabaseRecord& record) {
  QStringList names;
  QStringList marks;
  QVariantList values;
  for (const auto& c : record.columns()) {
    names << quoteIdentifier(c.first);
    marks << QStringLiteral("?");
    values << c.second;
  }
  QString sql;
  if (names.isEmpty()) {
    sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table));
  } else {
    // The three-argument form of arg() replaces all markers in one pass, so a table name that
    // contains "%2" is not expanded again. Names and marks are built in the same loop, which keeps
    // each ? in line with its value.
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  }
  return execute(sql, values);
}

// Gives 0 when disconnected. To be sure the id belongs to its own insert, a caller sharing the
// connection holds a Transaction across both calls.
qint64 Database::lastInsertRowId() const {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

QStringList Database::tableNames(bool* ok) {
  RecordSet rs = select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"));
  if (ok) *ok = rs.isValid();
  QStringList names;
  for (; !rs.eof(); rs.moveNext()) {
    const QString n = rs.text(1);
    // Leaves out SQLite's internal tables, such as sqlite_sequence.
    if (!n.startsWith(QLatin1String("sqlite_"))) names << n;
  }
  return names;
}

QStringList Database::fieldNames(const QString& table, bool* ok) {
  RecordSet rs = select(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
  QStringList names;
  for (; !rs.eof(); rs.moveNext()) names << rs.text(QStringLiteral("name"));
  if (ok) *ok = rs.isValid() && !names.isEmpty();
  return names;
}

bool Database::commit() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!db_ || sqlite3_get_autocommit(db_)) return true;
  return execute(QStringLiteral("COMMIT"));
}

bool Database::rollback() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!db_ || sqlite3_get_autocommit(db_)) return true;
  // Keep the error that made the caller roll back.
  const DatabaseError before = lastError();
  const bool ok = execute(QStringLiteral("ROLLBACK"));
  // The successful ROLLBACK has just cleared this thread's error, so the saved one is put back. If
  // ROLLBACK itself fails, its own error stays.
  if (ok && before.code != 0) fail(before.code, before.message);
  return ok;
}

// ---------------------------------------------------------------- Transaction

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.lock_) {
  // The lock is already held here, and being recursive it lets execute take it again. If BEGIN
  // fails, for example inside another transaction, commit() and rollback() do nothing and return
  // false.
  began_ = db_.execute(QStringLiteral("BEGIN"));
}

Database::Transaction::~Transaction() {
  if (began_ && !finished_) rollback();
}

// SQLite can end a transaction by itself after some errors, and Database::rollback() can end it
// too, so the flags alone are not enough and autocommit is asked as well.
bool Database::Transaction::active() const {
  return began_ && !finished_ && db_.db_ && !sqlite3_get_autocommit(db_.db_);
}

bool Database::Transaction::commit() {
  if (!began_ || finished_) return false;
  if (!active()) {  // rolled back behind our back (an error box asked for it)
    finished_ = true;
    return false;
  }
  const bool ok = db_.execute(QStringLiteral("COMMIT"));
  // A failed COMMIT, for example on a busy file, leaves the transaction open, so it can be tried
  // again or rolled back by the destructor.
  if (ok) finished_ = true;
  return ok;
}

bool Database::Transaction::rollback() {
  if (!began_ || finished_) return false;
  finished_ = true;
  return db_.rollback();
}

// ---------------------------------------------------------------- RecordSet

QString RecordSet::fieldName(int index1) const {
  return index1 >= 1 && index1 <= names_.size() ? names_[index1 - 1] : QString();
}

// With duplicate names, as a join can give, the first match wins; the later columns are reachable
// only by index.
int RecordSet::indexOf(const QString& name) const {
  for (int i = 0; i < names_.size(); ++i) {
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// The one bounds check behind the field readers: an unknown name (-1), a bad index or a cursor
// past the end gives null, which they turn into an empty result.
const RecordSet::Field* RecordSet::field(int index0) const {
  if (index0 < 0 || index0 >= names_.size() || eof()) return nullptr;
  return &rows_[row_][static_cast<size_t>(index0)];
}

namespace {

QVariant decoded(const RecordSet::Field* f) {
  if (!f) return {};
  if (f->text) return QVariant(QString::fromUtf8(f->value.toByteArray()));
  return f->value;
}

QByteArray stored(const RecordSet::Field* f) {
  if (!f) return {};
  if (f->text) return f->value.toByteArray();
  return RecordSet::bytesOf(f->value);
}

}  // namespace

QVariant RecordSet::value(const QString& name) const { return decoded(field(indexOf(name))); }
QVariant RecordSet::value(int index1) const { return decoded(field(index1 - 1)); }
std::vector<QVariant> RecordSet::row(int index0) const {
  std::vector<QVariant> out;
  if (index0 < 0 || static_cast<size_t>(index0) >= rows_.size()) return out;
  for (const Field& f : rows_[static_cast<size_t>(index0)]) out.push_back(decoded(&f));
  return out;
}

bool RecordSet::isNull(const QString& name) const {
  const Field* f = field(indexOf(name));
  return !f || f->value.isNull();
}
bool RecordSet::isText(int index1) const {
  const Field* f = field(index1 - 1);
  return f && f->text;
}

QString RecordSet::textOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return QString::number(v.toLongLong());
    case QMetaType::Double:
      return numberText(v.toDouble());
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

// Numbers pass through their text form, so the integer 42 gives the two bytes "42", not its binary
// form.
QByteArray RecordSet::bytesOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return textOf(v).toUtf8();
}

QString RecordSet::text(const QString& name) const { return textOf(value(name)); }
QString RecordSet::text(int index1) const { return textOf(value(index1)); }
QByteArray RecordSet::bytes(const QString& name) const { return stored(field(indexOf(name))); }
QByteArray RecordSet::bytes(int index1) const { return stored(field(index1 - 1)); }

}  // namespace platform
