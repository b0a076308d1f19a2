#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>

#include "core/App.h"
#include "platform/DialogService.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"
#include "ui/Splashscreen.h"

namespace {
QString program() { return testsupport::binaryDir() + "/bin/brisola"; }

// Runs the program in this test's home; dialogs are answered and recorded.
int runBrisola(QString* dialogs, int timeoutMs = 30000) {
  const QString record = testsupport::homeDir() + "/dialogs.txt";
  QFile::remove(record);
  qputenv("BRISOLA_DIALOG_RECORD", record.toLocal8Bit());
  int rc = -1;
  testsupport::runProgram(program(), {}, &rc, timeoutMs);
  qunsetenv("BRISOLA_DIALOG_RECORD");
  if (dialogs) *dialogs = QString::fromUtf8(testsupport::readFile(record));
  return rc;
}
}  // namespace

// The start hands over from the splash to the main window after 3500 ms,
// arms the processing timer once, and the quit removes "Temp".
TEST(Program, SplashHandsOverToTheMainWindowAndQuitCleans) {
  platform::DialogRecorder boxes;
  ASSERT_TRUE(Program::start());
  ASSERT_TRUE(Splashscreen::isOpen());
  Splashscreen* splash = Splashscreen::instance();
  EXPECT_EQ(splash->StaticText1->text(), QString("%1.%2 Build %3")
                                             .arg(BRISOLA_VERSION_MAJOR)
                                             .arg(BRISOLA_VERSION_MINOR)
                                             .arg(BRISOLA_BUILD_NUMBER));
  EXPECT_EQ(splash->size(), QSize(722, 232));
  EXPECT_FALSE(MainWindow::exists());
  QTest::qWait(3000);
  EXPECT_TRUE(Splashscreen::isOpen());  // not before its time
  EXPECT_FALSE(MainWindow::exists());
  ASSERT_TRUE(testsupport::waitFor([] { return !Splashscreen::isOpen(); }, 10000, 10));
  ASSERT_TRUE(MainWindow::exists());
  MainWindow* main = MainWindow::instance();
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->y(), 120);
  const int screen = QGuiApplication::screens().first()->geometry().width();
  EXPECT_EQ(main->x(), static_cast<int>((screen - main->width()) / 2.0));
  EXPECT_TRUE(main->PrintTimer()->isActive());
  EXPECT_TRUE(main->PrintTimer()->isSingleShot());
  EXPECT_EQ(main->PrintTimer()->interval(), 250);
  EXPECT_EQ(boxes.count(), 0);

  testsupport::writeFile(App::PrefsFile("Temp/queued.jpg"), "x");
  QTimer::singleShot(0, main, [main] { main->close(); });
  qApp->exec();  // ends when the last window has closed
  EXPECT_FALSE(QFileInfo::exists(App::PrefsFile("Temp")));
}

// The real program: a damaged log database stops it before anything else is
// created, with the loader's message and a non-zero exit.
TEST(Program, DamagedLogDatabaseEndsTheProgramNonZero) {
  QDir().mkpath(App::PrefsFolder());
  testsupport::writeFile(App::PrefsFile("Brisola Log.db"), QByteArray(4096, '\x5a'));
  QString dialogs;
  const int rc = runBrisola(&dialogs);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, -1);  // it ended by itself
  EXPECT_TRUE(dialogs.contains("There is a problem with your Brisola Log file.")) << dialogs.toStdString();
  EXPECT_EQ(QDir(App::PrefsFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"Brisola Log.db"});
}
