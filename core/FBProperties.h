#pragma once
// The Facebook values of the process in hand. One global instance,
// FBProperties, belongs to the GUI thread; a pass copies it. The secrets
// (APIKey, SecretKey, Token, PageToken) are held here in the clear while in
// hand; in the databases they are keyring references.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

#include "core/SettingsTable.h"

// What the sign-in tells the rest of the program; the settings editor
// listens, the core knows no windows.
class FBPropertiesEvents : public QObject {
  Q_OBJECT
 signals:
  // A page address was examined: found says whether it held a token (now in
  // FBProperties.Token; emptied when not).
  void TokenParsed(bool found);
  // The sign-in window is closing (with or without a token).
  void SignInClosed();
};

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
  // The secret columns whose value could not be read when the row was
  // loaded (the keyring unreachable, the entry gone): the value is empty,
  // and a save keeps the stored secret while it stays empty. Never stored.
  QStringList UnreadSecrets;

  // ---- run-time state of the sign-in, the Graph replies and the batch
  // upload: never stored, and loading a process leaves it as it is.
  // The task of the Graph request whose reply is awaited: "Page", "Album"
  // or empty.
  QString TaskID;
  // An album request waits for its reply: the album id read goes to AlbumID.
  bool CreatingAlbum = false;
  // An album id read while no album request was waiting.
  QString LastAlbumID;
  // The fan pages read from a page list, in parallel: token, name, category.
  QStringList PagesFound;
  QStringList NameFound;
  QStringList CategoryFound;
  // Paths of the batch upload's files still waiting, oldest first.
  QStringList FBBatchloader;

  // Starts a sign-in: a ClientID typed for the process becomes IDKey, then
  // the sign-in window (the hook the program installs at start-up) opens and
  // loads the dialog. It returns at once; the outcome arrives through
  // Events(). Without a hook only IDKey changes.
  void GetToken();
  static inline std::function<void()> GetTokenHook;

  static FBPropertiesEvents* Events();
};

extern FBPropertiesRecord FBProperties;

using FBSettingsColumn = SettingsColumn<FBPropertiesRecord>;

// The columns of table Settings of "FBSettings", in order. PostToFacebook is
// written only with a token and never read back (nothing sets it); IsPage
// and PageToken are written only with a page token.
std::span<const FBSettingsColumn> fbSettingsColumns();
