// The daily log: one text file a day in "Brisola 1.5 Logs" of the documents
// folder. Each call opens, appends one whole entry and closes, under one
// process-wide lock, so entries of different threads never interleave.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <mutex>

#include "core/Setup.h"
#include "platform/SpecialFolders.h"

bool SetupRecord::LogFileWrite(const QString& message) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);

  const QDateTime now = QDateTime::currentDateTime();  // one reading for file and entry
  const QDate day = now.date();
  const QString dayText = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());

  const QString folder = platform::documentsFolder() + QStringLiteral("/Brisola 1.5 Logs");
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/Brisola 1.5 Log ") + dayText + QStringLiteral(".Log");
  const bool existed = QFile::exists(path);

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;

  QString text;
  if (!existed) {
    const QString slashes(29, QLatin1Char('/'));
    text += slashes + QStringLiteral("Brisola 1.5 Log ") + dayText + slashes + QLatin1Char('\n');
  }
  text += QLocale::system().toString(now.time(), QLocale::LongFormat) + QLatin1Char('\n');
  text += message + QLatin1Char('\n');
  const QByteArray bytes = text.toUtf8();
  const bool ok = file.write(bytes) == bytes.size();
  file.close();
  return ok;
}
