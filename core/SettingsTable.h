#pragma once
// The column tables of the two per-process settings files, "FBSettings" and
// "EmailSettings". Each holds one table Settings, one row per process keyed
// by ProcessID (the process's ID as decimal text). A column table lists, in
// order, every column with its declared type, its kind, the record member
// behind it and whether its value lives in the credential store; creating
// the table, selecting, reading and writing a row and finding the credential
// entries a row owns are all driven by it.
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <variant>

#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"

enum class SettingsColumnKind {
  Key,        // ID: assigned by the database, never written
  Text,       // QString member, as it is
  Boolean,    // bool member, "True" / "False"
  ProcessID,  // the process's ID as decimal text, no member
};

template <typename Record>
struct SettingsColumn {
  using Field = std::variant<std::monostate, QString Record::*, bool Record::*>;
  const char* name;  // SQL column name
  const char* declaredType;
  SettingsColumnKind kind;
  Field field;
  // The value is a secret: the column holds a "keyring:<uuid>" reference to
  // a credential-store entry (an old row's plain value is still read).
  bool credential;
  // Written only when this member is not empty (nullptr: always written);
  // a found row keeps its stored value otherwise.
  QString Record::*writtenWhenSet;
  // Read back into the record when a row is loaded.
  bool loaded;
};

// A row ready to be written, with the credential entries it created: the
// caller removes those again when the write fails, so no entry is orphaned.
struct SettingsRowValues {
  platform::DatabaseRecord record;
  QStringList newReferences;
  QStringList writtenCredentialColumns;
  bool credentialsStored = true;  // false: the store refused a secret
  QString credentialError;        // never contains a secret
};

namespace settingstable {

// CREATE TABLE Settings (...) with every column in order.
template <typename R>
QString createTableSql(std::span<const SettingsColumn<R>> cols) {
  QStringList defs;
  for (const auto& c : cols) defs << QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.declaredType);
  return QStringLiteral("CREATE TABLE Settings (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Quoted names of the columns, for a select list.
template <typename R>
QString selectList(std::span<const SettingsColumn<R>> cols, bool credentialsOnly = false) {
  QStringList names;
  for (const auto& c : cols) {
    if (!credentialsOnly || c.credential) names << platform::quoteIdentifier(QLatin1String(c.name));
  }
  return names.join(QStringLiteral(", "));
}

template <typename R>
QStringList credentialColumns(std::span<const SettingsColumn<R>> cols) {
  QStringList names;
  for (const auto& c : cols) {
    if (c.credential) names << QLatin1String(c.name);
  }
  return names;
}

// Gives the loaded members their empty values (a process without a row).
template <typename R>
void clearLoaded(std::span<const SettingsColumn<R>> cols, R& into) {
  for (const auto& c : cols) {
    if (!c.loaded) continue;
    if (auto m = std::get_if<QString R::*>(&c.field)) into.*(*m) = QString();
    if (auto m = std::get_if<bool R::*>(&c.field)) into.*(*m) = false;
  }
}

// Gives `into` the loaded members of `from`.
template <typename R>
void copyLoaded(std::span<const SettingsColumn<R>> cols, const R& from, R& into) {
  for (const auto& c : cols) {
    if (!c.loaded) continue;
    if (auto m = std::get_if<QString R::*>(&c.field)) into.*(*m) = from.*(*m);
    if (auto m = std::get_if<bool R::*>(&c.field)) into.*(*m) = from.*(*m);
  }
}

// Reads the current row of a selection: every loaded column that the
// selection has (an old file may lack some), secrets resolved. A secret whose
// entry cannot be read (the keyring unreachable, the entry gone) is left
// empty, and its column is named in *unreadable.
template <typename R>
void readRow(std::span<const SettingsColumn<R>> cols, const platform::RecordSet& rs, R& into,
             QStringList* unreadable = nullptr) {
  for (const auto& c : cols) {
    if (!c.loaded || !rs.hasField(QLatin1String(c.name))) continue;
    const QString text = rs.text(QLatin1String(c.name));
    if (auto m = std::get_if<QString R::*>(&c.field)) {
      bool read = true;
      into.*(*m) = c.credential ? platform::credentials::resolve(text, &read) : text;
      if (!read && unreadable) *unreadable << QLatin1String(c.name);
    }
    if (auto m = std::get_if<bool R::*>(&c.field)) into.*(*m) = textBool(text);
  }
}

// The row a save writes: every column but ID that its condition allows,
// each secret stored as a new credential entry and written as its
// reference. ProcessID gets `processID`, or is left out when it has none.
// A secret column named in `keepStored` (one whose stored secret could not
// be read) is left out while its value is empty, so a found row keeps its
// reference and entry; a new value replaces them.
template <typename R>
SettingsRowValues rowValues(std::span<const SettingsColumn<R>> cols, const R& from,
                            const std::optional<QString>& processID, const QString& labelPrefix,
                            const QStringList& keepStored = {}) {
  SettingsRowValues out;
  for (const auto& c : cols) {
    if (c.kind == SettingsColumnKind::Key) continue;
    if (c.writtenWhenSet && (from.*(c.writtenWhenSet)).isEmpty()) continue;
    const QString name = QLatin1String(c.name);
    if (c.credential && keepStored.contains(name)) {
      if (auto m = std::get_if<QString R::*>(&c.field); m && (from.*(*m)).isEmpty()) continue;
    }
    if (c.kind == SettingsColumnKind::ProcessID) {
      if (processID) out.record.setColumn(name, *processID);
      continue;
    }
    if (auto m = std::get_if<bool R::*>(&c.field)) {
      out.record.setColumn(name, boolText(from.*(*m)));
      continue;
    }
    const QString value = from.*std::get<QString R::*>(c.field);
    if (!c.credential) {
      out.record.setColumn(name, value);
      continue;
    }
    if (platform::credentials::isReference(value)) {
      // Stored beforehand by the caller (the Facebook migration): written as
      // it is, and the row's own from now on.
      out.newReferences << value;
      out.writtenCredentialColumns << name;
      out.record.setColumn(name, value);
      continue;
    }
    bool ok = true;
    const QString ref = platform::credentials::storeSecret(value, labelPrefix + name, &ok);
    if (!ok) {
      out.credentialsStored = false;
      out.credentialError = QStringLiteral("The %1 could not be stored in the credential store: %2")
                                .arg(name, platform::credentialStore().lastError());
    }
    if (!ref.isEmpty()) out.newReferences << ref;
    out.writtenCredentialColumns << name;
    out.record.setColumn(name, ref);
  }
  return out;
}

// Removes the entries that a failed write created.
inline void discardReferences(const QStringList& refs) {
  for (const QString& ref : refs) platform::credentials::removeReferenced(ref);
}

}  // namespace settingstable
