#pragma once
// The tag set of a picture's interoperability directory: five tags with
// labels, types, value texts and a property each.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

#define BRISOLA_INTEROP_PROPERTIES(X)              \
  X(InteroperabilityIndex, "0001", TextRemoving)   \
  X(InteroperabilityVersion, "0002", TextRemoving) \
  X(RelatedImageFileFormat, "1000", TextRemoving)  \
  X(RelatedImageWidth, "1001", Int32Removing)      \
  X(RelatedImageLength, "1002", Int32Removing)

class InteroperabilityDataObject : public TiffDataCoreClass {
 public:
  InteroperabilityDataObject();

  BRISOLA_INTEROP_PROPERTIES(BRISOLA_DECLARE_TAG_PROPERTY)

  static const std::vector<TagTableRow>& table();

 protected:
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;
  void Event_CreateTagNameCache() override;
  void Event_CreateTagTypeCache() override;
};
