#include "core/EmailSettings.h"

#include "core/Setup.h"
#include "platform/CredentialStore.h"

platform::RecordSet SelectEmailSettingsRow(platform::Database& db, const QString& processID) {
  return db.select(
      QStringLiteral("SELECT ToField, FromField, TheSubject, TheBody, EmailUserName, EmailPassword, "
                     "EmailSMTPServer, EmailSMTPPort, EmailSSL FROM Settings WHERE ProcessID = ?"),
      {processID});
}

void ReadEmailSettingsRow(const platform::RecordSet& rs, SetupRecord& into) {
  // A record set past its last row reads every column as empty text.
  into.EmailToField = rs.text(QStringLiteral("ToField"));
  into.EmailFromField = rs.text(QStringLiteral("FromField"));
  into.EmailSubject = rs.text(QStringLiteral("TheSubject"));
  into.EmailBody = rs.text(QStringLiteral("TheBody"));
  into.EmailUserName = rs.text(QStringLiteral("EmailUserName"));
  into.EmailPassword = platform::credentials::resolve(rs.text(QStringLiteral("EmailPassword")));
  into.EmailSMTPServer = rs.text(QStringLiteral("EmailSMTPServer"));
  into.EmailSMTPPort = rs.text(QStringLiteral("EmailSMTPPort"));
  into.EmailSSL = textBool(rs.text(QStringLiteral("EmailSSL")));
}
