// main() of every test executable. Each CTest test runs one test case in its
// own process; the executable also runs whole, every case in one process.
// Either way each case gets a fresh temporary home, so no test sees the files
// of another or of the person running them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/WindowStyle.h"

namespace {

std::string makeHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brisola-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

void setDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

void enterHome(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  const std::string runtime = home + "/.runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, sep);)
    if (!item.empty()) out.push_back(item);
  return out;
}

// Why the Unix socket at `path` takes no connection; empty when it does.
std::string socketRefusal(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof(addr.sun_path))
    return "its path is " + std::to_string(path.size()) + " bytes long, and a Unix socket's holds at most " +
           std::to_string(sizeof(addr.sun_path) - 1);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::strerror(errno);
  const int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  const int err = errno;
  close(fd);
  return rc == 0 ? std::string() : std::strerror(err);
}

bool fileHasText(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  return in && std::getline(in, line) && !line.empty();
}

// The peers this test names (BRISOLA_PEERS, from its CTest fixtures) are
// up and reachable at the addresses it was given; otherwise every case would
// wait out its time-outs for them. Returns what is wrong, or empty.
std::string unreachablePeer() {
  const char* names = std::getenv("BRISOLA_PEERS");
  const char* dir = std::getenv("BRISOLA_PEER_DIR");
  if (!names || !dir) return {};
  for (const std::string& name : split(names, ',')) {
    const std::string state = std::string(dir) + "/" + name;
    std::string what;
    std::string why;
    if (name.rfind("cupsd", 0) == 0) {
      const char* server = std::getenv("CUPS_SERVER");
      what = std::string("its socket ") + (server ? server : "(CUPS_SERVER is not set)");
      why = server ? socketRefusal(server) : "no address";
    } else if (name.rfind("secrets", 0) == 0) {
      what = state + "/bus-address";
      if (!fileHasText(what)) why = "the peer wrote no bus address";
    } else {
      what = state + "/port";
      if (!fileHasText(what)) why = "the peer wrote no port";
    }
    if (!why.empty()) return "the test peer \"" + name + "\" cannot be reached at " + what + ": " + why;
  }
  return {};
}

// The process's environment as name -> value.
std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return out;
}

// Each case of a whole run starts in a home of its own, as it would in a
// process of its own; the home goes when the case ends, and so do the
// environment variables the case set (its peers' addresses, time-outs) and
// the working folder it chose.
class FreshHomePerCase : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshHomePerCase(bool keep) : keep_(keep) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    before_ = environment();
    folder_ = std::filesystem::current_path();
    caseHome_ = makeHome();
    enterHome(caseHome_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const auto& [name, value] : environment())
      if (!before_.count(name)) unsetenv(name.c_str());
    for (const auto& [name, value] : before_) setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    std::filesystem::current_path(folder_, ec);
    if (!keep_) {
      std::filesystem::remove_all(caseHome_, ec);
    }
  }

 private:
  std::string caseHome_;
  std::map<std::string, std::string> before_;
  std::filesystem::path folder_;
  bool keep_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool keep = std::getenv("BRISOLA_KEEP_TEST_HOME") != nullptr;
  // A child case (testsupport::runCaseInChild) runs in the world its parent
  // case made for it, which may set one of the variables below on purpose.
  const bool child = std::getenv("BRISOLA_CHILD_CASE") != nullptr;
  std::string home;
  if (!child) {
    home = makeHome();
    enterHome(home);
    // The locale and time zone every test assumes, whatever the shell's; a
    // test about another locale sets that one itself.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    setenv("TZ", "UTC", 1);
    // The shell's printer choice, proxies and Qt display settings (scale,
    // font DPI, style, theme) are not the test's (a test's own cupsd comes
    // from its CTest environment).
    for (const std::string& name : split(BRISOLA_SHELL_VARIABLES, ',')) unsetenv(name.c_str());
  }
  setDefault("QT_QPA_PLATFORM", "offscreen");

  // No test reaches outside the machine: every outside address defaults to a
  // closed loopback port unless the test (or its peer) sets it.
  setDefault("BRISOLA_GRAPH_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_WEB_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_UPDATE_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_NETCHECK_HOSTS", "localhost.invalid,localhost.invalid");
  setDefault("BRISOLA_HTTP_TIMEOUT", "5");

  if (const std::string wrong = unreachablePeer(); !wrong.empty()) {
    std::fprintf(stderr, "%s\n", wrong.c_str());
    return 1;
  }

  int rc = 0;
  {
    // As the program does, for the tests of the sign-in's web view.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The windows under test are drawn as the program draws them.
    platform::prepareWindowStyle();
    QApplication app(argc, argv);
    platform::applyWindowStyle();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerCase(keep));
    rc = RUN_ALL_TESTS();
  }
  if (!keep && !home.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  return rc;
}
