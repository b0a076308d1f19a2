#include "platform/CredentialStore.h"

#include <QUuid>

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
  GError* error = nullptr;
  const QByteArray u = uuid.toUtf8();
  const QByteArray s = secret.toUtf8();
  const QByteArray l = (label.isEmpty() ? QStringLiteral("Brisola") : label).toUtf8();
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
  secret_password_free(pw);
  return result;
}

bool SecretServiceCredentialStore::remove(const QString& uuid) {
  GError* error = nullptr;
  const QByteArray u = uuid.toUtf8();
  secret_password_clear_sync(schema(), nullptr, &error, "application", "Brisola", "uuid", u.constData(),
                             nullptr);
  if (error) {
    setError(takeError(error));
    return false;
  }
  return true;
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

}  // namespace

CredentialStore& credentialStore() {
  std::lock_guard<std::mutex> g(storeLock());
  auto& slot = storeSlot();
  if (!slot) {
    if (qgetenv("BRISOLA_CREDENTIAL_STORE") == "memory") {
      slot = std::make_shared<MemoryCredentialStore>();
    } else {
      slot = std::make_shared<SecretServiceCredentialStore>();
    }
  }
  return *slot;
}

void setCredentialStore(std::shared_ptr<CredentialStore> store) {
  std::lock_guard<std::mutex> g(storeLock());
  storeSlot() = std::move(store);
}

// ---------------------------------------------------------------- references

namespace credentials {

namespace {
QString uuidOf(const QString& ref) { return ref.mid(static_cast<qsizetype>(qstrlen(kPrefix))); }
}  // namespace

bool isReference(const QString& columnValue) {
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
    if (!credentialStore().store(uuidOf(columnValue), secret, label)) {
      if (ok) *ok = false;
      return {};
    }
    return columnValue;
  }
  return storeSecret(secret, label, ok);
}

QString resolve(const QString& columnValue) {
  if (!isReference(columnValue)) return columnValue;
  return credentialStore().lookup(uuidOf(columnValue)).value_or(QString());
}

void removeReferenced(const QString& columnValue) {
  if (isReference(columnValue)) credentialStore().remove(uuidOf(columnValue));
}

QString copySecret(const QString& columnValue, const QString& label, bool* ok) {
  return storeSecret(resolve(columnValue), label, ok);
}

}  // namespace credentials

}  // namespace platform
