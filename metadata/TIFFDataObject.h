/*
 * Declares a tag container whose accessors come from two lists of rows, each pairing a property
 * name with a tag key and, in the main list, a kind that selects the accessor's behaviour. The
 * lists are expanded once here for the declarations and again in the source file for the
 * definitions, so one row is enough for both. A property call goes to the value stored under its
 * key in the base class, and the protected overrides supply names, types and display text for
 * those keys. The macros stay defined after the class because the source file still needs them.
 */
#pragma once
// The tag set of one TIFF image file directory (IFD0, IFD1 or a
// sub-directory): names, types and value texts of the TIFF, TIFF/EP, GeoTIFF,
// DNG and Windows tags, and a typed property for each common tag.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

// Name, key and kind of every generated property (see TagProperties.h).
#define BRISOLA_TIFF_PROPERTIES(X)                       \
  X(PageNumber, "0129", Int32Plain)                      \
  X(PageName, "011D", TextPlain)                         \
  X(DocumentName, "010D", TextPlain)                     \
  X(XPosition, "011E", RationalRemoving)                 \
  X(YPosition, "011F", RationalRemoving)                 \
  X(CellWidth, "0108", Int32Removing)                    \
  X(ColorMap, "0140", Int32Removing)                     \
  X(Compression, "0103", Int32Removing)                  \
  X(Copyright, "8298", TextRemoving)                     \
  X(DateTime, "0132", DateRemoving)                      \
  X(Extra1Samples, "0152", Int32Removing)                \
  X(FillOrder, "010A", Int32Removing)                    \
  X(FreeByteCounts, "0121", Int32Removing)               \
  X(FreeOffsets, "0120", Int32Removing)                  \
  X(GrayResponseCurve, "0123", Int32Removing)            \
  X(GrayResponseUnit, "0122", Int32Removing)             \
  X(HostComputer, "013C", TextRemoving)                  \
  X(ImageDescription, "010E", TextRemoving)              \
  X(ImageLength, "0101", DoubleRemoving)                 \
  X(Make, "010F", TextRemoving)                          \
  X(MaxSampleValue, "0119", Int32Removing)               \
  X(MinSampleValue, "0118", Int32Removing)               \
  X(Model, "0110", TextRemoving)                         \
  X(NewSubFileType, "00FE", DoubleRemoving)              \
  X(Orientation, "0112", Int32Removing)                  \
  X(PhotometricInterpretation, "0106", Int32Removing)    \
  X(PlanarConfiguration, "011C", Int32Removing)          \
  X(ResolutionUnit, "0128", Int32Removing)               \
  X(RowsPerStrip, "0116", DoubleRemoving)                \
  X(SamplesPerPixel, "0115", Int32Removing)              \
  X(StripByteCounts, "0117", DoubleRemoving)             \
  X(StripOffsets, "0111", DoubleRemoving)                \
  X(SubFileType, "00FF", Int32Removing)                  \
  X(Threshholding, "0107", Int32Removing)                \
  X(XResolution, "011A", RationalRemoving)               \
  X(YResolution, "011B", RationalRemoving)               \
  X(Predictor, "013D", Int32Removing)                    \
  X(TileWidth, "0142", DoubleRemoving)                   \
  X(TileLength, "0143", DoubleRemoving)                  \
  X(TileOffsets, "0144", DoubleRemoving)                 \
  X(TileByteCounts, "0145", DoubleRemoving)              \
  X(InkSet, "014C", Int32Removing)                       \
  X(NumberOfInks, "014E", Int32Removing)                 \
  X(InkNames, "014D", TextRemoving)                      \
  X(DotRange, "0150", Int32Removing)                     \
  X(TargetPrinter, "0151", TextRemoving)                 \
  X(HalftoneHints, "0141", Int32Removing)                \
  X(SampleFormat, "0153", Int32Removing)                 \
  X(SMinSampleValue, "0154", Int32Removing)              \
  X(SMaxSampleValue, "0155", Int32Removing)              \
  X(WhitePoint, "013E", DoubleRemoving)                  \
  X(PrimaryChromaticities, "013F", DoubleRemoving)       \
  X(TransferFunction, "012D", Int32Removing)             \
  X(TransferRange, "0156", Int32Removing)                \
  X(ReferenceBlackWhite, "0214", DoubleRemoving)         \
  X(YCBCRCoefficients, "0211", RationalRemoving)         \
  X(YCBCRSubSampling, "0212", Int32Removing)             \
  X(YCBCRPositioning, "0213", Int32Removing)             \
  X(JPEGProc, "0200", Int32Removing)                     \
  X(JPEGInterchangeFormat, "0201", DoubleRemoving)       \
  X(JPEGInterchangeFormatLength, "0202", DoubleRemoving) \
  X(JPEGRestatInterval, "0203", Int32Removing)           \
  X(JPEGLosslessPredictors, "0205", Int32Removing)       \
  X(JPEGPointTransforms, "0206", Int32Removing)          \
  X(JPEGQTables, "0207", DoubleRemoving)                 \
  X(JPEGDCTables, "0208", DoubleRemoving)                \
  X(JPEGACTables, "0209", DoubleRemoving)                \
  X(CellLength, "0109", Int32Removing)                   \
  X(BitsPerSample, "0102", Int32Removing)                \
  X(Artist, "013B", TextPlain)                           \
  X(ImageWidth, "0100", DoubleRemoving)                  \
  X(DNGVersion, "C612", TextPlain)                       \
  X(DNGBackwardVersion, "C613", TextPlain)               \
  X(UniqueCameraModel, "C614", TextPlain)                \
  X(LocalizedCameraModel, "C615", TextPlain)             \
  X(CFAPlaneColor, "C616", TextPlain)                    \
  X(CFALayout, "C617", Int32Plain)                       \
  X(LinearizationTable, "C618", Int32Plain)              \
  X(BlackLevelRepeatDim, "C619", Int32Plain)             \
  X(BlackLevel, "C61A", Int32Plain)                      \
  X(BlackLevelDeltaH, "C61B", RationalFamily)            \
  X(BlackLevelDeltaV, "C61C", RationalFamily)            \
  X(WhiteLevel, "C61D", Int32Plain)                      \
  X(DefaultScale, "C61E", RationalFamily)                \
  X(BestQualityScale, "C65C", RationalFamily)            \
  X(DefaultCropOrigin, "C61F", Int32Plain)               \
  X(DefaultCropSize, "C620", Int32Plain)                 \
  X(CalibrationIlluminant1, "C65A", Int32Plain)          \
  X(CalibrationIlluminant2, "C65B", Int32Plain)          \
  X(ColorMatrix1, "C621", RationalFamily)                \
  X(ColorMatrix2, "C622", RationalFamily)                \
  X(CameraCalibration1, "C623", RationalFamily)          \
  X(CameraCalibration2, "C624", RationalFamily)          \
  X(ReductionMatrix1, "C625", RationalFamily)            \
  X(ReductionMatrix2, "C626", RationalFamily)            \
  X(AnalogBalance, "C627", RationalFamily)               \
  X(AsShotNeutral, "C628", Int32Plain)                   \
  X(AsShotWhiteXY, "C629", RationalFamily)               \
  X(BaseLineExposure, "C62A", RationalFamily)            \
  X(BaselineNoise, "C62B", RationalFamily)               \
  X(BaselineSharpness, "C62C", RationalFamily)           \
  X(BayerGreenSplit, "C62D", Int32Plain)                 \
  X(LinearResponseLimit, "C62E", RationalFamily)         \
  X(CameraSerialNumber, "C62F", TextPlain)               \
  X(LensInfo, "C630", RationalFamily)                    \
  X(ChromaBlurRadius, "C631", RationalFamily)            \
  X(AntiAliasStrength, "C632", RationalFamily)           \
  X(DNGPrivateData, "C634", TextPlain)                   \
  X(MakerNoteSafety, "C635", Int32Plain)                 \
  X(ShadowScale, "C633", RationalFamily)                 \
  X(RawDataUniqueID, "C65D", TextPlain)                  \
  X(OriginalRawFileName, "C68B", TextPlain)              \
  X(OriginalRawFileData, "C68C", TextPlain)              \
  X(ActiveArea, "C68D", Int32Plain)                      \
  X(MaskedAreas, "C68E", Int32Plain)                     \
  X(AsShotICCProfile, "C68F", TextPlain)                 \
  X(AsShotPreProfileMatrix, "C690", RationalFamily)      \
  X(CurrentICCProfile, "C691", TextPlain)                \
  X(CurrentPreProfileMatrix, "C692", RationalFamily)     \
  X(Description, "010E", TextPlain)                      \
  X(WindowsRating, "4746", Int32Plain)                   \
  X(MicrosoftDigitalImageProTags, "4747", TextPlain)

