#pragma once
// The multipart form in which every photo upload and album request is
// posted to the Graph API: a fixed boundary, CR LF line ends, text fields
// and, for a photo, the JPEG file's bytes unchanged.
#include <QByteArray>
#include <QString>

namespace GraphForm {

inline constexpr char kBoundary[] = "--------0xKhTmLbOuNdArY";

// "multipart/form-data; boundary=--------0xKhTmLbOuNdArY"
QByteArray ContentType();

// The file name as it stands in the form: percent-encoded, letters, digits
// and "-._~" left as they are.
QByteArray EncodeFileName(const QString& fileName);

// The photo form: access_token, an empty message, source (the encoded file
// name) and the file under the name source, then the closing delimiter and
// one empty line.
QByteArray PhotoForm(const QString& accessToken, const QString& fileName, const QByteArray& fileBytes);

// The album form: access_token, name, location, message and an empty
// source, then the closing delimiter.
QByteArray AlbumForm(const QString& accessToken, const QString& name, const QString& location,
                     const QString& message);

}  // namespace GraphForm
