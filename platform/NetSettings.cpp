/*
 * Reads network settings from environment variables at each call, with built-in values to fall
 * back on, so nothing is cached between calls.
 */
#include "platform/NetSettings.h"

#include <QtGlobal>

namespace platform {
namespace {

// A variable that is set but empty counts as unset.
QString envOr(const char* name, const QString& fallback) {
  const QByteArray v = qgetenv(name);
  return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

}  // namespace

QString graphBase() {
  QString base = envOr("BRISOLA_GRAPH_BASE", QStringLiteral("https://graph.facebook.com/"));
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base;
}

QString webBase() {
  QString base = envOr("BRISOLA_WEB_BASE", QStringLiteral("https://www.facebook.com"));
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

QString productPage() {
  return envOr("BRISOLA_PRODUCT_PAGE", QStringLiteral("https://www.brisola.example/"));
}

// Gives exactly two entries: "a" becomes "a" and an empty text, while "a,b,c" loses its "c".
QStringList netCheckHosts() {
  const QString text = envOr("BRISOLA_NETCHECK_HOSTS", QStringLiteral("www.debian.org,www.wikipedia.org"));
  QStringList hosts;
  for (const QString& h : text.split(QLatin1Char(','))) hosts << h.trimmed();
  while (hosts.size() < 2) hosts << QString();
  return hosts.mid(0, 2);
}

QString extraCaFile() { return envOr("BRISOLA_CA_FILE", QString()); }

int networkTimeoutSeconds() {
  bool ok = false;
  const int v = envOr("BRISOLA_HTTP_TIMEOUT", QStringLiteral("30")).toInt(&ok);
  // Text that is no whole number, or a number below 1, gives 30: "abc", "0" and "-5" all do.
  return ok && v >= 1 ? v : 30;
}

}  // namespace platform
