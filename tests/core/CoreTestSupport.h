#pragma once
// Helpers of the core tests.
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/App.h"
#include "platform/Database.h"
#include "support/TestSupport.h"

namespace coretest {

inline QString prefs() { return App::PrefsFolder(); }
inline QString prefsFile(const QString& name) { return App::PrefsFile(name); }

// The names in the preferences folder, sorted.
inline QStringList prefsEntries() {
  return QDir(prefs()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A connection of the test's own to a file (never the App's).
inline platform::Database& open(platform::Database& db, const QString& path) {
  db.setDatabaseFile(path);
  db.connect();
  return db;
}

inline QStringList column(platform::Database& db, const QString& sql, int index = 1) {
  QStringList out;
  for (auto rs = db.select(sql); !rs.eof(); rs.moveNext()) out << rs.text(index);
  return out;
}

}  // namespace coretest
