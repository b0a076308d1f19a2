/*
 * Shows one borderless box with the version, a web link and a mail link over a picture, and brings
 * the main window back when it goes. instance() builds the box, has Event_Open take the picture
 * and then shows it; a QPointer forgets the box once Qt has deleted it, so a later call builds a
 * new one. A press on the box and Escape both end in Event_MouseDown, while clicks on the two
 * links are caught by eventFilter. A close from the window manager skips that path, so closeEvent
 * asks for the main window too.
 */
#include "ui/AboutWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include "core/App.h"
#include "ui/WindowSignals.h"
#include "ui/kit/TextSize.h"

namespace {
// The About picture held from start-up; none gives the background colour.
QImage aboutPicture() { return App::AboutPageBG ? App::AboutPageBG->toArgb() : QImage(); }
}  // namespace

namespace {
// The QPointer turns null by itself when Qt deletes the box, so no destructor has to reset it.
QPointer<AboutWindow>& theWindow() {
  static QPointer<AboutWindow> w;
  return w;
}

// An unset variable and one set to nothing are treated alike: both give the fallback.
QString envOr(const char* name, const QString& fallback) {
  const QByteArray v = qgetenv(name);
  return v.isEmpty() ? fallback : QString::fromUtf8(v);
}

// The parent owns the label. A size of 0 keeps the font's own size. A label that is not selectable
// ignores mouse presses, so they travel up to the box and close it.
QLabel* makeLabel(QWidget* parent, const char* name, QRect rect, const QString& text, int size,
                  bool underline, Qt::Alignment align, bool selectable) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setGeometry(rect);
  l->setAlignment(align | Qt::AlignVCenter);
  QFont f = l->font();
  if (size > 0) kit::applyTextSize(f, size);
  f.setUnderline(underline);
  // The font has to be in place before sizeHint() measures the text below. If a 155-pixel label
  // needs 170, it becomes 170 wide and keeps its left edge and height.
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
  l->setAttribute(Qt::WA_TranslucentBackground);
  if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The stand-in fonts run wider than the designed ones: a label grows to
  // the right rather than clip its text.
  if (l->sizeHint().width() > rect.width()) l->resize(l->sizeHint().width(), rect.height());
  return l;
}
}  // namespace

AboutWindow* AboutWindow::instance() {
  if (!theWindow()) {
    theWindow() = new AboutWindow();
    theWindow()->Event_Open();
    theWindow()->show();
  }
  return theWindow();
}

// After a close this turns false only when Qt's deferred delete has run, not at the close itself.
bool AboutWindow::exists() { return !theWindow().isNull(); }

QString AboutWindow::webSiteAddress() {
  return envOr("BRISOLA_WEB_SITE", QStringLiteral("https://www.brisola.example"));
}

QString AboutWindow::contactAddress() {
  return envOr("BRISOLA_CONTACT_EMAIL", QStringLiteral("support@brisola.example"));
}

// Major 2, minor 1 and build 45 would give "2.1 Build 45".
QString AboutWindow::versionText() {
  // The same text as the splash window's version label.
  return QStringLiteral("%1.%2 Build %3")
      .arg(BRISOLA_VERSION_MAJOR)
      .arg(BRISOLA_VERSION_MINOR)
      .arg(BRISOLA_BUILD_NUMBER);
}

AboutWindow::AboutWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("AboutWindow");
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowTitle(QStringLiteral("         "));
  setFixedSize(520, 314);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(4, 4, 4));
  setPalette(p);
  // Without this the near-black palette colour would not be painted when there is no picture.
  setAutoFillBackground(true);

  StaticText1 =
      makeLabel(this, "StaticText1", QRect(133, 161, 155, 20), QString(), 11, false, Qt::AlignLeft, true);
  StaticText3 = makeLabel(this, "StaticText3", QRect(149, 268, 222, 20), webSiteAddress(), 0, true,
                          Qt::AlignLeft, true);
  StaticText4 = makeLabel(this, "StaticText4", QRect(203, 69, 238, 20),
                          "For more information, please contact", 12, false, Qt::AlignLeft, false);
  StaticText5 = makeLabel(this, "StaticText5", QRect(219, 88, 225, 20), contactAddress(), 12, true,
                          Qt::AlignLeft, true);
  Label1 = makeLabel(this, "Label1", QRect(0, 293, 520, 20),
                     QStringLiteral("Brisola™ event photo printing. All rights reserved."), 11, false,
                     Qt::AlignHCenter, false);
  // Only the two link labels are filtered; eventFilter tells them apart by pointer.
  StaticText3->installEventFilter(this);
  StaticText5->installEventFilter(this);
  StaticText1_Open();
}

void AboutWindow::StaticText1_Open() { StaticText1->setText(versionText()); }

void AboutWindow::Event_Open() {
  // The image is kept in the window, so paintEvent does not convert the picture at each repaint.
  backdrop_ = aboutPicture();
  update();
}

void AboutWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (backdrop_.isNull()) return;  // the background colour shows
  QPainter painter(this);
  painter.drawImage(0, 0, backdrop_);
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StaticText3 || watched == StaticText5) {
    if (event->type() == QEvent::MouseButtonPress) return true;  // the label keeps the click
    if (event->type() == QEvent::MouseButtonRelease) {
      // Opens the link wherever the pointer is at the release.
      if (watched == StaticText3)
        QDesktopServices::openUrl(QUrl(webSiteAddress()));
      else
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contactAddress()));
      return true;
    }
  }
  // Everything but the press and release on a link goes on to the label as usual.
  return QWidget::eventFilter(watched, event);
}

// The main window is asked for before close(), because Qt can end the program when its last
// visible window closes. close() then runs closeEvent, which sends the signal again; showing a
// visible window changes nothing.
bool AboutWindow::Event_MouseDown(int, int) {
  emit WindowSignals::instance().showMainWindow();
  close();
  return false;
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Event_MouseDown(p.x(), p.y());
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  // The box has no close box: Escape closes it like a press on it.
  if (event->key() == Qt::Key_Escape) {
    // The position is not used by Event_MouseDown, so zeros will do.
    Event_MouseDown(0, 0);
    return;
  }
  QWidget::keyPressEvent(event);
}

void AboutWindow::closeEvent(QCloseEvent* event) {
  // Closed by the window manager: the main window comes back as well.
  emit WindowSignals::instance().showMainWindow();
  event->accept();
}
