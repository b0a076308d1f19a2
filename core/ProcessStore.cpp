/*
 * Loads, saves, lists and deletes processes, whose values are spread over table Setup and the
 * Settings tables of the Facebook and e-mail databases, joined by the process id. Column tables
 * drive the SQL: one gives the source of each inserted value, and an order plus a short list of
 * differences turns it into the update. No transaction spans the three databases, so an operation
 * reports one outcome per table and can succeed in part. Secrets sit in the credential store with
 * references in the rows, and old entries are removed only after the row change is committed.
 */
#include "core/ProcessStore.h"

#include "core/App.h"
#include "core/EmailSettings.h"
#include "platform/CredentialStore.h"
#include "platform/Log.h"
#include "platform/NumberText.h"

namespace ProcessStore {

namespace {

using S = WriteSource;
using R = SetupRecord;

// The insert's record, rows in the order the new process's values are
// assigned. The three print offsets close the list: the print-offset window
// can set them while a new process is edited, and a new row keeps them.
// clang-format off
const ProcessColumnWrite kInsert[] = {
    {"Enabled", S::Fixed, {}, "True"},
    {"SettingsName", S::Column, {}, nullptr},
    {"Printer", S::Column, {}, nullptr},
    {"PrintSize", S::Column, {}, nullptr},
    {"PrintFolder", S::Column, {}, nullptr},
    {"Chroma", S::Column, {}, nullptr},
    {"Border", S::Column, {}, nullptr},
    {"watermark", S::Column, {}, nullptr},
    {"BPName", S::Column, {}, nullptr},
    {"BorderPortrait", S::Column, {}, nullptr},
    {"BLName", S::Column, {}, nullptr},
    {"BorderLandscape", S::Column, {}, nullptr},
    {"CPName", S::Column, {}, nullptr},
    {"ChromaPortrait", S::Column, {}, nullptr},
    {"CLName", S::Column, {}, nullptr},
    {"ChromaLandscape", S::Column, {}, nullptr},
    {"WMPortrait", S::Column, {}, nullptr},
    {"WMLandscape", S::Column, {}, nullptr},
    {"Bleed", S::Column, {}, nullptr},
    {"Timer", S::Column, {}, nullptr},
    {"MoveImages", S::Column, {}, nullptr},
    {"PrintFolderAbsolute", S::Column, {}, nullptr},
    {"PrinterSet", S::Column, {}, nullptr},
    {"Archive", S::Column, {}, nullptr},
    {"WMLName", S::Column, {}, nullptr},
    {"WMPName", S::Column, {}, nullptr},
    {"ChromaColorMin", S::Column, {}, nullptr},
    {"ChromaColorMax", S::Column, {}, nullptr},
    {"ChromaBrightnessMin", S::Column, {}, nullptr},
    {"ChromaBrightnessMax", S::Column, {}, nullptr},
    {"ChromaSaturationMin", S::Column, {}, nullptr},
    {"ChromaSaturationMax", S::Column, {}, nullptr},
    {"ChromaBlur", S::Column, {}, nullptr},
    {"ChromaLuminanceMin", S::Column, {}, nullptr},
    {"ChromaLuminanceMax", S::Column, {}, nullptr},
    {"ChromaDropOff", S::Column, {}, nullptr},
    {"UserChromaColorMin", S::Column, {}, nullptr},
    {"UserChromaColorMax", S::Column, {}, nullptr},
    {"UserChromaBrightnessMin", S::Column, {}, nullptr},
    {"UserChromaBrightnessMax", S::Column, {}, nullptr},
    {"UserChromaSaturationMin", S::Column, {}, nullptr},
    {"UserChromaSaturationMax", S::Column, {}, nullptr},
    {"UserChromaBlur", S::Column, {}, nullptr},
    {"UserChromaLuminanceMin", S::Column, {}, nullptr},
    {"UserChromaLuminanceMax", S::Column, {}, nullptr},
    {"UserChromaDropOff", S::Column, {}, nullptr},
    {"CompositeSave", S::Column, {}, nullptr},
    {"WinPrintID", S::Column, {}, nullptr},
    {"ColorAdjust", S::Column, {}, nullptr},
    {"GrayScale", S::Column, {}, nullptr},
    {"Sepia", S::Column, {}, nullptr},
    {"Brightness", S::Column, {}, nullptr},
    {"Contrast", S::Column, {}, nullptr},
    {"RedSliderVal", S::Column, {}, nullptr},
    {"GreenSliderVal", S::Column, {}, nullptr},
    {"BlueSliderVal", S::Column, {}, nullptr},
    {"Saturation", S::Column, {}, nullptr},
    {"Shrink", S::Column, {}, nullptr},
    {"PInchH", S::Column, {}, nullptr},
    {"PInchW", S::Column, {}, nullptr},
    {"PrintImage", S::Column, {}, nullptr},
    {"WatermarkSaved", S::Column, {}, nullptr},
    {"PrintInterrupt", S::Column, {}, nullptr},
    {"EvenBorder", S::Column, {}, nullptr},
    {"FileNameAppend", S::Column, {}, nullptr},
    {"FilePrefix", S::Column, {}, nullptr},
    {"FileSuffix", S::Column, {}, nullptr},
    {"PrintFileName", S::Column, {}, nullptr},
    {"IncludeExtension", S::Column, {}, nullptr},
    {"AutoLevelsCheck", S::Column, {}, nullptr},
    {"AutoColor", S::Fixed, {}, "False"},
    {"Printer", S::Column, {}, nullptr},
    {"MasterProcess", S::Column, {}, nullptr},
    {"FullScreen", S::Column, {}, nullptr},
    {"AutoInc", S::Column, {}, nullptr},
    {"AutoIncStart", S::Column, {}, nullptr},
    {"PrintDupe", S::Column, {}, nullptr},
    {"PrintDupeCount", S::Column, {}, nullptr},
    {"QTSupport", S::Column, {}, nullptr},
    {"TextAlign", S::Column, {}, nullptr},
    {"CyanVal", S::Column, {}, nullptr},
    {"MagentaVal", S::Column, {}, nullptr},
    {"YellowVal", S::Column, {}, nullptr},
    {"BoldVal", S::Column, {}, nullptr},
    {"UnderlineVal", S::Column, {}, nullptr},
    {"ItalicVal", S::Column, {}, nullptr},
    {"FontSize", S::Column, {}, nullptr},
    {"TextBackingVal", S::Column, {}, nullptr},
    {"FontSelectionVal", S::Column, {}, nullptr},
    {"TypeFontName", S::Column, {}, nullptr},
    {"FBPost", S::Column, {}, nullptr},
    {"EmailSend", S::Column, {}, nullptr},
    {"PortraitCrop", S::Column, {}, nullptr},
    {"PortraitCropLeft", S::Column, {}, nullptr},
    {"PortraitCropTop", S::Column, {}, nullptr},
    {"LandscapeCrop", S::Column, {}, nullptr},
    {"LandscapeCropLeft", S::Column, {}, nullptr},
    {"LandscapeCropTop", S::Column, {}, nullptr},
    {"QRAppendName", S::Column, {}, nullptr},
    {"QRCorrectionValue", S::Column, {}, nullptr},
    {"QRDotSize", S::Column, {}, nullptr},
    {"QRLandscapeDrawLeft", S::Column, {}, nullptr},
    {"QRLandscapeDrawTop", S::Column, {}, nullptr},
    {"QRPortraitDrawLeft", S::Column, {}, nullptr},
    {"QRPortraitDrawTop", S::Column, {}, nullptr},
    {"LSCropSet", S::Column, {}, nullptr},
    {"PTCropSet", S::Column, {}, nullptr},
    {"QRLSset", S::Column, {}, nullptr},
    {"QRPTset", S::Column, {}, nullptr},
    {"QRLandscapeCrop", S::Column, {}, nullptr},
    {"QRPortraitCrop", S::Column, {}, nullptr},
    {"QRMarginSize", S::Column, {}, nullptr},
    {"QRPrintOn", S::Column, {}, nullptr},
    {"QRCompositeOn", S::Column, {}, nullptr},
    {"QRStringVal", S::Column, {}, nullptr},
    {"ShrinkLandscape", S::Column, {}, nullptr},
    {"ShrinkPortrait", S::Column, {}, nullptr},
    {"ShrinkPortraitEven", S::Column, {}, nullptr},
    {"ShrinkLandscapeEven", S::Column, {}, nullptr},
    {"PrintMainTopOffset", S::Column, {}, nullptr},
    {"PrintMainLeftOffset", S::Column, {}, nullptr},
    {"PrintMainBleed", S::Column, {}, nullptr},
};

// The update selects the process's 122 columns in this order.
const char* const kUpdateOrder[] = {
    "Enabled", "SettingsName", "PrintSize", "PrintFolder", "Chroma", "Border", "watermark", "Shrink",
    "ColorAdjust", "BLName", "BorderLandscape", "CPName", "ChromaPortrait", "CLName", "ChromaLandscape",
    "WMPortrait", "WMLandscape", "Bleed", "Timer", "MoveImages", "PrintFolderAbsolute", "PrinterSet", "ID",
    "Archive", "WMLName", "WMPName", "ChromaColorMin", "ChromaColorMax", "ChromaBrightnessMin",
    "ChromaBrightnessMax", "ChromaSaturationMin", "ChromaSaturationMax", "ChromaLuminanceMin",
    "ChromaLuminanceMax", "ChromaDropOff", "ChromaBlur", "UserChromaColorMin", "UserChromaColorMax",
    "UserChromaBrightnessMin", "UserChromaBrightnessMax", "UserChromaSaturationMin", "UserChromaSaturationMax",
    "UserChromaLuminanceMin", "UserChromaLuminanceMax", "UserChromaDropOff", "UserChromaBlur", "CompositeSave",
    "WinPrintID", "BorderPortrait", "GrayScale", "Sepia", "Brightness", "Contrast", "RedSliderVal",
    "GreenSliderVal", "BlueSliderVal", "Saturation", "BPName", "PInchH", "PInchW", "PrintImage",
    "WatermarkSaved", "PrintInterrupt", "EvenBorder", "FileNameAppend", "FilePrefix", "FileSuffix",
    "PrintFileName", "IncludeExtension", "AutoLevelsCheck", "AutoColor", "Printer", "MasterProcess",
    "FullScreen", "AutoInc", "AutoIncStart", "PrintDupe", "PrintDupeCount", "QTSupport", "TextAlign", "CyanVal",
    "MagentaVal", "YellowVal", "BoldVal", "UnderlineVal", "ItalicVal", "FontSize", "TextBackingVal",
    "FontSelectionVal", "TypeFontName", "FBPost", "EmailSend", "PortraitCrop", "PortraitCropLeft",
    "PortraitCropTop", "LandscapeCrop", "LandscapeCropLeft", "LandscapeCropTop", "QRAppendName",
    "QRCorrectionValue", "QRDotSize", "QRLandscapeDrawLeft", "QRLandscapeDrawTop", "QRPortraitDrawLeft",
    "QRPortraitDrawTop", "LSCropSet", "PTCropSet", "QRLSset", "QRPTset", "QRLandscapeCrop", "QRPortraitCrop",
    "QRMarginSize", "QRPrintOn", "QRCompositeOn", "QRStringVal", "ShrinkPortrait", "ShrinkLandscape",
    "ShrinkPortraitEven", "ShrinkLandscapeEven", "PrintMainTopOffset", "PrintMainLeftOffset",
    "PrintMainBleed",
};

// Where the update's source differs from the insert's. The editor puts the
// controls' states (the crop boxes, "Post Photos To Facebook", the
// normalised start value) into the record before either save, so those
// differences are the editor's; these are the store's.
const ProcessColumnWrite kUpdateDifferences[] = {
    {"ID", S::Skip, {}, nullptr},                           // the row's key stays
    {"Enabled", S::Column, {}, nullptr},                    // keeps the list's "Active" state
    {"PInchH", S::Member, &R::Paperheight, nullptr},        // the preset looked up at Ok
    {"PInchW", S::Member, &R::PaperWidth, nullptr},
    {"AutoColor", S::Member, &R::AutoColor, nullptr},       // the "Auto Color" box
};
// clang-format on

static_assert(std::size(kUpdateOrder) == 122, "the update selects every column of table Setup");

// ---- helpers

TableOutcome saved() { return {Outcome::Saved, {}}; }
// Copies the connection's last error, so it has to be called right after the failing statement,
// before a rollback or another query can replace it.
TableOutcome failedOn(const platform::Database& db) { return {Outcome::Failed, db.lastError()}; }
// Code 0 stands for a failure with no database error behind it, such as a closed database or a
// secret that could not be stored.
TableOutcome failedWith(const QString& message) { return {Outcome::Failed, {0, message}}; }
TableOutcome notConnected(const char* what) {
  return failedWith(QStringLiteral("The %1 database is not open.").arg(QLatin1String(what)));
}

// UPDATE "table" SET "a" = ?, ... WHERE ID = ?
bool updateRow(platform::Database& db, const QString& table, const platform::DatabaseRecord& record,
               qint64 id) {
  QStringList sets;
  QVariantList values;
  // Names and values are collected in the same pass, so each placeholder meets its own value.
  // Columns A and B with id 7 give SET "A" = ?, "B" = ? WHERE ID = ?, bound to a, b and 7.
  for (const auto& [name, value] : record.columns()) {
    sets << platform::quoteIdentifier(name) + QStringLiteral(" = ?");
    values << value;
  }
  // The id goes last because its placeholder follows the SET list.
  values << id;
  // An UPDATE that matches no row still succeeds in SQL, so callers look the row up first and this
  // result only tells whether the statement ran.
  return db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                        .arg(platform::quoteIdentifier(table), sets.join(QStringLiteral(", "))),
                    values);
}

platform::DatabaseRecord processRecord(const SetupRecord& r, std::span<const ProcessColumnWrite> writes) {
  platform::DatabaseRecord rec;
  for (const ProcessColumnWrite& w : writes) {
    // A skipped column is absent from the record, so the UPDATE built from it leaves the stored
    // value alone.
    if (w.source == S::Skip) continue;
    rec.setColumn(QLatin1String(w.column), writeValue(r, w));
  }
  return rec;
}

// The columns the editor's opener loads.
QString loadedSetupColumns() {
  QStringList names;
  for (const SetupColumn& c : setupColumns()) {
    if (loadedColumn(c)) names << platform::quoteIdentifier(QLatin1String(c.name));
  }
  return names.join(QStringLiteral(", "));
}

// Shared by the Facebook and e-mail loads; the member pointer names the list in which the record
// keeps its unread secrets. The values are cleared before the database is even checked, so a
// closed database, a failed query and a missing row all leave them cleared.
template <typename Rec>
TableOutcome loadSettingsRow(platform::Database* db, std::span<const SettingsColumn<Rec>> cols,
                             const QString& processID, Rec& into, QStringList Rec::*unread,
                             QStringList* unreadable) {
  // Whatever happens, the values never stay those of another process.
  settingstable::clearLoaded(cols, into);
  (into.*unread).clear();
  if (!db) return notConnected("settings");
  const platform::RecordSet rs = db->select(
      QStringLiteral("SELECT %1 FROM Settings WHERE ProcessID = ?").arg(settingstable::selectList(cols)),
      {processID});
  // An invalid result means the query failed, while a valid one already at its end means the
  // process has no row. The two must stay apart, because load() accepts the second.
  if (!rs.isValid()) return failedOn(*db);
  if (rs.eof()) return {Outcome::NotFound, {}};
  settingstable::readRow(cols, rs, into, &(into.*unread));
  // Appends to the caller's list, so one list can gather the names from several loads.
  if (unreadable) *unreadable << into.*unread;
  return saved();
}

// Writes a process's row of a Settings table in one transaction: the first
// row with its ProcessID is updated, or a new row inserted. The entries of
// the secrets it replaced go once the row is committed; on a failure those
// it created go instead.
template <typename Rec>
TableOutcome saveSettingsRow(platform::Database* db, std::span<const SettingsColumn<Rec>> cols,
                             const QString& processID, const Rec& from, const QString& fileName,
                             const QStringList& unreadSecrets) {
  if (!db) return notConnected("settings");
  const platform::credentials::SaveScope oneSave;
  // New secrets go into the credential store before the transaction starts, because the row needs
  // their references. The database is therefore not held while the store works.
  const SettingsRowValues row = settingstable::rowValues(
      cols, from, std::optional<QString>(processID),
      QStringLiteral("Brisola %1 process %2 ").arg(fileName, processID), unreadSecrets);
  // The database is still untouched here. Some secrets may have been stored before one failed, so
  // the references made so far are discarded.
  if (!row.credentialsStored) {
    settingstable::discardReferences(row.newReferences);
    return failedWith(row.credentialError);
  }
  // Declared outside the transaction's block because it is filled inside and used after the
  // commit.
  QStringList replaced;
  // Every failure from here on must leave through this helper, or the entries just created would
  // stay behind with no row pointing to them. The outcome is built before the call, so the
  // database error is already copied when the clean-up runs.
  const auto fail = [&](const TableOutcome& outcome) {
    settingstable::discardReferences(row.newReferences);
    return outcome;
  };
  {
    platform::Database::Transaction tx(*db);
    if (!tx.ok()) return fail(failedOn(*db));
    QStringList selected{QStringLiteral("ID")};
    // Only secret columns that this save writes are read back. A secret kept because it could not
    // be read is not among them, so its entry is not removed below.
    selected << row.writtenCredentialColumns;
    for (QString& s : selected) s = platform::quoteIdentifier(s);
    // Nothing in the column definitions makes ProcessID unique, so ordering by ID makes repeated
    // saves settle on the same row if there are several.
    const platform::RecordSet found =
        db->select(QStringLiteral("SELECT %1 FROM Settings WHERE ProcessID = ? ORDER BY ID LIMIT 1")
                       .arg(selected.join(", ")),
                   {processID});
    if (!found.isValid()) return fail(failedOn(*db));
    bool written;
    if (found.eof()) {
      written = db->insertRecord(QStringLiteral("Settings"), row.record);
    } else {
      // The old references have to be read before the update overwrites them. A new row replaces
      // nothing, so the insert branch leaves the list empty.
      for (const QString& c : row.writtenCredentialColumns) replaced << found.text(c);
      // ID was put first in the select list, and fields count from 1.
      written = updateRow(*db, QStringLiteral("Settings"), row.record, found.value(1).toLongLong());
    }
    if (!written) return fail(failedOn(*db));
    if (!tx.commit()) return fail(failedOn(*db));
  }
  // Had these gone before the commit, a failed commit would have left the old row pointing at
  // entries that no longer exist.
  for (const QString& old : replaced) platform::credentials::removeReferenced(old);
  return saved();
}

// Deletes a process's rows of a Settings table, then the entries they owned.
template <typename Rec>
TableOutcome deleteSettingsRows(platform::Database* db, std::span<const SettingsColumn<Rec>> cols,
                                const QString& processID) {
  if (!db) return notConnected("settings");
  // The references are gathered before the DELETE, since afterwards nothing would tell which
  // entries the rows owned.
  QStringList refs;
  {
    platform::Database::Transaction tx(*db);
    if (!tx.ok()) return failedOn(*db);
    // Each field of this result is taken as a reference, and the loop covers all matching rows
    // because the DELETE removes them all.
    platform::RecordSet rs = db->select(QStringLiteral("SELECT %1 FROM Settings WHERE ProcessID = ?")
                                            .arg(settingstable::selectList(cols, true)),
                                        {processID});
    if (!rs.isValid()) return failedOn(*db);
    for (; !rs.eof(); rs.moveNext()) {
      for (int i = 1; i <= rs.fieldCount(); ++i) refs << rs.text(i);
    }
    // The commit is tried only if the DELETE succeeded; otherwise the function returns with the
    // credential entries untouched.
    if (!db->execute(QStringLiteral("DELETE FROM Settings WHERE ProcessID = ?"), {processID}) || !tx.commit())
      return failedOn(*db);
  }
  // Runs after the commit, so an interruption here can leave unused entries but no row whose
  // secret is gone.
  for (const QString& ref : refs) platform::credentials::removeReferenced(ref);
  return saved();
}

// ProcessID is a varchar column while process ids are integers, so id 12 is stored and searched as
// "12". Load, save and delete all use this form and would miss each other's rows otherwise.
QString idText(qint32 id) { return QString::number(id); }

}  // namespace

