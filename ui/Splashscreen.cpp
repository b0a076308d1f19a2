/*
 * Shows the start picture and version for 3.5 seconds, then hands over to the main window. The
 * constructor starts the timer and copies App::SplashScreenBG, if there is one, into Pic;
 * InitSplash() fits the window to it. Without that picture the backdrop is painted at the initial
 * size. The file's current pointer holds the one window, and the destructor clears it.
 */
#include "ui/Splashscreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "core/App.h"
#include "platform/Graphics.h"
#include "ui/UiPictures.h"
#include "ui/WindowSignals.h"
#include "ui/kit/TextSize.h"

namespace {
Splashscreen* current = nullptr;

int screen0Width() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return screens.isEmpty() ? 0 : screens.first()->geometry().width();
}
}  // namespace

Splashscreen* Splashscreen::instance() {
  if (!current) {
    current = new Splashscreen();
    current->show();
  }
  return current;
}

bool Splashscreen::isOpen() { return current != nullptr; }

Splashscreen::Splashscreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  // Set here already, so instance() returns this window even while the constructor is still
  // running.
  current = this;
  setObjectName(QStringLiteral("Splashscreen"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString());
  resize(722, 232);
  setMinimumSize(64, 64);
  backdrop_ = UiPicture(QStringLiteral("BrisolaSplashSceen"));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(3500);
  connect(Timer1, &QTimer::timeout, this, &Splashscreen::Timer1_Action);
  Timer1->start();

  StaticText1 = new QLabel(this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setGeometry(466, 157, 132, 20);
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StaticText1->setTextFormat(Qt::PlainText);
  StaticText1->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));

  StaticText1_Open();
  Event_Open();
}

Splashscreen::~Splashscreen() {
  // WA_DeleteOnClose leads here after close(); clearing the pointer lets instance() make a new
  // splash.
  if (current == this) current = nullptr;
}

void Splashscreen::StaticText1_Open() {
  QFont f = StaticText1->font();
  kit::applyTextSize(f, 10);
  StaticText1->setFont(f);
  StaticText1->setText(QStringLiteral("%1.%2 Build %3")
                           .arg(BRISOLA_VERSION_MAJOR)
                           .arg(BRISOLA_VERSION_MINOR)
                           .arg(BRISOLA_BUILD_NUMBER));
}

void Splashscreen::Event_Open() {
  if (const PicturePtr source = App::SplashScreenBG) {
    PicturePtr copy = Picture::create(source->width(), source->height(), 32);
    {
      Graphics g = copy->graphics();
      // Wraps the image alone, so this step copies only the colours; the mask is copied separately
      // below.
      Picture pixels(source->image());
      g.drawPicture(pixels, 0, 0);
    }
    // ensureMask() needs a non-const picture, while the source is held as const.
    PicturePtr sourceMask = std::const_pointer_cast<Picture>(source)->ensureMask();
    {
      Graphics g = copy->ensureMask()->graphics();
      g.drawPicture(*sourceMask, 0, 0);
    }
    Pic = copy;
  }
  InitSplash();
}

void Splashscreen::InitSplash() {
  if (!Pic) return;
  resize(Pic->width(), Pic->height());
  // Centres the window across the first screen and keeps its height on it: 1920 wide with a 722
  // wide picture gives x = 599.
  move(static_cast<int>((screen0Width() - width()) / 2.0), y());
  // Qt windows can always be made transparent around the picture.
  setAttribute(Qt::WA_TranslucentBackground);
  transparent_ = true;
}

void Splashscreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (transparent_ && Pic) {
    // Source mode replaces what is there. With SourceOver, filling with a transparent colour would
    // change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, Pic->toArgb());
    return;
  }
  if (backdrop_) p.drawImage(0, 0, backdrop_->image());
  if (Pic) p.drawImage(0, 0, Pic->toArgb());
}

void Splashscreen::Timer1_Action() {
  // The main window is reached (and so shown) before the splash goes, so
  // the program never has no window at all.
  emit WindowSignals::instance().splashHandOver();
  // WA_DeleteOnClose makes this the end of the window, so nothing may use it after the event loop
  // goes on.
  close();
}
