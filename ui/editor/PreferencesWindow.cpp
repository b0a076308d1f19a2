#include "ui/editor/PreferencesWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <map>

#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/FBSocket.h"
#include "ui/UiPictures.h"
#include "ui/WindowSignals.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

namespace {

QPointer<PreferencesWindow>& theEditor() {
  static QPointer<PreferencesWindow> w;
  return w;
}

constexpr QSize kDesignSize(502, 483);

// "key=value;key=value" of a row's extras.
std::map<QString, QString> extrasOf(const char* text) {
  std::map<QString, QString> out;
  for (const QString& part : QString::fromUtf8(text).split(u';', Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(u'=');
    if (eq > 0) out[part.left(eq)] = part.mid(eq + 1);
  }
  return out;
}

}  // namespace

// ---- the instance -----------------------------------------------------------

PreferencesWindow* PreferencesWindow::instance(bool newChromaSetup) {
  if (theEditor()) {
    if (newChromaSetup) theEditor()->newChromaSetup_ = true;
    return theEditor();
  }
  auto* w = new PreferencesWindow();
  w->newChromaSetup_ = newChromaSetup;
  // Calls made while the editor is being built reach the editor being built.
  theEditor() = w;
  w->RunOpenHandlers();
  w->Event_Open();
  w->show();
  // The editor opens on the settings name (a dialog would give the focus to
  // its default button).
  w->SettingsNameText()->setFocus(Qt::OtherFocusReason);
  return w;
}

PreferencesWindow* PreferencesWindow::existing() { return theEditor().data(); }

void PreferencesWindow::Reset() {
  if (PreferencesWindow* w = theEditor()) {
    // Closed as by the window manager: the same as Cancel.
    w->close();
    delete w;
  }
}

PreferencesWindow::PreferencesWindow() : QDialog(nullptr), anchors_(kDesignSize, this) {
  setObjectName(QStringLiteral("PreferencesWindow"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  resize(kDesignSize);
  setWindowTitle(QString());
  CreateControls();
  BindEvents();
  BindPrintTestKey();
  connect(&ChromaWindow::events(), &ChromaWindowEvents::saved, this, &PreferencesWindow::ChromaWindowSaved);
}

PreferencesWindow::~PreferencesWindow() = default;

QObject* PreferencesWindow::control(const QString& name) const {
  return built_ ? built_->find(name) : nullptr;
}

// ---- building ------------------------------------------------------------------

void PreferencesWindow::CreateControls() {
  built_ = std::make_unique<kit::WindowBuilder>(this, anchors_);
  if (!built_->build(editor::controlRows())) return;
#define ROW(kind, name, ...) KIT_BIND(*built_, name);
#include "ui/editor/PreferencesLayout.inc"
#undef ROW
  // What the kit's rows do not carry: slider steps and tick marks, the
  // bevel buttons' icons and the ones that take the keyboard focus.
  for (const editor::RowExtras& row : editor::rowExtras()) {
    QObject* o = built_->find(QString::fromLatin1(row.name));
    const auto extras = extrasOf(row.extras);
    if (auto* slider = qobject_cast<QSlider*>(o)) {
      if (extras.count(QStringLiteral("line")))
        slider->setSingleStep(extras.at(QStringLiteral("line")).toInt());
      if (extras.count(QStringLiteral("page")))
        slider->setPageStep(extras.at(QStringLiteral("page")).toInt());
      slider->setTracking(true);
      slider->setTickPosition(extras.count(QStringLiteral("ticks")) &&
                                      extras.at(QStringLiteral("ticks")) == "2"
                                  ? QSlider::TicksBelow
                                  : QSlider::NoTicks);
    }
    if (auto* bevel = qobject_cast<::BevelButton*>(o)) {
      bevel->setFocusPolicy(QString::fromLatin1(row.flags).contains(QLatin1String("takesFocus"))
                                ? Qt::StrongFocus
                                : Qt::NoFocus);
      if (auto it = extras.find(QStringLiteral("icon")); it != extras.end()) {
        bevel->setProperty("iconName", it->second);
        if (PicturePtr pic = UiPicture(it->second)) bevel->setIcon(QIcon(QPixmap::fromImage(pic->image())));
      }
    }
  }
}

void PreferencesWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  anchors_.apply(size());
}

// ---- binding ----------------------------------------------------------------------

namespace {

// Every row of the wiring table whose handler the window has, in the
// table's order; the other rows wait for their handlers.
template <typename W>
std::vector<kit::Wire> wiresOf(W* w) {
  std::vector<kit::Wire> wires;
#define WIRE(control, event)                                                         \
  if constexpr (requires { &W::control##_##event; }) {                               \
    wires.push_back({#control, kit::event, kit::handler(w, &W::control##_##event)}); \
  }
#include "ui/editor/PreferencesWiring.inc"
#undef WIRE
  return wires;
}

}  // namespace

void PreferencesWindow::BindEvents() {
  if (!built_ || built_->created().empty()) return;
  events_ = std::make_unique<kit::EventBinder>(*built_);
  events_->wire(wiresOf(this));
}

void PreferencesWindow::RunOpenHandlers() {
  if (events_) events_->open();
}

// ---- keys and closing ----------------------------------------------------------------

void PreferencesWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Ok from the keyboard runs the same check and save as a click.
    pressOk();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PreferencesWindow::pressOk() {
  if (SavePrefsBtn_MouseDown(0, 0)) SavePrefsBtn_MouseUp(0, 0);
}

void PreferencesWindow::reject() {
  // Escape is Cancel.
  if (CancelPrefsBtn_MouseDown(0, 0)) CancelPrefsBtn_MouseUp(0, 0);
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  // A save waiting for its album is cancelled with the editor; Facebook
  // replies still on their way were asked for by this editor.
  albumWait_.reset();
  releaseOfWaitingPress_ = false;
  FBSocket::RequesterClosed();
  if (!closing_) {
    // Closed by the window manager: the same as Cancel.
    closing_ = true;
    Setup.ClearSet();
    ProcessStore::clearRowValues(Setup, FBProperties);
    Setup.WindowChecker = 0;
    emit WindowSignals::instance().resumeProcessing();
    emit WindowSignals::instance().showMainWindow();
    Setup.TruePrintSelect = false;
  }
  Event_Close();
  event->accept();
  theEditor() = nullptr;
}

void PreferencesWindow::closeEditor(bool refill) {
  if (closing_) return;
  closing_ = true;
  if (refill) emit WindowSignals::instance().processListChanged();
  Setup.ClearSet();
  // Cancel leaves nothing of the process's account and secrets in memory;
  // Ok's row writers still read them and empty them once they are written.
  if (!refill) ProcessStore::clearRowValues(Setup, FBProperties);
  Setup.WindowChecker = 0;
  // Ok arms the timer itself once the Facebook and e-mail rows are written.
  if (!refill) emit WindowSignals::instance().resumeProcessing();
  emit WindowSignals::instance().showMainWindow();
  close();
}

void PreferencesWindow::Event_Close() {
  Setup.TruePrintSelect = false;
  Setup.IsNewSetup = false;
}

// ---- the window's own handlers ------------------------------------------------------------

bool PreferencesWindow::CancelPrefsBtn_MouseDown(int, int) {
  // Its release always follows (wherever the pointer is) and closes the
  // editor; a save waiting for its album is given up at the press.
  abandonAlbumWait();
  return true;
}

bool PreferencesWindow::CancelPrefsBtn_MouseUp(int, int) {
  closeEditor(false);
  Setup.TruePrintSelect = false;
  return false;
}

void PreferencesWindow::Timer1_Action() {
  emit WindowSignals::instance().showMainWindow();
  close();
}

void PreferencesWindow::Timer2_Action() {
  platform::messageBox(QStringLiteral("Caution!\nYour images will be saved not printed."),
                       platform::DialogIcon::Caution);
}

void PreferencesWindow::Timer3_Action() {
  platform::messageBox(QStringLiteral("Caution!\nYour images will be deleted once printed."),
                       platform::DialogIcon::Caution);
}

void PreferencesWindow::TabPanel1_Open() { resize(width(), 429); }

void PreferencesWindow::TabPanel1_Change() {
  WhitespaceFrameCanvas()->setBackdrop(WhiteFrameBG ? WhiteFrameBG->toArgb() : QImage());
  Colorsamplecanvas()->setBackdrop(ColorAdjBG ? ColorAdjBG->toArgb() : QImage());
  int height = 435;
  switch (TabPanel1()->value()) {
    case 2:
      height = 483;
      break;
    case 3:
    case 4:
      height = 501;
      break;
    case 5:
      height = 268;
      break;
    case 6:
      height = 435;
      break;
    case 7:
      height = 288;
      break;
    default:
      break;
  }
  const int tab = TabPanel1()->value();
  if (tab == 7)
    Canvas1()->setVisible(true);
  else if (tab != 2)
    Canvas1()->setVisible(false);
  resize(502, height);
}
