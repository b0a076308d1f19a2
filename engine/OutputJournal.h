#pragma once
// The outputs of a camera picture that are already done, so that a picture
// whose road was cut short (a printer that failed, a quit, a power cut) is
// resumed with only what is still missing: no second composite, e-mail,
// Facebook upload or print copy.
//
// One row per camera file in table "OutputJournal" of the log database,
// keyed by the file's path, size and modification time, so a new file that
// reuses an old name starts afresh. Every step is its own transaction: the
// names (recorded before the first output, so a resumed picture keeps them),
// the composite written, the operator's approval with the copies, the e-mail
// queued, the Facebook upload queued, and the count of print copies that the
// printing system accepted. The row is removed when the original has been
// archived, deleted or rejected.
//
// The table is new and made when first needed: a log database of an older
// version opens as it is.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {
class Database;
}

class OutputJournal {
 public:
  struct Key {
    QString file;  // absolute path of the camera file
    qint64 size = -1;
    qint64 modified = 0;  // milliseconds since the epoch, UTC
    bool isValid() const { return !file.isEmpty() && size >= 0; }
  };
  static Key keyOf(const QString& file, qint64 size, const QDateTime& modified);

  struct Entry {
    bool found = false;
    QString filename;           // archive name and caption
    QString compositeFileName;  // as the naming step left it
    bool compositeDone = false;
    bool approved = false;
    QString copies;  // the copies the operator approved
    bool mailed = false;
    bool posted = false;
    int printed = 0;  // copies accepted by the printing system
  };

  // Null: no journal (every step succeeds and nothing is remembered).
  explicit OutputJournal(platform::Database* db) : db_(db) {}

  Entry load(const Key& key);
  bool recordNames(const Key& key, const QString& filename, const QString& compositeFileName);
  bool recordComposite(const Key& key);
  bool recordApproval(const Key& key, const QString& copies);
  bool recordMail(const Key& key);
  bool recordFacebook(const Key& key);
  bool recordPrinted(const Key& key, int copies);
  bool remove(const Key& key);

  // The last error, for the log.
  QString lastError() const { return error_; }

 private:
  bool ensureTable();
  bool write(const Key& key, const char* column, const QVariant& value);
  bool write(const Key& key, const char* sql, const QVariantList& values);

  platform::Database* db_ = nullptr;
  bool ready_ = false;
  QString error_;
};

// The test hook that stops the program at a named point of a picture's road
// (BRISOLA_TEST_KILL_POINT), so the tests can cut the power between any two
// outputs. Does nothing when the variable is not set.
void killPointReached(const char* point);