// ---- the column lists

std::span<const ProcessColumnWrite> insertColumns() { return kInsert; }
std::span<const char* const> updateColumnOrder() { return kUpdateOrder; }
std::span<const ProcessColumnWrite> updateDifferences() { return kUpdateDifferences; }

// Takes each name of the update order from the differences first, then from the insert list, and
// failing both as a plain column. Enabled is the fixed text "True" on insert but follows the
// record here, while Timer comes unchanged from the insert list. The result has 122 entries, and
// with ID marked Skip 121 of them are written.
std::vector<ProcessColumnWrite> updateColumns() {
  const auto find = [](std::span<const ProcessColumnWrite> rows,
                       const char* name) -> const ProcessColumnWrite* {
    for (const ProcessColumnWrite& w : rows) {
      if (qstrcmp(w.column, name) == 0) return &w;
    }
    return nullptr;
  };
  std::vector<ProcessColumnWrite> out;
  for (const char* name : kUpdateOrder) {
    const ProcessColumnWrite* w = find(kUpdateDifferences, name);
    if (!w) w = find(kInsert, name);
    out.push_back(w ? *w : ProcessColumnWrite{name, S::Column, {}, nullptr});
  }
  return out;
}

// Tells which columns the editor's load selects. A kind not named here counts as loaded, so a new
// kind that must not be read back has to be added to the cases.
bool loadedColumn(const SetupColumn& c) {
  switch (c.kind) {
    case SetupColumnKind::Key:
    case SetupColumnKind::FolderName:
    case SetupColumnKind::WriteOnlyDouble:
    case SetupColumnKind::EmptyBoolean:
    case SetupColumnKind::Constant:
      return false;
    default:
      return true;
  }
}

