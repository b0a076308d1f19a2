/*
 * Keeps secrets outside the database and hands out text references to them. The functions in
 * credentials turn a column value into a uuid and call the process-wide store, which by default
 * tries the Secret Service and falls back to a JSON file. Each store reports failure by its return
 * value and, except the memory one, keeps a text for lastError. A per-thread save state, opened by
 * SaveScope, tells the combined store when to skip the keyring and when to log. The default store
 * and the file path share one mutex, while each store guards its own state with another.
 */
#include "platform/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include "platform/Log.h"

// libsecret pulls in GLib, whose headers use "signals" as an identifier.
#undef signals
#include <libsecret/secret.h>

namespace platform {

// ---------------------------------------------------------------- memory

bool MemoryCredentialStore::store(const QString& uuid, const QString& secret, const QString&) {
  std::lock_guard<std::mutex> g(lock_);
  entries_[uuid] = secret;
  return true;
}

std::optional<QString> MemoryCredentialStore::lookup(const QString& uuid) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = entries_.find(uuid);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool MemoryCredentialStore::remove(const QString& uuid) {
  std::lock_guard<std::mutex> g(lock_);
  entries_.erase(uuid);
  return true;
}

int MemoryCredentialStore::size() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(entries_.size());
}

// ---------------------------------------------------------------- Secret Service

namespace {

const SecretSchema* schema() {
  // Built once, on first use, and kept for the whole run. The value-initialised struct leaves the
  // attributes after the second with a null name, which ends the list for libsecret.
  static const SecretSchema s = [] {
    SecretSchema v{};
    v.name = "org.brisola.Credential";
    v.flags = SECRET_SCHEMA_NONE;
    v.attributes[0].name = "application";
    v.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    v.attributes[1].name = "uuid";
    v.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return v;
  }();
  return &s;
}

// Takes ownership of the error and frees it, so the caller must not touch it afterwards; a null
// error gives "unknown error".
QString takeError(GError* error) {
  QString e = error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
  if (error) g_error_free(error);
  return e;
}

}  // namespace

void SecretServiceCredentialStore::setError(const QString& e) const {
  std::lock_guard<std::mutex> g(lock_);
  error_ = e;
}

QString SecretServiceCredentialStore::lastError() const {
  std::lock_guard<std::mutex> g(lock_);
  return error_;
}

bool SecretServiceCredentialStore::store(const QString& uuid, const QString& secret, const QString& label) {
  setError(QString());
  GError* error = nullptr;
  const QByteArray u = uuid.toUtf8();
  const QByteArray s = secret.toUtf8();
  const QByteArray l = (label.isEmpty() ? QStringLiteral("Brisola") : label).toUtf8();
  // The attribute pairs are variadic and need the closing nullptr. They identify the item, so
  // storing again under the same uuid replaces the secret, while the label is just display text.
  const gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), s.constData(), nullptr,
                                 &error, "application", "Brisola", "uuid", u.constData(), nullptr);
  if (!ok) {
    setError(takeError(error));
    return false;
  }
  return true;
}

std::optional<QString> SecretServiceCredentialStore::lookup(const QString& uuid) {
  // Clearing first lets the caller tell two nullopt results apart: an empty lastError means the
  // service answered but holds no such entry, a filled one means the request failed.
  setError(QString());
  GError* error = nullptr;
  const QByteArray u = uuid.toUtf8();
  gchar* pw = secret_password_lookup_sync(schema(), nullptr, &error, "application", "Brisola", "uuid",
                                          u.constData(), nullptr);
  if (error) {
    setError(takeError(error));
    return std::nullopt;
  }
  if (!pw) return std::nullopt;
  QString result = QString::fromUtf8(pw);
  // The text has been copied into result by now; memory from libsecret's lookup must go back
  // through its own free function.
  secret_password_free(pw);
  return result;
}

