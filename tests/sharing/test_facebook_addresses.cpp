// The Facebook addresses, the token cut, the redaction of logged addresses,
// and the run-time values of FBProperties.
#include <gtest/gtest.h>

#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "sharing/FBAddresses.h"
#include "sharing/GraphRequest.h"

namespace {

// The bases come from the environment, where the Graph cases put a local peer's address. Setting
// them before each case, with 1 to replace a value already there, makes the expected addresses
// independent of what ran earlier.
class Addresses : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISOLA_WEB_BASE", "https://www.facebook.com/", 1);
    setenv("BRISOLA_GRAPH_BASE", "https://graph.facebook.com/", 1);
    setenv("BRISOLA_PRODUCT_PAGE", "https://www.brisola.example/", 1);
  }
};

}  // namespace

// The line feed after the application id must not reach the address. The table is filled inside
// the test body, after SetUp, so the calls already see the bases set there.
TEST_F(Addresses, OrdinaryIdsAndTokensGiveThePlainAddresses) {
  struct Case {
    QString got, want;
  } cases[] = {
      {FBAddresses::SignInDialog("123456789012345\n"),
       "https://www.facebook.com/dialog/oauth?client_id=123456789012345&redirect_uri=https://"
       "www.facebook.com/"
       "connect/login_success.html&scope=publish_stream,manage_pages&display=touch&response_type=token"},
      {FBAddresses::Logout("EAAtok3n"),
       "https://www.facebook.com/logout.php?next=https://www.brisola.example/&access_token=EAAtok3n"},
      {FBAddresses::PageList("me", "EAAuser1"),
       "https://graph.facebook.com/me/accounts?access_token=EAAuser1"},
      {FBAddresses::Albums("brisola.booth"), "https://graph.facebook.com/brisola.booth/albums"},
      // An empty account is the signed-in user.
      {FBAddresses::Albums(""), "https://graph.facebook.com/me/albums"},
      {FBAddresses::Photos("10150001", "EAAx9"),
       "https://graph.facebook.com/10150001/photos?access_token=EAAx9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(Addresses, CharactersThatWouldChangeTheAddressAreEncoded) {
  // A path segment never reaches another object or edge; a value never
  // adds a parameter or a fragment.
  EXPECT_EQ(FBAddresses::Albums("a/../b c"), "https://graph.facebook.com/a%2F..%2Fb%20c/albums");
  EXPECT_EQ(FBAddresses::Photos("1?x=2#y", "t&scope=all#z"),
            "https://graph.facebook.com/1%3Fx%3D2%23y/photos?access_token=t%26scope%3Dall%23z");
  // Only the id is encoded: its & and = become %26 and %3D, while the fixed redirect address and
  // the comma in the scope stay as written.
  EXPECT_EQ(FBAddresses::SignInDialog("12&display=popup"),
            "https://www.facebook.com/dialog/oauth?client_id=12%26display%3Dpopup&redirect_uri=https://"
            "www.facebook.com/connect/login_success.html&scope=publish_stream,manage_pages&display=touch&"
            "response_type=token");
  // Letters outside ASCII are encoded as their UTF-8 bytes, é as C3 A9. A plus sign must become
  // %2B, since a query may be read with + as a space.
  EXPECT_EQ(FBAddresses::PageList("Café", "a+b c"),
            "https://graph.facebook.com/Caf%C3%A9/accounts?access_token=a%2Bb%20c");
}

// The name counts only right after ?, # or &, so my_access_token and a path segment of that name
// give nothing. The first match wins, and its value also ends at #: query1 is returned without the
// fragment behind it. An empty value is reported as no token, not as an empty string.
TEST(TokenCut, OnlyTheParameterNamedAccessTokenUpToTheNextAmpersand) {
  struct Case {
    const char* address;
    std::optional<QString> token;
  } cases[] = {
      {"https://www.facebook.com/connect/login_success.html#access_token=EAAab12CD&expires_in=3600",
       QString("EAAab12CD")},
      // Without a digit the token still ends at "&".
      {"https://x/connect/login_success.html#access_token=EAAabcDEF&expires_in=3600", QString("EAAabcDEF")},
      {"https://x/logout.php?next=y&access_token=Q1w2", QString("Q1w2")},
      {"https://x/?access_token=query1#access_token=fragment1", QString("query1")},
      {"https://x/#state=1&access_token=last9", QString("last9")},
      // Other names are not the parameter.
      {"https://x/#access_tokennn=abc123&e=1", std::nullopt},
      {"https://x/#my_access_token=abc123", std::nullopt},
      {"https://x/access_token=abc123", std::nullopt},
      {"https://x/#access_token=&expires_in=3600", std::nullopt},
      {"https://x/dialog/oauth?client_id=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FBAddresses::TokenIn(c.address), c.token) << c.address;
}

TEST(GraphRequestLog, AddressesAreLoggedWithoutTheirTokens) {
  // Both tokens are replaced, in the query and in the fragment, while x=2 between them stays
  // readable.
  EXPECT_EQ(GraphRequest::redacted("https://g/me/accounts?access_token=EAAsecret1&x=2#access_token=EAA2"),
            "https://g/me/accounts?access_token=<hidden>&x=2#access_token=<hidden>");
}

// FBProperties is one object shared by the whole program, so loading a process must reset only
// what belongs to that process. Every field checked below is first given a value that differs from
// its empty state, so that a reset can be told from a field left alone.
TEST(FBPropertiesRunTime, ResetOfAProcessKeepsTheRunTimeStateAndTheApplicationId) {
  FBProperties.IDKey = "4711";
  FBProperties.Token = "EAAold";
  FBProperties.AlbumID = "99";
  FBProperties.IsPage = true;
  FBProperties.TaskID = "Page";
  FBProperties.CreatingAlbum = true;
  FBProperties.LastAlbumID = "98";
  FBProperties.PagesFound = {"t"};
  FBProperties.NameFound = {"n"};
  FBProperties.CategoryFound = {"c"};
  FBProperties.FBBatchloader = {"/a.jpg"};
  // A process without a Facebook row (here: no database at all).
  ProcessStore::loadFacebook("17", FBProperties);
  EXPECT_TRUE(FBProperties.Token.isEmpty());
  EXPECT_TRUE(FBProperties.AlbumID.isEmpty());
  EXPECT_FALSE(FBProperties.IsPage);
  EXPECT_EQ(FBProperties.IDKey, "4711");
  // Requests under way rely on these fields: a reply is read only while TaskID names its task, and
  // its id becomes the album only while CreatingAlbum is set. FBBatchloader holds the batch files
  // still to be sent. Clearing them on a load would disturb work already started.
  EXPECT_EQ(FBProperties.TaskID, "Page");
  EXPECT_TRUE(FBProperties.CreatingAlbum);
  EXPECT_EQ(FBProperties.LastAlbumID, "98");
  EXPECT_EQ(FBProperties.PagesFound, QStringList{"t"});
  EXPECT_EQ(FBProperties.NameFound, QStringList{"n"});
  EXPECT_EQ(FBProperties.CategoryFound, QStringList{"c"});
  EXPECT_EQ(FBProperties.FBBatchloader, QStringList{"/a.jpg"});
}

// A ClientID that is not empty replaces IDKey before the hook runs; an empty one leaves IDKey
// alone. So the three calls present 111, then 222, then 222 again although ClientID has been
// cleared. The first step needs ClientID to be empty at the start.
TEST(FBPropertiesRunTime, GetTokenPresentsTheProcessClientIdAndKeepsIt) {
  int opened = 0;
  QString presented;
  FBPropertiesRecord::GetTokenHook = [&] {
    ++opened;
    presented = FBProperties.IDKey;
  };
  FBProperties.IDKey = "111";
  FBProperties.GetToken();
  EXPECT_EQ(presented, "111");
  FBProperties.ClientID = "222";
  FBProperties.GetToken();
  EXPECT_EQ(presented, "222");
  FBProperties.ClientID.clear();
  FBProperties.GetToken();
  EXPECT_EQ(presented, "222");
  EXPECT_EQ(opened, 3);
  // The hook refers to local variables of this test, so it must be removed before they go out of
  // scope; a later GetToken would otherwise write to dead memory.
  FBPropertiesRecord::GetTokenHook = nullptr;
}
