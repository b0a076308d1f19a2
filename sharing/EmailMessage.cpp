/*
 * Turns text fields and picture bytes into the raw bytes of one multipart mail. Build works front
 * to back on a single buffer: message headers, a blank line, the text part, the picture part and
 * the closing delimiter. Small helpers first bring each value into the form its place allows. No
 * state is kept between calls; the caller passes in everything, the date included.
 */
#include "sharing/EmailMessage.h"

#include <QLocale>
#include <QRegularExpression>

namespace EmailMessage {
namespace {

const QByteArray kCrlf("\r\n");

// The pair CR LF goes first so that it becomes one blank; taken singly, its two characters would
// leave two. Characters outside Latin-1 do not survive the conversion.
QByteArray headerValue(const QString& text) {
  QString v = text;
  v.replace(QLatin1String("\r\n"), QLatin1String(" "));
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v.toLatin1();
}

// A subject with letters beyond ASCII travels as an encoded word, so every
// reader shows it as it was typed.
QByteArray subjectValue(const QString& text) {
  QByteArray plain = headerValue(text);
  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) return plain;
  // Starts again from text, since plain has already lost what Latin-1 cannot hold.
  QString v = text;
  v.replace(QLatin1String("\r\n"), QLatin1String(" "));
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Encoded words stay within 75 characters; longer subjects are folded.
  QByteArray out;
  QString chunk;
  const auto flush = [&] {
    if (chunk.isEmpty()) return;
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < v.size(); ++i) {
    // A surrogate pair moves as one piece; split over two words, neither half would be valid
    // UTF-8.
    const qsizetype n = v.at(i).isHighSurrogate() && i + 1 < v.size() ? 2 : 1;
    const QString piece = v.mid(i, n);
    // 45 bytes give 60 Base64 characters, and the 12 of the wrapping make 72; the next full group
    // of three would give 76, over the limit.
    if ((chunk + piece).toUtf8().size() > 45) flush();
    chunk += piece;
    i += n - 1;
  }
  flush();
  return out;
}

QByteArray quotedParameter(const QString& text) {
  QByteArray v = headerValue(text);
  QByteArray out;
  out.reserve(v.size() + 2);
  out += '"';
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

QByteArray withCrlf(const QString& text) {
  QString v = text;
  // All line ends become LF before any becomes CR LF, so "a\r\nb\rc" ends as "a\r\nb\r\nc" with no
  // CR doubled.
  v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QByteArray bytes = v.toLatin1();
  bytes.replace('\n', kCrlf);
  return bytes;
}

// "Thu, 17 Dec 2026 20:05:09 +0100": English names whatever the locale.
QByteArray internetDate(const QDateTime& date) {
  const int offset = date.offsetFromUtc() / 60;
  // The sign is split off because division truncates towards zero: -210 minutes must print as
  // "-0330", and -30 would otherwise lose its sign in the hours.
  const int a = offset < 0 ? -offset : offset;
  return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) +
          QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', a / 60, a % 60))
      .toLatin1();
}

}  // namespace

QStringList Recipients(const QString& toAddress) {
  static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
  QStringList result;
  for (const QString& piece : toAddress.split(separators)) {
    // A CR LF splits twice and leaves an empty piece between, which the next line drops.
    const QString address = piece.trimmed();
    if (!address.isEmpty()) result << address;
  }
  return result;
}

QByteArray Base64Lines(const QByteArray& bytes) {
  const QByteArray encoded = bytes.toBase64();
  QByteArray out;
  out.reserve(encoded.size() + (encoded.size() / 76 + 1) * 2);
  // 60 bytes encode to 80 characters and give lines of 76 and 4; empty input gives no line at all.
  for (qsizetype i = 0; i < encoded.size(); i += 76) {
    out += encoded.mid(i, 76);
    out += kCrlf;
  }
  return out;
}

QByteArray Build(const QStringList& recipients, const QString& from, const QString& subject,
                 const QString& body, const QString& fileName, const QByteArray& fileBytes,
                 const QDateTime& date) {
  // The two dashes belong to the delimiter lines only; the boundary parameter in the header names
  // the bare text.
  const QByteArray delimiter = QByteArray("--") + kBoundary;
  QByteArray m;
  m.reserve(fileBytes.size() * 4 / 3 + fileBytes.size() / 38 + body.size() + 1024);
  m += "MIME-Version: 1.0" + kCrlf;
  m += QByteArray("X-Mailer: ") + kMailer + kCrlf;
  m += "From: " + headerValue(from) + kCrlf;
  m += "To: " + headerValue(recipients.join(QStringLiteral(", "))) + kCrlf;
  m += "Subject: " + subjectValue(subject) + kCrlf;
  m += "Date: " + internetDate(date) + kCrlf;
  m += QByteArray("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"" + kCrlf;
  m += "Content-transfer-encoding: 7bit" + kCrlf;
  m += kCrlf;

  m += delimiter + kCrlf;
  m += "Content-type: text/plain;charset=\"iso-8859-1\"" + kCrlf;
  m += "Content-transfer-encoding: 7bit" + kCrlf;
  m += kCrlf;
  m += withCrlf(body) + kCrlf;
  m += kCrlf;
  m += kCrlf;
  m += delimiter + kCrlf;
  m += "Content-Type: image/jpeg; name=" + quotedParameter(fileName) + kCrlf;
  m += "Content-Disposition: ATTACHMENT; filename=" + quotedParameter(fileName) + kCrlf;
  m += "Content-Transfer-Encoding: base64" + kCrlf;
  m += kCrlf;
  // Base64 has no dash in its alphabet, so the picture can never contain the delimiter.
  m += Base64Lines(fileBytes);
  m += kCrlf;
  m += delimiter + "--" + kCrlf;
  return m;
}

}  // namespace EmailMessage
