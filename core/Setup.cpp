/*
 * Converts a process's settings between a SetupRecord and its row of database table Setup, driven
 * by one array that lists the table's 122 columns in order. An entry names the column and its SQL
 * type, says by its kind how the column is treated, and points at the record member behind it; it
 * may also carry a reset text and a fixed text. setupColumnValue turns a member into the stored
 * value and setSetupColumnFromValue does the reverse, while ClearSet, loadRow and toRow walk the
 * array and call them. The array is constant, so the shared state that can change is the global
 * record Setup.
 */
#include "core/Setup.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "platform/NumberText.h"

// The one global settings record. The functions below work on the record they are given or called
// on, so this one changes only where a caller passes it or calls its methods.
SetupRecord Setup;

namespace {

// clang-format off
const SetupColumn kColumns[] = {
    {1, "Enabled", "varchar", SetupColumnKind::Text, &SetupRecord::Enabled, nullptr, nullptr},
    {2, "SettingsName", "varchar", SetupColumnKind::Text, &SetupRecord::SettingsName, nullptr, nullptr},
    {3, "PrintSize", "varchar", SetupColumnKind::Text, &SetupRecord::PrintSize, "", nullptr},
    {4, "PrintFolder", "varchar", SetupColumnKind::FolderName, &SetupRecord::PrintFolderName, "", nullptr},
    {5, "Chroma", "varchar", SetupColumnKind::Boolean, &SetupRecord::ChromaCheck, "False", nullptr},
    {6, "Border", "varchar", SetupColumnKind::Boolean, &SetupRecord::BorderCheck, "False", nullptr},
    {7, "watermark", "varchar", SetupColumnKind::Boolean, &SetupRecord::WatermarkCheck, "False", nullptr},
    {8, "Shrink", "varchar", SetupColumnKind::WriteOnlyDouble, &SetupRecord::WhiteSpace, nullptr, nullptr},
    {9, "ColorAdjust", "varchar", SetupColumnKind::Boolean, &SetupRecord::ColorAdjustCheck, "False", nullptr},
    {10, "BLName", "Varchar", SetupColumnKind::Text, &SetupRecord::BorderLandscapeName, "", nullptr},
    {11, "BorderLandscape", "Blob", SetupColumnKind::Blob, &SetupRecord::BordersLandscape, "", nullptr},
    {12, "CPName", "varchar", SetupColumnKind::Text, &SetupRecord::ChromaPortraitName, "", nullptr},
    {13, "ChromaPortrait", "Blob", SetupColumnKind::Blob, &SetupRecord::ChromaPortrait, "", nullptr},
    {14, "CLName", "varchar", SetupColumnKind::Text, &SetupRecord::ChromaLandscapeName, "", nullptr},
    {15, "ChromaLandscape", "Blob", SetupColumnKind::Blob, &SetupRecord::ChromaLandscape, "", nullptr},
    {16, "WMPortrait", "Blob", SetupColumnKind::Blob, &SetupRecord::WatermarkPortrait, "", nullptr},
    {17, "WMLandscape", "Blob", SetupColumnKind::Blob, &SetupRecord::WatermarkLandscape, "", nullptr},
    {18, "Bleed", "Varchar", SetupColumnKind::Text, &SetupRecord::Bleed, "", nullptr},
    {19, "Timer", "varchar", SetupColumnKind::Constant, SetupField{}, nullptr, "6"},
    {20, "MoveImages", "varchar", SetupColumnKind::Boolean, &SetupRecord::MoveImages, "False", nullptr},
    {21, "PrintFolderAbsolute", "varchar", SetupColumnKind::FolderPath, &SetupRecord::PrintFolder, "", nullptr},
    {22, "PrinterSet", "varchar", SetupColumnKind::Text, &SetupRecord::PrinterSetupSettings, "", nullptr},
    {23, "ID", "integer NOT NULL PRIMARY KEY", SetupColumnKind::Key, &SetupRecord::ID, nullptr, nullptr},
    {24, "Archive", "varchar", SetupColumnKind::Boolean, &SetupRecord::ArchiveFolder, "False", nullptr},
    {25, "WMLName", "varchar", SetupColumnKind::Text, &SetupRecord::WatermarkLandscapeName, "", nullptr},
    {26, "WMPName", "varchar", SetupColumnKind::Text, &SetupRecord::WatermarkPortraitName, "", nullptr},
    {27, "ChromaColorMin", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaColorMin, nullptr, nullptr},
    {28, "ChromaColorMax", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaColorMax, nullptr, nullptr},
    {29, "ChromaBrightnessMin", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaBrightnessMin, nullptr, nullptr},
    {30, "ChromaBrightnessMax", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaBrightnessMax, nullptr, nullptr},
    {31, "ChromaSaturationMin", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaSaturationMin, nullptr, nullptr},
    {32, "ChromaSaturationMax", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaSaturationMax, nullptr, nullptr},
    {33, "ChromaLuminanceMin", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaLuminanceMin, nullptr, nullptr},
    {34, "ChromaLuminanceMax", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaLuminanceMax, nullptr, nullptr},
    {35, "ChromaDropOff", "varchar", SetupColumnKind::Double, &SetupRecord::ChromaDropOff, nullptr, nullptr},
    {36, "ChromaBlur", "varchar", SetupColumnKind::Int32, &SetupRecord::ChromaBlur, nullptr, nullptr},
    {37, "UserChromaColorMin", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaColorMin, nullptr, nullptr},
    {38, "UserChromaColorMax", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaColorMax, nullptr, nullptr},
    {39, "UserChromaBrightnessMin", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaBrightnessMin, nullptr, nullptr},
    {40, "UserChromaBrightnessMax", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaBrightnessMax, nullptr, nullptr},
    {41, "UserChromaSaturationMin", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaSaturationMin, nullptr, nullptr},
    {42, "UserChromaSaturationMax", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaSaturationMax, nullptr, nullptr},
    {43, "UserChromaLuminanceMin", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaLuminanceMin, nullptr, nullptr},
    {44, "UserChromaLuminanceMax", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaLuminanceMax, nullptr, nullptr},
    {45, "UserChromaDropOff", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaDropOff, nullptr, nullptr},
    {46, "UserChromaBlur", "varchar", SetupColumnKind::Double, &SetupRecord::UserChromaBlur, nullptr, nullptr},
    {47, "CompositeSave", "varchar", SetupColumnKind::Boolean, &SetupRecord::CompositeSave, nullptr, nullptr},
    {48, "WinPrintID", "varchar", SetupColumnKind::Text, &SetupRecord::WinPrintID, "", nullptr},
    {49, "BorderPortrait", "Blob", SetupColumnKind::Blob, &SetupRecord::BordersPortrait, "", nullptr},
    {50, "GrayScale", "varchar", SetupColumnKind::Boolean, &SetupRecord::graychecker, "False", nullptr},
    {51, "Sepia", "varchar", SetupColumnKind::Boolean, &SetupRecord::sepiachecker, "False", nullptr},
    {52, "Brightness", "varchar", SetupColumnKind::Int32, &SetupRecord::brightnesssliderval, "0", nullptr},
    {53, "Contrast", "varchar", SetupColumnKind::Int32, &SetupRecord::contrastsliderval, "0", nullptr},
    {54, "RedSliderVal", "varchar", SetupColumnKind::Int32, &SetupRecord::RedSliderval, "0", nullptr},
    {55, "GreenSliderVal", "varchar", SetupColumnKind::Int32, &SetupRecord::GreenSliderVal, "0", nullptr},
    {56, "BlueSliderVal", "varchar", SetupColumnKind::Int32, &SetupRecord::BlueSliderVal, "0", nullptr},
    {57, "Saturation", "varchar", SetupColumnKind::Int32, &SetupRecord::Saturationsliderval, "0", nullptr},
    {58, "BPName", "varchar", SetupColumnKind::Text, &SetupRecord::BorderPortraitName, "", nullptr},
    {59, "PInchH", "varchar", SetupColumnKind::Double, &SetupRecord::PInchH, nullptr, nullptr},
    {60, "PInchW", "varchar", SetupColumnKind::Double, &SetupRecord::PInchW, nullptr, nullptr},
    {61, "PrintImage", "varchar", SetupColumnKind::Boolean, &SetupRecord::PrintImage, "True", nullptr},
    {62, "WatermarkSaved", "varchar", SetupColumnKind::Boolean, &SetupRecord::WatermarkSave, "False", nullptr},
    {63, "PrintInterrupt", "varchar", SetupColumnKind::Boolean, &SetupRecord::PrintInterrupt, "False", nullptr},
    {64, "EvenBorder", "varchar", SetupColumnKind::Boolean, &SetupRecord::EvenBorder, "False", nullptr},
    {65, "FileNameAppend", "varchar", SetupColumnKind::Boolean, &SetupRecord::FileNameAppend, nullptr, nullptr},
    {66, "FilePrefix", "varchar", SetupColumnKind::Text, &SetupRecord::FilePrefix, nullptr, nullptr},
    {67, "FileSuffix", "varchar", SetupColumnKind::Text, &SetupRecord::FileSuffix, nullptr, nullptr},
    {68, "PrintFileName", "varchar", SetupColumnKind::Boolean, &SetupRecord::PrintFileName, nullptr, nullptr},
    {69, "IncludeExtension", "varchar", SetupColumnKind::Boolean, &SetupRecord::IncludeExtension, nullptr, nullptr},
    {70, "AutoLevelsCheck", "varchar", SetupColumnKind::Boolean, &SetupRecord::AutoLevelsCheck, nullptr, nullptr},
    {71, "AutoColor", "varchar", SetupColumnKind::Constant, SetupField{}, nullptr, "False"},
    {72, "Printer", "varchar", SetupColumnKind::Text, &SetupRecord::PrinterName, "", nullptr},
    {73, "MasterProcess", "varchar", SetupColumnKind::EmptyBoolean, &SetupRecord::MasterProcess, nullptr, nullptr},
    {74, "FullScreen", "varchar", SetupColumnKind::EmptyBoolean, &SetupRecord::FullScreen, nullptr, nullptr},
    {75, "AutoInc", "varchar", SetupColumnKind::Boolean, &SetupRecord::AutoIncrement, "False", nullptr},
    {76, "AutoIncStart", "varchar", SetupColumnKind::Text, &SetupRecord::Autoincrementstartvalue, "0", nullptr},
    {77, "PrintDupe", "varchar", SetupColumnKind::Boolean, &SetupRecord::PrintDuplicate, "False", nullptr},
    {78, "PrintDupeCount", "varchar", SetupColumnKind::Text, &SetupRecord::PrintDuplicateCount, "0", nullptr},
    {79, "QTSupport", "varchar", SetupColumnKind::Boolean, &SetupRecord::UsePNGFormat, "False", nullptr},
    {80, "TextAlign", "varchar", SetupColumnKind::Text, &SetupRecord::TextAlign, "", nullptr},
    {81, "CyanVal", "varchar", SetupColumnKind::Int32, &SetupRecord::CyanVal, "0", nullptr},
    {82, "MagentaVal", "varchar", SetupColumnKind::Int32, &SetupRecord::MagentaVal, "0", nullptr},
    {83, "YellowVal", "varchar", SetupColumnKind::Int32, &SetupRecord::YellowVal, "0", nullptr},
    {84, "BoldVal", "varchar", SetupColumnKind::Boolean, &SetupRecord::BoldVal, "False", nullptr},
    {85, "UnderlineVal", "varchar", SetupColumnKind::Boolean, &SetupRecord::UnderlineVal, "False", nullptr},
    {86, "ItalicVal", "varchar", SetupColumnKind::Boolean, &SetupRecord::ItalicVal, "False", nullptr},
    {87, "FontSize", "varchar", SetupColumnKind::Text, &SetupRecord::FontSize, "", nullptr},
    {88, "TextBackingVal", "", SetupColumnKind::Boolean, &SetupRecord::TextBackingVal, "False", nullptr},
    {89, "FontSelectionVal", "varchar", SetupColumnKind::Int32, &SetupRecord::FontSelectionVal, "0", nullptr},
    {90, "TypeFontName", "varchar", SetupColumnKind::Text, &SetupRecord::TypeFontName, "", nullptr},
    {91, "FBPost", "varchar", SetupColumnKind::Boolean, &SetupRecord::FBPost, "False", nullptr},
    {92, "EmailSend", "varchar", SetupColumnKind::Boolean, &SetupRecord::EmailSend, "False", nullptr},
    {93, "PortraitCrop", "varchar", SetupColumnKind::Boolean, &SetupRecord::PortraitCrop, "False", nullptr},
    {94, "PortraitCropLeft", "varchar", SetupColumnKind::Double, &SetupRecord::PortraitCropLeft, "0", nullptr},
    {95, "PortraitCropTop", "varchar", SetupColumnKind::Double, &SetupRecord::PortraitCropTop, "0", nullptr},
    {96, "LandscapeCrop", "varchar", SetupColumnKind::Boolean, &SetupRecord::LandscapeCrop, "False", nullptr},
    {97, "LandscapeCropLeft", "varchar", SetupColumnKind::Double, &SetupRecord::LandscapeCropLeft, "0", nullptr},
    {98, "LandscapeCropTop", "varchar", SetupColumnKind::Double, &SetupRecord::LandscapeCropTop, "0", nullptr},
    {99, "QRAppendName", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRAppendName, "False", nullptr},
    {100, "QRCorrectionValue", "varchar", SetupColumnKind::Text, &SetupRecord::QRCorrectionValue, "H", nullptr},
    {101, "QRDotSize", "varchar", SetupColumnKind::Int32, &SetupRecord::QRDotSize, "0", nullptr},
    {102, "QRLandscapeDrawLeft", "varchar", SetupColumnKind::Int32, &SetupRecord::QRLandscapeDrawLeft, "0", nullptr},
    {103, "QRLandscapeDrawTop", "varchar", SetupColumnKind::Int32, &SetupRecord::QRLandscapeDrawTop, "0", nullptr},
    {104, "QRPortraitDrawLeft", "varchar", SetupColumnKind::Int32, &SetupRecord::QRPortraitDrawLeft, "0", nullptr},
    {105, "QRPortraitDrawTop", "varchar", SetupColumnKind::Int32, &SetupRecord::QRPortraitDrawTop, "0", nullptr},
    {106, "LSCropSet", "varchar", SetupColumnKind::Boolean, &SetupRecord::LSCropSet, "False", nullptr},
    {107, "PTCropSet", "varchar", SetupColumnKind::Boolean, &SetupRecord::PTCropSet, "False", nullptr},
    {108, "QRLSset", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRLSset, "False", nullptr},
    {109, "QRPTset", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRPTset, "False", nullptr},
    {110, "QRLandscapeCrop", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRLandscapeCrop, "False", nullptr},
    {111, "QRPortraitCrop", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRPortraitCrop, "False", nullptr},
    {112, "QRMarginSize", "varchar", SetupColumnKind::Int32, &SetupRecord::QRMarginSize, "0", nullptr},
    {113, "QRPrintOn", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRPrintOn, "False", nullptr},
    {114, "QRCompositeOn", "varchar", SetupColumnKind::Boolean, &SetupRecord::QRCompositeOn, "False", nullptr},
    {115, "QRStringVal", "varchar", SetupColumnKind::Text, &SetupRecord::QRStringVal, "", nullptr},
    {116, "ShrinkPortrait", "varchar", SetupColumnKind::Int32, &SetupRecord::ShrinkPortrait, "0", nullptr},
    {117, "ShrinkLandscape", "varchar", SetupColumnKind::Int32, &SetupRecord::ShrinkLandscape, "0", nullptr},
    {118, "ShrinkPortraitEven", "varchar", SetupColumnKind::Boolean, &SetupRecord::ShrinkPortraitEven, "False", nullptr},
    {119, "ShrinkLandscapeEven", "varchar", SetupColumnKind::Boolean, &SetupRecord::ShrinkLandscapeEven, "False", nullptr},
    {120, "PrintMainTopOffset", "varchar", SetupColumnKind::Int32, &SetupRecord::PrintMainTopOffset, nullptr, nullptr},
    {121, "PrintMainLeftOffset", "varchar", SetupColumnKind::Int32, &SetupRecord::PrintMainLeftOffset, nullptr, nullptr},
    {122, "PrintMainBleed", "varchar", SetupColumnKind::Int32, &SetupRecord::PrintMainBleed, nullptr, nullptr},
};
// clang-format on

static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == 122, "table Setup has 122 columns");

