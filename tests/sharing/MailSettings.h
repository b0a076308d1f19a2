#pragma once
// The e-mail settings of a process that sends through the SMTP peer.
#include "core/Setup.h"
#include "support/PeerSupport.h"

namespace peers {

// Sending through 127.0.0.1:port with the peer's user and password.
inline SetupRecord mailSettings(const QString& to, int port, const QString& subject) {
  SetupRecord s;
  s.EmailToField = to;
  s.EmailFromField = "booth@example.org";
  s.EmailSubject = subject;
  s.EmailBody = "Thank you for coming!\rSee you.";
  s.EmailUserName = kSmtpUser;
  s.EmailPassword = kSmtpPassword;
  s.EmailSMTPServer = "127.0.0.1";
  s.EmailSMTPPort = QString::number(port);
  s.EmailSSL = true;
  return s;
}

}  // namespace peers
