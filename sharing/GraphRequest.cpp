#include "sharing/GraphRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QRunnable>
#include <QThreadPool>
#include <atomic>

#include "core/App.h"
#include "platform/HttpTransport.h"
#include "platform/Log.h"

namespace GraphRequest {
namespace {

std::atomic<bool> g_cancel{false};
std::atomic<int> g_inFlight{0};

QThreadPool* pool() {
  // About four transfers at once: enough for a batch's replies still
  // outstanding while the next body goes out.
  static QThreadPool* p = [] {
    auto* tp = new QThreadPool;
    tp->setMaxThreadCount(4);
    tp->setExpiryTimeout(30000);
    return tp;
  }();
  return p;
}

// Runs fn on the GUI thread later, unless the context has gone by then.
void report(const QPointer<QObject>& context, std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || g_cancel) return;
  QMetaObject::invokeMethod(
      app,
      [context, fn = std::move(fn)] {
        if (context && !g_cancel) fn();
      },
      Qt::QueuedConnection);
}

class Transfer : public QRunnable {
 public:
  Transfer(QString url, bool isPost, QByteArray body, QByteArray type, QObject* context, SentHandler onSent,
           ReplyHandler onReply)
      : url_(std::move(url)),
        post_(isPost),
        body_(std::move(body)),
        type_(std::move(type)),
        context_(context),
        onSent_(std::move(onSent)),
        onReply_(std::move(onReply)) {
    setAutoDelete(true);
  }

  void run() override {
    try {
      transfer();
    } catch (...) {
      // Whatever went wrong on this transfer thread (running out of memory
      // for a reply, say) ends up in the crash report, not the program; the
      // request is reported no further.
      App::ReportCurrentException();
    }
    --g_inFlight;
  }

 private:
  void transfer() {
    platform::HttpResult result;
    if (g_cancel) {
      result.error = QStringLiteral("cancelled at quit");
    } else if (post_) {
      std::function<void()> sent;
      if (onSent_) sent = [this] { report(context_, onSent_); };
      result = platform::HttpTransport::post(url_, body_, type_, &g_cancel, sent);
    } else {
      result = platform::HttpTransport::get(url_, &g_cancel);
    }
    if (!result.transferred) {
      if (g_cancel) {
        // Quitting stops it; nobody will hear of it otherwise.
        platform::log(QStringLiteral("Facebook %1 %2 was cut off: the program quit.")
                          .arg(post_ ? QStringLiteral("upload") : QStringLiteral("request"), redacted(url_)));
      } else {
        platform::log(QStringLiteral("Facebook request %1 failed: %2").arg(redacted(url_), result.error));
      }
    }
    // The body is not needed any more; release it before the reply waits
    // its turn on the GUI thread.
    body_ = QByteArray();
    Reply reply{result.transferred, result.status, std::move(result.body), result.error};
    report(context_, [onReply = onReply_, reply = std::move(reply)] {
      if (onReply) onReply(reply);
    });
  }

  QString url_;
  bool post_;
  QByteArray body_;
  QByteArray type_;
  QPointer<QObject> context_;
  SentHandler onSent_;
  ReplyHandler onReply_;
};

void start(Transfer* t) {
  ++g_inFlight;
  pool()->start(t);
}

}  // namespace

void get(const QString& url, QObject* context, ReplyHandler onReply) {
  start(new Transfer(url, false, {}, {}, context, {}, std::move(onReply)));
}

void post(const QString& url, const QByteArray& body, const QByteArray& contentType, QObject* context,
          SentHandler onSent, ReplyHandler onReply) {
  start(new Transfer(url, true, body, contentType, context, std::move(onSent), std::move(onReply)));
}

int inFlight() { return g_inFlight.load(); }

void shutdown() {
  g_cancel = true;
  pool()->waitForDone();
}

void restart() { g_cancel = false; }

QString errorMessage(const QByteArray& body) {
  const QJsonObject error = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
  return error.value(QLatin1String("message")).toString();
}

bool isRefusal(int status, const QByteArray& body) {
  if (status >= 400) return true;
  return QJsonDocument::fromJson(body).object().value(QLatin1String("error")).isObject();
}

QString refusalText(int status, const QString& url, const QByteArray& body) {
  QString message = errorMessage(body);
  // The message is the server's text: one line, and no token in it.
  message.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  message = redacted(message);
  return QStringLiteral("HTTP %1, %2: %3")
      .arg(status)
      .arg(redacted(url), message.isEmpty() ? QStringLiteral("no message from Graph") : message);
}

QString redacted(const QString& url) {
  static const QRegularExpression token(QStringLiteral("(access_token=)[^&#]*"));
  QString out = url;
  out.replace(token, QStringLiteral("\\1<hidden>"));
  return out;
}

}  // namespace GraphRequest