// Produces the value for one column of an insert or update. A fixed value ignores the record, a
// column uses its usual field, and a member uses another field in place of the usual one. A name
// that setupColumns() does not know gives an empty variant for the last two.
QVariant writeValue(const SetupRecord& r, const ProcessColumnWrite& w) {
  const SetupColumn* column = findSetupColumn(QLatin1String(w.column));
  switch (w.source) {
    case S::Skip:
      return {};
    case S::Fixed:
      return QString::fromLatin1(w.fixed);
    case S::Column:
      return column ? setupColumnValue(r, *column) : QVariant();
    case S::Member: {
      if (!column) return {};
      // Works on a copy, so the shared column definition keeps its own kind and field. For PInchH
      // the copy points to Paperheight, and the shared conversion then reads that member.
      SetupColumn other = *column;
      other.kind = SetupColumnKind::Text;  // no fixed text: the member's own form
      other.field = w.field;
      return setupColumnValue(r, other);
    }
  }
  return {};
}

// ---- operations

QList<QStringList> list(bool* ok) {
  QList<QStringList> rows;
  // Set to false first so that each early return reports failure. The flag is what separates an
  // empty table from one that could not be read, as both return no rows.
  if (ok) *ok = false;
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) return rows;
  QStringList cols;
  // The first kListColumnCount entries of setupColumns() are the list's columns, so reordering
  // those entries changes what the list shows. The span must hold at least that many.
  for (const SetupColumn& c : setupColumns().first(kListColumnCount))
    cols << platform::quoteIdentifier(QLatin1String(c.name));
  // There is no ORDER BY, so the rows come in whatever order the database gives them.
  platform::RecordSet rs = db->select(QStringLiteral("SELECT %1 FROM Setup").arg(cols.join(',')));
  if (!rs.isValid()) return rows;
  for (; !rs.eof(); rs.moveNext()) {
    QStringList row;
    // Fields count from 1 but the list from 0, so field 1 becomes row[0].
    for (int c = 1; c <= kListColumnCount; ++c) row << rs.text(c);
    rows << row;
  }
  if (ok) *ok = true;
  return rows;
}

