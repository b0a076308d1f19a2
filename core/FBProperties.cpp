#include "core/FBProperties.h"

#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"

FBPropertiesRecord FBProperties;

void FBPropertiesRecord::GetToken() {
  if (!ClientID.isEmpty()) IDKey = ClientID;
  if (GetTokenHook) GetTokenHook();
}

void FBPropertiesRecord::ClearStoredValues() {
  FBPropertiesRecord fresh;
  fresh.IDKey = IDKey;
  fresh.PostToFacebook = PostToFacebook;
  fresh.TaskID = TaskID;
  fresh.CreatingAlbum = CreatingAlbum;
  fresh.LastAlbumID = LastAlbumID;
  fresh.PagesFound = PagesFound;
  fresh.NameFound = NameFound;
  fresh.CategoryFound = CategoryFound;
  fresh.FBBatchloader = FBBatchloader;
  *this = fresh;
}

FBPropertiesEvents* FBPropertiesRecord::Events() {
  // Lives for the whole run, past the application object.
  static FBPropertiesEvents* events = new FBPropertiesEvents;
  return events;
}

void ReadFBSettingsRow(const platform::RecordSet& rs, FBPropertiesRecord& into) {
  using platform::credentials::resolve;
  into.APIKey = resolve(rs.text(QStringLiteral("APIKey")));
  into.ClientID = rs.text(QStringLiteral("ClientID"));
  into.SecretKey = resolve(rs.text(QStringLiteral("SecretKey")));
  into.Token = resolve(rs.text(QStringLiteral("Token")));
  into.ContactEmail = rs.text(QStringLiteral("ContactEmail"));
  into.SiteURL = rs.text(QStringLiteral("SiteURL"));
  into.FBAcctName = rs.text(QStringLiteral("FBAcctName"));
  into.AlbumDescription = rs.text(QStringLiteral("AlbumDescription"));
  into.AlbumID = rs.text(QStringLiteral("AlbumID"));
  into.AlbumLocation = rs.text(QStringLiteral("AlbumLocation"));
  into.AlbumName = rs.text(QStringLiteral("AlbumName"));
  into.IsAlbum = textBool(rs.text(QStringLiteral("IsAlbum")));
  into.FBAskToPost = textBool(rs.text(QStringLiteral("FBAskToPost")));
  into.AllowTagging = textBool(rs.text(QStringLiteral("AllowTagging")));
  const QStringList fields = rs.fieldNames();
  if (fields.contains(QStringLiteral("IsPage"), Qt::CaseInsensitive))
    into.IsPage = textBool(rs.text(QStringLiteral("IsPage")));
  if (fields.contains(QStringLiteral("PageToken"), Qt::CaseInsensitive))
    into.PageToken = resolve(rs.text(QStringLiteral("PageToken")));
}
