#pragma once
// The e-mail of a queued composite, built to the byte: a multipart/mixed
// message with the body text and the picture as a Base64 attachment. The
// SMTP transport only carries these bytes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace EmailMessage {

inline constexpr char kBoundary[] = "fkdn2yqmpt4k";
inline constexpr char kMailer[] = "Brisola 1.5 Merrowind (v1.3)";

// The recipients of a To field: separated by commas or line ends (CR LF, CR
// or LF), each trimmed; empty pieces are skipped.
QStringList Recipients(const QString& toAddress);

// Base64 of bytes in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray& bytes);

// The whole message, every line ended by CR LF. Header values lose any CR
// or LF; quotes and backslashes of the file name are escaped. Text goes out
// as ISO-8859-1, the charset the message declares; a subject beyond ASCII
// goes as a UTF-8 encoded word.
QByteArray Build(const QStringList& recipients, const QString& from, const QString& subject,
                 const QString& body, const QString& fileName, const QByteArray& fileBytes,
                 const QDateTime& date);

}  // namespace EmailMessage
