/*
 * Startup opens the databases in a fixed order and stops at the first loader that returns false;
 * only then come the image format check, the splash hook and the printer session. The databases
 * are shared by the whole program through App, and the error boxes fall back to them when the
 * caller names none. Crash reporting is separate: an exception is turned into a class name and a
 * stack, joined with system facts, and written to the same daily log that the log sink feeds.
 */
#include "core/App.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <cstdlib>
#include <typeinfo>

#include "core/PrinterChanger.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemFacts.h"

QString App::PrefsFolder() { return platform::preferencesFolder() + QStringLiteral("/Brisola 1.5 Prefs"); }

QString App::PrefsFile(const QString& name) { return PrefsFolder() + QLatin1Char('/') + name; }

// An empty variable counts as unset, so the result is never an empty string; without an override
// it is "0".
QString App::DefaultFacebookAppId() {
  const QByteArray env = qgetenv("BRISOLA_FB_APP_ID");
  if (!env.isEmpty()) return QString::fromUtf8(env);
  return QStringLiteral("0");
}

QString App::VersionLine() {
  return QStringLiteral("Brisola %1.%2.%3 Build %4")
      .arg(BRISOLA_VERSION_MAJOR)
      .arg(BRISOLA_VERSION_MINOR)
      .arg(BRISOLA_VERSION_PATCH)
      .arg(BRISOLA_BUILD_NUMBER);
}

// Returns false so that a failing step can show its message and give up in one statement, as in
// return stop(text).
bool App::stop(const QString& message) {
  platform::messageBox(message);
  return false;
}

// Pointers obtained earlier with get(), such as the log database the benchmark hands to
// PrintCounter, must not be used after this.
void App::Reset() {
  BsSettingsDB.reset();
  PaperSizeDB.reset();
  BsLogDB.reset();
  FBSettingsDB.reset();
  EmailSettingsDB.reset();
  MediaQueueDB.reset();
  TempDBLoader.reset();
  TheDBTables.clear();
  QTInstalled = false;
  OpenSplash = nullptr;
}

// ---------------------------------------------------------------- open and close

bool App::Event_Open() {
  // From here on every layer's log entries go to the daily log.
  platform::setLogSink([](const QString& text) { SetupRecord::LogFileWrite(text); });
  FolderCheck();
  if (!LoadLogDB()) return false;
  if (!LoadPaperSizeDB()) return false;
  TheDBTables.clear();
  if (!LoadSettingsDB()) return false;
  // A failed check is not fatal by itself; startup ends here only if the update fails as well.
  if (!CheckSettings()) {
    if (!CheckSettingsUpdate()) return false;
  }
  // Loaded a second time on both paths, whether the check passed at once or the update had to run.
  if (!LoadSettingsDB()) return false;
  if (!LoadFBDB()) return false;
  LoadFBIDKey();
  if (!LoadEmailDB()) return false;
  if (!LoadMediaQueueDB()) return false;
  QTChecker();
  // The hook is optional, and has to be set before Event_Open to have any effect.
  if (OpenSplash) OpenSplash();
  PrinterChanger::CreateSession();
  return true;
}

void App::Event_Close() { SetupRecord::ClearTempFolder(); }

void App::FolderCheck() {
  const QString folder = PrefsFolder();
  if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
  // Secrets wait here while the Secret Service cannot be reached.
  platform::setCredentialFile(PrefsFile(QStringLiteral("Credentials")));
}

void App::QTChecker() {
  // Formats other than JPEG are usable when Qt reads PNG and TIFF.
  if (qgetenv("BRISOLA_QT_FORMATS") == "0") {
    // Only the exact value "0" forces this off; with any other value Qt's own format list decides,
    // and both png and tiff must be in it.
    QTInstalled = false;
    return;
  }
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  QTInstalled = formats.contains("png") && formats.contains("tiff");
}

// ---------------------------------------------------------------- error boxes

void App::DisplayDatabaseError(bool rollback, platform::Database* failed) {
  // The rollback below goes to the same database whose error is shown, the settings database if
  // none was passed.
  platform::Database* db = failed ? failed : BsSettingsDB.get();
  if (!db) return;
  DisplayDatabaseError(db->lastError());
  if (rollback) db->rollback();
}

