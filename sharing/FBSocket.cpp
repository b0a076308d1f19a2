#include "sharing/FBSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/App.h"
#include "core/FBProperties.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/FBAddresses.h"
#include "sharing/GraphForm.h"
#include "sharing/GraphRequest.h"

namespace {

const QString kPage = QStringLiteral("Page");
const QString kAlbum = QStringLiteral("Album");
// A page list is read up to this many entries.
constexpr int kMaxPages = 51;

// The editor session a request was made in: RequesterClosed starts a new
// one. Album requests of the current session still running.
int g_session = 0;
int g_albumsPending = 0;

}  // namespace

FBSocketEvents* FBSocket::Events() {
  // Lives for the whole run; also the context of every request, so a reply
  // is always handled.
  static FBSocketEvents* events = new FBSocketEvents;
  return events;
}

QString FBSocket::PostingToken() {
  return FBProperties.IsPage && !FBProperties.PageToken.isEmpty() ? FBProperties.PageToken
                                                                  : FBProperties.Token;
}

void FBSocket::RequestPageList() {
  FBProperties.TaskID = kPage;
  if (FBProperties.FBAcctName.isEmpty()) FBProperties.FBAcctName = QStringLiteral("me");
  send(kPage, FBAddresses::PageList(FBProperties.FBAcctName, FBProperties.Token), nullptr);
}

void FBSocket::RequestAlbum() {
  FBProperties.CreatingAlbum = true;
  FBProperties.TaskID = kAlbum;
  const QByteArray form = GraphForm::AlbumForm(PostingToken(), FBProperties.AlbumName,
                                               FBProperties.AlbumLocation, FBProperties.AlbumDescription);
  send(kAlbum, FBAddresses::Albums(FBProperties.FBAcctName), &form);
}

void FBSocket::RequesterClosed() {
  ++g_session;
  g_albumsPending = 0;
  FBProperties.TaskID.clear();
  FBProperties.CreatingAlbum = false;
}

bool FBSocket::AlbumPending() { return g_albumsPending > 0; }

void FBSocket::send(const QString& task, const QString& url, const QByteArray* form) {
  const int session = g_session;
  if (task == kAlbum) ++g_albumsPending;
  auto onReply = [task, session](const GraphRequest::Reply& reply) {
    const bool current = session == g_session;
    if (current && task == kAlbum && g_albumsPending > 0) --g_albumsPending;
    if (!current) {
      // Asked for by an editor that has closed: nothing of it is shown.
      platform::log(QStringLiteral("A Facebook reply (%1) came after the settings editor that asked for it "
                                   "had closed; it was dropped.")
                        .arg(task == kAlbum ? QStringLiteral("new album") : QStringLiteral("fan pages")));
    } else if (reply.transferred) {
      // A transfer that failed was logged by the request; nothing is shown
      // and the awaited task stays as it is.
      try {
        Event_PageReceived(task, reply.body);
      } catch (...) {
        App::ReportCurrentException();
      }
    }
    emit Events()->RequestEnded();
  };
  if (form)
    GraphRequest::post(url, *form, GraphForm::ContentType(), Events(), {}, onReply);
  else
    GraphRequest::get(url, Events(), onReply);
}

void FBSocket::Event_PageReceived(const QString& task, const QByteArray& content) {
  if (task.isEmpty() || FBProperties.TaskID != task) return;  // not the reply awaited
  FBProperties.TaskID.clear();
  if (task == kAlbum)
    ParseAlbumID(content);
  else if (task == kPage)
    ParsePageToken(content);
}

QString FBSocket::AlbumIdIn(const QByteArray& content) {
  const QJsonValue id = QJsonDocument::fromJson(content).object().value(QStringLiteral("id"));
  if (id.isString()) return id.toString();
  if (id.isDouble()) return QString::number(id.toInteger());
  return {};
}

void FBSocket::ParseAlbumID(const QByteArray& content) {
  const QString id = AlbumIdIn(content);
  if (id.isEmpty()) {
    // An error reply: the album is not known; the request still counts as
    // waiting.
    FBProperties.AlbumID.clear();
    return;
  }
  if (FBProperties.CreatingAlbum) {
    FBProperties.AlbumID = id;
    FBProperties.CreatingAlbum = false;
  } else {
    FBProperties.LastAlbumID = id;
  }
}

void FBSocket::ParsePageToken(const QByteArray& content) {
  const QJsonArray data = QJsonDocument::fromJson(content).object().value(QStringLiteral("data")).toArray();
  const int count = std::min<int>(static_cast<int>(data.size()), kMaxPages);
  for (int i = 0; i < count; ++i) {
    const QJsonObject page = data.at(i).toObject();
    const QString token = page.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty() || token == FBProperties.Token) continue;
    FBProperties.PagesFound.append(token);
    FBProperties.NameFound.append(page.value(QStringLiteral("name")).toString());
    FBProperties.CategoryFound.append(page.value(QStringLiteral("category")).toString());
  }
  if (!FBProperties.PagesFound.isEmpty()) {
    emit Events()->FanPagesFound();
    return;
  }
  emit Events()->NoFanPagesFound();
  FBProperties.IsPage = false;
  platform::messageBox(QStringLiteral("No Fan Pages Found."), platform::DialogIcon::Caution);
}
