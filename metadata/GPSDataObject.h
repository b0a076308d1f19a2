#pragma once
// The tag set of a picture's GPS directory: labels, types and the texts of
// the coded values of the 31 EXIF 2.2 GPS tags. Values are read and written
// by key through the store.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

class GPSDataObject : public TiffDataCoreClass {
 public:
  GPSDataObject();
  static const std::vector<TagTableRow>& table();

 protected:
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;
  void Event_CreateTagNameCache() override;
  void Event_CreateTagTypeCache() override;
};
