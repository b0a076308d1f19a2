#pragma once
// The help window: the page "help.html" of the folder "help" beside the
// program, in a page viewer. Closing it destroys it; the next "Help..."
// makes a new one.
#include <QPointer>
#include <QWidget>

#include "ui/kit/Control.h"

class QTextBrowser;

class HelpWIndow : public QWidget {
  Q_OBJECT
 public:
  // The open help window, or a new one (visible at once).
  static HelpWIndow* instance();
  static bool exists();

  kit::Control<QTextBrowser> HTML;
  // The page the window shows: help/help.html beside the program.
  static QString pagePath();

 private:
  HelpWIndow();
  void HTML_Open();
  void Event_Open();
};
