// main() of every test executable. Each CTest test runs one test case in its
// own process; the executable also runs whole, every case in one process.
// Either way each case gets a fresh temporary home, so no test sees the files
// of another or of the person running them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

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
  const std::string home = makeHome();
  enterHome(home);
  setDefault("QT_QPA_PLATFORM", "offscreen");
  // The locale and time zone every test assumes, whatever the shell's; a
  // test about another locale sets that one itself.
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LANGUAGE");
  setenv("TZ", "UTC", 1);
  // The shell's choice of printer is not the test's (a test's own cupsd
  // comes from its CTest environment).
  unsetenv("PRINTER");
  unsetenv("LPDEST");

  // No test reaches outside the machine: every outside address defaults to a
  // closed loopback port unless the test (or its peer) sets it.
  setDefault("BRISOLA_GRAPH_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_WEB_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_UPDATE_BASE", "https://127.0.0.1:9");
  setDefault("BRISOLA_NETCHECK_HOSTS", "localhost.invalid,localhost.invalid");
  setDefault("BRISOLA_HTTP_TIMEOUT", "5");

  int rc = 0;
  {
    // As the program does, for the tests of the sign-in's web view.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerCase(keep));
    rc = RUN_ALL_TESTS();
  }
  if (!keep) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  return rc;
}
