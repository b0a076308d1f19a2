/*
 * Holds the Facebook settings of the process in hand, starts the sign-in through an installed
 * hook, and lists the columns that link those settings to their database table. The hook and the
 * event object are shared by all copies of the record, while the values belong to each copy.
 */
#include "core/FBProperties.h"

FBPropertiesRecord FBProperties;

// An empty ClientID leaves IDKey as it was, so the id set at start-up, or one from an earlier
// sign-in, stays in use. IDKey has to be set before the hook runs, because the sign-in takes its
// application id from there.
void FBPropertiesRecord::GetToken() {
  if (!ClientID.isEmpty()) IDKey = ClientID;
  if (GetTokenHook) GetTokenHook();
}

// Created on the first call and never deleted, so the pointer may be kept.
FBPropertiesEvents* FBPropertiesRecord::Events() {
  // Lives for the whole run, past the application object.
  static FBPropertiesEvents* events = new FBPropertiesEvents;
  return events;
}

namespace {

using K = SettingsColumnKind;
using R = FBPropertiesRecord;

// clang-format off
const FBSettingsColumn kColumns[] = {
    {"ID", "integer NOT NULL PRIMARY KEY", K::Key, {}, false, nullptr, false},
    {"APIKey", "varchar", K::Text, &R::APIKey, true, nullptr, true},
    {"ClientID", "varchar", K::Text, &R::ClientID, false, nullptr, true},
    {"SecretKey", "varchar", K::Text, &R::SecretKey, true, nullptr, true},
    {"Token", "varchar", K::Text, &R::Token, true, nullptr, true},
    {"ContactEmail", "varchar", K::Text, &R::ContactEmail, false, nullptr, true},
    {"SiteURL", "varchar", K::Text, &R::SiteURL, false, nullptr, true},
    {"FBAcctName", "varchar", K::Text, &R::FBAcctName, false, nullptr, true},
    {"AlbumDescription", "varchar", K::Text, &R::AlbumDescription, false, nullptr, true},
    {"AlbumID", "varchar", K::Text, &R::AlbumID, false, nullptr, true},
    {"AlbumLocation", "varchar", K::Text, &R::AlbumLocation, false, nullptr, true},
    {"AlbumName", "varchar", K::Text, &R::AlbumName, false, nullptr, true},
    {"PostToFacebook", "varchar", K::Boolean, &R::PostToFacebook, false, &R::Token, false},
    {"IsAlbum", "varchar", K::Boolean, &R::IsAlbum, false, nullptr, true},
    {"FBAskToPost", "varchar", K::Boolean, &R::FBAskToPost, false, nullptr, true},
    {"AllowTagging", "varchar", K::Boolean, &R::AllowTagging, false, nullptr, true},
    {"IsPage", "varchar", K::Boolean, &R::IsPage, false, &R::PageToken, true},
    {"PageToken", "varchar", K::Text, &R::PageToken, true, &R::PageToken, true},
    {"ProcessID", "varchar", K::ProcessID, {}, false, nullptr, false},
};
// clang-format on

}  // namespace

std::span<const FBSettingsColumn> fbSettingsColumns() { return kColumns; }
