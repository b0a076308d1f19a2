/*
 * Pins the exact bytes of the e-mails the program writes: how the recipient field is split, how
 * headers, text and picture are joined into one multipart message, and how base64 is cut into
 * lines. The cases call the functions directly with literal input and compare what comes back, so
 * no server takes part and no case depends on another. A fixed date lets a whole message be
 * compared at once.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "sharing/EmailMessage.h"

namespace {

// The offset of 3600 seconds must print as +0100, whatever time zone the test runs in.
QDateTime fixedDate() { return QDateTime(QDate(2026, 12, 17), QTime(20, 5, 9), QTimeZone(3600)); }

}  // namespace

// Separators may follow each other: the comma, CR and LF between two addresses count as one break.
// Blanks and commas alone give an empty list, not a list holding an empty address.
TEST(EmailMessage, RecipientsSplitAtCommasAndLineEndsSkippingEmptyPieces) {
  const struct {
    QString to;
    QStringList expected;
  } cases[] = {
      {"a@x, b@y", {"a@x", "b@y"}},
      {"a@x, b@y,", {"a@x", "b@y"}},
      {"a@x,\r\nb@y,\r\n", {"a@x", "b@y"}},
      {"a@x\r\nb@y\rc@z\nd@w", {"a@x", "b@y", "c@z", "d@w"}},
      {" , ,", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(EmailMessage::Recipients(c.to), c.expected) << c.to.toStdString();
}

TEST(EmailMessage, MessageIsBuiltToTheByte) {
  // Length 22 takes in the literal's closing zero after 21 written bytes, so a zero byte must
  // survive too. The 32 base64 characters fit on one line.
  const QByteArray picture("\xFF\xD8\xFF\xE0 picture bytes \xFF\xD9", 22);
  const QByteArray built = EmailMessage::Build({"a@x", "b@y"}, "booth@x", "Your photo", "Hello\rSee you",
                                               "IMG_0001.jpg", picture, fixedDate());
  const QByteArray expected =
      "MIME-Version: 1.0\r\n"
      "X-Mailer: Brisola 1.5 Merrowind (v1.3)\r\n"
      "From: booth@x\r\n"
      "To: a@x, b@y\r\n"
      "Subject: Your photo\r\n"
      "Date: Thu, 17 Dec 2026 20:05:09 +0100\r\n"
      "Content-Type: multipart/mixed; boundary=\"fkdn2yqmpt4k\"\r\n"
      "Content-transfer-encoding: 7bit\r\n"
      "\r\n"
      "--fkdn2yqmpt4k\r\n"
      "Content-type: text/plain;charset=\"iso-8859-1\"\r\n"
      "Content-transfer-encoding: 7bit\r\n"
      "\r\n"
      "Hello\r\nSee you\r\n"
      "\r\n"
      "\r\n"
      "--fkdn2yqmpt4k\r\n"
      "Content-Type: image/jpeg; name=\"IMG_0001.jpg\"\r\n"
      "Content-Disposition: ATTACHMENT; filename=\"IMG_0001.jpg\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "\r\n" +
      picture.toBase64() +
      "\r\n"
      "\r\n"
      "--fkdn2yqmpt4k--\r\n";
  EXPECT_EQ(built, expected);
}

TEST(EmailMessage, Base64LinesHold76CharactersAndEveryByte) {
  // 57 bytes fill one line exactly (57 / 3 * 4 = 76); 58 start a second line of 4 characters.
  for (int n : {0, 1, 56, 57, 58, 1000}) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7);
    const QByteArray lines = EmailMessage::Base64Lines(bytes);
    qsizetype chars = 0;
    const QList<QByteArray> split = lines.split('\n');
    // The piece after the last line feed is left out; if it held characters, the total below would
    // fall short.
    for (qsizetype i = 0; i + 1 < split.size(); ++i) {
      ASSERT_TRUE(split[i].endsWith('\r'));
      const qsizetype len = split[i].size() - 1;
      if (i + 2 < split.size()) {
        EXPECT_EQ(len, 76) << n;
      }
      EXPECT_LE(len, 76);
      chars += len;
    }
    EXPECT_EQ(chars, 4 * ((n + 2) / 3)) << n;
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(lines).replace("\r\n", "")), bytes);
  }
}

TEST(EmailMessage, OutsideTextCannotAddHeadersOrBreakParameters) {
  const QByteArray built = EmailMessage::Build({"a@x"}, "booth@x\r\nBcc: spy@z", "Hi\nBcc: spy@z", "body",
                                               "a\"b\\c.jpg", QByteArray("x"), fixedDate());
  // The + 2 keeps the CRLF of the last header, so the line-end counts below can match.
  const QByteArray head = built.left(built.indexOf("\r\n\r\n") + 2);
  EXPECT_FALSE(head.contains("\nBcc:"));
  EXPECT_EQ(head.count('\n'), head.count("\r\n"));
  EXPECT_TRUE(head.contains("Subject: Hi Bcc: spy@z\r\n"));
  EXPECT_TRUE(built.contains("name=\"a\\\"b\\\\c.jpg\"\r\n"));
  const QByteArray german =
      EmailMessage::Build({"a@x"}, "b@x",
                          QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                            "e\r\nBcc: x"),
                          QString::fromUtf8("F\xC3\xBCr dich"), "a.jpg", "x", fixedDate());
  EXPECT_TRUE(german.contains("\r\nSubject: =?UTF-8?B?" +
                              QByteArray("Gr\xC3\xBC\xC3\x9F"
                                         "e Bcc: x")
                                  .toBase64() +
                              "?=\r\n"));
  EXPECT_TRUE(german.contains("\r\n\r\nF\xFCr dich\r\n"));
  // A long subject folds into encoded words of at most 75 characters.
  const QByteArray longOne = EmailMessage::Build({"a@x"}, "b@x", QString::fromUtf8("\xC3\xBC").repeated(60),
                                                 "", "a.jpg", "x", fixedDate());
  const qsizetype from = longOne.indexOf("Subject: ") + 9;
  const QByteArray subject = longOne.mid(from, longOne.indexOf("\r\nDate:") - from);
  QByteArray decoded;
  for (const QByteArray& word : subject.split('\n')) {
    const QByteArray w = word.trimmed();
    EXPECT_LE(w.size(), 75);
    ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?="));
    // The prefix takes 10 characters and the closing mark 2, hence 12 off the size.
    decoded += QByteArray::fromBase64(w.mid(10, w.size() - 12));
  }
  EXPECT_EQ(QString::fromUtf8(decoded), QString::fromUtf8("\xC3\xBC").repeated(60));
  EXPECT_TRUE(built.contains("filename=\"a\\\"b\\\\c.jpg\"\r\n"));
}
