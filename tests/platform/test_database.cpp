/*
 * Runs the SQLite wrapper against real files in the test home directory. Most tests create a
 * database file, send statements through one connection and read the rows back from a result set.
 * Errors are kept per thread, while the connection is shared: an open transaction makes other
 * threads wait until it ends. The later tests depend on that wait to tell which rows must survive.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

#include "platform/Database.h"
#include "support/TestSupport.h"

using platform::Database;
using platform::DatabaseRecord;

namespace {
QString dbPath(const QString& name = QStringLiteral("t.db")) { return testsupport::homeDir() + "/" + name; }
}  // namespace

TEST(Database, CreateInsertSelectWithBoundValuesAndBlobs) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
  ASSERT_TRUE(db.execute("CREATE TABLE t (ID integer NOT NULL PRIMARY KEY, Name varchar, Pic blob)"));
  // The length is given because the data starts with a zero byte; without it the array would come
  // out empty.
  const QByteArray blob("\x00\x01\xff\x00png", 7);
  DatabaseRecord r;
  r.setColumn("Name", QStringLiteral("it's \"quoted\"; DROP TABLE t; --"));
  r.setBlobColumn("Pic", blob);
  ASSERT_TRUE(db.insertRecord("t", r));
  // The record sets no ID. An integer primary key is SQLite's row id, so the first row gets 1.
  EXPECT_EQ(db.lastInsertRowId(), 1);

  auto rs =
      db.select("SELECT * FROM t WHERE Name = ?", {QStringLiteral("it's \"quoted\"; DROP TABLE t; --")});
  ASSERT_TRUE(rs.isValid());
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(rs.text("id"), "1");  // names are case-insensitive
  EXPECT_EQ(rs.bytes("Pic"), blob);
  // Column numbers start at 1, so 2 is Name, after ID.
  EXPECT_EQ(rs.text(2), "it's \"quoted\"; DROP TABLE t; --");
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(db.tableNames(), QStringList{"t"});
  EXPECT_EQ(db.fieldNames("t"), (QStringList{"ID", "Name", "Pic"}));
}

TEST(Database, TextValuesGiveTheirStoredBytesUnchanged) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile()) << db.errorMessage().toStdString();
  ASSERT_TRUE(db.execute("CREATE TABLE t (ID integer PRIMARY KEY, Pic blob, Name varchar)"));
  // Every byte value, zero bytes and sequences that are no UTF-8 included.
  QByteArray all;
  // Counts from 0 to 255 twice, so the run also wraps from 0xff back to 0x00.
  for (int i = 0; i < 512; ++i) all += static_cast<char>(i & 0xff);
  // The cast changes only the storage class: the same bytes are stored as text here and as a blob
  // in the next row. Both must read back alike, although the text row is not valid UTF-8.
  ASSERT_TRUE(
      db.execute("INSERT INTO t (Pic, Name) VALUES (CAST(? AS TEXT), ?)", {all, QStringLiteral("ü")}));
  ASSERT_TRUE(db.execute("INSERT INTO t (Pic, Name) VALUES (?, '')", {all}));
  auto rs = db.select("SELECT Pic, Name, typeof(Pic) FROM t ORDER BY ID");
  ASSERT_EQ(rs.rowCount(), 2);
  EXPECT_EQ(rs.text(3), "text");
  EXPECT_TRUE(rs.isText(1));
  EXPECT_EQ(rs.bytes("Pic"), all);
  EXPECT_EQ(rs.bytes(1), all);
  EXPECT_EQ(rs.text("Name"), QStringLiteral("ü"));  // text still reads as text
  EXPECT_EQ(rs.value("Name"), QVariant(QStringLiteral("ü")));
  EXPECT_EQ(rs.bytes("Name"), QStringLiteral("ü").toUtf8());
  rs.moveNext();
  EXPECT_EQ(rs.text(3), "blob");
  EXPECT_FALSE(rs.isText(1));
  EXPECT_EQ(rs.bytes("Pic"), all);
  EXPECT_EQ(rs.text("Name"), "");
  // An empty text is a value of its own and must not turn into NULL on the way in or out.
  EXPECT_FALSE(rs.isNull("Name"));
}

TEST(Database, ConnectProbesTheFileAndKeepsTheFailingCallsError) {
  // A damaged file fails at connect, not at the first statement.
  testsupport::writeFile(dbPath("bad.db"), QByteArray(4096, 'x'));
  // SQLite opens a file lazily, so 4096 bytes of x would pass a bare open. Connect has to read the
  // file to find that the header is wrong.
  Database bad(dbPath("bad.db"));
  EXPECT_FALSE(bad.connect());
  EXPECT_EQ(bad.errorCode(), SQLITE_NOTADB);
  EXPECT_FALSE(bad.errorMessage().isEmpty());
  EXPECT_FALSE(bad.isConnected());

  // connect never creates a missing file.
  Database missing(dbPath("missing.db"));
  EXPECT_FALSE(missing.connect());
  EXPECT_FALSE(QFile::exists(dbPath("missing.db")));

  // A folder that is a plain file cannot hold a new database.
  testsupport::writeFile(dbPath("plain"), "x");
  Database nowhere(dbPath("plain/new.db"));
  EXPECT_FALSE(nowhere.createDatabaseFile());
  EXPECT_NE(nowhere.errorCode(), 0);

  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile());
  EXPECT_FALSE(db.execute("INSERT INTO nosuch VALUES (1)"));
  EXPECT_EQ(db.errorCode(), SQLITE_ERROR);
  EXPECT_TRUE(db.errorMessage().contains("nosuch"));
  EXPECT_TRUE(db.execute("CREATE TABLE ok (a)"));  // a success clears it
  EXPECT_EQ(db.errorCode(), 0);
  // A failed select gives an invalid result set, and the error stays on the database object for
  // the caller to ask about.
  EXPECT_FALSE(db.select("SELECT * FROM nosuch").isValid());
  EXPECT_TRUE(db.error());
}

TEST(Database, ErrorsArePerThread) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile());
  EXPECT_FALSE(db.execute("SELECT * FROM nosuch"));
  // Joined at once, so the other thread's success has certainly happened before the error is read
  // again here.
  std::thread([&] { EXPECT_TRUE(db.execute("CREATE TABLE x (a)")); }).join();
  EXPECT_EQ(db.errorCode(), SQLITE_ERROR);  // the other thread's success did not clear it
}

TEST(Database, QuotedIdentifiersFromAnOldFile) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile());
  const QString table = "odd \"table\"; DROP";
  ASSERT_TRUE(db.execute(QString("CREATE TABLE %1 (%2 varchar)")
                             .arg(platform::quoteIdentifier(table), platform::quoteIdentifier("col\"x"))));
  // The record and the table name are passed unquoted. insertRecord must quote both itself, or the
  // space, quotes and semicolon would break the statement.
  DatabaseRecord r;
  r.setColumn("col\"x", QStringLiteral("v"));
  ASSERT_TRUE(db.insertRecord(table, r)) << db.errorMessage().toStdString();
  EXPECT_EQ(db.fieldNames(table), QStringList{"col\"x"});
  auto rs = db.select("SELECT * FROM " + platform::quoteIdentifier(table));
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(rs.text(1), "v");
}

// A quoted name that an older file lacks fails the statement; it never
// reads as a text equal to the name.
TEST(Database, AQuotedNameOfNoColumnFailsTheStatement) {
  Database db(dbPath("dqs.db"));
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (Name varchar)"));
  ASSERT_TRUE(db.execute("INSERT INTO t (Name) VALUES ('v')"));
  // SQLite can take a double-quoted name that matches no column as a string. The second statement
  // would then compare 'Token' with 'Token' and return the row instead of failing.
  for (const char* sql : {"SELECT \"Token\" FROM t", "SELECT Name FROM t WHERE \"Token\" = 'Token'"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(db.select(sql).isValid());
    EXPECT_TRUE(db.errorMessage().contains("no such column")) << db.errorMessage().toStdString();
  }
  // Reconnected, the same holds.
  db.close();
  // Connection settings in SQLite end with the connection, so the strict reading must be in force
  // again after a reconnect.
  ASSERT_TRUE(db.connect());
  EXPECT_FALSE(db.select("SELECT \"Token\" FROM t").isValid());
  EXPECT_TRUE(db.select("SELECT \"Name\" FROM t").isValid());
}

TEST(Database, TransactionHoldsTheConnectionAgainstOtherThreads) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (v)"));
  std::atomic<bool> otherDone{false};
  // Declared outside the block so that it can be joined after the transaction ends. Joining inside
  // would deadlock, as the thread waits for the connection that the transaction holds.
  std::thread other;
  {
    Database::Transaction tx(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)"));
    other = std::thread([&] {
      db.execute("INSERT INTO t VALUES (2)");  // waits for the transaction
      otherDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherDone.load());
    // The thread that owns the transaction can still run statements while the other one is held
    // off.
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (3)"));
    // Rows 1 and 3 go with the rollback. The waiting insert runs only afterwards, on its own, so
    // row 2 is the one left.
    EXPECT_TRUE(tx.rollback());  // the other thread's row must not be in it
  }
  other.join();
  auto rs = db.select("SELECT v FROM t");
  ASSERT_EQ(rs.rowCount(), 1);
  EXPECT_EQ(rs.text(1), "2");

  {
    Database::Transaction tx(db);
    db.execute("INSERT INTO t VALUES (4)");
    EXPECT_TRUE(tx.commit());
  }
  {
    Database::Transaction tx(db);
    db.execute("INSERT INTO t VALUES (5)");
  }  // neither committed nor rolled back: rolled back
  // Rows 2 and 4 remain; row 5 was undone when its transaction went out of scope.
  EXPECT_EQ(db.select("SELECT v FROM t").rowCount(), 2);
  EXPECT_TRUE(db.commit());  // autocommit: nothing to do
}

TEST(Database, ManyThreadsShareOneConnection) {
  Database db(dbPath());
  ASSERT_TRUE(db.createDatabaseFile());
  ASSERT_TRUE(db.execute("CREATE TABLE t (v)"));
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t) {
    ts.emplace_back([&db, t] {
      for (int i = 0; i < 50; ++i) {
        Database::Transaction tx(db);
        // With i below 50 the ranges of the threads cannot overlap: thread 2 writes 2000 to 2049.
        // Four threads with 50 values each give 200 distinct values, and each is inserted twice,
        // hence 400 rows. A lost or refused transaction would lower the counts.
        db.execute("INSERT INTO t VALUES (?)", {t * 1000 + i});
        db.execute("INSERT INTO t VALUES (?)", {t * 1000 + i});
        tx.commit();
      }
    });
  }
  for (auto& t : ts) t.join();
  auto rs = db.select("SELECT count(*), count(DISTINCT v) FROM t");
  EXPECT_EQ(rs.text(1), "400");
  EXPECT_EQ(rs.text(2), "200");
}