// Gives a database value as text, whatever type it arrives in, so that the setter can parse one
// text form. An invalid or null value becomes an empty string.
QString textOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  // Bytes are taken as UTF-8, and sequences that are not valid UTF-8 come out as replacement
  // characters. Picture data must therefore not pass through here; bytesOf returns byte arrays
  // before it would call this function.
  if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
  // A floating-point value goes through the same numberText that setupColumnValue writes with, so
  // a number reads alike whether the database hands it over as text or as a real.
  if (v.typeId() == QMetaType::Double) return platform::numberText(v.toDouble());
  return v.toString();
}

// Gives a database value as raw bytes for the picture members. A byte array is returned unchanged,
// and any other type becomes the UTF-8 bytes of its text: the integer 12 gives the two characters
// "12". ClearSet relies on the text path, where its reset text "" gives zero bytes and so empties
// a picture.
QByteArray bytesOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return textOf(v).toUtf8();
}

}  // namespace

// The view points into the static array, so it stays valid for the whole run and nobody frees it.
// An entry's index is its leading number minus one, and other code counts on that order: ID is
// entry 23, hence index 22, which is the value of ProcessStore's kListIdColumn. Inserting or
// moving an entry among the first 23 shifts the process list's columns.
std::span<const SetupColumn> setupColumns() { return {kColumns, sizeof(kColumns) / sizeof(kColumns[0])}; }

