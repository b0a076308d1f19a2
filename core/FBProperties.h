#pragma once
// The Facebook values of the process in hand. One global instance,
// FBProperties, belongs to the GUI thread; a pass copies it. The secrets
// (APIKey, SecretKey, Token, PageToken) are held here in the clear while in
// hand; in the databases they are keyring references.
#include <QString>
#include <span>

#include "core/SettingsTable.h"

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

using FBSettingsColumn = SettingsColumn<FBPropertiesRecord>;

// The columns of table Settings of "FBSettings", in order. PostToFacebook is
// written only with a token and never read back (nothing sets it); IsPage
// and PageToken are written only with a page token.
std::span<const FBSettingsColumn> fbSettingsColumns();
