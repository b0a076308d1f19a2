#pragma once
// One Graph (or any HTTP) request sent without waiting: the transfer runs on
// a small pool of transfer threads, and its outcome comes back on the GUI
// thread: for a POST first "body sent" (once, as soon as the last byte of the
// body has gone out), then either the reply (status and body, whatever the
// status) or the failure. A request owns itself; its caller keeps nothing.
// Reports whose context object is gone are dropped. At quit every transfer
// is cancelled and its thread joined.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

namespace GraphRequest {

struct Reply {
  bool transferred = false;  // a complete HTTP answer arrived
  int status = 0;
  QByteArray body;
  QString error;  // why nothing arrived (no secrets in it)
};

using ReplyHandler = std::function<void(const Reply&)>;
using SentHandler = std::function<void()>;

// GET of url. onReply runs on the GUI thread while context exists.
void get(const QString& url, QObject* context, ReplyHandler onReply);
// POST of body with contentType. onSent (may be empty) runs once the body
// has gone out, onReply when the request has ended; both on the GUI thread
// while context exists.
void post(const QString& url, const QByteArray& body, const QByteArray& contentType, QObject* context,
          SentHandler onSent, ReplyHandler onReply);

// Transfers started and not yet reported back.
int inFlight();
// Cancels every transfer and waits for the transfer threads; later requests
// fail at once. Called at quit.
void shutdown();
// Allows requests again after shutdown (tests).
void restart();

// The address as it may be logged: every access_token value hidden.
QString redacted(const QString& url);

// Graph's message in an error object ({"error": {"message": ...}}); empty
// when the body holds none (an HTML page, say).
QString errorMessage(const QByteArray& body);
// Whether an answer that arrived refuses the request: HTTP status 400 and
// above, or a Graph error object whatever the status.
bool isRefusal(int status, const QByteArray& body);
// What the log says of a refusal: the status, the address without its
// token and Graph's message (or that it gave none). Never a token.
QString refusalText(int status, const QString& url, const QByteArray& body);

}  // namespace GraphRequest
