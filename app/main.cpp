// The program: runs the open sequence (databases, splash), then the event
// loop until the main window closes, and reports exceptions that nothing
// else handled into the daily log.
#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <memory>

#include "core/App.h"
#include "core/FBProperties.h"
#include "platform/DialogService.h"
#include "platform/EffectBindings.h"
#include "platform/WindowStyle.h"
#include "ui/Program.h"
#include "ui/facebook/signin/FBAuthWindow.h"

namespace {

// Exceptions that escape an event handler reach the crash report, then the
// framework's own handling (the program ends).
class BrisolaApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      App::ReportCurrentException();
      throw;
    }
  }
};

// For tests of the whole program: BRISOLA_DIALOG_RECORD=<file> answers every
// dialog with its default and appends its text to the file.
std::unique_ptr<platform::DialogRecorder> recordDialogs() {
  const QString path = QString::fromLocal8Bit(qgetenv("BRISOLA_DIALOG_RECORD"));
  if (path.isEmpty()) return nullptr;
  auto recorder = std::make_unique<platform::DialogRecorder>();
  recorder->setResponder([path](const platform::DialogRequest& r) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(r.text.toUtf8() + "\n--\n");
    platform::DialogAnswer a;
    a.button = r.kind == platform::DialogKind::Choice ? r.defaultButton : 0;
    return a;
  });
  return recorder;
}

}  // namespace

int main(int argc, char** argv) {
  // The sign-in's web view needs contexts shared from the start.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  platform::prepareWindowStyle();
  BrisolaApplication app(argc, argv);
  platform::applyWindowStyle();
  QApplication::setApplicationName(QStringLiteral("Brisola"));
  QApplication::setApplicationVersion(QStringLiteral(BRISOLA_VERSION_TEXT));
  const auto recorder = recordDialogs();
  // The editor asks for a token through FBProperties; the sign-in window
  // answers (the editor never links the web engine).
  FBPropertiesRecord::GetTokenHook = &FBAuthWindow::GetToken;
  // The effect plug-ins come from the program's own plug-in folder, before
  // anything can ask for an effect; a missing one is logged and its effects
  // give no picture, but the program still starts.
  EffectBindings::Load(EffectBindings::DefaultFolder());
  if (!Program::start()) return EXIT_FAILURE;  // a loader stopped the start
  return app.exec();
}
