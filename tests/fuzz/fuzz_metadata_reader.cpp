// Feeds arbitrary bytes to the metadata reader through both entry points, as
// a camera raw file name and as a stream, and fetches the thumbnail the read
// located, so every offset taken from the input is exercised.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "metadata/ImageMetaData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader's notes about odd files would drown the fuzzer's output.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    ImageMetaData imd;
    imd.ReadFile(bytes, QStringLiteral("fuzz.cr2"), false);
    if (imd.Thumbnail) imd.Thumbnail->PictureData();
    if (imd.TIFFData) imd.TIFFData->StringValue(QStringLiteral("0112"));
  }
  {
    ImageMetaData imd;
    imd.ReadBis(&bytes, size % 2 == 1, false);
  }
  return 0;
}
