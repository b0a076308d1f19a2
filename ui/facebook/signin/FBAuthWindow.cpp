#include "ui/facebook/signin/FBAuthWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <stdexcept>

#include "core/FBProperties.h"
#include "platform/DialogService.h"
#include "sharing/FBAddresses.h"
#include "ui/MenuBar1.h"
#include "ui/kit/WindowBuilder.h"

QPointer<FBAuthWindow> FBAuthWindow::instance_;

namespace {

// net::ERR_ABORTED: a load stopped or replaced by the next one.
constexpr int kLoadAborted = -3;

// The web view on a profile of its own that is off the record: no cookie,
// cache or history of the sign-in is written under the home folder.
QObject* makeViewer(QWidget* parent) {
  auto* view = new QWebEngineView(parent);
  // A sibling made after the view, so the view and its page go first.
  auto* profile = new QWebEngineProfile(parent);
  view->setPage(new QWebEnginePage(profile, view));
  return view;
}

// clang-format off
const kit::ControlRow kControls[] = {
    {kit::Kind::Custom, "FBViewer", nullptr, 0, {0, 0, 660, 405}, kit::LTRB, 0, 0, nullptr, 0, nullptr, {.make = makeViewer}},
};
// clang-format on

}  // namespace

FBAuthWindow::FBAuthWindow() : anchors_(QSize(660, 405)) {
  setObjectName(QStringLiteral("FBAuthWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Facebook Authorization"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  MenuBar1::instance().installOn(menuBar());
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("FBAuthContent"));
  setCentralWidget(content);
  content->setMinimumSize(645, 364);
  content->setMaximumSize(3000, 3000);
  content->installEventFilter(this);
  kit::WindowBuilder built(content, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, FBViewer))
    throw std::logic_error("FBAuthWindow: control table");
  connect(FBViewer->page(), &QWebEnginePage::loadingChanged, this, &FBAuthWindow::loadingChanged);
  // Edit's Cut, Copy, Paste and Select All act on the page while this
  // window is the active one.
  const std::pair<const char*, QWebEnginePage::WebAction> edits[] = {
      {"EditCut", QWebEnginePage::Cut},
      {"EditCopy", QWebEnginePage::Copy},
      {"EditPaste", QWebEnginePage::Paste},
      {"EditSelectAll", QWebEnginePage::SelectAll}};
  for (const auto& [name, action] : edits) {
    if (QAction* item = MenuBar1::instance().item(QString::fromLatin1(name)))
      connect(item, &QAction::triggered, this, [this, a = action] { editCommand(a); });
  }
  resize(660, 405 + menuBar()->sizeHint().height());
  Event_Open();
}

void FBAuthWindow::Event_Open() {
  // Resizable, up to 900 by 900.
  centralWidget()->setMaximumSize(900, 900);
}

FBAuthWindow* FBAuthWindow::instance() {
  if (!instance_) {
    instance_ = new FBAuthWindow();
    instance_->show();
  }
  return instance_;
}

bool FBAuthWindow::exists() { return !instance_.isNull(); }

void FBAuthWindow::GetToken() {
  FBAuthWindow* window = instance();
  window->show();
  window->raise();
  window->activateWindow();
  window->FBViewer->load(QUrl(FBAddresses::SignInDialog(FBProperties.IDKey), QUrl::StrictMode));
}

bool FBAuthWindow::ParseToken(const QString& url) {
  const std::optional<QString> token = FBAddresses::TokenIn(url);
  FBProperties.Token = token.value_or(QString());
  emit FBPropertiesRecord::Events()->TokenParsed(token.has_value());
  return token.has_value();
}

void FBAuthWindow::editCommand(int action) {
  if (isActiveWindow()) FBViewer->page()->triggerAction(static_cast<QWebEnginePage::WebAction>(action));
}

bool FBAuthWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == centralWidget() && e->type() == QEvent::Resize) anchors_.apply(centralWidget()->size());
  return QMainWindow::eventFilter(watched, e);
}

void FBAuthWindow::loadingChanged(const QWebEngineLoadingInfo& info) {
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      FBViewer_DocumentComplete();
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      // A load stopped or replaced by the next one is no error.
      if (info.errorCode() != kLoadAborted) FBViewer_Error(info.errorCode(), info.errorString());
      break;
    default:
      break;
  }
}

void FBAuthWindow::FBViewer_DocumentComplete() {
  // The page's own current address, fragment included; not the address the
  // load was asked for.
  ParseTheURL(FBViewer->page()->url().toString(QUrl::FullyEncoded));
}

void FBAuthWindow::FBViewer_Error(int errorNumber, const QString& errorMessage) {
  platform::messageBox(QStringLiteral("Error! ") + QString::number(errorNumber) + QLatin1Char(' ') +
                       errorMessage);
}

void FBAuthWindow::ParseTheURL(const QString& url) {
  if (!ParseToken(url)) return;
  FBViewer->load(QUrl(FBAddresses::Logout(FBProperties.Token), QUrl::StrictMode));
  // Closed at once; the window itself is deleted later, outside the page's
  // signal.
  close();
}

void FBAuthWindow::closeEvent(QCloseEvent* e) {
  Event_Close();
  e->accept();
  if (instance_ == this) instance_ = nullptr;
}

void FBAuthWindow::Event_Close() {
  // The editor is back before this window goes: a visible window remains.
  emit FBPropertiesRecord::Events()->SignInClosed();
}
