// The windows on a desktop with a Qt style or platform theme of its own
// (Windows, Adwaita, a theme with a dark colour scheme and its own font):
// every caption still fits and the windows look as they were laid out, pixel
// for pixel. Each desktop runs the caption case and the kept-picture cases in
// a child process whose application starts under that desktop's variables,
// as the program would.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <ostream>

#include "support/TestSupport.h"

namespace {

struct Desktop {
  const char* name;
  const char* style;  // QT_STYLE_OVERRIDE, or null
  const char* theme;  // QT_QPA_PLATFORMTHEME, or null
};

const Desktop kDesktops[] = {
    {"WindowsStyle", "Windows", nullptr},
    {"AdwaitaStyle", "Adwaita", nullptr},
    {"DarkThemeWithItsOwnFont", nullptr, "qt6ct"},
};

// qt6ct's settings as a desktop that uses it keeps them: a dark colour
// scheme, the Windows style and a wide serif font at 14 points.
void writeDarkTheme() {
  const QString conf = QStringLiteral(
      "[Appearance]\n"
      "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
      "custom_palette=true\n"
      "style=Windows\n"
      "[Fonts]\n"
      "general=\"Liberation Serif,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
      "fixed=\"Liberation Mono,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n");
  ASSERT_TRUE(testsupport::writeFile(testsupport::homeDir() + "/.config/qt6ct/qt6ct.conf", conf.toUtf8()));
}

void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }

class DesktopStyles : public ::testing::TestWithParam<Desktop> {};

}  // namespace

TEST_P(DesktopStyles, EveryWindowKeepsItsCaptionsWholeAndItsLook) {
  const Desktop& d = GetParam();
  // The desktop's look must be there to be set aside, or this proves nothing.
  if (d.style) {
    ASSERT_TRUE(QStyleFactory::keys().contains(d.style, Qt::CaseInsensitive)) << d.style;
  }
  if (d.theme) {
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/lib" + d.theme + ".so";
    ASSERT_TRUE(QFileInfo::exists(plugin)) << plugin.toStdString();
    writeDarkTheme();
    ASSERT_TRUE(QFileInfo::exists("/usr/share/qt6ct/colors/darker.conf"));
  }
  if (d.style) qputenv("QT_STYLE_OVERRIDE", d.style);
  if (d.theme) qputenv("QT_QPA_PLATFORMTHEME", d.theme);
  for (const char* name :
       {"CaptionFit.EveryWindowOfTheKitShowsItsCaptionsWhole", "WindowScreens.MainWindowLooksAsDesigned",
        "WindowScreens.InterruptWindowLooksAsDesigned"}) {
    QByteArray out;
    EXPECT_TRUE(testsupport::runCaseInChild(QString::fromLatin1(name), &out, 180000))
        << d.name << ": " << name << "\n"
        << out.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopStyles, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });
