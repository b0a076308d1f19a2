#pragma once
// The running print count: one service holding the count as text, storing
// it in table Counter of the log database (one row, column Counting) and
// announcing every change (the main window's counter button shows it).
// Safe to use from the processing thread and the GUI thread.
#include <QObject>
#include <QString>
#include <mutex>
#include <optional>

#include "platform/Database.h"

class PrintCounter : public QObject {
  Q_OBJECT
 public:
  explicit PrintCounter(platform::Database* logDb = nullptr, QObject* parent = nullptr);

  // The service the program uses.
  static PrintCounter& instance();

  void setDatabase(platform::Database* logDb);
  // The count as shown: the stored text exactly as stored, or "0".
  QString count() const;

  // Reads the stored count (an empty table shows "0" and writes nothing).
  void Load();
  // Sets the count to "0" and stores it.
  void Reset();
  // Adds one printed copy and stores the new count.
  void CountPrint();

 signals:
  void countChanged(const QString& count);

 private:
  void setCount(const QString& text);
  // Stores the count: inserts into an empty table, else updates its row.
  struct Failure {
    platform::DatabaseError error;
    QString message;
  };
  std::optional<Failure> store(const QString& text);
  static void reportError(const Failure& failure);

  mutable std::recursive_mutex lock_;
  platform::Database* db_ = nullptr;
  QString count_ = QStringLiteral("0");
};