// Finds an entry by column name, ignoring case, so "Watermark" finds the entry spelled
// "watermark". The whole name has to match: "PrintFolder" does not find PrintFolderAbsolute. The
// first match wins, so names must differ in more than case. The pointer refers to the static array
// and is nullptr when no column has the name.
const SetupColumn* findSetupColumn(const QString& name) {
  for (const auto& c : kColumns) {
    if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
  }
  return nullptr;
}

// Builds the statement from the array, so a new table has the columns in array order: "CREATE
// TABLE Setup (Enabled varchar, SettingsName varchar, ...". Names go in unquoted and must
// therefore be plain SQL identifiers. ID is included with its primary key clause, although toRow
// leaves it out.
QString setupCreateTableSql() {
  QStringList cols;
  for (const auto& c : kColumns) {
    QString def = QLatin1String(c.name);
    // TextBackingVal has an empty declared type, so its definition is the bare name; the test
    // avoids a trailing space after it. declaredType must not be nullptr, because its first
    // character is read here.
    if (*c.declaredType) def += QLatin1Char(' ') + QLatin1String(c.declaredType);
    cols << def;
  }
  return QStringLiteral("CREATE TABLE Setup (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Returns what a save stores for one column: text for every kind except a picture, which stays
// bytes. The two kinds in the switch must be settled before the member is looked at, because their
// stored value does not come from it.
QVariant setupColumnValue(const SetupRecord& r, const SetupColumn& c) {
  switch (c.kind) {
    case SetupColumnKind::Constant:
      // These entries have no member and store their fixed text, "6" for Timer and "False" for
      // AutoColor, whatever the record holds.
      return QString::fromLatin1(c.constant);
    case SetupColumnKind::EmptyBoolean:
      // MasterProcess and FullScreen do have bool members, but an empty text is stored in place of
      // "True" or "False", so the member's state does not reach the row. The string is empty but
      // not null, unlike a default-constructed QString.
      return QString(QLatin1String(""));
    default:
      break;
  }
  // The member's C++ type selects the text form, not the kind. An entry marked Int32 or Double
  // must therefore point at a member of the matching type, since the label alone changes nothing
  // here.
  return std::visit(
      [&](auto member) -> QVariant {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::monostate>) {
          // In this array only the Constant entries lack a member, and they have already returned
          // above. The branch is still needed because the visitor has to compile for each
          // alternative of the variant.
          return QVariant();
        } else if constexpr (std::is_same_v<M, QString SetupRecord::*>) {
          return r.*member;
        } else if constexpr (std::is_same_v<M, QByteArray SetupRecord::*>) {
          // Pictures keep their exact bytes; a detour through QString would damage data that is
          // not valid UTF-8.
          return QVariant(r.*member);
        } else if constexpr (std::is_same_v<M, bool SetupRecord::*>) {
          return boolText(r.*member);
        } else if constexpr (std::is_same_v<M, qint32 SetupRecord::*>) {
          return QString::number(r.*member);
        } else {
          // Reached by the member types not named above, which are the fractional numbers. A new
          // alternative in SetupField would also land here unless it gets its own branch.
          return platform::numberText(r.*member);
        }
      },
      c.field);
}

// Stores a database value or a reset text in the column's member, the reverse of setupColumnValue.
// It does not look at the kind, so it also sets members that loadRow deliberately skips, such as
// PrintFolderName; ClearSet needs that. Text, flags and numbers go through textOf first, so the
// database's own value type makes no difference: an ID that arrives as the integer 7 is parsed
// from "7".
void setSetupColumnFromValue(SetupRecord& r, const SetupColumn& c, const QVariant& v) {
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::monostate>) {
          // A Constant column has no member to receive the value, so it is dropped.
          return;
        } else if constexpr (std::is_same_v<M, QString SetupRecord::*>) {
          r.*member = textOf(v);
        } else if constexpr (std::is_same_v<M, QByteArray SetupRecord::*>) {
          // Uses bytesOf rather than textOf, so byte arrays are stored without being decoded.
          r.*member = bytesOf(v);
        } else if constexpr (std::is_same_v<M, bool SetupRecord::*>) {
          r.*member = textBool(textOf(v));
        } else if constexpr (std::is_same_v<M, qint32 SetupRecord::*>) {
          r.*member = platform::wholeNumberValue(textOf(v));
        } else {
          r.*member = platform::numberValue(textOf(v));
        }
      },
      c.field);
}

