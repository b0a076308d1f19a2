#pragma once
// The Photoshop image resources of one picture that no other object takes
// over, keyed by resource ID in four hex digits ("0406"): named, shown,
// written back as "8BIM" resource blocks, with four typed properties.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

class PhotoshopDataObject : public TiffDataCoreClass {
 public:
  // Resource 040A: true unless its data is exactly one zero byte.
  bool Copyright() const;
  void setCopyright(bool v);
  // Resource 0410, as Copyright.
  bool Watermark() const;
  void setWatermark(bool v);
  // Resource 0406: quality 1 to 12, 0 when absent or not a known code. A
  // value outside 1 to 12 has no code and changes nothing.
  int32_t JPEGQuality() const;
  void setJPEGQuality(int32_t v);
  // Resource 040B.
  TagString URL() const;
  void setURL(const TagString& v);

  // The quality 1 to 12 of the first two bytes of a quality resource (the
  // signed big-endian code -3 to 8 plus 4), 0 for any other code.
  static int32_t convertQualityToInteger(const QByteArray& data);

  static const std::vector<TagTableRow>& nameTable();

 protected:
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;
  QByteArray Event_GetDataAsRawData() override;
  void Event_CreateTagNameCache() override;

 private:
  bool flag(const QString& key) const;
};
