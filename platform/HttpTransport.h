#pragma once
// Synchronous HTTP(S) requests on libcurl, run on the calling thread.
// Certificates and host names are always verified; the time-outs and the
// extra CA file come from NetSettings.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace platform {

struct HttpResult {
  bool transferred = false;  // a complete HTTP answer arrived
  int status = 0;            // HTTP status of that answer; 0 when none
  QByteArray body;           // its body
  QString error;             // what went wrong below HTTP (no secrets in it)
};

class HttpTransport {
 public:
  // POSTs body with the given content type. Redirects are not followed.
  // cancel (may be null) aborts the transfer as soon as it becomes true.
  // bodySent (may be empty) is called once, on this thread, as soon as the
  // body's last byte has gone out, before the reply is waited for; never
  // when the transfer failed before that.
  static HttpResult post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                         const std::atomic<bool>* cancel = nullptr,
                         const std::function<void()>& bodySent = {});
  // GET of url.
  static HttpResult get(const QString& url, const std::atomic<bool>* cancel = nullptr);
};

}  // namespace platform
