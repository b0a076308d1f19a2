#pragma once
// The one place that lists, loads, saves and deletes a process: its row of
// table Setup in "Brisola Settings.db" and its rows of table Settings in
// "FBSettings" and "EmailSettings" (keyed by ProcessID, the process's ID as
// decimal text), with the credential-store entries those rows refer to.
//
// Every function works on the App's connections and runs on any thread.
// Each save of a table runs in one transaction on its connection, so no
// other thread's statement joins it; secrets go to the credential store and
// the row holds their "keyring:<uuid>" references. A save that fails rolls
// its table back, removes the credential entries it had created and reports
// the failure; one that succeeds removes the entries its row no longer
// refers to. Nothing here shows a window: callers report the errors.
//
// The e-mail values are the settings record's e-mail fields (EmailToField
// ... EmailSSL); the Facebook values are an FBPropertiesRecord.
#include <QList>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "core/FBProperties.h"
#include "core/Setup.h"
#include "platform/Database.h"

namespace ProcessStore {

// ---- outcomes

enum class Outcome {
  Skipped,   // not asked for
  Saved,     // written (or deleted) and committed
  NotFound,  // no such process
  Failed,    // the database or the credential store refused; see error
};

struct TableOutcome {
  Outcome outcome = Outcome::Skipped;
  // The failing call's code and message (code 0 when the credential store,
  // not the database, refused). Never contains a secret.
  platform::DatabaseError error;
  bool ok() const { return outcome == Outcome::Skipped || outcome == Outcome::Saved; }
};

// What a save, load or remove did to each of the process's three tables.
struct SaveResult {
  qint32 id = 0;  // the process's ID; after an insert the new row's, 0 when it failed
  TableOutcome process, facebook, email;
  bool ok() const { return process.ok() && facebook.ok() && email.ok(); }
};

// Which of the process's Facebook and e-mail rows a save writes ("Post
// Photos To Facebook" and "Send Email" ticked).
struct Rows {
  bool facebook = false;
  bool email = false;
};

// ---- the column lists of a save

// How one save writes one column of table Setup.
enum class WriteSource {
  Column,  // as the Setup column table says: the member in its text form, or its fixed text
  Member,  // another record member (`field`), in that member's text form
  Fixed,   // the text `fixed`
  Skip,    // selected but never assigned (ID)
};

struct ProcessColumnWrite {
  const char* column;
  WriteSource source;
  SetupField field;   // WriteSource::Member
  const char* fixed;  // WriteSource::Fixed
};

// The insert's columns, in the order a new process's record receives them
// (Printer twice: the later assignment holds).
std::span<const ProcessColumnWrite> insertColumns();
// The update's column order: all 122 columns as it selects them.
std::span<const char* const> updateColumnOrder();
// Where the update writes a column otherwise than the insert.
std::span<const ProcessColumnWrite> updateDifferences();
// The update's columns in its order, each with its source (a difference
// row, else the insert's row).
std::vector<ProcessColumnWrite> updateColumns();

// Whether the editor's opener reads a column back (not the key, nor the
// columns that are only written or fixed).
bool loadedColumn(const SetupColumn& c);

// The value a save gives a column of `r` (text, or bytes for a picture).
QVariant writeValue(const SetupRecord& r, const ProcessColumnWrite& w);

// ---- operations

// The main window's list: for each process in table order, the texts of the
// first 23 columns of table Setup (Enabled ... ID). *ok false (and an empty
// list) when the table could not be read.
QList<QStringList> list(bool* ok = nullptr);
// Number of the list's columns and the position of ID among them.
inline constexpr int kListColumnCount = 23;
inline constexpr int kListIdColumn = 22;

// Loads process `id` as the editor's opener does: every stored column of
// its Setup row into `process` (its other fields are left as they are;
// Paperheight and PaperWidth take PInchH and PInchW, ID the id), its
// Facebook row into `facebook` and its e-mail row into the record's e-mail
// fields, secrets resolved from the credential store. A missing Facebook or
// e-mail row is read as empty values (Saved). A secret whose entry cannot be
// read is left empty and its column named in facebook.UnreadSecrets or
// process.EmailUnreadSecrets: a save keeps that stored secret while its
// value stays empty (the caller tells the operator). result.process is NotFound
// (nothing changed) when the process is gone, Failed with the error when its
// row could not be read (nothing changed; the other two are then Skipped).
// When the Facebook or the e-mail row could not be read, that table's
// outcome is Failed, nothing of the process is taken and the Facebook and
// e-mail values are emptied: a caller must never save values it did not
// read over the stored ones.
SaveResult load(qint32 id, SetupRecord& process, FBPropertiesRecord& facebook);
// The Facebook and e-mail rows alone (the processing pass uses these). A
// secret whose credential entry cannot be read is left empty and its column
// named in *unreadable and in the record's UnreadSecrets (Facebook) or
// EmailUnreadSecrets (e-mail); the outcome stays Saved: the row was read.
TableOutcome loadFacebook(const QString& processID, FBPropertiesRecord& into,
                          QStringList* unreadable = nullptr);
TableOutcome loadEmail(const QString& processID, SetupRecord& into, QStringList* unreadable = nullptr);
// Gives the Facebook values and the record's e-mail values the empty values
// of a process without rows (what the loaders do for a missing row), with
// no unread secret.
// IDKey, PostToFacebook and the sign-in's run-time state are kept.
void clearRowValues(SetupRecord& email, FBPropertiesRecord& facebook);

// Stores a new process: its Setup row with the insert's columns, then, as
// `rows` asks, its Facebook and e-mail rows under the new ID. When the
// Setup row fails, nothing else is written and result.id is 0.
SaveResult insert(const SetupRecord& process, const FBPropertiesRecord& facebook, Rows rows);
// Stores an edited process (process.ID): as `rows` asks its Facebook and
// e-mail rows, then its Setup row with the update's columns. A process that
// no longer exists gives NotFound for its Setup row.
SaveResult update(const SetupRecord& process, const FBPropertiesRecord& facebook, Rows rows);

// The single steps of insert and update, for callers that need their order.
TableOutcome insertProcess(const SetupRecord& process, qint32* newId);
TableOutcome updateProcess(const SetupRecord& process);
// A process's Facebook or e-mail row: the first row with its ProcessID is
// updated (a column whose condition is not met keeps its stored value and
// credential entry, and so does an unread secret still empty), or a new
// row is inserted.
TableOutcome saveFacebook(const QString& processID, const FBPropertiesRecord& facebook);
TableOutcome saveEmail(const QString& processID, const SetupRecord& email);

// Deletes process `id`: its Setup row, then its Facebook and e-mail rows
// and their credential entries. When the Setup row cannot be deleted,
// nothing else is touched.
SaveResult remove(qint32 id);

// Stores the "Active" box of the list: Enabled "True" or "False".
TableOutcome setEnabled(qint32 id, bool enabled);

}  // namespace ProcessStore
