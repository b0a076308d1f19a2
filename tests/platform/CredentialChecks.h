/*
 * Takes one secret through storing, resolving, updating, copying and removing in the installed
 * store. It deletes both entries it makes, so a caller can check afterwards that the store is
 * empty.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/CredentialStore.h"

using namespace platform;

// Exercises the reference rules against whatever store is installed.
inline void checkReferences() {
  EXPECT_EQ(credentials::storeSecret("", "Brisola test"), "");
  bool ok = false;
  const QString ref = credentials::storeSecret("s3cret pw", "Brisola test", &ok);
  ASSERT_TRUE(ok) << credentialStore().lastError().toStdString();
  EXPECT_TRUE(ref.startsWith("keyring:"));
  EXPECT_FALSE(ref.contains("s3cret"));
  EXPECT_EQ(credentials::resolve(ref), "s3cret pw");
  EXPECT_EQ(credentials::resolve("plain old value"), "plain old value");  // old rows still read

  // The reference survives an update, so whatever holds it needs no rewrite.
  EXPECT_EQ(credentials::updateSecret(ref, "changed", "Brisola test"), ref);
  EXPECT_EQ(credentials::resolve(ref), "changed");

  const QString copy = credentials::copySecret(ref, "Brisola test");
  EXPECT_NE(copy, ref);
  credentials::removeReferenced(ref);
  EXPECT_EQ(credentials::resolve(ref), "");
  EXPECT_EQ(credentials::resolve(copy), "changed");  // the copy owns its secret
  // Updating to an empty text deletes the entry and gives back an empty reference.
  EXPECT_EQ(credentials::updateSecret(copy, "", "Brisola test"), "");
  EXPECT_EQ(credentials::resolve(copy), "");
}
