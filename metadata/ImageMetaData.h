#pragma once
// The metadata of one picture file: itself a tag store (the reader files
// record 2 IPTC datasets into it), and the holder of every tag set and
// segment object met in the file, one property each, absent (null) on a new
// object. Lives for one processing pass and is used by one thread at a time.
//
// The reading and writing operations live in their own files
// (ImageMetaDataReader*, ImageMetaDataWriter*).
#include "metadata/TiffDataCoreClass.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TIFFDataObject;
class EXIFDataObject;
class GPSDataObject;
class InteroperabilityDataObject;
class IPTCDataObject;
class PhotoshopDataObject;
class ColorProfileObject;
class ImageSummaryObject;
class JFIFDataObject;
class DCTProfileObject;
class ThumbnailHolder;

class ImageMetaData : public TiffDataCoreClass {
 public:
  ImageMetaData() = default;
  ~ImageMetaData() override;

  // The main image directory (IFD0).
  std::shared_ptr<TIFFDataObject> TIFFData;
  std::shared_ptr<EXIFDataObject> ExifData;
  std::shared_ptr<GPSDataObject> GPSData;
  std::shared_ptr<InteroperabilityDataObject> Interoperability;
  std::shared_ptr<IPTCDataObject> IPTCData;
  std::shared_ptr<PhotoshopDataObject> Photoshop;
  std::shared_ptr<ColorProfileObject> ColorProfile;
  // JPEG segments kept unparsed, each beginning with its marker.
  std::vector<QByteArray> OtherMarker;
  std::shared_ptr<ImageSummaryObject> ImageSummary;
  std::shared_ptr<JFIFDataObject> JFIFData;
  std::shared_ptr<DCTProfileObject> DCT;
  std::shared_ptr<ThumbnailHolder> Thumbnail;

  // Position, in the data parsed, of the byte-order mark of the TIFF header
  // read last; offsets inside that TIFF structure (tag 0201) count from it.
  double TIFFHeaderOffSet = 0;
  // The file the whole-file entry was given (empty for the stream entry).
  QString MyFile;
  // This picture's own copy of the camera file's bytes. The thumbnail holder
  // fetches an IFD1 thumbnail from here; nothing shares it between threads.
  QByteArray MyFileData;
};
