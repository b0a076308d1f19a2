// main() of every test executable. Each CTest test runs one test case in its
// own process, and this gives that process a fresh temporary home, so no test
// sees the files of another or of the person running them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string makeHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brisola-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

void setDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

}  // namespace

int main(int argc, char** argv) {
  const bool keep = std::getenv("BRISOLA_KEEP_TEST_HOME") != nullptr;
  const std::string home = makeHome();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  const std::string runtime = home + "/.runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setDefault("QT_QPA_PLATFORM", "offscreen");
  setenv("LC_ALL", std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "C.UTF-8", 1);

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
    rc = RUN_ALL_TESTS();
  }
  if (!keep) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  return rc;
}
