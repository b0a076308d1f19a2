// Feeds arbitrary bytes to the metadata reader, as JPEG, TIFF, CR2 and
// Photoshop alike, and through both entry points.
#include "metadata/ImageMetaData.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    {
        ImageMetaData imd;
        imd.ReadFile(bytes, QFileInfo(QStringLiteral("fuzz.cr2")), false);
        imd.TagType(QString());  // touch the filled object
    }
    {
        ImageMetaData imd;
        imd.ReadBis(bytes, true, false);
    }
    return 0;
}