void App::DisplayDatabaseError(const platform::DatabaseError& e) {
  platform::messageBox(QStringLiteral("Database Error: ") + QString::number(e.code) + QStringLiteral("\n\n") +
                       e.message);
}

void App::DisplayDatabaseErrorFB(const platform::DatabaseError& e) {
  platform::messageBox(QStringLiteral("Facebook Settings Error: ") + QString::number(e.code) +
                       QStringLiteral("\n\n") + e.message);
}

void App::DisplayDatabaseErrorFB(bool rollback, platform::Database* failed) {
  platform::Database* db = failed ? failed : FBSettingsDB.get();
  if (!db) return;
  // The error is taken before the rollback, which is itself a database call and could replace it.
  const platform::DatabaseError e = db->lastError();
  platform::messageBox(QStringLiteral("Facebook Settings Error: ") + QString::number(e.code) +
                       QStringLiteral("\n\n") + e.message);
  if (rollback) db->rollback();
}

// ---------------------------------------------------------------- crash report

QString App::CrashReport(const QString& className, const QStringList& stack) {
  const QDateTime now = QDateTime::currentDateTime();
  const platform::SystemFacts f = platform::systemFacts();
  QString r;
  r += now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  r += QStringLiteral("\n\n");
  r += className;
  r += QStringLiteral("\n\n");
  r += stack.join(QLatin1Char('\n'));
  r += QStringLiteral("\n\n");
  // Two divisions by 1024 turn bytes into megabytes: 8589934592 prints as 8192.
  r += f.osVersion + QStringLiteral(" RAM: ") + QString::number(f.physicalMemory / 1024 / 1024);
  r += QLatin1Char('\n');
  r += f.processorBrand + QLatin1Char(' ') + QString::number(f.processorSpeed);
  r += QLatin1Char('\n');
  r += QStringLiteral("_________________________End_________________________");
  r += QLatin1Char('\n');
  r += VersionLine();
  r += QStringLiteral("\n\n");
  return r;
}

namespace {

QString demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // If demangling fails, the raw name is used. The text is copied into the QString before the
  // buffer, which __cxa_demangle allocates with malloc, is freed.
  QString out = QString::fromUtf8(status == 0 && d ? d : name);
  std::free(d);
  return out;
}

QStringList currentStack() {
  void* frames[64];
  const int n = backtrace(frames, 64);
  QStringList out;
  char** symbols = backtrace_symbols(frames, n);
  for (int i = 1; i < n; ++i) {  // skip this function
    QString line = symbols ? QString::fromLocal8Bit(symbols[i]) : QString();
    // "binary(mangled+0x12) [0x...]": demangle the symbol part.
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
    // In "app(_Z3foov+0x12)" the bracket is at 3 and the plus at 11, so the 7 characters between
    // become "foo()". "app(+0x12)" has nothing between them and stays as it is.
    if (open >= 0 && plus > open + 1) {
      const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
      line = line.left(open + 1) + demangle(mangled.constData()) + line.mid(plus);
    }
    out << line;
  }
  // backtrace_symbols returns one malloc block that holds the strings too, so only the block is
  // freed.
  std::free(symbols);
  return out;
}

// Rethrowing is the way to reach the type behind an exception_ptr. The pointer must not be null,
// which Event_UnhandledException checks first.
QString classNameOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return demangle(typeid(ex).name());
  } catch (...) {
    // Thrown values that don't derive from std::exception still get a name, for example "int" for
    // throw 1.
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t ? demangle(t->name()) : QStringLiteral("unknown exception");
  }
}

// Carries a stack from ReportCurrentException to Event_UnhandledException; being per thread,
// reports from two threads can't mix.
QStringList& pendingStack() {
  thread_local QStringList s;
  return s;
}

}  // namespace

bool App::Event_UnhandledException(std::exception_ptr exception) {
  if (!exception) return false;
  QStringList stack = pendingStack();
  // Emptied once taken, so that a later exception on this thread isn't logged with this stack.
  pendingStack().clear();
  if (stack.isEmpty()) stack = currentStack();
  const QString className = classNameOf(exception);
  SetupRecord::LogFileWrite(CrashReport(className, stack));
  return false;
}

// Call it from inside a catch block; elsewhere current_exception() is null and nothing is logged.
void App::ReportCurrentException() {
  pendingStack() = currentStack();
  Event_UnhandledException(std::current_exception());
}
