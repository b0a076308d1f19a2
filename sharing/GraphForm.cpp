/*
 * Assembles the multipart/form-data bodies for a photo post and for a new album. Both forms are a
 * run of parts that each open with the delimiter, followed by one closing delimiter. The request
 * must be sent with ContentType(), since it names the same boundary that the parts are split by.
 */
#include "sharing/GraphForm.h"

#include <QUrl>

namespace GraphForm {
namespace {

const QByteArray kCrlf("\r\n");

QByteArray delimiter() { return QByteArray("--") + kBoundary; }

// The empty line ends the part's headers; an empty value still gives a complete part.
void textField(QByteArray& form, const char* name, const QByteArray& value) {
  form += delimiter() + kCrlf;
  form += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"" + kCrlf;
  form += kCrlf;
  form += value + kCrlf;
}

void close(QByteArray& form) { form += delimiter() + "--" + kCrlf; }

}  // namespace

QByteArray ContentType() { return QByteArray("multipart/form-data; boundary=") + kBoundary; }

// Quotes, line ends and non-ASCII letters all turn into "%XX", so the name fits between the quotes
// of a header: "my photo.jpg" becomes "my%20photo.jpg".
QByteArray EncodeFileName(const QString& fileName) { return QUrl::toPercentEncoding(fileName); }

QByteArray PhotoForm(const QString& accessToken, const QString& fileName, const QByteArray& fileBytes) {
  const QByteArray name = EncodeFileName(fileName);
  QByteArray form;
  form.reserve(fileBytes.size() + 512 + accessToken.size() + 2 * name.size());
  textField(form, "access_token", accessToken.toUtf8());
  textField(form, "message", QByteArray());
  textField(form, "source", name);
  form += delimiter() + kCrlf;
  form += "Content-Disposition: form-data; name=\"source\"; filename=\"" + name + "\"" + kCrlf;
  form += "Content-Type: image/jpeg" + kCrlf;
  // Counts the picture's bytes alone, not the CR LF that follows them before the next delimiter.
  form += "Content-Length: " + QByteArray::number(fileBytes.size()) + kCrlf;
  form += "Content-Transfer-Encoding: binary" + kCrlf;
  form += kCrlf;
  form += fileBytes + kCrlf;
  close(form);
  form += kCrlf;
  return form;
}

QByteArray AlbumForm(const QString& accessToken, const QString& name, const QString& location,
                     const QString& message) {
  QByteArray form;
  textField(form, "access_token", accessToken.toUtf8());
  textField(form, "name", name.toUtf8());
  textField(form, "location", location.toUtf8());
  textField(form, "message", message.toUtf8());
  textField(form, "source", QByteArray());
  close(form);
  return form;
}

}  // namespace GraphForm