bool SecretServiceCredentialStore::remove(const QString& uuid) {
  setError(QString());
  GError* error = nullptr;
  const QByteArray u = uuid.toUtf8();
  // The returned gboolean is ignored because it is also false when nothing matched; the error
  // alone decides, so removing an absent entry succeeds.
  secret_password_clear_sync(schema(), nullptr, &error, "application", "Brisola", "uuid", u.constData(),
                             nullptr);
  if (error) {
    setError(takeError(error));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- file

FileCredentialStore::FileCredentialStore(QString path) : path_(std::move(path)) {}

// Does not lock: read and write call it while the public method already holds lock_, and locking a
// std::mutex twice on one thread is undefined behaviour.
void FileCredentialStore::setError(const QString& e) { error_ = e; }

QString FileCredentialStore::lastError() const {
  std::lock_guard<std::mutex> g(lock_);
  return error_;
}

bool FileCredentialStore::read(std::map<QString, QString>& entries) {
  entries.clear();
  QFile f(path_);
  // Success with an empty map, so that the first store can go on to create the file.
  if (!f.exists()) return true;
  if (!f.open(QIODevice::ReadOnly)) {
    setError(QStringLiteral("the credential file cannot be read: ") + f.errorString());
    return false;
  }
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
  // A damaged file must count as a failure and not as empty; otherwise the next store would
  // replace it with a file holding a single entry.
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
    setError(QStringLiteral("the credential file is damaged"));
    return false;
  }
  const QJsonObject all = doc.object().value(QLatin1String("entries")).toObject();
  for (auto it = all.begin(); it != all.end(); ++it) entries[it.key()] = it.value().toString();
  return true;
}

bool FileCredentialStore::write(const std::map<QString, QString>& entries) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failure part way
  // leaves the old file as it was.
  QSaveFile f(path_);
  // Readable and writable only by the user before a byte is written.
  if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    setError(QStringLiteral("the credential file cannot be written: ") + f.errorString());
    return false;
  }
  QJsonObject all;
  for (const auto& [uuid, secret] : entries) all.insert(uuid, secret);
  QJsonObject doc;
  doc.insert(QLatin1String("entries"), all);
  f.write(QJsonDocument(doc).toJson(QJsonDocument::Indented));
  // The result of the write above needs no check of its own, since commit also fails after an
  // earlier write error.
  if (!f.commit()) {
    setError(QStringLiteral("the credential file cannot be written: ") + f.errorString());
    return false;
  }
  return true;
}

bool FileCredentialStore::store(const QString& uuid, const QString& secret, const QString&) {
  // The lock spans the read, the change and the write, so two threads using this object cannot
  // lose each other's entry.
  std::lock_guard<std::mutex> g(lock_);
  std::map<QString, QString> entries;
  if (!read(entries)) return false;
  entries[uuid] = secret;
  return write(entries);
}

