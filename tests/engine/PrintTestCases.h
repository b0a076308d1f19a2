#pragma once
// The ways a test print cannot be composed, shared by the composition tests
// and the tests on paper.
#include <QDir>
#include <functional>
#include <vector>

#include "core/Setup.h"
#include "support/TestSupport.h"

namespace printtestcases {

struct Failure {
  const char* what;
  std::function<void(SetupRecord&)> change;
};

// Each case changes a record that would print; a file that is no picture is
// written into the test's home for the one that needs it.
inline std::vector<Failure> compositionFailures() {
  const QString notAPicture = QDir(testsupport::homeDir()).filePath(QStringLiteral("notes.jpg"));
  testsupport::writeFile(notAPicture, "not a picture");
  return {
      {"no paper width", [](SetupRecord& r) { r.PaperWidth = 0; }},
      {"negative paper height", [](SetupRecord& r) { r.Paperheight = -4; }},
      {"no file", [](SetupRecord& r) { r.TestPrintItem.clear(); }},
      {"missing file", [](SetupRecord& r) { r.TestPrintItem += QStringLiteral(".gone"); }},
      {"no JPEG", [notAPicture](SetupRecord& r) { r.TestPrintItem = notAPicture; }},
      {"background that does not decode",
       [](SetupRecord& r) {
         r.ChromaCheck = true;
         r.ChromaLandscape = QByteArray("\xFF\xD8 broken", 9);
       }},
      {"an effect giving nothing",
       [](SetupRecord& r) {
         r.ColorAdjustCheck = true;
         r.RedSliderval = 999;  // beyond what the colour filter takes
       }},
  };
}

}  // namespace printtestcases
