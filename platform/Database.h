#pragma once
// A thin layer over the SQLite C API.
//
// One Database object is one connection. It is opened in serialized mode and
// may be shared by threads; it runs in autocommit, so every statement is its
// own transaction unless a Database::Transaction is open. A Transaction holds
// the connection's lock from BEGIN to COMMIT or ROLLBACK, so no statement of
// another thread can slip into it.
//
// Values are always bound, never pasted into SQL text. Identifiers that come
// from outside (table and column names read from an old file) go through
// quoteIdentifier().
//
// The last error of each thread is kept per connection, captured at the call
// that failed, so a success on another thread cannot hide it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform {

class RecordSet;

// "name" with embedded quotes doubled: a safe SQL identifier.
QString quoteIdentifier(const QString& name);

// A record of named values for Database::insertRecord. Column names keep
// their order. A QString binds as text, a QByteArray as a blob, a null
// QVariant as NULL, integers as integers and doubles as C-locale text.
class DatabaseRecord {
 public:
  void setColumn(const QString& name, const QVariant& value);
  void setBlobColumn(const QString& name, const QByteArray& bytes) { setColumn(name, QVariant(bytes)); }
  void clear() { columns_.clear(); }
  bool isEmpty() const { return columns_.empty(); }
  int count() const { return static_cast<int>(columns_.size()); }
  const std::vector<std::pair<QString, QVariant>>& columns() const { return columns_; }
  // Value of a column (case-insensitive); null when absent.
  QVariant column(const QString& name) const;

 private:
  std::vector<std::pair<QString, QVariant>> columns_;
};

struct DatabaseError {
  int code = 0;  // SQLite result code; 0 = no error
  QString message;
};

class Database {
 public:
  Database() = default;
  explicit Database(const QString& path) : path_(path) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void setDatabaseFile(const QString& path) { path_ = path; }
  QString databaseFile() const { return path_; }

  // Opens the existing file and probes it, so a damaged file fails here.
  bool connect(bool readOnly = false);
  // Creates the file (and any missing parent folder is NOT created) and
  // connects; an existing file is opened as it is.
  bool createDatabaseFile();
  bool isConnected() const;
  void close();

  // Runs one or more statements. With values, the SQL must be one statement
  // whose ? placeholders receive them in order.
  bool execute(const QString& sql, const QVariantList& values = {});
  // Runs a query; the result is invalid (isValid() false) on an error.
  RecordSet select(const QString& sql, const QVariantList& values = {});
  // INSERT INTO "table" ("a","b") VALUES (?,?) with the record's values.
  bool insertRecord(const QString& table, const DatabaseRecord& record);
  // Rowid of the last insert made by any thread on this connection.
  qint64 lastInsertRowId() const;

  // Table names (sqlite_master order); nullopt-like: ok=false on an error.
  QStringList tableNames(bool* ok = nullptr);
  // Column names of a table in declaration order; empty with ok=false on an error.
  QStringList fieldNames(const QString& table, bool* ok = nullptr);

  // Autocommit needs no commit. These finish a transaction that the calling
  // thread has open through a Transaction object (or a BEGIN of its own);
  // otherwise they do nothing and succeed.
  bool commit();
  bool rollback();

  // The calling thread's last error on this connection, captured at the
  // failing call and cleared by its next successful call.
  DatabaseError lastError() const;
  bool error() const { return lastError().code != 0; }
  int errorCode() const { return lastError().code; }
  QString errorMessage() const { return lastError().message; }

  // Holds the connection's lock from BEGIN to COMMIT or ROLLBACK. The
  // destructor rolls back what was neither committed nor rolled back.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return began_; }  // BEGIN succeeded
    bool commit();
    bool rollback();
    bool active() const;

   private:
    Database& db_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool began_ = false;
    bool finished_ = false;
  };

 private:
  friend class Transaction;
  bool openWith(int flags);
  bool fail(int code, const QString& message);
  bool fail(int code);
  void clearError();
  bool runStatement(const QString& sql, const QVariantList& values, RecordSet* out);

  QString path_;
  sqlite3* db_ = nullptr;
  mutable std::recursive_mutex lock_;
  mutable std::mutex errorLock_;
  std::map<std::thread::id, DatabaseError> errors_;
};

// The rows of a select, read whole when the query runs, so a record set
// holds no lock and no statement. Fields are addressed by name
// (case-insensitive) or by 1-based index, like the columns of a row.
//
// A text value keeps the bytes SQLite holds: pictures written as text by
// older files carry zero bytes and bytes that are no UTF-8, and bytes()
// gives them unchanged. Only text() and value() decode a text as UTF-8.
class RecordSet {
 public:
  // One field: a text value holds its stored bytes in `value` (a QByteArray)
  // with `text` set, and is decoded only when read as text.
  struct Field {
    QVariant value;
    bool text = false;
  };

  RecordSet() = default;
  bool isValid() const { return valid_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int fieldCount() const { return static_cast<int>(names_.size()); }
  QStringList fieldNames() const { return names_; }
  QString fieldName(int index1) const;

  bool eof() const { return row_ >= rows_.size(); }
  bool bof() const { return rows_.empty(); }
  void moveNext() {
    if (row_ < rows_.size()) ++row_;
  }
  void moveFirst() { row_ = 0; }
  void close() {
    rows_.clear();
    row_ = 0;
  }

  // Value of the current row: null, qint64, double, QString (a text value,
  // decoded as UTF-8) or QByteArray (a blob).
  QVariant value(const QString& name) const;
  QVariant value(int index1) const;
  bool hasField(const QString& name) const { return indexOf(name) >= 0; }
  bool isNull(const QString& name) const;
  // Text form: empty for null, C-locale text for numbers, UTF-8 for blobs.
  QString text(const QString& name) const;
  QString text(int index1) const;
  // Bytes as stored, whatever the storage class: a blob or a text value
  // byte for byte (never through a text conversion), numbers as C-locale text.
  QByteArray bytes(const QString& name) const;
  QByteArray bytes(int index1) const;
  // Whether a field of the current row is stored as text (SQLite's TEXT).
  bool isText(int index1) const;

  // The values of a row (as value() gives them) without moving the cursor.
  std::vector<QVariant> row(int index0) const;

  // The text and byte forms of a single value, as text() and bytes() give them.
  static QString textOf(const QVariant& v);
  static QByteArray bytesOf(const QVariant& v);

 private:
  friend class Database;
  int indexOf(const QString& name) const;
  const Field* field(int index0) const;

  bool valid_ = false;
  QStringList names_;
  std::vector<std::vector<Field>> rows_;
  size_t row_ = 0;
};

}  // namespace platform