// The Windows text tags: UTF-16 little-endian in the tag, UTF-8 in the
// property.
#define BRISOLA_TIFF_WINDOWS_TEXTS(X) \
  X(WindowsTitle, "9C9B")             \
  X(WindowsComment, "9C9C")           \
  X(WindowsAuthor, "9C9D")            \
  X(WindowsKeywords, "9C9E")          \
  X(WindowsSubject, "9C9F")

// Adds no data members: the accessors are views of the values that the base class keeps by key.
// Two properties can therefore touch the same value. ImageDescription and Description both use
// 010E, one with the kind TextRemoving and the other with TextPlain, so a change through either
// shows in both. Property names also differ from display names in places: ImageLength is key 0101,
// which the name table calls "Image Height".
class TIFFDataObject : public TiffDataCoreClass {
 public:
  TIFFDataObject() = default;

  // Declares the accessors of each row in the main list. A new tag needs a row with a name not yet
  // used in the class, a key of four hex digits and a kind that TagProperties.h knows. The row
  // does not feed the name and type table, so the key needs an entry there as well; without one
  // its name is null and its type 0. Software must stay out of the list, since it is declared by
  // hand below and would then be declared twice.
  BRISOLA_TIFF_PROPERTIES(BRISOLA_DECLARE_TAG_PROPERTY)

#define BRISOLA_TIFF_DECLARE_WINDOWS_TEXT(Name, Key) \
  TagString Name() const;                            \
  void set##Name(const TagString& v);
  BRISOLA_TIFF_WINDOWS_TEXTS(BRISOLA_TIFF_DECLARE_WINDOWS_TEXT)
#undef BRISOLA_TIFF_DECLARE_WINDOWS_TEXT

