/*
 * Asks the system resolver for IPv4 and IPv6 addresses alike and formats the first one that
 * inet_ntop can write, in the order the resolver gives them.
 */
#include "platform/Dns.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform {

QString resolveHostAddress(const QString& name) {
  const QByteArray host = name.trimmed().toUtf8();
  if (host.isEmpty()) return QString();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing one socket type keeps the resolver from listing the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found) return QString();
  QString text;
  char buffer[INET6_ADDRSTRLEN] = {0};
  for (const addrinfo* a = found; a && text.isEmpty(); a = a->ai_next) {
    const void* addr = nullptr;
    if (a->ai_family == AF_INET) addr = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    if (a->ai_family == AF_INET6) addr = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (addr && inet_ntop(a->ai_family, addr, buffer, sizeof buffer)) text = QString::fromLatin1(buffer);
  }
  freeaddrinfo(found);
  return text;
}

}  // namespace platform
