#pragma once
// Passwords, tokens and keys never sit in a database row in the clear. A row
// holds a reference "keyring:<uuid>" naming an entry of the credential store
// (attributes: application "Brisola", uuid <uuid>); a plain value found in an
// old row is still read as it is.
//
// The program uses the desktop's Secret Service (libsecret). When that
// cannot be reached (a kiosk login, a headless booth, a locked keyring), a
// secret goes into a file of the program's own in the preferences folder,
// readable and writable only by the user; the row's reference is the same
// "keyring:<uuid>", and the file is read for an entry that the Secret
// Service cannot give (unreachable, or not holding it), so entries stored
// during an outage still resolve once the service is back.
//
// Unit tests use the in-memory store: BRISOLA_CREDENTIAL_STORE=memory
// selects it as the default, and setCredentialStore() replaces the default
// outright.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Stores (or replaces) the secret of an entry; false when the store failed.
  virtual bool store(const QString& uuid, const QString& secret, const QString& label) = 0;
  // The secret of an entry; nullopt when there is none or the store failed.
  virtual std::optional<QString> lookup(const QString& uuid) = 0;
  // Removes an entry; true also when there was none.
  virtual bool remove(const QString& uuid) = 0;
  // A short description of the last failure (never contains a secret).
  virtual QString lastError() const { return {}; }
};

class MemoryCredentialStore : public CredentialStore {
 public:
  bool store(const QString& uuid, const QString& secret, const QString& label) override;
  std::optional<QString> lookup(const QString& uuid) override;
  bool remove(const QString& uuid) override;
  int size() const;

 private:
  mutable std::mutex lock_;
  std::map<QString, QString> entries_;
};

class SecretServiceCredentialStore : public CredentialStore {
 public:
  bool store(const QString& uuid, const QString& secret, const QString& label) override;
  std::optional<QString> lookup(const QString& uuid) override;
  bool remove(const QString& uuid) override;
  QString lastError() const override;

 private:
  void setError(const QString& e) const;
  mutable std::mutex lock_;
  mutable QString error_;
};

// Secrets in a file (mode 0600, replaced atomically on every change). A
// missing file holds no entry.
class FileCredentialStore : public CredentialStore {
 public:
  explicit FileCredentialStore(QString path);
  bool store(const QString& uuid, const QString& secret, const QString& label) override;
  std::optional<QString> lookup(const QString& uuid) override;
  bool remove(const QString& uuid) override;
  QString lastError() const override;
  const QString& path() const { return path_; }

 private:
  bool read(std::map<QString, QString>& entries);
  bool write(const std::map<QString, QString>& entries);
  void setError(const QString& e);
  const QString path_;
  mutable std::mutex lock_;
  QString error_;
};

// The Secret Service first, the file when the service cannot store or give
// an entry. The first use of the file in a run is logged once (the file's
// name and the service's error; never a secret).
class KeyringWithFileCredentialStore : public CredentialStore {
 public:
  // fallbackPath is asked on every call; empty means no fallback.
  KeyringWithFileCredentialStore(std::shared_ptr<CredentialStore> keyring,
                                 std::function<QString()> fallbackPath);
  bool store(const QString& uuid, const QString& secret, const QString& label) override;
  std::optional<QString> lookup(const QString& uuid) override;
  bool remove(const QString& uuid) override;
  QString lastError() const override;

 private:
  std::unique_ptr<FileCredentialStore> file();
  void noteFallback(const QString& path, const QString& why);
  void setError(const QString& e);
  std::shared_ptr<CredentialStore> keyring_;
  std::function<QString()> fallbackPath_;
  mutable std::mutex lock_;
  QString error_;
  bool logged_ = false;
};

// The store the program uses (created on first use; see the header comment).
CredentialStore& credentialStore();
void setCredentialStore(std::shared_ptr<CredentialStore> store);
// Where the program's store keeps secrets while the Secret Service cannot
// be reached (the application core sets it to a file of the preferences
// folder); empty: nowhere.
void setCredentialFile(const QString& path);
QString credentialFile();

// Reference helpers for database columns.
namespace credentials {

// One save of several secrets (an Ok of the editor, a queued row, a
// migration), on the calling thread. While one is open the keyring is asked
// at most once: when it refuses a secret (a locked or missing keyring, a
// prompt the operator dismissed), the other secrets of the save go to the
// fallback file without asking again, and the log says so once. Saves nest:
// an inner one joins the outer.
class SaveScope {
 public:
  SaveScope();
  ~SaveScope();
  SaveScope(const SaveScope&) = delete;
  SaveScope& operator=(const SaveScope&) = delete;
};

// Whether the keyring refused a secret of the save open on this thread.
bool keyringRefusedInSave();
// Notes that the keyring refused a secret; true when a save is open (its
// other secrets will not ask the keyring).
bool noteKeyringRefused();
// True once per save (false outside one): the caller logs the fallback.
bool firstFallbackOfSave();

inline constexpr const char* kPrefix = "keyring:";

bool isReference(const QString& columnValue);
// Stores a secret under a new entry and returns its reference; an empty
// secret gives the empty text and stores nothing. On a store failure the
// result is empty and *ok false (the secret is never written in the clear).
QString storeSecret(const QString& secret, const QString& label, bool* ok = nullptr);
// Replaces the secret behind an existing reference (kept), or stores a new
// entry when the column held no reference. An empty secret removes the entry
// and gives the empty text.
QString updateSecret(const QString& columnValue, const QString& secret, const QString& label,
                     bool* ok = nullptr);
// The secret a column stands for: the store's entry for a reference, the
// value itself for a plain old value; empty when the entry is missing (then
// *ok is false: the column asks for a secret that cannot be read).
QString resolve(const QString& columnValue, bool* ok = nullptr);
// Removes the entry a column refers to (nothing for a plain value).
void removeReferenced(const QString& columnValue);
// Copies the secret behind a column into a new entry of its own (a queued
// row owns its secrets); a plain value is stored as a new entry as well.
// *ok is false when the secret could not be read or stored.
QString copySecret(const QString& columnValue, const QString& label, bool* ok = nullptr);

}  // namespace credentials

}  // namespace platform