  // Tag 0131: an empty text removes a present first value; a text marked
  // with another encoding than ASCII is stored with the same bytes, marked
  // ASCII.
  TagString Software() const;
  // The change of mark is not a conversion: text outside ASCII keeps its original bytes, so a
  // reader that trusts the mark will not decode them properly. Callers who need pure ASCII must
  // convert before the call.
  void setSoftware(const TagString& v);

  // The tables, for tests and for callers that list tags.
  static const std::vector<TagTableRow>& nameTypeTable();

 protected:
  // Works on the value passed in and does not look up the stored one, so it can render any value
  // of a key. Coded numbers become their meaning, for instance key 0128 with 2 gives "Inch". The
  // result is never empty, because a value without a text shows "Unknown " and its bytes in hex.
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;
  // Looks the key up in the static table only, so the answer does not depend on which tags this
  // object holds. An unlisted key gives a null string.
  QString Event_ReturnTagName(const QString& key) override;
  // The numbers are TIFF field types, such as 2 for text, 3 for 16-bit integers and 5 for
  // fractions. Zero means that no type is known, so a caller must be ready to choose one itself.
  int32_t Event_ReturnTagType(const QString& key) override;

 private:
  // Reads the first value of the key and decodes its bytes as UTF-16 little-endian, whatever
  // encoding the stored value was marked with.
  TagString windowsText(const QString& key) const;
  // Replaces the first value of the key. The encoding mark of v decides the path: marked text is
  // converted to UTF-16 little-endian, while unmarked text is taken to be in that form already and
  // keeps its bytes.
  void setWindowsText(const QString& key, const TagString& v);
};
