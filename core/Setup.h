#pragma once
// The settings record: the process in hand, in working form, plus the
// run-time values that the windows and the processing thread share.
//
// One global instance, Setup, belongs to the GUI thread; a processing pass
// copies it (SetupRecord is a value type) and reads only its copy. The
// three fields that threads hand to each other are atomics.
//
// The table Setup of "Brisola Settings.db" has 122 columns. They are listed
// exactly once, in setupColumns(): column name, declared type, the record
// member behind it, its kind and the value ClearSet gives it. Creating the
// table, reading and writing rows and ClearSet are all driven by that list.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <span>
#include <variant>

#include "platform/Database.h"
#include "platform/Picture.h"

// An atomic that copies by value, so a record holding one stays copyable.
template <typename T>
class CopyableAtomic {
 public:
  CopyableAtomic(T v = T{}) : v_(v) {}  // NOLINT: implicit on purpose
  CopyableAtomic(const CopyableAtomic& o) : v_(o.v_.load()) {}
  CopyableAtomic& operator=(const CopyableAtomic& o) {
    v_.store(o.v_.load());
    return *this;
  }
  CopyableAtomic& operator=(T v) {
    v_.store(v);
    return *this;
  }
  operator T() const { return v_.load(); }  // NOLINT
  T load() const { return v_.load(); }
  void store(T v) { v_.store(v); }

 private:
  std::atomic<T> v_;
};

