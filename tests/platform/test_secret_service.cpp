#include <gtest/gtest.h>

#include <QStringList>

#include "CredentialChecks.h"
#include "support/TestSupport.h"

TEST(CredentialStoreSecretService, ReferencesInTheRealKeyring) {
  const QByteArray addr = testsupport::readFile(testsupport::peerDir("secrets") + "/bus-address").trimmed();
  ASSERT_FALSE(addr.isEmpty()) << "secret service peer not running";
  qputenv("DBUS_SESSION_BUS_ADDRESS", addr);
  setCredentialStore(std::make_shared<SecretServiceCredentialStore>());
  checkReferences();

  // The entry carries the application and uuid attributes.
  const QString ref = credentials::storeSecret("visible", "Brisola test");
  int rc = -1;
  const QByteArray out = testsupport::runProgram("secret-tool",
                                                 QStringList() << "lookup"
                                                               << "application"
                                                               << "Brisola"
                                                               << "uuid" << ref.mid(8),
                                                 &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out.trimmed(), "visible");
  credentials::removeReferenced(ref);
}
