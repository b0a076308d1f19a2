/*
 * A lookup asks Qt for the user's writable location, falls back to a fixed path under the home
 * folder when Qt has none, and returns the path cleaned. The program's own folder is resolved
 * apart from that: the environment override first, then the executable's folder, then the current
 * directory.
 */
#include "platform/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString firstOr(QStandardPaths::StandardLocation loc, const QString& fallback) {
  QString p = QStandardPaths::writableLocation(loc);
  if (p.isEmpty()) p = fallback;
  return QDir::cleanPath(p);
}
}  // namespace

QString preferencesFolder() {
  return firstOr(QStandardPaths::GenericConfigLocation, QDir::homePath() + QStringLiteral("/.config"));
}

QString documentsFolder() {
  return firstOr(QStandardPaths::DocumentsLocation, QDir::homePath() + QStringLiteral("/Documents"));
}

QString desktopFolder() {
  return firstOr(QStandardPaths::DesktopLocation, QDir::homePath() + QStringLiteral("/Desktop"));
}

QString applicationFolder() {
  // Tests point this at a folder of their own.
  const QByteArray forced = qgetenv("BRISOLA_APPLICATION_DIR");
  if (!forced.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(forced));
  // applicationDirPath needs an application object; before one exists the current directory stands
  // in.
  QString p = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  if (p.isEmpty()) p = QDir::currentPath();
  return QDir::cleanPath(p);
}

}  // namespace platform
