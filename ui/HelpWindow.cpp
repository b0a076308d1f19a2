/*
 * Shows the local help page in a fixed-size viewer window, with one window at a time held through
 * a QPointer that clears itself after a close.
 */
#include "ui/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace {
QPointer<HelpWIndow>& theWindow() {
  static QPointer<HelpWIndow> w;
  return w;
}
}  // namespace

HelpWIndow* HelpWIndow::instance() {
  if (!theWindow()) {
    theWindow() = new HelpWIndow();
    theWindow()->show();
  }
  return theWindow();
}

bool HelpWIndow::exists() { return !theWindow().isNull(); }

QString HelpWIndow::pagePath() {
  // Resolved from the program's folder, so the working directory does not matter.
  return QDir(QCoreApplication::applicationDirPath()).filePath("help/help.html");
}

HelpWIndow::HelpWIndow()
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
  setObjectName("HelpWIndow");
  setAttribute(Qt::WA_DeleteOnClose, true);
  setFixedSize(720, 448);
  HTML = new QTextBrowser(this);
  HTML->setObjectName("HTML");
  HTML->setGeometry(0, 0, 720, 436);
  // Web links open in the desktop's browser instead of replacing the help page.
  HTML->setOpenExternalLinks(true);
  // Needs the viewer created above.
  HTML_Open();
  Event_Open();
}

void HelpWIndow::HTML_Open() {
  const QString path = pagePath();
  // A folder of that name counts as missing too.
  if (QFileInfo(path).isFile()) {
    HTML->setSource(QUrl::fromLocalFile(path));
  } else {
    // Without its page the window still opens and says what is missing.
    HTML->setPlainText(QStringLiteral("The help page could not be found:\n%1").arg(path));
  }
}

void HelpWIndow::Event_Open() { setWindowTitle(QStringLiteral("Brisola™ Help")); }
