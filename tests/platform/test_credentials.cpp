#include <gtest/gtest.h>

#include "CredentialChecks.h"

TEST(CredentialStore, InMemoryReferences) {
  auto mem = std::make_shared<MemoryCredentialStore>();
  setCredentialStore(mem);
  checkReferences();
  EXPECT_EQ(mem->size(), 0);
}