// Fills both records for one process. If the Setup row is missing or cannot be read, they stay as
// they were; if a Facebook or e-mail read fails, their row values are cleared and the process's
// Setup values are not taken.
SaveResult load(qint32 id, SetupRecord& process, FBPropertiesRecord& facebook) {
  SaveResult r;
  r.id = id;
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) {
    r.process = notConnected("settings");
    return r;
  }
  platform::RecordSet rs =
      db->select(QStringLiteral("SELECT %1 FROM Setup WHERE ID = ?").arg(loadedSetupColumns()), {id});
  if (!rs.isValid()) {
    r.process = failedOn(*db);
    return r;
  }
  if (rs.eof()) {
    r.process = {Outcome::NotFound, {}};
    return r;
  }
  // The Facebook and e-mail rows go into copies first: a process is taken
  // whole or not at all, so an editor never opens on values that were not
  // read and then saves them over the stored ones.
  const auto read = [](const TableOutcome& o) { return o.outcome == Outcome::Failed ? o : saved(); };
  // Starting from a copy of the caller's record carries the sign-in's run-time state through,
  // because the load replaces only the row's values and the whole record is assigned back at the
  // end.
  FBPropertiesRecord fb = facebook;
  SetupRecord email;
  r.facebook = read(loadFacebook(idText(id), fb));
  r.email = read(loadEmail(idText(id), email));
  if (!r.facebook.ok() || !r.email.ok()) {
    clearRowValues(process, facebook);
    return r;
  }
  process.loadRow(rs);
  // The key is not among the loaded columns, so it is set by hand. updateProcess finds its row
  // through it.
  process.ID = id;
  // The update writes PInchW and PInchH from these two members. Without the copies, saving an
  // unedited process would put whatever they held before over the stored paper size.
  process.PaperWidth = process.PInchW;
  process.Paperheight = process.PInchH;
  // Only the e-mail columns are copied. Assigning the whole scratch record would wipe the Setup
  // values just loaded.
  settingstable::copyLoaded(emailSettingsColumns(), email, process);
  // The save consults this list to keep a stored password that could not be read, so it must
  // travel with the values.
  process.EmailUnreadSecrets = email.EmailUnreadSecrets;
  facebook = fb;
  r.process = saved();
  return r;
}

