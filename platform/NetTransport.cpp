#include "platform/NetTransport.h"

#include <curl/curl.h>

#include <QFile>
#include <mutex>
#include <string>

#include "platform/NetSettings.h"

namespace platform::net {
namespace {

int progressAbort(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(clientp);
  return cancel && cancel->load() ? 1 : 0;
}

// The system's bundle followed by the extra file, so the extra CA adds to
// the trusted set instead of replacing it. Rebuilt when the extra file's
// content changes.
std::string trustBundle(const QString& extraFile) {
  static std::mutex m;
  static QByteArray cachedExtra;
  static std::string bundle;
  QByteArray extraBytes;
  QFile extra(extraFile);
  if (extra.open(QIODevice::ReadOnly)) extraBytes = extra.readAll();
  std::lock_guard<std::mutex> lock(m);
  if (bundle.empty() || cachedExtra != extraBytes) {
    QByteArray all;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const QString systemBundle = info && info->cainfo ? QString::fromLocal8Bit(info->cainfo)
                                                      : QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    QFile sys(systemBundle);
    if (sys.open(QIODevice::ReadOnly)) all = sys.readAll() + '\n';
    all += extraBytes + '\n';
    bundle.assign(all.constData(), static_cast<size_t>(all.size()));
    cachedExtra = extraBytes;
  }
  return bundle;
}

}  // namespace

void ensureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void applyCommon(CURL* curl, int timeoutSeconds, const std::atomic<bool>* cancel) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  const QString extra = extraCaFile();
  if (!extra.isEmpty()) {
    std::string bundle = trustBundle(extra);
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  // A peer that sends or takes nothing for the whole time-out ends the
  // transfer; a slow but moving upload of a large picture does not.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressAbort);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
}

}  // namespace platform::net
