/*
 * Runs one HTTP request per call on libcurl and returns when it is over. post() and get() both go
 * through perform(), which uses a handle of its own, gathers the reply through collect() and then
 * sets either the status or the error text. For a POST with a bodySent callback, one Upload is
 * shared by the progress and header callbacks, which between them report when the body has gone
 * out.
 */
#include "platform/HttpTransport.h"

#include <curl/curl.h>

#include "platform/NetSettings.h"
#include "platform/NetTransport.h"

namespace platform {
namespace {

// One reply may arrive in many pieces, so each is appended. Returning any count but the bytes
// given would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* userp) {
  static_cast<QByteArray*>(userp)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

// Watches the upload: reports the body as sent once every byte of it has
// gone out, or at the latest when the reply's first line arrives (an empty
// body, or a last progress call that never came).
struct Upload {
  const std::atomic<bool>* cancel = nullptr;
  const std::function<void()>* bodySent = nullptr;
  curl_off_t size = 0;
  bool reported = false;

  // Both callbacks can get here; the flag lets only the first one through.
  void sent() {
    if (reported || !bodySent || !*bodySent) return;
    reported = true;
    (*bodySent)();
  }
};

int uploadProgress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  auto* up = static_cast<Upload*>(clientp);
  // A non-zero return makes curl_easy_perform fail, which ends the transfer.
  if (up->cancel && up->cancel->load()) return 1;
  // Without the size test an empty body would count as sent at once, since 0 >= 0. With 5000
  // bytes, ulnow 4096 is too early and 5000 reports.
  if (up->size > 0 && ulnow >= up->size) up->sent();
  return 0;
}

size_t replyHeader(char*, size_t size, size_t count, void* userp) {
  static_cast<Upload*>(userp)->sent();
  return size * count;
}

HttpResult perform(const QString& url, const QByteArray* body, const QByteArray& contentType,
                   const std::atomic<bool>* cancel, const std::function<void()>* bodySent) {
  net::ensureCurl();
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = QStringLiteral("HTTP client could not be created");
    return result;
  }
  const QByteArray urlBytes = url.toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  net::applyCommon(curl, networkTimeoutSeconds(), cancel);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

  curl_slist* headers = nullptr;
  if (body) {
    const QByteArray typeHeader = "Content-Type: " + contentType;
    headers = curl_slist_append(headers, typeHeader.constData());
    // The whole body goes at once; no "100 Continue" round trip.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes. CURLOPT_POSTFIELDS keeps only the pointer,
    // so body must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
  }
  Upload upload;
  if (body && bodySent && *bodySent) {
    upload.cancel = cancel;
    upload.bodySent = bodySent;
    upload.size = static_cast<curl_off_t>(body->size());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, uploadProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, replyHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &upload);
  }

  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // A 404 can arrive as a complete answer too, so callers must look at status as well as
  // transferred.
  if (rc == CURLE_OK) {
    result.transferred = true;
    result.status = static_cast<int>(status);
  } else {
    // A transfer that broke off may have left part of a reply here; status stays 0.
    result.body.clear();
    result.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace

HttpResult HttpTransport::post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                               const std::atomic<bool>* cancel, const std::function<void()>& bodySent) {
  return perform(url, &body, contentType, cancel, &bodySent);
}

HttpResult HttpTransport::get(const QString& url, const std::atomic<bool>* cancel) {
  return perform(url, nullptr, QByteArray(), cancel, nullptr);
}

}  // namespace platform
