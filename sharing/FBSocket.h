#pragma once
// The Graph requests whose replies are read: the signed-in user's fan pages
// and the id of a new album. Each request carries its task ("Page" or
// "Album"); FBProperties.TaskID names the one reply awaited, so a reply is
// read only while TaskID still names its own request's task, and the first
// reply read clears it (of two page requests the first reply is read, the
// later dropped). A request that gets no reply is logged and leaves TaskID
// as it was.
#include <QByteArray>
#include <QObject>
#include <QString>

class FBSocketEvents : public QObject {
  Q_OBJECT
 signals:
  // A page list gave at least one page (FBProperties.PagesFound): the
  // fan-page window is to open.
  void FanPagesFound();
  // A page list gave none: the editor's fan-page choice is to be withdrawn.
  // Emitted before FBProperties.IsPage is cleared and the message is shown.
  void NoFanPagesFound();
  // A request of this class has ended (its reply read or dropped, or its
  // transfer failed).
  void RequestEnded();
};

class FBSocket {
 public:
  static FBSocketEvents* Events();

  // The page list: TaskID "Page", FBAcctName "me" when empty, then a GET of
  // <graph><account>/accounts?access_token=<Token>.
  static void RequestPageList();
  // The album request: TaskID "Album" and CreatingAlbum set, then the album
  // form (name, location and description from FBProperties, the posting
  // token) POSTed to <graph><account, "me" when empty>/albums.
  static void RequestAlbum();

  // The token a post goes with: PageToken when IsPage and it is set,
  // otherwise the user's Token.
  static QString PostingToken();
  // The "id" of a reply object; empty when the reply has none.
  static QString AlbumIdIn(const QByteArray& content);

  // The requests are the settings editor's: when it closes, the replies
  // still on their way belong to no one. They are dropped, each with one log
  // line and no window, and the awaited task is forgotten.
  static void RequesterClosed();
  // An album request of the open editor has not ended yet.
  static bool AlbumPending();

  // Reply of a request sent for task: read when TaskID still names it.
  static void Event_PageReceived(const QString& task, const QByteArray& content);
  // The album id into AlbumID (an album request waiting) or LastAlbumID; a
  // reply without an id empties AlbumID.
  static void ParseAlbumID(const QByteArray& content);
  // The pages of a Graph page list (data[i]: access_token, name, category;
  // the first 51 entries; the user's own token skipped) appended to
  // PagesFound, NameFound and CategoryFound; then FanPagesFound, or
  // NoFanPagesFound, IsPage False and "No Fan Pages Found.".
  static void ParsePageToken(const QByteArray& content);

 private:
  static void send(const QString& task, const QString& url, const QByteArray* form);
};
