/*
 * Declares the typed access to Exif tags from a single list of rows, so that one line yields a
 * property's declaration here and its definition in the .cpp. The properties and the text shown
 * for a tag are tied together by the tag's hex key. Construction has the type table filled first;
 * values are added after that, and labels come from a separate table that is filled later, when
 * first needed.
 */
#pragma once
// The tag set of a picture's Exif directory: the 57 tags of the EXIF 2.2
// Exif directory with their labels, types and value meanings, and a typed
// property for each tag but the Exif version and the interoperability
// pointer. The type table exists from construction, so the types a file gives
// (AddData) replace the table's for the tags read.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

// Each row is a property name, the tag's hex key and the kind of value. X stands for a macro
// applied to each row, once to declare and once to define, so both sides agree on name and key.
// The key also needs a row in kTable, which gives the tag its label and type. A new row needs the
// trailing backslash unless it is the last.
#define BRISOLA_EXIF_PROPERTIES(X)                    \
  X(FlashpixVersion, "A000", TextRemoving)            \
  X(ColorSpace, "A001", Int32Removing)                \
  X(PixelXDimension, "A002", DoubleRemoving)          \
  X(PixelYDimension, "A003", DoubleRemoving)          \
  X(ComponentsConfiguration, "9101", TextRemoving)    \
  X(CompressedBitsPerPixel, "9102", RationalRemoving) \
  X(MakerNote, "927C", TextRemoving)                  \
  X(UserComment, "9286", TextRemoving)                \
  X(RelatedSoundFile, "A004", TextRemoving)           \
  X(DateTimeOriginal, "9003", DateRemoving)           \
  X(DateTimeDigitized, "9004", DateRemoving)          \
  X(SubsecTime, "9290", TextRemoving)                 \
  X(SubsecTimeOriginal, "9291", TextRemoving)         \
  X(SubsecTimeDigitized, "9292", TextRemoving)        \
  X(ExposureTime, "829A", RationalRemoving)           \
  X(FNumber, "829D", RationalRemoving)                \
  X(ExposureProgram, "8822", Int32Removing)           \
  X(SpectralSensitivity, "8824", TextRemoving)        \
  X(ISOSpeedRatings, "8827", Int32Removing)           \
  X(OECF, "8828", TextRemoving)                       \
  X(ShutterSpeedValue, "9201", RationalRemoving)      \
  X(ApertureValue, "9202", RationalRemoving)          \
  X(BrightnessValue, "9203", RationalRemoving)        \
  X(ExposureBiasValue, "9204", RationalRemoving)      \
  X(MaxApertureValue, "9205", RationalRemoving)       \
  X(SubjectDistance, "9206", RationalRemoving)        \
  X(MeteringMode, "9207", Int32Removing)              \
  X(LightSource, "9208", Int32Removing)               \
  X(Flash, "9209", Int32Removing)                     \
  X(SubjectArea, "9214", Int32Removing)               \
  X(FocalLength, "920A", RationalRemoving)            \
  X(FlashEnergy, "A20B", RationalRemoving)            \
  X(SpatialFrequencyResponse, "A20C", TextRemoving)   \
  X(FocalPlaneXResolution, "A20E", RationalRemoving)  \
  X(FocalPlaneYResolution, "A20F", RationalRemoving)  \
  X(FocalPlaneResolutionUnit, "A210", Int32Removing)  \
  X(SubjectLocation, "A214", Int32Removing)           \
  X(ExposureIndex, "A215", RationalRemoving)          \
  X(SensingMethod, "A217", Int32Removing)             \
  X(FileSource, "A300", TextRemoving)                 \
  X(SceneType, "A301", TextRemoving)                  \
  X(CFAPattern, "A302", TextRemoving)                 \
  X(CustomRendered, "A401", Int32Removing)            \
  X(ExposureMode, "A402", Int32Removing)              \
  X(WhiteBalance, "A403", Int32Removing)              \
  X(DigitalZoomRatio, "A404", RationalRemoving)       \
  X(FocalLengthIn35mmFilm, "A405", Int32Removing)     \
  X(SceneCaptureType, "A406", Int32Removing)          \
  X(GainControl, "A407", Int32Removing)               \
  X(Contrast, "A408", Int32Removing)                  \
  X(Saturation, "A409", Int32Removing)                \
  X(Sharpness, "A40A", Int32Removing)                 \
  X(DeviceSettingDescription, "A40B", TextRemoving)   \
  X(SubjectDistanceRange, "A40C", Int32Removing)      \
  X(ImageUniqueID, "A420", TextRemoving)

class EXIFDataObject : public TiffDataCoreClass {
 public:
  // Asks for the type of an empty key and ignores the answer: the lookup is made only to have the
  // type table filled.
  EXIFDataObject();

  BRISOLA_EXIF_PROPERTIES(BRISOLA_DECLARE_TAG_PROPERTY)

  static const std::vector<TagTableRow>& table();
  // Whether the name table has been built (it is built on first use).
  bool hasNameTable() const { return TagNameCache.has_value(); }

 protected:
  // The result is not empty: where no rule gives a text, it is "Unknown " and the value's bytes in
  // hex.
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;
  void Event_CreateTagNameCache() override;
  // Uses the same rows as the name table, so a tag's label and type cannot drift apart.
  void Event_CreateTagTypeCache() override;
};
