#pragma once
// The application object: opens, creates and migrates the six databases of
// the preferences folder at start-up and holds their connections for the
// whole run; the database error boxes; the crash report.
//
// There is one application per process, so its state is static: code
// anywhere writes App::BsSettingsDB->select(...) or
// App::DisplayDatabaseError(true, db).
//
// "Quitting" before the event loop runs: a loader that must stop the
// program shows its message and returns false; Event_Open then returns
// false and main() ends with a non-zero exit code.
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "platform/Database.h"
#include "platform/Picture.h"

using DatabasePtr = std::shared_ptr<platform::Database>;

class App {
 public:
  // ---- properties (connections live until the program ends)
  static inline DatabasePtr BsSettingsDB;
  static inline DatabasePtr PaperSizeDB;
  static inline DatabasePtr BsLogDB;
  static inline std::atomic<bool> QTInstalled{false};
  static inline PicturePtr AboutPageBG;
  static inline PicturePtr SplashScreenBG;
  static inline DatabasePtr FBSettingsDB;
  static inline DatabasePtr EmailSettingsDB;
  static inline DatabasePtr MediaQueueDB;
  static inline DatabasePtr TempDBLoader;
  static inline QStringList TheDBTables;

  // ---- hooks the program connects at start-up (the core knows no windows)
  // Opens the splash window (step 13 of the open sequence).
  static inline std::function<void()> OpenSplash;

  // ---- events
  // The open sequence; false when a loader stopped the program.
  static bool Event_Open();
  // Deletes the preferences folder's "Temp".
  static void Event_Close();
  // Writes the crash report of an exception that nothing handled into the
  // daily log and returns false (not handled). A null exception writes
  // nothing.
  static bool Event_UnhandledException(std::exception_ptr exception);
  // For a catch (...) block at the top of the event loop or of a thread:
  // reports the current exception with the stack where it was caught.
  static void ReportCurrentException();

  // ---- operations
  static void FolderCheck();
  // "Database Error: <code>\n\n<message>" for the connection that failed
  // (the settings connection when none is given); rollback ends the calling
  // thread's open transaction on that connection, nothing else.
  static void DisplayDatabaseError(bool rollback, platform::Database* failed = nullptr);
  // The same box for an error its caller captured (the operation has
  // already rolled its own transaction back).
  static void DisplayDatabaseError(const platform::DatabaseError& error);
  // "Facebook Settings Error: ..." likewise (the Facebook connection when
  // none is given).
  static void DisplayDatabaseErrorFB(bool rollback, platform::Database* failed = nullptr);
  static void DisplayDatabaseErrorFB(const platform::DatabaseError& error);

  static bool CreateSettingsDatabaseFile();
  static bool CreatePaperSizeDatabaseFile();
  static void PopulatePaperDB();
  static void LaunchCleanup() {}
  static bool CreateLogDatabaseFile();
  static void QTChecker();
  static bool LoadFBDB();
  static void FBSavePrefs();
  static void FBLoadPrefs();
  static bool FBDBVersionCheck();
  static bool CreateFBDB();
  static bool CreateEmail();
  static bool LoadEmailDB();
  static bool CreateMediaQueueDatabaseFile();
  static bool LoadMediaQueueDB();
  static void LoadFBIDKey();
  static bool LoadLogDB();
  static bool LoadPaperSizeDB();
  static bool LoadSettingsDB();
  // Moves a file of the preferences folder into "Backup" (replacing an
  // earlier backup of that name); false when the move failed.
  static bool BackupFolderCheck(const QString& name);
  static void CheckSettingsUpdateTransferPage();
  static bool CheckSettings();
  static bool CheckSettingsUpdate();

  // ---- helpers
  // "<preferences>/Brisola 1.5 Prefs", and a file in it.
  static QString PrefsFolder();
  static QString PrefsFile(const QString& name);
  // The Facebook application id used when neither a process nor a chosen
  // file gives one (BRISOLA_FB_APP_ID overrides it).
  static QString DefaultFacebookAppId();
  // "Brisola 1.5.0 Build 1".
  static QString VersionLine();
  // The crash report text (without writing it).
  static QString CrashReport(const QString& className, const QStringList& stack);

  // Releases every connection (tests, and the end of the program).
  static void Reset();

 private:
  static bool stop(const QString& message);
};
