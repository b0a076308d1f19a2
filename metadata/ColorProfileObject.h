#pragma once
// The ICC colour profile of one picture: the whole profile as bytes, the
// header fields the program shows, and every tag of the tag table as a value
// under its four-character signature ("desc", "wtpt"), after the header's
// device manufacturer ("dmnd") and model ("dmdd").
#include <QByteArray>
#include <QString>
#include <optional>

#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

class ColorProfileObject : public TiffDataCoreClass {
 public:
  // Where the profile was found: "In PSD", "In TIFF Header" or
  // "In FFE2 marker" (the JPEG marker in four hex digits).
  QString Stored;
  // The whole profile, as read (the APP2 chunks appended in file order).
  QByteArray RawData;
  int32_t MaxParts = 0;
  int32_t PartCount = 0;
  QByteArray PreferredCMMType;
  double ProfileVersion = 0;
  QString ProfileDevice;
  QByteArray ColorSpace;
  QByteArray PCS;
  std::optional<TagDate> CreatedDate;
  QString PrimaryPlatform;

  // Reads RawData into the header fields and the store. A profile of 128
  // bytes or fewer is kept as bytes only. A tag table or tag that runs past
  // the data ends the walk quietly with the tags read so far.
  void ProcessColorProfile();

  static const std::vector<TagTableRow>& nameTable();

  QString Event_handleStringValue(const QString& key, const TagValue& value) override;

 protected:
  void Event_CreateTagNameCache() override;
  QByteArray Event_GetDataAsRawData() override { return RawData; }
};
