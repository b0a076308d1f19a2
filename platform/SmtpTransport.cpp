/*
 * Sends one mail message through libcurl and reports how the server took it. send() checks the
 * addresses, sets up one handle and blocks in curl_easy_perform, during which readMessage hands
 * out the message and onDebug gathers the server's replies, both working on locals of send().
 * Afterwards the last reply code picks the error text and separates a refusal from a failure that
 * may pass.
 */
#include "platform/SmtpTransport.h"

#include <curl/curl.h>

#include <cstring>
#include <vector>

#include "platform/NetSettings.h"
#include "platform/NetTransport.h"

namespace platform {
namespace {

// The place reached in the message between two calls of readMessage. It only points at the
// request's bytes, so they must stay unchanged until the transfer ends.
struct Reader {
  const QByteArray* data;
  qsizetype offset = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* userp) {
  auto* r = static_cast<Reader*>(userp);
  const qsizetype room = static_cast<qsizetype>(size * count);
  // A message of 40000 bytes read through a 16384-byte buffer goes out as 16384, 16384 and 7232
  // bytes; the next call returns 0, which tells curl that the data has ended.
  const qsizetype n = std::min(room, r->data->size() - r->offset);
  if (n <= 0) return 0;
  std::memcpy(buffer, r->data->constData() + r->offset, static_cast<size_t>(n));
  r->offset += n;
  return static_cast<size_t>(n);
}

struct Reply {
  int code;
  QString text;
};

struct Replies {
  std::vector<Reply> list;
  bool open = false;  // the last reply continues ("250-...")
};

// Collects the server's reply lines; what the client sends (which holds the
// credentials) is never looked at.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* userp) {
  if (type != CURLINFO_HEADER_IN) return 0;
  auto* replies = static_cast<Replies*>(userp);
  const QByteArray raw(data, static_cast<qsizetype>(size));
  for (const QByteArray& line0 : raw.split('\n')) {
    const QByteArray line = line0.trimmed();
    if (line.size() < 3) continue;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    if (!ok) continue;
    const QString text = QString::fromUtf8(line.mid(4)).trimmed();
    // "250-SIZE" followed by "250 HELP" becomes one reply, 250 with the text "SIZE HELP". The
    // space after the second code closes it, so another 250 line starts a new entry.
    if (replies->open && !replies->list.empty() && replies->list.back().code == code) {
      replies->list.back().text += QStringLiteral(" ") + text;
    } else {
      replies->list.push_back({code, text});
    }
    replies->open = line.size() > 3 && line.at(3) == '-';
  }
  return 0;
}

}  // namespace

bool SmtpTransport::isSafeAddress(const QString& address) {
  // CR and LF lie below 0x20 and would end the SMTP command line early. An empty string passes.
  for (const QChar c : address) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}

SmtpResult SmtpTransport::send(const SmtpRequest& request, const std::atomic<bool>* cancel) {
  net::ensureCurl();
  SmtpResult result;
  // An address may not carry a second command into the conversation.
  bool safe = isSafeAddress(request.from) && !request.recipients.isEmpty();
  // A single unusable recipient refuses the whole message before any connection is made.
  for (const QString& r : request.recipients) safe = safe && isSafeAddress(r);
  if (!safe) {
    result.outcome = SmtpResult::Outcome::Refused;
    result.error = QStringLiteral("the sender or a recipient is not a usable address");
    return result;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = QStringLiteral("SMTP client could not be created");
    return result;
  }
  const int port = request.port > 0 && request.port < 65536 ? request.port : 25;
  QString host = request.server.trimmed();
  if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = "[" + host + "]";
  const QByteArray url =
      QStringLiteral("%1://%2:%3").arg(request.implicitTls ? "smtps" : "smtp", host).arg(port).toUtf8();
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  net::applyCommon(curl, networkTimeoutSeconds(), cancel);

  const bool authenticate = !request.userName.isEmpty();
  const QByteArray user = request.userName.toUtf8();
  const QByteArray password = request.password.toUtf8();
  if (authenticate) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  }
  // This governs the STARTTLS upgrade of a plain connection; smtps is encrypted from the start.
  // CURLUSESSL_ALL fails the transfer when the upgrade cannot be had, while CURLUSESSL_TRY carries
  // on without it.
  if (!request.implicitTls) {
    // A password never travels in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(authenticate ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  }

  const QByteArray from = request.from.toUtf8();
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
  curl_slist* rcpt = nullptr;
  std::vector<QByteArray> keep;
  for (const QString& r : request.recipients) {
    keep.push_back(r.toUtf8());
    rcpt = curl_slist_append(rcpt, keep.back().constData());
  }
  // curl keeps the pointer and does not copy the list, so it is freed only after the transfer.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);

  Reader reader{&request.message};
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
  curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.message.size()));

  Replies replies;
  // curl calls the debug function only in verbose mode; without this no reply text would be
  // collected.
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &replies);

  // Starts empty, so that a failure for which curl writes no detail is recognised and gets the
  // general text of its code.
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  // The failing step's reply, not the goodbye that may follow it.
  const std::vector<Reply> seen = replies.list;

  if (rc == CURLE_OK) {
    result.outcome = SmtpResult::Outcome::Sent;
    result.replyCode = static_cast<int>(code);
  } else {
    result.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
    // A code below 400 is a step that went well before the failure, such as a 250 followed by a
    // lost connection, so it is not reported as the cause.
    result.replyCode = code >= 400 ? static_cast<int>(code) : 0;
    if (result.replyCode) {
      // Searched from the end, because the same code may have come up earlier in the conversation
      // and the latest one belongs to the failure.
      for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (it->code == result.replyCode) {
          result.replyText = it->text;
          break;
        }
      }
    }
    // 550 gives Refused and 451 Transient; a failure without an error reply, such as a timeout,
    // has code 0 and is Transient too.
    result.outcome = result.replyCode >= 500 ? SmtpResult::Outcome::Refused : SmtpResult::Outcome::Transient;
  }
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace platform
