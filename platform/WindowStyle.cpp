#include "platform/WindowStyle.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

namespace platform {

void prepareWindowStyle() {
  qunsetenv("QT_STYLE_OVERRIDE");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  // Without this, a GNOME or KDE session would still load its own theme,
  // which sets its palette and fonts after the program has set its own.
  QGuiApplication::setDesktopSettingsAware(false);
}

void applyWindowStyle() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(QApplication::style()->standardPalette());
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

}  // namespace platform