TableOutcome loadFacebook(const QString& processID, FBPropertiesRecord& into, QStringList* unreadable) {
  return loadSettingsRow(App::FBSettingsDB.get(), fbSettingsColumns(), processID, into,
                         &FBPropertiesRecord::UnreadSecrets, unreadable);
}

TableOutcome loadEmail(const QString& processID, SetupRecord& into, QStringList* unreadable) {
  return loadSettingsRow(App::EmailSettingsDB.get(), emailSettingsColumns(), processID, into,
                         &SetupRecord::EmailUnreadSecrets, unreadable);
}

// The first argument is a whole process record, of which only the e-mail values and their unread
// list are cleared. The Facebook record keeps its run-time state.
void clearRowValues(SetupRecord& email, FBPropertiesRecord& facebook) {
  settingstable::clearLoaded(fbSettingsColumns(), facebook);
  settingstable::clearLoaded(emailSettingsColumns(), email);
  facebook.UnreadSecrets.clear();
  email.EmailUnreadSecrets.clear();
}

// The id is 0 unless the commit succeeded, so a caller never receives the id of a row that was
// rolled back. The insert list has no ID column, which leaves the key to the database.
TableOutcome insertProcess(const SetupRecord& process, qint32* newId) {
  if (newId) *newId = 0;
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) return notConnected("settings");
  const platform::DatabaseRecord rec = processRecord(process, kInsert);
  platform::Database::Transaction tx(*db);
  if (!tx.ok()) return failedOn(*db);
  if (!db->insertRecord(QStringLiteral("Setup"), rec)) return failedOn(*db);
  // Read inside the transaction: no other thread's insert can come between.
  const qint64 id = db->lastInsertRowId();
  if (!tx.commit()) return failedOn(*db);
  if (newId) *newId = static_cast<qint32>(id);
  return saved();
}

