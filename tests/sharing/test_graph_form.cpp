/*
 * Compares the multipart bodies that GraphForm builds with bodies written out by hand, so a moved
 * line break or a changed header fails. The photo form is checked whole, then at its end with an
 * empty file; the album form is checked whole. The builder is called directly and returns its
 * bytes, so no server is needed.
 */
#include <gtest/gtest.h>

#include "sharing/GraphForm.h"

TEST(GraphForm, PhotoFormIsBuiltToTheByte) {
  // The length is passed because the data holds a zero byte: 2 + 2 + 6 + 1 + 5 + 2 = 18, which the
  // form must repeat as Content-Length.
  const QByteArray file("\xFF\xD8\r\nbinary\0bytes\xFF\xD9", 18);
  const QByteArray expected =
      "----------0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"access_token\"\r\n"
      "\r\n"
      "TOKEN123\r\n"
      "----------0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"message\"\r\n"
      "\r\n"
      "\r\n"
      "----------0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"source\"\r\n"
      "\r\n"
      "my%20photo%C3%A9.jpg\r\n"
      "----------0xKhTmLbOuNdArY\r\n"
      "Content-Disposition: form-data; name=\"source\"; filename=\"my%20photo%C3%A9.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n"
      "Content-Length: 18\r\n"
      "Content-Transfer-Encoding: binary\r\n"
      "\r\n" +
      file +
      "\r\n"
      "----------0xKhTmLbOuNdArY--\r\n"
      "\r\n";
  EXPECT_EQ(GraphForm::PhotoForm("TOKEN123", QString::fromUtf8("my photo\xC3\xA9.jpg"), file), expected);
  // The header names the boundary with 8 dashes; a delimiter line in the body puts two more in
  // front, hence 10 there.
  EXPECT_EQ(GraphForm::ContentType(), "multipart/form-data; boundary=--------0xKhTmLbOuNdArY");
}

TEST(GraphForm, EmptyFileStillClosesTheForm) {
  const QByteArray form = GraphForm::PhotoForm("t", "a.jpg", QByteArray());
  EXPECT_TRUE(
      form.endsWith("Content-Length: 0\r\nContent-Transfer-Encoding: binary\r\n\r\n\r\n"
                    "----------0xKhTmLbOuNdArY--\r\n\r\n"));
}

TEST(GraphForm, AlbumFormHasItsFiveFieldsAndNoFile) {
  // Unlike the photo form, this one ends with a single line break after the closing delimiter.
  const QByteArray expected =
      "----------0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\nT\r\n"
      "----------0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nParty\r\n"
      "----------0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"location\"\r\n\r\nBerlin\r\n"
      "----------0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nHi\r\n"
      "----------0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"source\"\r\n\r\n\r\n"
      "----------0xKhTmLbOuNdArY--\r\n";
  EXPECT_EQ(GraphForm::AlbumForm("T", "Party", "Berlin", "Hi"), expected);
}