struct SetupRecord {
  // ---- fields behind the columns of table Setup (column number and name)
  QString Enabled;                       // 1 Enabled
  QString SettingsName;                  // 2 SettingsName
  QString PrintSize;                     // 3 PrintSize
  QString PrintFolderName;               // 4 PrintFolder
  bool ChromaCheck = false;              // 5 Chroma
  bool BorderCheck = false;              // 6 Border
  bool WatermarkCheck = false;           // 7 watermark
  double WhiteSpace = 0.0;               // 8 Shrink
  bool ColorAdjustCheck = false;         // 9 ColorAdjust
  QString BorderLandscapeName;           // 10 BLName
  QByteArray BordersLandscape;           // 11 BorderLandscape
  QString ChromaPortraitName;            // 12 CPName
  QByteArray ChromaPortrait;             // 13 ChromaPortrait
  QString ChromaLandscapeName;           // 14 CLName
  QByteArray ChromaLandscape;            // 15 ChromaLandscape
  QByteArray WatermarkPortrait;          // 16 WMPortrait
  QByteArray WatermarkLandscape;         // 17 WMLandscape
  QString Bleed;                         // 18 Bleed
  bool MoveImages = false;               // 20 MoveImages
  QString PrintFolder;                   // 21 PrintFolderAbsolute
  QString PrinterSetupSettings;          // 22 PrinterSet
  qint32 ID = 0;                         // 23 ID
  bool ArchiveFolder = false;            // 24 Archive
  QString WatermarkLandscapeName;        // 25 WMLName
  QString WatermarkPortraitName;         // 26 WMPName
  double ChromaColorMin = 0.0;           // 27 ChromaColorMin
  double ChromaColorMax = 0.0;           // 28 ChromaColorMax
  double ChromaBrightnessMin = 0.0;      // 29 ChromaBrightnessMin
  double ChromaBrightnessMax = 0.0;      // 30 ChromaBrightnessMax
  double ChromaSaturationMin = 0.0;      // 31 ChromaSaturationMin
  double ChromaSaturationMax = 0.0;      // 32 ChromaSaturationMax
  double ChromaLuminanceMin = 0.0;       // 33 ChromaLuminanceMin
  double ChromaLuminanceMax = 0.0;       // 34 ChromaLuminanceMax
  double ChromaDropOff = 0.0;            // 35 ChromaDropOff
  qint32 ChromaBlur = 0;                 // 36 ChromaBlur
  double UserChromaColorMin = 0.0;       // 37 UserChromaColorMin
  double UserChromaColorMax = 0.0;       // 38 UserChromaColorMax
  double UserChromaBrightnessMin = 0.0;  // 39 UserChromaBrightnessMin
  double UserChromaBrightnessMax = 0.0;  // 40 UserChromaBrightnessMax
  double UserChromaSaturationMin = 0.0;  // 41 UserChromaSaturationMin
  double UserChromaSaturationMax = 0.0;  // 42 UserChromaSaturationMax
  double UserChromaLuminanceMin = 0.0;   // 43 UserChromaLuminanceMin
  double UserChromaLuminanceMax = 0.0;   // 44 UserChromaLuminanceMax
  double UserChromaDropOff = 0.0;        // 45 UserChromaDropOff
  double UserChromaBlur = 0.0;           // 46 UserChromaBlur
  bool CompositeSave = false;            // 47 CompositeSave
  QString WinPrintID;                    // 48 WinPrintID
  QByteArray BordersPortrait;            // 49 BorderPortrait
  bool graychecker = false;              // 50 GrayScale
  bool sepiachecker = false;             // 51 Sepia
  qint32 brightnesssliderval = 0;        // 52 Brightness
  qint32 contrastsliderval = 0;          // 53 Contrast
  qint32 RedSliderval = 0;               // 54 RedSliderVal
  qint32 GreenSliderVal = 0;             // 55 GreenSliderVal
  qint32 BlueSliderVal = 0;              // 56 BlueSliderVal
  qint32 Saturationsliderval = 0;        // 57 Saturation
  QString BorderPortraitName;            // 58 BPName
  double PInchH = 0.0;                   // 59 PInchH
  double PInchW = 0.0;                   // 60 PInchW
  bool PrintImage = false;               // 61 PrintImage
  bool WatermarkSave = false;            // 62 WatermarkSaved
  bool PrintInterrupt = false;           // 63 PrintInterrupt
  bool EvenBorder = false;               // 64 EvenBorder
  bool FileNameAppend = false;           // 65 FileNameAppend
  QString FilePrefix;                    // 66 FilePrefix
  QString FileSuffix;                    // 67 FileSuffix
  bool PrintFileName = false;            // 68 PrintFileName
  bool IncludeExtension = false;         // 69 IncludeExtension
  bool AutoLevelsCheck = false;          // 70 AutoLevelsCheck
  QString PrinterName;                   // 72 Printer
  bool MasterProcess = false;            // 73 MasterProcess
  bool FullScreen = false;               // 74 FullScreen
  bool AutoIncrement = false;            // 75 AutoInc
  QString Autoincrementstartvalue;       // 76 AutoIncStart
  bool PrintDuplicate = false;           // 77 PrintDupe
  QString PrintDuplicateCount;           // 78 PrintDupeCount
  bool UsePNGFormat = false;             // 79 QTSupport
  QString TextAlign;                     // 80 TextAlign
  qint32 CyanVal = 0;                    // 81 CyanVal
  qint32 MagentaVal = 0;                 // 82 MagentaVal
  qint32 YellowVal = 0;                  // 83 YellowVal
  bool BoldVal = false;                  // 84 BoldVal
  bool UnderlineVal = false;             // 85 UnderlineVal
  bool ItalicVal = false;                // 86 ItalicVal
  QString FontSize;                      // 87 FontSize
  bool TextBackingVal = false;           // 88 TextBackingVal
  qint32 FontSelectionVal = 0;           // 89 FontSelectionVal
  QString TypeFontName;                  // 90 TypeFontName
  bool FBPost = false;                   // 91 FBPost
  bool EmailSend = false;                // 92 EmailSend
  bool PortraitCrop = false;             // 93 PortraitCrop
  double PortraitCropLeft = 0.0;         // 94 PortraitCropLeft
  double PortraitCropTop = 0.0;          // 95 PortraitCropTop
  bool LandscapeCrop = false;            // 96 LandscapeCrop
  double LandscapeCropLeft = 0.0;        // 97 LandscapeCropLeft
  double LandscapeCropTop = 0.0;         // 98 LandscapeCropTop
  bool QRAppendName = false;             // 99 QRAppendName
  QString QRCorrectionValue;             // 100 QRCorrectionValue
  qint32 QRDotSize = 0;                  // 101 QRDotSize
  qint32 QRLandscapeDrawLeft = 0;        // 102 QRLandscapeDrawLeft
  qint32 QRLandscapeDrawTop = 0;         // 103 QRLandscapeDrawTop
  qint32 QRPortraitDrawLeft = 0;         // 104 QRPortraitDrawLeft
  qint32 QRPortraitDrawTop = 0;          // 105 QRPortraitDrawTop
  bool LSCropSet = false;                // 106 LSCropSet
  bool PTCropSet = false;                // 107 PTCropSet
  bool QRLSset = false;                  // 108 QRLSset
  bool QRPTset = false;                  // 109 QRPTset
  bool QRLandscapeCrop = false;          // 110 QRLandscapeCrop
  bool QRPortraitCrop = false;           // 111 QRPortraitCrop
  qint32 QRMarginSize = 0;               // 112 QRMarginSize
  bool QRPrintOn = false;                // 113 QRPrintOn
  bool QRCompositeOn = false;            // 114 QRCompositeOn
  QString QRStringVal;                   // 115 QRStringVal
  qint32 ShrinkPortrait = 0;             // 116 ShrinkPortrait
  qint32 ShrinkLandscape = 0;            // 117 ShrinkLandscape
  bool ShrinkPortraitEven = false;       // 118 ShrinkPortraitEven
  bool ShrinkLandscapeEven = false;      // 119 ShrinkLandscapeEven
  qint32 PrintMainTopOffset = 0;         // 120 PrintMainTopOffset
  qint32 PrintMainLeftOffset = 0;        // 121 PrintMainLeftOffset
  qint32 PrintMainBleed = 0;             // 122 PrintMainBleed

