/*
 * Builds the web and Graph addresses as strings and reads the token back out of a redirect
 * address. The public builders choose a base, a path and query pairs; build joins them after
 * segment and query have encoded the variable parts. Encoding has to come before joining, because
 * afterwards a "&" or "/" inside a value could not be told from a separator. Nothing is stored
 * here, so tokens and ids come from the caller each time.
 */
#include "sharing/FBAddresses.h"

#include <QStringList>
#include <QUrl>
#include <utility>
#include <vector>

#include "platform/NetSettings.h"

namespace FBAddresses {
namespace {

using Query = std::vector<std::pair<const char*, QString>>;

// Characters that keep their meaning inside a query value and so stay as
// they are (addresses such as the redirect address read naturally).
const QByteArray kKeptInValue(":/?@!$'()*,;");

// No character is exempted here, unlike in query values: a "/" in an id becomes "%2F" and cannot
// start a new path segment.
QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// Keys are written as they stand and must be plain ASCII literals. A value such as "a&b+c" becomes
// "a%26b%2Bc", while the comma in the scope list stays.
QString query(const Query& pairs) {
  QStringList out;
  for (const auto& [key, value] : pairs)
    out << QLatin1String(key) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(value, kKeptInValue));
  return out.join(QLatin1Char('&'));
}

// base + path (already encoded) + query, through QUrl so that what goes out
// is one well-formed address.
QString build(const QString& base, const QString& encodedPath, const Query& pairs = {}) {
  QUrl url(base + encodedPath, QUrl::TolerantMode);
  if (!pairs.empty()) url.setQuery(query(pairs), QUrl::TolerantMode);
  return url.toString(QUrl::FullyEncoded);
}

// No slash is put between base and object, so graphBase() has to end with its own.
QString graphObject(const QString& object) { return platform::graphBase() + segment(object); }

}  // namespace

QString RedirectAddress() {
  return build(platform::webBase(), QStringLiteral("/connect/login_success.html"));
}

QString SignInDialog(const QString& idKey) {
  return build(platform::webBase(), QStringLiteral("/dialog/oauth"),
               {{"client_id", idKey.trimmed()},
                {"redirect_uri", RedirectAddress()},
                {"scope", QStringLiteral("publish_stream,manage_pages")},
                {"display", QStringLiteral("touch")},
                {"response_type", QStringLiteral("token")}});
}

QString Logout(const QString& token) {
  return build(platform::webBase(), QStringLiteral("/logout.php"),
               {{"next", platform::productPage()}, {"access_token", token}});
}

QString PageList(const QString& account, const QString& token) {
  return build(graphObject(account), QStringLiteral("/accounts"), {{"access_token", token}});
}

// Takes no token: the album request carries it as a field of its posted form.
QString Albums(const QString& account) {
  return build(graphObject(account.isEmpty() ? QStringLiteral("me") : account), QStringLiteral("/albums"));
}

QString Photos(const QString& object, const QString& token) {
  return build(graphObject(object), QStringLiteral("/photos"), {{"access_token", token}});
}

// The fragment is cut off first, so a "?" inside it does not start a query. For
// "p?x=1#access_token=AB&y=2" the parts are "x=1" and "access_token=AB&y=2", and the result is
// "AB". The value is returned as written, without percent-decoding.
std::optional<QString> TokenIn(const QString& address) {
  const qsizetype hash = address.indexOf(QLatin1Char('#'));
  const QString beforeHash = hash < 0 ? address : address.left(hash);
  const qsizetype ask = beforeHash.indexOf(QLatin1Char('?'));
  QStringList parts;
  if (ask >= 0) parts << beforeHash.mid(ask + 1);
  if (hash >= 0) parts << address.mid(hash + 1);
  for (const QString& part : parts) {
    for (const QString& pair : part.split(QLatin1Char('&'))) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      if (eq < 0 || pair.left(eq) != QLatin1String("access_token")) continue;
      const QString value = pair.mid(eq + 1);
      // An empty value does not end the search; a later pair, or the fragment after the query, may
      // still hold the token.
      if (!value.isEmpty()) return value;
    }
  }
  return std::nullopt;
}

}  // namespace FBAddresses
