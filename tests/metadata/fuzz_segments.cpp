// libFuzzer target: the segment objects that parse bytes from camera files
// (IPTC blocks, ICC profiles, Adobe segments) and show every value they
// stored, with the TIFF, EXIF and GPS value texts of arbitrary values.
#include <cstddef>
#include <cstdint>

#include "metadata/ImageMetaData.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    platform::setLogSink([](const QString&) {});
    return true;
  }();
  (void)quiet;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  ImageMetaData owner;
  IPTCDataObject iptc;
  iptc.parent = &owner;
  iptc.ReadRawData(bytes);
  for (int i = 0; i < iptc.Count(); ++i) iptc.StringValue(iptc.Key(i));
  iptc.useEncoding = static_cast<int32_t>(size % 3);
  iptc.asRawData();

  ColorProfileObject icc;
  icc.RawData = bytes;
  icc.ProcessColorProfile();
  for (int i = 0; i < icc.Count(); ++i) icc.StringValue(icc.Key(i));
  // Every display rule on the raw bytes.
  for (const char* key : {"0000", "tech", "desc", "text", "mluc"})
    icc.Event_handleStringValue(key, TagValue(bytes));

  DCTProfileObject dct;
  dct.fromRawData(bytes);

  PhotoshopDataObject ps;
  ps.AddData(QStringLiteral("0406"), 0, TagValue(bytes));
  ps.StringValue(QStringLiteral("0406"));
  ps.JPEGQuality();
  ps.setJPEGQuality(static_cast<int32_t>(size % 14));
  ps.asRawData();

  EXIFDataObject exif;
  GPSDataObject gps;
  TIFFDataObject tiff;
  for (const char* key : {"829A", "9000", "9101", "9286", "9209", "A300", "A301"}) {
    exif.AddData(key, 7, TagValue(bytes));
    exif.StringValue(key);
  }
  for (const char* key : {"0000", "0005", "000A", "001B"}) {
    gps.AddData(key, 7, TagValue(bytes));
    gps.StringValue(key);
  }
  for (const char* key : {"0112", "828E", "9C9B", "C68C", "0131"}) {
    tiff.AddData(key, 1, TagValue(bytes));
    tiff.StringValue(key);
  }
  tiff.WindowsTitle();
  tiff.DateTime();
  tiff.TIFFBlockSize();
  return 0;
}