std::optional<QString> FileCredentialStore::lookup(const QString& uuid) {
  std::lock_guard<std::mutex> g(lock_);
  std::map<QString, QString> entries;
  if (!read(entries)) return std::nullopt;
  auto it = entries.find(uuid);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

bool FileCredentialStore::remove(const QString& uuid) {
  std::lock_guard<std::mutex> g(lock_);
  std::map<QString, QString> entries;
  if (!read(entries)) return false;
  // Nothing was erased, so the file is neither rewritten nor created.
  if (!entries.erase(uuid)) return true;
  return write(entries);
}

// ---------------------------------------------------------------- keyring, then file

KeyringWithFileCredentialStore::KeyringWithFileCredentialStore(std::shared_ptr<CredentialStore> keyring,
                                                               std::function<QString()> fallbackPath)
    : keyring_(std::move(keyring)), fallbackPath_(std::move(fallbackPath)) {}

void KeyringWithFileCredentialStore::setError(const QString& e) {
  std::lock_guard<std::mutex> g(lock_);
  error_ = e;
}

QString KeyringWithFileCredentialStore::lastError() const {
  std::lock_guard<std::mutex> g(lock_);
  return error_;
}

// Makes a new object per call, which picks up a changed path and starts with an empty lastError;
// lookup relies on that to see whether the file itself failed. Null means there is no fallback.
std::unique_ptr<FileCredentialStore> KeyringWithFileCredentialStore::file() {
  const QString path = fallbackPath_ ? fallbackPath_() : QString();
  if (path.isEmpty()) return nullptr;
  return std::make_unique<FileCredentialStore>(path);
}

void KeyringWithFileCredentialStore::noteFallback(const QString& path, const QString& why) {
  {
    // The flag is tested and set under one lock, so one thread alone gets to log; the lock is
    // released before the logging call.
    std::lock_guard<std::mutex> g(lock_);
    if (logged_) return;
    logged_ = true;
  }
  platform::log(QStringLiteral("The Secret Service cannot be used (%1); secrets are kept in the file \"%2\", "
                               "readable only by this user.")
                    .arg(why, path));
}

bool KeyringWithFileCredentialStore::store(const QString& uuid, const QString& secret, const QString& label) {
  const auto fallback = file();
  QString why;
  if (credentials::keyringRefusedInSave()) {
    // Asking again would raise another prompt for the same save.
    why = QStringLiteral("the keyring refused an earlier secret of this save");
  } else {
    if (keyring_->store(uuid, secret, label)) {
      // A copy kept during an outage is no longer the entry's secret.
      if (fallback && QFileInfo::exists(fallback->path())) fallback->remove(uuid);
      return true;
    }
    // Fetched right after the refusal, as it becomes the reason in the log or the error. Outside a
    // save the note below has no effect and the next secret asks the keyring again.
    why = keyring_->lastError();
    credentials::noteKeyringRefused();
  }
  if (!fallback) {
    setError(why);
    return false;
  }
  if (!fallback->store(uuid, secret, label)) {
    setError(why + QStringLiteral("; ") + fallback->lastError());
    return false;
  }
  // Example: a save of three secrets whose first is refused logs the message below once and sets
  // logged_. The second and third skip the keyring, get false here and reach noteFallback, which
  // stays silent. Without an open save, noteFallback does the logging, once per store object.
  if (credentials::firstFallbackOfSave()) {
    {
      std::lock_guard<std::mutex> g(lock_);
      logged_ = true;
    }
    platform::log(
        QStringLiteral("The Secret Service did not store a secret (%1); this save's secrets are kept "
                       "in the file \"%2\", readable only by this user, without asking the "
                       "keyring again.")
            .arg(why, fallback->path()));
  } else {
    noteFallback(fallback->path(), why);
  }
  return true;
}

std::optional<QString> KeyringWithFileCredentialStore::lookup(const QString& uuid) {
  if (auto secret = keyring_->lookup(uuid)) return secret;
  const QString why = keyring_->lastError();
  const auto fallback = file();
  if (!fallback || !QFileInfo::exists(fallback->path())) {
    // An empty reason here means the keyring worked and simply has no such entry.
    setError(why);
    return std::nullopt;
  }
  auto secret = fallback->lookup(uuid);
  if (!secret) {
    // The file's own error wins; when the file was readable but lacks the entry, the keyring's
    // reason is reported instead.
    setError(fallback->lastError().isEmpty() ? why : fallback->lastError());
    return std::nullopt;
  }
  noteFallback(fallback->path(), why.isEmpty() ? QStringLiteral("an entry is not in the keyring") : why);
  return secret;
}

bool KeyringWithFileCredentialStore::remove(const QString& uuid) {
  // Both places are always tried, because an entry may sit in either. A failure in one makes the
  // result false, and a file error replaces the keyring's error text.
  const bool removed = keyring_->remove(uuid);
  if (!removed) setError(keyring_->lastError());
  const auto fallback = file();
  if (fallback && QFileInfo::exists(fallback->path()) && !fallback->remove(uuid)) {
    setError(fallback->lastError());
    return false;
  }
  return removed;
}

// ---------------------------------------------------------------- the default store

namespace {

std::mutex& storeLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<CredentialStore>& storeSlot() {
  static std::shared_ptr<CredentialStore> s;
  return s;
}
QString& fileSlot() {
  static QString path;
  return path;
}

}  // namespace

// The lambda runs on later store calls, not during construction: credentialFile takes the same
// non-recursive mutex that is held here. The returned reference is used after the lock is
// released, so it is valid only while the slot or another owner keeps that store alive.
CredentialStore& credentialStore() {
  std::lock_guard<std::mutex> g(storeLock());
  auto& slot = storeSlot();
  if (!slot) {
    if (qgetenv("BRISOLA_CREDENTIAL_STORE") == "memory") {
      slot = std::make_shared<MemoryCredentialStore>();
    } else {
      slot = std::make_shared<KeyringWithFileCredentialStore>(
          std::make_shared<SecretServiceCredentialStore>(), [] { return credentialFile(); });
    }
  }
  return *slot;
}

void setCredentialStore(std::shared_ptr<CredentialStore> store) {
  std::lock_guard<std::mutex> g(storeLock());
  // A null pointer empties the slot, and the next credentialStore call then builds the default
  // again, reading the environment variable anew.
  storeSlot() = std::move(store);
}

void setCredentialFile(const QString& path) {
  std::lock_guard<std::mutex> g(storeLock());
  fileSlot() = path;
}

QString credentialFile() {
  std::lock_guard<std::mutex> g(storeLock());
  return fileSlot();
}

// ---------------------------------------------------------------- references

namespace credentials {

namespace {
// Expects text that isReference has accepted: "keyring:abc" gives "abc".
QString uuidOf(const QString& ref) { return ref.mid(static_cast<qsizetype>(qstrlen(kPrefix))); }

struct SaveState {
  int depth = 0;
  bool refused = false;
  bool fellBack = false;
};
// One state per thread, so a refusal during a save on one thread does not turn other threads away
// from the keyring.
thread_local SaveState t_save;
}  // namespace

SaveScope::SaveScope() {
  // Only the outermost scope resets the flags; an inner one raises depth from 1 to 2 and keeps a
  // refusal already noted.
  if (t_save.depth++ == 0) t_save = SaveState{1, false, false};
}

SaveScope::~SaveScope() {
  // The flags survive until the outermost scope closes, so the next save asks the keyring afresh.
  if (--t_save.depth == 0) t_save = SaveState{};
}

bool keyringRefusedInSave() { return t_save.depth > 0 && t_save.refused; }

bool noteKeyringRefused() {
  if (t_save.depth == 0) return false;
  t_save.refused = true;
  return true;
}

bool firstFallbackOfSave() {
  if (t_save.depth == 0 || t_save.fellBack) return false;
  t_save.fellBack = true;
  return true;
}

bool isReference(const QString& columnValue) {
  // The bare prefix has no uuid behind it and counts as a plain value.
  return columnValue.startsWith(QLatin1String(kPrefix)) &&
         columnValue.size() > static_cast<qsizetype>(qstrlen(kPrefix));
}

QString storeSecret(const QString& secret, const QString& label, bool* ok) {
  if (ok) *ok = true;
  if (secret.isEmpty()) return {};
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (!credentialStore().store(uuid, secret, label)) {
    if (ok) *ok = false;
    return {};
  }
  return QLatin1String(kPrefix) + uuid;
}

QString updateSecret(const QString& columnValue, const QString& secret, const QString& label, bool* ok) {
  if (ok) *ok = true;
  if (isReference(columnValue)) {
    if (secret.isEmpty()) {
      credentialStore().remove(uuidOf(columnValue));
      return {};
    }
    // The uuid is reused, so a reference already saved in the row stays valid. On failure the
    // result is empty although the column held a reference; the caller must check ok before
    // writing it back.
    if (!credentialStore().store(uuidOf(columnValue), secret, label)) {
      if (ok) *ok = false;
      return {};
    }
    return columnValue;
  }
  return storeSecret(secret, label, ok);
}

QString resolve(const QString& columnValue, bool* ok) {
  if (ok) *ok = true;
  // Plain text, the empty text included, passes through with ok true and without touching the
  // store.
  if (!isReference(columnValue)) return columnValue;
  const std::optional<QString> secret = credentialStore().lookup(uuidOf(columnValue));
  if (!secret && ok) *ok = false;
  return secret.value_or(QString());
}

void removeReferenced(const QString& columnValue) {
  if (isReference(columnValue)) credentialStore().remove(uuidOf(columnValue));
}

QString copySecret(const QString& columnValue, const QString& label, bool* ok) {
  // A local flag is needed because ok may be null, and an unreadable secret must stop here: its
  // empty text would otherwise pass through storeSecret as a success.
  bool read = true;
  const QString secret = resolve(columnValue, &read);
  if (!read) {
    if (ok) *ok = false;
    return {};
  }
  return storeSecret(secret, label, ok);
}

}  // namespace credentials

}  // namespace platform
