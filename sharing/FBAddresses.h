#pragma once
// Every Facebook address the program sends to, in one place, built with
// QUrl: path segments (account, album) percent-encoded, query values encoded
// where a character would change the address ("&", "#", "+", "%", blanks,
// non-ASCII); ordinary ids and tokens stand as they are. And the token cut
// out of the sign-in's redirect address.
#include <QString>
#include <optional>

namespace FBAddresses {

// <web>/dialog/oauth?client_id=<id>&redirect_uri=<web>/connect/login_success.html
//   &scope=publish_stream,manage_pages&display=touch&response_type=token
// The id is trimmed (a key file's line end is no part of it).
QString SignInDialog(const QString& idKey);
// <web>/connect/login_success.html
QString RedirectAddress();
// <web>/logout.php?next=<product page>&access_token=<token>
QString Logout(const QString& token);

// <graph><account>/accounts?access_token=<token>
QString PageList(const QString& account, const QString& token);
// <graph><account>/albums; "me" when the account is empty.
QString Albums(const QString& account);
// <graph><object>/photos?access_token=<token>
QString Photos(const QString& object, const QString& token);

// The value of the parameter named exactly "access_token" in the address's
// query or fragment, up to the next "&"; none when there is no such
// parameter or its value is empty.
std::optional<QString> TokenIn(const QString& address);

}  // namespace FBAddresses
