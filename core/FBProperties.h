#pragma once
// The Facebook values of the process in hand. One global instance,
// FBProperties, belongs to the GUI thread; a pass copies it. The secrets
// (APIKey, SecretKey, Token, PageToken) are held here in the clear while in
// hand; in the databases they are keyring references.
#include <QString>

namespace platform {
class RecordSet;
}

struct FBPropertiesRecord {
  QString APIKey;
  QString ClientID;
  QString SecretKey;
  QString Token;
  QString ContactEmail;
  QString SiteURL;
  QString FBAcctName;
  QString AlbumDescription;
  QString AlbumID;
  QString AlbumLocation;
  QString AlbumName;
  bool PostToFacebook = false;
  bool IsAlbum = false;
  bool FBAskToPost = false;
  bool AllowTagging = false;
  bool IsPage = false;
  QString PageToken;
  // The application id the sign-in uses when ClientID is empty; set at every
  // start, never stored.
  QString IDKey;
};

extern FBPropertiesRecord FBProperties;

// Reads the current row of a "FBSettings" Settings selection into a record:
// the columns both the start-up migration and the loading of a process use,
// plus IsPage and PageToken when the selection has them. Keyring references
// are resolved to their secrets; plain values of old rows are read as they are.
void ReadFBSettingsRow(const platform::RecordSet& rs, FBPropertiesRecord& into);
