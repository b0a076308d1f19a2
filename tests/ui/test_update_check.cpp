// The update check against a loopback HTTP server of the test that serves
// the marker file and the version document, and can stall, refuse or 404.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "UpdateHost.h"
#include "ui/AutoUpdater.h"

namespace {

// Sixteen lower-case letters, the same shape the last test demands of the default marker word.
const QByteArray kMarker = "brisolaupdatesok";

// The version goes in unescaped and untrimmed, so a leading space passed here reaches the
// element's text.
QByteArray versionDocument(const QByteArray& version) {
  return "<?xml version=\"1.0\"?>\n<brisola>\n  <name>Brisola</name>\n  <version>" + version +
         "</version>\n</brisola>\n";
}

// Runs one check against the host; true when it announced an update.
bool runCheck(UpdateHost& host, int timeoutMs = 10000) {
  AutoUpdater u;
  // The object's own addresses are replaced before start(), because the check runs on its own
  // thread from then on.
  u.urltext = QString::fromLatin1(kMarker);
  u.urltest = host.base() + "/xml/who.txt";
  u.updateurl = host.base() + "/xml/brisola.xml";
  // Both spies are connected before the thread starts, so a check that ends at once is still
  // recorded.
  QSignalSpy notice(&u, &AutoUpdater::updateAvailable);
  QSignalSpy done(&u, &QThread::finished);
  u.start();
  // Waiting on the spy keeps this thread's event loop running while the check works.
  EXPECT_TRUE(done.wait(timeoutMs));
  // A few more turns of the event loop let a notice still queued at the thread's end arrive before
  // the count is read.
  QTest::qWait(10);
  return notice.count() > 0;
}

}  // namespace

TEST(UpdateCheck, NoticeOnlyForANewerVersionFromTheRealHost) {
  // Every row is judged against this version. With another one, rows such as "equal" would test
  // something else, so the test stops here.
  ASSERT_EQ(AutoUpdater::ShortVersion(), "1.5.0");
  // Versions compare as text: "1.10" is older than "1.5.0" because '1' sorts before '5' at the
  // third character, and " 1.6" is older because a space sorts before a digit. The 404 rows carry
  // correct bodies, so only the status can silence them. The size row appends 2 MiB of spaces,
  // which XML allows after the root, so only the length can be refused.
  struct Case {
    const char* what;
    Answer marker;
    Answer document;
    bool notice;
  } cases[] = {
      {"newer", {200, kMarker}, {200, versionDocument("1.6")}, true},
      {"marker in capitals", {200, kMarker.toUpper()}, {200, versionDocument("1.6")}, true},
      {"equal", {200, kMarker}, {200, versionDocument("1.5.0")}, false},
      {"older", {200, kMarker}, {200, versionDocument("1.4.9")}, false},
      {"1.10 sorts before 1.5", {200, kMarker}, {200, versionDocument("1.10")}, false},
      {"space inside the element", {200, kMarker}, {200, versionDocument(" 1.6")}, false},
      {"marker with a line end", {200, kMarker + "\n"}, {200, versionDocument("1.6")}, false},
      {"other marker", {200, "someoneelseshost"}, {200, versionDocument("1.6")}, false},
      {"marker 404", {404, kMarker}, {200, versionDocument("1.6")}, false},
      {"document 404", {200, kMarker}, {404, versionDocument("1.6")}, false},
      {"server error page", {200, kMarker}, {200, "<html><body>Error</body></html>"}, false},
      {"white space before <?xml", {200, kMarker}, {200, " " + versionDocument("1.6")}, false},
      {"byte-order mark", {200, kMarker}, {200, "\xEF\xBB\xBF" + versionDocument("1.6")}, false},
      {"not well formed", {200, kMarker}, {200, "<?xml version=\"1.0\"?><a><version>1.6</version>"}, false},
      {"over the size cap", {200, kMarker}, {200, versionDocument("1.6") + QByteArray(2 << 20, ' ')}, false},
  };
  for (const Case& c : cases) {
    // A new host for each row keeps answers from carrying over.
    UpdateHost host;
    host.answers["/xml/who.txt"] = c.marker;
    host.answers["/xml/brisola.xml"] = c.document;
    EXPECT_EQ(runCheck(host), c.notice) << c.what;
  }
}