// Resets the members whose entry has a reset text, using the same conversion as a load: "0"
// becomes the number 0 for Brightness, "" empties a picture, and PrintImage is the one flag that
// is reset to "True". This is not a full reset, since members without a reset text keep their
// values, among them ID, SettingsName and the chroma limits.
void SetupRecord::ClearSet() {
  for (const auto& c : kColumns) {
    // nullptr and "" mean different things here: nullptr leaves the member alone, while "" is a
    // real reset text that empties it.
    if (c.clearValue) setSetupColumnFromValue(*this, c, QString::fromLatin1(c.clearValue));
  }
  // These four members have no column in the array, so the loop cannot reach them. PInchH and
  // PInchW do have columns but no reset text, and they keep their values.
  PaperWidth = 0.0;
  Paperheight = 0.0;
  ChromaRange = 0;
  ChromaShadows = 0;
}

// Fills the record from a selected row, taking ID from it too. It does not clear the record first:
// members whose column is absent from the row, or is skipped below, keep what they held before the
// call. PaperWidth and Paperheight are not set here either, as they have no column.
void SetupRecord::loadRow(const platform::RecordSet& row) {
  for (const auto& c : kColumns) {
    // A row need not contain all 122 columns. Skipping an absent one keeps the member's present
    // value instead of overwriting it with a value that was never stored.
    if (!row.hasField(QLatin1String(c.name))) continue;
    switch (c.kind) {
      // Stored but not read back. The folder's name is derived from its path in the next case,
      // Shrink is written from WhiteSpace without ever changing it on a load, and a Constant has
      // no member.
      case SetupColumnKind::FolderName:
      case SetupColumnKind::WriteOnlyDouble:
      case SetupColumnKind::Constant:
        break;
      // One column sets two members, the path and the name shown for it, so they always agree
      // after a load. If the row lacks this column, both stay as they were.
      case SetupColumnKind::FolderPath: {
        const QString path = row.text(QLatin1String(c.name));
        const QFileInfo info(path);
        // The folder is checked on disk at load time. An existing "/photos/../photos/out" gives
        // PrintFolder "/photos/out" and PrintFolderName "out".
        if (!path.isEmpty() && info.isDir()) {
          PrintFolder = QDir::cleanPath(info.absoluteFilePath());
          PrintFolderName = info.fileName();
        } else {
          // When the folder is missing or is not a directory, the record forgets the stored path.
          // The row itself is untouched, but a later toRow of this record carries the empty path
          // and "Not Selected".
          PrintFolder.clear();
          PrintFolderName = QStringLiteral("Not Selected");
        }
        break;
      }
      case SetupColumnKind::Blob:
        // The stored bytes whatever their storage class: pictures of older
        // files (and of updates) are text values that are no UTF-8.
        setSetupColumnFromValue(*this, c, QVariant(row.bytes(QLatin1String(c.name))));
        break;
      // Covers text, flags and numbers, and also the key and the EmptyBoolean columns. A text that
      // a row holds for MasterProcess or FullScreen is thus still read, although toRow writes
      // those two as empty.
      default:
        setSetupColumnFromValue(*this, c, row.value(QLatin1String(c.name)));
        break;
    }
  }
}

// Builds the row to store from the record, in array order, with each value taken from
// setupColumnValue. It is not an exact mirror of loadRow: it also writes the folder name, Shrink
// and the fixed texts, which a load skips.
platform::DatabaseRecord SetupRecord::toRow() const {
  platform::DatabaseRecord rec;
  for (const auto& c : kColumns) {
    // ID is left out, so the result has 121 of the 122 columns. The row's key is not part of the
    // values written, and a caller that updates a row has to select it by ID itself.
    if (c.kind == SetupColumnKind::Key) continue;
    rec.setColumn(QLatin1String(c.name), setupColumnValue(*this, c));
  }
  return rec;
}
