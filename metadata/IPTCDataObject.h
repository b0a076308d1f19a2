#pragma once
// The IPTC-IIM record 2 datasets of one picture, keyed by dataset number in
// decimal ("5", "25", "120"): read from and written to an IIM block, named,
// shown, and reached through one property per named dataset.
#include "metadata/TagProperties.h"
#include "metadata/TiffDataCoreClass.h"

// Text properties: value 1 of their dataset.
#define BRISOLA_IPTC_TEXT_PROPERTIES(X)   \
  X(ObjectName, "5")                      \
  X(EditStatus, "7")                      \
  X(EditorialUpdate, "8")                 \
  X(Priority, "10")                       \
  X(SubjectReference, "12")               \
  X(Category, "15")                       \
  X(FixtureIdentifier, "22")              \
  X(ContentLocationCode, "26")            \
  X(ContentLocationName, "27")            \
  X(ReleaseDate, "30")                    \
  X(ReleaseTime, "35")                    \
  X(ExpirationDate, "37")                 \
  X(ExpirationTime, "38")                 \
  X(SpecialInstructions, "40")            \
  X(ActionAdvised, "42")                  \
  X(ReferenceService, "45")               \
  X(ReferenceDate, "47")                  \
  X(ReferenceNumber, "50")                \
  X(CreatedDate, "55")                    \
  X(CreatedTime, "60")                    \
  X(DigitalCreationDate, "62")            \
  X(DigitalCreationTime, "63")            \
  X(OriginatingProgram, "65")             \
  X(ProgramVersion, "70")                 \
  X(ObjectCycle, "75")                    \
  X(Byline, "80")                         \
  X(BylineTitle, "85")                    \
  X(City, "90")                           \
  X(SubLocation, "92")                    \
  X(ProvinceState, "95")                  \
  X(CountryCode, "100")                   \
  X(CountryName, "101")                   \
  X(OriginalTransmissionReference, "103") \
  X(Headline, "105")                      \
  X(Credit, "110")                        \
  X(Source, "115")                        \
  X(CopyrightString, "116")               \
  X(Contact, "118")                       \
  X(Caption, "120")                       \
  X(LocalCaption, "121")                  \
  X(CaptionWriter, "122")                 \
  X(ImageType, "130")                     \
  X(ImageOrientation, "131")              \
  X(LanguageIdentifier, "135")            \
  X(ContentPreview, "150")                \
  X(AudioSamplingRate, "151")             \
  X(AudioSamplingResolution, "152")       \
  X(AudioDuration, "153")                 \
  X(AudioOutcue, "154")                   \
  X(JobID, "184")                         \
  X(MasterDocumentID, "185")              \
  X(ShortDocumentID, "186")               \
  X(UniqueDocumentID, "187")              \
  X(OwnerID, "188")                       \
  X(ClassifyState, "225")                 \
  X(SimilarityIndex, "228")               \
  X(DocumentNotes, "230")                 \
  X(DocumentHistory, "231")

class IPTCDataObject : public TiffDataCoreClass {
 public:
  // The largest data one dataset can carry (15-bit length field).
  static constexpr int kMaxDatasetBytes = 32767;

  // How the writer converts texts: 0 to 7-bit ASCII, 1 to UTF-8, any other
  // value writes the bytes as held.
  int32_t useEncoding = 0;

#define BRISOLA_IPTC_DECLARE_TEXT(Name, Key) \
  TagString Name() const;                    \
  void set##Name(const TagString& v);
  BRISOLA_IPTC_TEXT_PROPERTIES(BRISOLA_IPTC_DECLARE_TEXT)
#undef BRISOLA_IPTC_DECLARE_TEXT

  // The repeatable datasets 20 and 25 as their whole value lists, shared
  // with the store (null when the dataset is not held). Setting keeps the
  // given list itself; a null list removes the dataset.
  ValueListRef SupplimentalCategories() const;
  void setSupplimentalCategories(const ValueListRef& list);
  ValueListRef Keywords() const;
  void setKeywords(const ValueListRef& list);

  static const std::vector<TagTableRow>& nameTable();

  // The display text of one value; with no value, value 1 of the key.
  QString Event_handleStringValue(const QString& key, const TagValue& value) override;

 protected:
  void Event_ProcessRawData(const QByteArray& data) override;
  QByteArray Event_GetDataAsRawData() override;
  void Event_CreateTagNameCache() override;

 private:
  // An empty text removes a present first value; anything else becomes
  // value 1.
  void UpdateValue(const QString& key, const TagString& text);
  void setList(const QString& key, const ValueListRef& list);
};
