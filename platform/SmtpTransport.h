#pragma once
// Synchronous SMTP on libcurl, run on the calling thread. The message is
// bytes the caller built (CR LF line ends); this only carries them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

namespace platform {

struct SmtpRequest {
  QString server;
  int port = 0;              // 0 stands for the standard port 25
  bool implicitTls = false;  // TLS from the first byte (SMTPS)
  QString userName;          // empty: no authentication
  QString password;
  QString from;            // envelope sender
  QStringList recipients;  // envelope recipients
  QByteArray message;      // the whole message, headers and body
};

struct SmtpResult {
  enum class Outcome {
    Sent,       // the server accepted the message
    Refused,    // the server refused a step with a 5xx reply: do not retry
    Transient,  // no connection, TLS failure, time-out or a 4xx reply: retry later
  };
  Outcome outcome = Outcome::Transient;
  int replyCode = 0;  // the server's reply code of the failing step, 0 when none
  QString replyText;  // that reply's text, without the code
  QString error;      // what went wrong below SMTP
};

class SmtpTransport {
 public:
  // Without implicit TLS the conversation is upgraded with STARTTLS when the
  // server offers it, and must be whenever a password is to be sent.
  // Certificates and host names are always verified.
  // A request without recipients, or whose sender or a recipient holds a
  // control character, is refused without any connection.
  static SmtpResult send(const SmtpRequest& request, const std::atomic<bool>* cancel = nullptr);
  // True when address holds no control character (CR, LF, ...).
  static bool isSafeAddress(const QString& address);
};

}  // namespace platform
