#pragma once
// The metadata of one picture file: itself a tag store (the reader files
// record 2 IPTC datasets into it), and the holder of every tag set and
// segment object met in the file, one property each, absent (null) on a new
// object. Lives for one processing pass and is used by one thread at a time.
//
// The reading and writing operations live in their own files
// (ImageMetaDataReader*, ImageMetaDataWriter*).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "metadata/ColorProfileObject.h"
#include "metadata/DCTProfileObject.h"
#include "metadata/EXIFDataObject.h"
#include "metadata/GPSDataObject.h"
#include "metadata/IPTCDataObject.h"
#include "metadata/ImageSummaryObject.h"
#include "metadata/InteroperabilityDataObject.h"
#include "metadata/JFIFDataObject.h"
#include "metadata/PhotoshopDataObject.h"
#include "metadata/TIFFDataObject.h"
#include "metadata/ThumbnailHolder.h"
#include "metadata/TiffDataCoreClass.h"

class ByteReader;
class QDomDocument;
class QImage;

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

  // ---- Reading and writing (ImageMetaDataReader.cpp, ImageMetaDataWriter.cpp,
  // ImageMetaDataRewrite.cpp). Failures are reported through ErrorOccured,
  // never thrown because of what a file holds.

  // Code and message of the last failure reported (0 and empty: none).
  int32_t ErrorID = 0;
  QString ErrorMessage;
  // Raised by ErrorOccured; nothing needs to listen.
  std::function<void(int32_t code, const QString& message)> Error;
  // The bytes of the last comment segment read, unchanged.
  QByteArray JPEGComment;
  // The first sub-directory (tag 014A).
  std::shared_ptr<TIFFDataObject> SubIFD;
  // The XMP packet parsed (possibly empty when it did not parse).
  std::shared_ptr<QDomDocument> XMP;
  // Microseconds the last read took.
  double timeTaken = 0;
  // Position of IFD0 in the data parsed.
  double TIFFDataOffset = 0;
  // Segment preservation: the kept bytes and the kind of file they came from
  // (1 JPEG, 2 TIFF, 3 Photoshop, 0 none yet).
  QByteArray RAWMetaData;
  int32_t RAWMetaDataType = 0;

  // Parses a whole picture file held in memory (JPEG, TIFF, CR2, DNG,
  // Photoshop). `file` is the picture's path (tested for ".CR2").
  void ReadFile(const QByteArray& data, const QString& file, bool tiffOnly);
  // The same parse over a stream's bytes from position `start`; a null
  // stream is reported as error 0.
  void ReadBis(const QByteArray* stream, bool tiffOnly, bool isCR2, qint64 start = 0);
  // Degrees for an orientation display text ("90 deg CW" gives 90).
  static int32_t GetOrientation(const QString& text);

  // What the composite writer puts into the program's own tags.
  struct WriterTags {
    QString shortVersion;  // the program's short version text
    QString artist;        // UsrEXIFArtist, empty: untouched
    QString copyright;     // UsrEXIFCopyright, empty: untouched
  };
  // The compressed image data of an encoded picture (JPEG from its first DQT
  // marker, TIFF from its first strip, Photoshop from its layer section).
  QByteArray GetRawImageData(const QByteArray* stream, int32_t n);
  // Writes the composite JPEG through a temporary file renamed into place;
  // returns whether the file was written.
  bool WriteToForThumbs(const QByteArray& imageData, const QByteArray* source, const QString& file,
                        const QString& comment, int32_t width, int32_t height, int32_t fileType,
                        const WriterTags& tags);
  // Rewrites `file` (or creates it) with every metadata block held.
  void WriteTo(const QString& file, const QString& comment, int32_t width, int32_t height, int32_t fileType,
               const QByteArray& imageData, const WriterTags& tags);
  // As WriteTo, with the picture taken from `source` from position `start`;
  // when `file` exists, `source` itself receives the new JPEG.
  void WriteToFromBis(QByteArray* source, const QString& file, const QString& comment, int32_t width,
                      int32_t height, int32_t fileType, const QByteArray& imageData, const WriterTags& tags,
                      qint64 start = 0);
  // Segment preservation.
  void PreserveData(const QString& file);
  void RestoreData(const QString& file);
  bool PreservedData() const { return !RAWMetaData.isEmpty(); }

  // One TIFF directory of `store` placed at `directoryOffset`, and its size.
  static QByteArray BlockAsString(TiffDataCoreClass& store, int32_t directoryOffset,
                                  int32_t nextDirectoryOffset);
  static int32_t BlockSize(TiffDataCoreClass& store);
  static QString ReadAsHex(ByteReader& stream, int32_t count);
  // Appends one byte per two hexadecimal digits ("FFE" gives FF 0E).
  static void writeAsHex(QByteArray& stream, const QString& hexText);

  void ErrorOccured(int32_t code, const QString& message);

  // A block of stream bytes as the stores' raw readers take it: the bytes
  // (already bounded by the caller to what the file holds) and one zero byte.
  static QByteArray ReadDirectIntoMemory(QByteArrayView bytes);
  // An Exif date text "YYYY:MM:DD HH:MM:SS" as a date; the stores read dates
  // through TiffDataCoreClass::stringToDate, which this shares.
  static TagDate StringToDate(const QString& text) { return stringToDate(text.toLatin1()); }

  // Declared for callers of the class, set and read by nothing here.
  QString StringResult;
  double TIFFHeaderFinished = 0;

  // Directory walk state (ImageMetaDataReader.cpp).
  bool ReadBlock(ByteReader& stream, int32_t kind);
  void ReadPhotoshopBlock(ByteReader& stream, double end);
  void ProcessXMPData(const QByteArray& packet);

 private:
  struct WalkGuard;
  WalkGuard* walk_ = nullptr;
  bool readBlock(ByteReader& stream, int32_t kind, int depth);
  void readAll(ByteReader& s, bool tiffOnly, bool isCR2, const QString& fileName);
  void guardedRead(ByteReader& s, bool tiffOnly, bool isCR2, const QString& fileName);
  std::vector<std::pair<int, QByteArray>> iccChunks_;
};
