#pragma once
// The embedded preview of one picture: its JPEG bytes, fetched on demand
// from the picture's own copy of the camera file when only their location
// (IFD1 tags 0201 and 0202) is known, decoded into a picture, or made from a
// new picture. Everything happens in memory.
#include <QByteArray>
#include <QImage>
#include <memory>

class ImageMetaData;
class JFIFDataObject;
class TIFFDataObject;

class ThumbnailHolder {
 public:
  ThumbnailHolder();
  ~ThumbnailHolder();

  std::shared_ptr<JFIFDataObject> JFIFData;
  // The thumbnail's image directory (IFD1).
  std::shared_ptr<TIFFDataObject> TIFFData;
  // The picture's metadata: a back reference, not owned.
  ImageMetaData* Parent = nullptr;
  // The bytes came from the Photoshop 4.0 resource 0409, whose pixels hold
  // red and blue exchanged.
  bool PhotoShop4Thumbnail = false;

  // The JPEG bytes; fetched once by location and kept. Empty when there are
  // none, or when the location lies outside the camera file's bytes.
  QByteArray PictureData();
  void setPictureData(const QByteArray& bytes);

  // The decoded thumbnail, a null image when nothing decodes. Once decoded,
  // the same picture is given on every later call.
  QImage PIcture();
  // Encodes the picture as JPEG bytes at the default quality and forgets the
  // old location (TIFFData); a null image leaves no bytes.
  void setPIcture(const QImage& picture);

  // A new 32-bit picture with red and blue exchanged.
  static QImage FixPhotoShop4Preview(const QImage& source);
  int32_t Format() const { return 0; }

 private:
  // The bytes at the IFD1 location in the parent's copy of the camera file.
  QByteArray bytesAtLocation() const;

  QByteArray RawPictureData;
  QImage CachedPicture;
};
