/*
 * Inspects the built plug-in files from outside, without loading them. It runs readelf and nm on
 * each file in BRISOLA_PLUGIN_DIR and turns their text output into lists of libraries and symbols
 * for the tests to check.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "support/TestSupport.h"

namespace {

QString plugin(const char* file) {
  return QString::fromLocal8Bit(qgetenv("BRISOLA_PLUGIN_DIR")) + QLatin1Char('/') + QLatin1String(file);
}

QStringList needed(const QString& path) {
  int rc = -1;
  const QString out = QString::fromUtf8(testsupport::runProgram("readelf", {"-d", path}, &rc));
  // A failed readelf could yield an empty list, and the tests for absent libraries would then pass
  // without this check.
  EXPECT_EQ(rc, 0);
  QStringList libs;
  for (const QString& line : out.split('\n'))
    if (line.contains("(NEEDED)")) libs << line.section('[', 1).section(']', 0, 0);
  return libs;
}

QStringList exported(const QString& path) {
  int rc = -1;
  const QString out = QString::fromUtf8(testsupport::runProgram("nm", {"-D", "--defined-only", path}, &rc));
  EXPECT_EQ(rc, 0);
  QStringList names;
  // The name is the last space-separated field, so "0000 T BrisolaPluginMain" gives
  // "BrisolaPluginMain".
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) names << line.section(' ', -1);
  return names;
}

}  // namespace

TEST(PluginBinaries, NeedNoQtAndChromaKeyDoesNotNeedEffects) {
  for (const char* file : {"EffectsPlugin.so", "ChromaKeyPlugin.so"}) {
    const QStringList libs = needed(plugin(file));
    for (const QString& lib : libs)
      EXPECT_FALSE(lib.contains("Qt", Qt::CaseInsensitive)) << file << " needs " << lib.toStdString();
    if (QByteArray(file) == "ChromaKeyPlugin.so") {
      for (const QString& lib : libs) EXPECT_FALSE(lib.contains("EffectsPlugin")) << lib.toStdString();
    }
  }
}

TEST(PluginBinaries, ExportOnlyTheMainEntry) {
  // Comparing whole lists fails on an extra symbol as well as on a missing entry.
  for (const char* file : {"EffectsPlugin.so", "ChromaKeyPlugin.so"})
    EXPECT_EQ(exported(plugin(file)), QStringList{"BrisolaPluginMain"}) << file;
}