  // ---- fields that are no column
  CopyableAtomic<qint32> WindowChecker{0};     // 1 while the settings editor is open
  CopyableAtomic<qint32> InterruptChecker{0};  // approval: 0 waiting, 1 print, 2 reject
  CopyableAtomic<bool> IsNetworkAvailable{false};
  bool IsNewSetup = false;
  bool TruePrintSelect = false;
  qint32 SettingsListCount = 0;
  double PaperWidth = 0.0;
  double Paperheight = 0.0;
  QString TestPrintItem;  // path of the test-print picture; empty = none
  qint32 ChromaRange = 0;
  qint32 ChromaShadows = 0;
  PicturePtr ChromaSample;
  PicturePtr ColorAdjustCanvasImage;
  PicturePtr CACIMask;
  PicturePtr ImageTemp;
  bool PrinterSaveSettings = false;
  bool AutoColor = false;  // the editor's "Auto Color" box; an update stores it in AutoColor
  bool UseSourceDimensions = false;
  QString UsrEXIFCopyright;
  QString UsrEXIFArtist;
  QString EmailToField;
  QString EmailFromField;
  QString EmailSubject;
  QString EmailBody;
  QString EmailUserName;
  QString EmailPassword;  // the secret itself while in hand; stored as a keyring reference
  QString EmailSMTPServer;
  QString EmailSMTPPort;
  bool EmailSSL = false;
  // The e-mail row's secret columns that could not be read when it was
  // loaded: their values are empty, and a save keeps the stored secrets
  // while they stay empty.
  QStringList EmailUnreadSecrets;

  // ---- routines

  // Gives the per-process fields their defaults (the rest is kept).
  void ClearSet();

  // Loads a row of table Setup (the record set's current row): every column
  // that the loaders read, in the text forms of the table. PrintFolder is
  // resolved from PrintFolderAbsolute (empty when the folder is missing) and
  // PrintFolderName becomes its name, or "Not Selected". Shrink and the
  // PrintFolder column are not read back.
  void loadRow(const platform::RecordSet& row);
  // The record as a row for table Setup, every column but ID, in the text
  // forms of the table (Timer "6", AutoColor "False", MasterProcess and
  // FullScreen empty). Callers adjust single columns before inserting.
  platform::DatabaseRecord toRow() const;

  // One entry in today's daily log ("Brisola 1.5 Logs" in the documents
  // folder). Safe from any thread: entries never interleave. False when the
  // file could not be written.
  static bool LogFileWrite(const QString& message);

  // 55 x 55 thumbnails of PNG (with its transparency) and JPEG bytes into
  // ImageTemp; false (ImageTemp unchanged) when the bytes do not decode.
  bool ThumbResize(const QByteArray& data);
  bool ThumbResizeJPG(const QByteArray& data);
  // The same from a picture already decoded (so a caller that keeps the
  // full picture decodes it once).
  bool ThumbResizeJPG(const PicturePtr& decoded);
  // Fits ColorAdjustCanvasImage into the 242 x 252 preview and makes
  // CACIMask; false (nothing changed) when there is no picture.
  bool ColorAdjustResize();
  // Deletes the preferences folder's "Temp" with its content.
  static bool ClearTempFolder();
};

extern SetupRecord Setup;

// ---- the column table

enum class SetupColumnKind {
  Text,             // QString member, text as it is
  Blob,             // QByteArray member: picture file bytes, a blob value
  Boolean,          // "True" / "False"; reads true only for "True"
  Int32,            // decimal text; reads the leading number
  Double,           // C-locale decimal text
  Key,              // ID: assigned by the database, never written
  FolderPath,       // PrintFolderAbsolute: the watch folder's absolute path
  FolderName,       // PrintFolder: written from PrintFolderName, never read
  WriteOnlyDouble,  // Shrink: written from WhiteSpace, never read
  EmptyBoolean,     // MasterProcess, FullScreen: written empty, read as Boolean
  Constant,         // Timer, AutoColor: no member, a fixed text
};

using SetupField = std::variant<std::monostate, QString SetupRecord::*, QByteArray SetupRecord::*,
                                bool SetupRecord::*, qint32 SetupRecord::*, double SetupRecord::*>;

struct SetupColumn {
  int number;                // 1..122, the column's position
  const char* name;          // SQL column name
  const char* declaredType;  // as written in CREATE TABLE; empty: none
  SetupColumnKind kind;
  SetupField field;        // the record member (monostate for Constant)
  const char* clearValue;  // text that ClearSet gives; nullptr: kept
  const char* constant;    // Constant columns: the text every writer stores
};

// The 122 columns of table Setup, in order.
std::span<const SetupColumn> setupColumns();
const SetupColumn* findSetupColumn(const QString& name);  // case-insensitive
// CREATE TABLE Setup (...) with every column in order.
QString setupCreateTableSql();

// The value a writer stores for a column: text for every column but the
// six blob columns, which give their bytes (QByteArray).
QVariant setupColumnValue(const SetupRecord& r, const SetupColumn& c);
// Sets a column's member from a stored value (text, bytes or NULL) in the
// readers' forms: "True" only is true, numbers from their leading digits.
void setSetupColumnFromValue(SetupRecord& r, const SetupColumn& c, const QVariant& v);

// Text forms shared with the other settings tables.
inline QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
inline bool textBool(const QString& t) { return t == QLatin1String("True"); }