// Changes an existing row and never creates one. The lookup is needed because updating a missing
// id would pass for success; here it gives NotFound and nothing is written.
TableOutcome updateProcess(const SetupRecord& process) {
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) return notConnected("settings");
  const std::vector<ProcessColumnWrite> writes = updateColumns();
  const platform::DatabaseRecord rec = processRecord(process, writes);
  platform::Database::Transaction tx(*db);
  if (!tx.ok()) return failedOn(*db);
  const platform::RecordSet found =
      db->select(QStringLiteral("SELECT ID FROM Setup WHERE ID = ?"), {process.ID});
  if (!found.isValid()) return failedOn(*db);
  if (found.eof()) return {Outcome::NotFound, {}};
  if (!updateRow(*db, QStringLiteral("Setup"), rec, process.ID)) return failedOn(*db);
  if (!tx.commit()) return failedOn(*db);
  return saved();
}

// The name becomes part of the text handed over with new secrets, which for process 7 contains
// "FBSettings process 7".
TableOutcome saveFacebook(const QString& processID, const FBPropertiesRecord& facebook) {
  return saveSettingsRow(App::FBSettingsDB.get(), fbSettingsColumns(), processID, facebook,
                         QStringLiteral("FBSettings"), facebook.UnreadSecrets);
}