TEST(UpdateCheck, StalledOrRefusingHostEndsSilently) {
  qputenv("BRISOLA_HTTP_TIMEOUT", "1");
  {
    UpdateHost host;
    // The third member makes the host stall. The check has to give up by itself within runCheck's
    // 10000 ms, or the wait there fails.
    host.answers["/xml/who.txt"] = Answer{200, kMarker, true};
    EXPECT_FALSE(runCheck(host));
    // The marker is requested first, and without its answer the version document is never asked
    // for.
    EXPECT_EQ(host.requested, QList<QByteArray>({"/xml/who.txt"}));
  }
  {
    UpdateHost host;
    host.answers["/xml/who.txt"] = Answer{200, kMarker};
    // 9.9 would be announced if it arrived, so silence here can only come from the stall.
    host.answers["/xml/brisola.xml"] = Answer{200, versionDocument("9.9"), true};
    EXPECT_FALSE(runCheck(host));
  }
  {
    // Nothing listens on the port.
    AutoUpdater u;
    u.urltext = QString::fromLatin1(kMarker);
    u.urltest = "http://127.0.0.1:9/xml/who.txt";
    u.updateurl = "http://127.0.0.1:9/xml/brisola.xml";
    QSignalSpy notice(&u, &AutoUpdater::updateAvailable);
    u.start();
    // A blocking wait is enough here, since no host in the test has to answer.
    EXPECT_TRUE(u.wait(10000));
    EXPECT_EQ(notice.count(), 0);
  }
}

// Element names match in any case, and several versions come back in document order. An empty
// element yields an empty string, not a missing entry.
TEST(UpdateCheck, VersionDocumentRules) {
  struct Case {
    QByteArray document;
    QStringList versions;
  } cases[] = {
      {versionDocument("1.6"), {"1.6"}},
      {"<?xml version=\"1.0\"?><r><VERSION>2.0</VERSION></r>", {"2.0"}},
      {"<?xml version=\"1.0\"?><r><version>1.4</version><version>1.7</version></r>", {"1.4", "1.7"}},
      {"<?xml version=\"1.0\"?><r><version/></r>", {""}},
      {"<?xml version=\"1.0\"?><r><version></version></r>", {""}},
      {"<?xml version=\"1.0\"?><r><x><version>1.9</version></x></r>", {}},  // not a direct child
      {"<?xml version=\"1.0\"?><version>1.9</version>", {}},                // the root itself
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoUpdater::announcedVersions(c.document), c.versions) << c.document.toStdString();

  // Text order again: "1.5" is a prefix of "1.5.1" and so sorts before it, while "1.9" sorts after
  // "1.10" because '9' follows '1'. An empty version sorts before everything and is never newer.
  struct Cmp {
    const char* current;
    const char* announced;
    bool newer;
  } cmps[] = {{"1.5.2", "1.6", true}, {"1.9", "1.10", false}, {"1.5", "1.5.1", true},
              {"1.5", "1.5", false},  {"1.5", "", false},     {"1.5", " 1.6", false}};
  for (const Cmp& c : cmps) EXPECT_EQ(AutoUpdater::isNewer(c.current, c.announced), c.newer) << c.announced;
}

TEST(UpdateCheck, SettingsHaveSafeDefaultsAndOverrides) {
  // Cleared first, so that the built-in defaults are read and not values inherited from the
  // environment.
  qunsetenv("BRISOLA_UPDATE_BASE");
  qunsetenv("BRISOLA_UPDATE_MARKER");
  EXPECT_TRUE(AutoUpdater::updateBase().startsWith("https://"));
  EXPECT_EQ(AutoUpdater::markerWord().size(), 16);
  EXPECT_EQ(AutoUpdater::markerWord(), AutoUpdater::markerWord().toLower());
  EXPECT_EQ(AutoUpdater::timeoutSeconds(), 5);  // the test support shortens it
  // The new values must take effect although the defaults were already read in this process.
  qputenv("BRISOLA_UPDATE_BASE", "http://127.0.0.1:8000/");
  qputenv("BRISOLA_UPDATE_MARKER", "abc");
  // The trailing slash is dropped, which leaves a single slash before "downloads" in the address
  // below.
  EXPECT_EQ(AutoUpdater::updateBase(), "http://127.0.0.1:8000");
  EXPECT_EQ(AutoUpdater::markerWord(), "abc");
  EXPECT_EQ(AutoUpdater::downloadUrl(), "http://127.0.0.1:8000/downloads/brisolamacos.zip");
}
