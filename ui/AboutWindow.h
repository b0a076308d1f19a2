#pragma once
// The About box: a borderless box on the About picture with the version and
// build, the maker's web-site and e-mail links and the notice line. A press
// on the box brings the main window back and closes the box.
#include <QWidget>

#include "ui/kit/Control.h"

class QLabel;

class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  // The open About window, or a new one (visible at once).
  static AboutWindow* instance();
  static bool exists();

  // The maker's addresses (settings: BRISOLA_WEB_SITE, BRISOLA_CONTACT_EMAIL).
  static QString webSiteAddress();
  static QString contactAddress();
  // "<long version> Build <build number>".
  static QString versionText();

  kit::Control<QLabel> StaticText1;
  kit::Control<QLabel> StaticText3;
  kit::Control<QLabel> StaticText4;
  kit::Control<QLabel> StaticText5;
  kit::Control<QLabel> Label1;

  // A press on the window itself.
  bool Event_MouseDown(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AboutWindow();
  void Event_Open();
  void StaticText1_Open();

  QImage backdrop_;
};
