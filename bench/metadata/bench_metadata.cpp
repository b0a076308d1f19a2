// Reading a camera JPEG's metadata touches only the bytes before its scan:
// the same metadata over a 20-megabyte picture and over a tiny one should
// read alike, well under a millisecond once the file is in memory. exiv2 -pa
// on both files is timed in the same run for reference.
//
// Target: large read at most 1.2x the tiny one; either under 1 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "metadata/ImageMetaData.h"

namespace {

bool smoke() { return qEnvironmentVariableIsSet("BRISOLA_BENCH_SMOKE"); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The camera fixture's segments up to its scan, then `scanBytes` of
// entropy-coded-like data (0xFF stuffed as FF 00) and the end marker.
QByteArray cameraJpeg(qint64 scanBytes) {
  const QByteArray camera = readAll(QStringLiteral(BRISOLA_FIXTURE_DIR "/camera_ii.jpg"));
  // The real start of scan, segment by segment (the embedded thumbnail has
  // one of its own).
  qsizetype sos = 2;
  while (sos + 4 <= camera.size() && quint8(camera[sos + 1]) != 0xDA)
    sos += 2 + ((quint8(camera[sos + 2]) << 8) | quint8(camera[sos + 3]));
  if (sos + 4 > camera.size()) return QByteArray();
  const quint16 len = (quint8(camera[sos + 2]) << 8) | quint8(camera[sos + 3]);
  QByteArray out = camera.left(sos + 2 + len);
  out.reserve(out.size() + scanBytes + 16);
  QRandomGenerator rng(42);
  for (qint64 i = 0; i < scanBytes; ++i) {
    const char c = static_cast<char>(rng.bounded(256));
    out.append(c);
    if (c == '\xFF') out.append('\0');
  }
  out.append("\xFF\xD9", 2);
  return out;
}

struct Files {
  QTemporaryDir dir;
  QByteArray large, tiny;
  QString largePath, tinyPath;
  Files() {
    large = cameraJpeg(smoke() ? 2 * 1024 * 1024 : 20 * 1024 * 1024);
    tiny = cameraJpeg(64);
    largePath = dir.filePath(QStringLiteral("large.jpg"));
    tinyPath = dir.filePath(QStringLiteral("tiny.jpg"));
    QFile a(largePath), b(tinyPath);
    if (a.open(QIODevice::WriteOnly)) a.write(large);
    if (b.open(QIODevice::WriteOnly)) b.write(tiny);
  }
};

Files& files() {
  static Files f;
  return f;
}

void readMetadata(benchmark::State& state, const QByteArray& bytes) {
  for (auto _ : state) {
    ImageMetaData imd;
    imd.ReadFile(bytes, QStringLiteral("IMG_0001.JPG"), false);
    benchmark::DoNotOptimize(imd.TIFFData);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ReadLargeCameraJpeg(benchmark::State& state) { readMetadata(state, files().large); }
void BM_ReadTinyCameraJpeg(benchmark::State& state) { readMetadata(state, files().tiny); }

void exiv2(benchmark::State& state, const QString& path) {
  for (auto _ : state) {
    QProcess p;
    p.start(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    p.waitForFinished(60000);
    benchmark::DoNotOptimize(p.readAllStandardOutput());
  }
}

void BM_Exiv2LargeCameraJpeg(benchmark::State& state) { exiv2(state, files().largePath); }
void BM_Exiv2TinyCameraJpeg(benchmark::State& state) { exiv2(state, files().tinyPath); }

}  // namespace

BENCHMARK(BM_ReadLargeCameraJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTinyCameraJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exiv2LargeCameraJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Exiv2TinyCameraJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