TableOutcome saveEmail(const QString& processID, const SetupRecord& email) {
  return saveSettingsRow(App::EmailSettingsDB.get(), emailSettingsColumns(), processID, email,
                         QStringLiteral("EmailSettings"), email.EmailUnreadSecrets);
}

// The process row goes first because its new id is the ProcessID of the other two. A failed
// Facebook or e-mail save does not undo it or stop the other, so callers must check each outcome.
SaveResult insert(const SetupRecord& process, const FBPropertiesRecord& facebook, Rows rows) {
  const platform::credentials::SaveScope oneSave;
  SaveResult r;
  r.process = insertProcess(process, &r.id);
  // Without the process row, rows of its own would belong to no process.
  if (!r.process.ok()) return r;
  if (rows.facebook) r.facebook = saveFacebook(idText(r.id), facebook);
  if (rows.email) r.email = saveEmail(idText(r.id), process);
  return r;
}

// The id is known beforehand, so the settings rows need not wait for the process row. All
// requested saves are tried whatever the others return, and each has its own outcome.
SaveResult update(const SetupRecord& process, const FBPropertiesRecord& facebook, Rows rows) {
  const platform::credentials::SaveScope oneSave;
  SaveResult r;
  r.id = process.ID;
  if (rows.facebook) r.facebook = saveFacebook(idText(process.ID), facebook);
  if (rows.email) r.email = saveEmail(idText(process.ID), process);
  r.process = updateProcess(process);
  return r;
}

// Deletes the Setup row first and stops if that fails, so a process that remains keeps its
// settings. An id with no Setup row still counts as deleted, and any settings rows under it are
// removed too.
SaveResult remove(qint32 id) {
  SaveResult r;
  r.id = id;
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) {
    r.process = notConnected("settings");
    return r;
  }
  {
    platform::Database::Transaction tx(*db);
    // The steps run from left to right and stop at the first failure, so the error read below
    // belongs to the step that failed.
    if (!tx.ok() || !db->execute(QStringLiteral("DELETE FROM Setup WHERE ID = ?"), {id}) || !tx.commit()) {
      r.process = failedOn(*db);
      return r;
    }
  }
  r.process = saved();
  // The process is already gone for good at this point. A failure in either table shows only in
  // that table's outcome, and one does not keep the other from being tried.
  r.facebook = deleteSettingsRows(App::FBSettingsDB.get(), fbSettingsColumns(), idText(id));
  r.email = deleteSettingsRows(App::EmailSettingsDB.get(), emailSettingsColumns(), idText(id));
  return r;
}

// Changes one column in a single statement, without loading or rewriting the rest of the process.
// The state is written as text through boolText, and an unknown id changes nothing yet reports
// success.
TableOutcome setEnabled(qint32 id, bool enabled) {
  platform::Database* db = App::BsSettingsDB.get();
  if (!db) return notConnected("settings");
  if (!db->execute(QStringLiteral("UPDATE Setup SET Enabled = ? WHERE ID = ?"), {boolText(enabled), id}))
    return failedOn(*db);
  return saved();
}

}  // namespace ProcessStore
