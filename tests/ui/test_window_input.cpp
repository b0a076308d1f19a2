// Every window built from a control table, on every page, at the operator's
// hands: each field, text area and pop-up menu the operator can see takes
// the focus from a click and the keys typed after it, and the Tab key
// reaches it from the window's first focus.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>

#include "ProgramStart.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PrinterPageSetup.h"
#include "support/EditorDriving.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/InterruptWindow.h"
#include "ui/MainWindow.h"
#include "ui/chroma/ChromaWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/CreateAlbumWindow.h"
#include "ui/facebook/FBBatchProgressWindow.h"
#include "ui/facebook/SelectPageWindow.h"
#include "ui/kit/TabPanel.h"
#include "ui/paper/PaperSizeDeleteWindow.h"
#include "ui/paper/PaperSizeWindow.h"
#include "ui/paper/PrintOffsetWindow.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/PortraitCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"
#include "ui/placement/QRPortraitWindow.h"

namespace {

using namespace testsupport;

PicturePtr filled(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  return Picture::fromImage(img);
}

// The part of the control inside its window's frame, clipped by every
// container it lies in, in window coordinates; empty when none is.
QRect shownPart(const QWidget* w) {
  QRect r = w->rect();
  const QWidget* c = w;
  while (c && !c->isWindow()) {
    const QWidget* parent = c->parentWidget();
    r = r.translated(c->pos()) & parent->rect();
    c = parent;
  }
  return r;
}

bool isMenu(const QWidget* w) { return qobject_cast<const QComboBox*>(w) != nullptr; }
bool isArea(const QWidget* w) {
  return qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr;
}

// The fields, text areas and pop-up menus of the window the operator can
// reach: shown, enabled, in the frame; the line edit inside a menu or spin
// box is part of that control.
QList<QWidget*> inputsOf(QWidget* window) {
  QList<QWidget*> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(w) && !isArea(w) && !isMenu(w)) continue;
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) continue;
    if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
    if (shownPart(w).isEmpty()) continue;
    out << w;
  }
  return out;
}

QString nameOf(const QWidget* w) { return w ? w->objectName() : QStringLiteral("<nothing>"); }

QString textOf(const QWidget* w) {
  if (auto* f = qobject_cast<const QLineEdit*>(w)) return f->text();
  if (auto* a = qobject_cast<const QPlainTextEdit*>(w)) return a->toPlainText();
  if (auto* a = qobject_cast<const QTextEdit*>(w)) return a->toPlainText();
  return {};
}

// What the operator types: a number into a field that holds one, words
// and a number anywhere else.
QString typedFor(const QWidget* w) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
  if (qobject_cast<const QLineEdit*>(w) && number.match(textOf(w)).hasMatch()) return QStringLiteral("42");
  return QStringLiteral("Typed 42");
}

// The rows of the menu the operator can choose.
int choosableRows(const QComboBox* menu) {
  int n = 0;
  for (int i = 0; i < menu->count(); ++i) {
    const Qt::ItemFlags f = menu->model()->flags(menu->model()->index(i, menu->modelColumn()));
    if ((f & Qt::ItemIsEnabled) && (f & Qt::ItemIsSelectable)) ++n;
  }
  return n;
}

// The controls the Tab key reaches from the window's first focus (or, when
// nothing has the focus, from the first Tab), once round.
QSet<QWidget*> reachedByTab(QWidget* window) {
  QSet<QWidget*> visited;
  QWidget* first = QApplication::focusWidget();
  if (!first || first->window() != window) {
    key(window, Qt::Key_Tab);
    first = QApplication::focusWidget();
  }
  if (!first || first->window() != window) return visited;
  visited.insert(first);
  for (int i = 0; i < 300; ++i) {
    key(window, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || now == first || visited.contains(now)) break;
    visited.insert(now);
  }
  return visited;
}

// One page of one window: how it is reached, and how many inputs the
// operator finds there.
struct Page {
  std::string name;
  int inputs;
  std::function<QWidget*()> reach;
};

class WindowInput : public OpenProgramTest {
 protected:
  void TearDown() override {
    closeAll();
    OpenProgramTest::TearDown();
  }

  // Every window but the main one goes; the program starts anew.
  void closeAll() {
    if (CreateAlbumWindow::exists()) {
      // Its close is Cancel, which closes it a moment later.
      CreateAlbumWindow::instance()->close();
      EXPECT_TRUE(waitFor([] { return !CreateAlbumWindow::exists(); }, 5000));
    }
    // The fan page list refuses every close (a page must be chosen).
    if (SelectPageWindow::exists()) delete SelectPageWindow::instance();
    startAsTheProgramDoes();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // The paper windows close a moment after their Cancel.
    EXPECT_TRUE(waitFor(
        [] {
          const QWidgetList all = QApplication::topLevelWidgets();
          return std::none_of(all.begin(), all.end(), [](QWidget* w) { return w->isVisible(); });
        },
        5000));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void restart() {
    closeAll();
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
  }

  // A stored process with every option on, so that the controls those
  // options enable are enabled.
  int storedProcess() {
    SetupRecord r = processIn(QStringLiteral("Booth"), folder_.path());
    r.ChromaCheck = true;
    r.BorderCheck = true;
    r.WatermarkCheck = true;
    r.ColorAdjustCheck = true;
    r.PrintImage = true;
    r.PrintDuplicate = true;
    r.PrintDuplicateCount = QStringLiteral("3");
    r.FileNameAppend = true;
    r.PrintFileName = true;
    r.FilePrefix = QStringLiteral("pre");
    r.FileSuffix = QStringLiteral("suf");
    r.AutoIncrement = true;
    r.Autoincrementstartvalue = QStringLiteral("0045");
    r.FontSize = QStringLiteral("40");
    r.FBPost = true;
    r.EmailSend = true;
    r.QRPrintOn = true;
    r.QRStringVal = QStringLiteral("value");
    qint32 id = 0;
    EXPECT_TRUE(ProcessStore::insertProcess(r, &id).ok());
    SetupRecord mail;
    mail.EmailToField = QStringLiteral("guest@example.org");
    mail.EmailFromField = QStringLiteral("booth@example.org");
    mail.EmailSubject = QStringLiteral("Your photo");
    mail.EmailBody = QStringLiteral("Enjoy");
    mail.EmailUserName = QStringLiteral("booth");
    mail.EmailPassword = QStringLiteral("mail-secret");
    mail.EmailSMTPServer = QStringLiteral("127.0.0.1");
    mail.EmailSMTPPort = QStringLiteral("587");
    EXPECT_TRUE(ProcessStore::saveEmail(QString::number(id), mail).ok());
    return id;
  }

  // The editor on a new or a stored process, on tab `tab` by a click on
  // its caption on the strip.
  QWidget* editorOn(bool stored, int tab) {
    MainWindow::instance()->searchdb();
    PreferencesWindow* e = stored ? openStored(storedProcess()) : openNewProcess();
    if (!e || !showActive(e)) return nullptr;
    QTabBar* bar = e->TabPanel1()->tabBar();
    click(bar, bar->tabRect(tab).center());
    EXPECT_EQ(e->TabPanel1()->value(), tab);
    return e;
  }

  // The Photo Album wizard on page `page`: a click on "Yes" (1) or "No" (2).
  static QWidget* albumOn(int page) {
    CreateAlbumWindow* w = CreateAlbumWindow::instance();
    if (!showActive(w)) return nullptr;
    if (page == 1) click(w->YesBtn());
    if (page == 2) click(w->NoBtn());
    EXPECT_EQ(w->AlbumPanel()->currentIndex(), page);
    return w;
  }

  QWidget* placement(int which) {
    ::Setup.ClearSet();
    ::Setup.PaperWidth = 6;
    ::Setup.Paperheight = 4;
    PlacementInputs qr;
    qr.qrPicture = filled(300, 300);
    switch (which) {
      case 0:
        dialogs.queuePath(fixturePath(QStringLiteral("testprint_landscape.jpg")));
        return LandscapeCropWindow::instance({});
      case 1:
        dialogs.queuePath(fixturePath(QStringLiteral("testprint_portrait.jpg")));
        return PortraitCropWindow::instance({});
      case 2:
        return QRLandscapeWindow::instance(qr);
      default:
        return QRPortraitWindow::instance(qr);
    }
  }

  // The printer menu, which has the focus: the queue below chosen with the
  // keys opens its page setup; the setup confirmed, the queue stays chosen.
  // The next queue's setup cancelled, the menu returns to its placeholder.
  void choosePrintersByKeys(QWidget* window, QComboBox* menu, const std::string& what) {
    const QStringList queues = {QStringLiteral("A4"), QStringLiteral("PDF")};
    for (const QString& q : queues)
      EXPECT_NE(menu->findText(q), -1) << what << ": no queue " << q.toStdString();
    const auto step = [&](const char* how) {
      const int at = menu->currentIndex();
      const int asked = dialogs.count();
      key(window, menu->findText(queues.last()) > at ? Qt::Key_Down : Qt::Key_Up);
      if (dialogs.count() != asked + 1) {
        ADD_FAILURE() << what << ": no page setup " << how << " (the menu shows "
                      << menu->currentText().toStdString() << ")";
        return QString();
      }
      const platform::DialogRequest r = dialogs.requests().back();
      EXPECT_EQ(r.kind, platform::DialogKind::PageSetup) << what;
      EXPECT_TRUE(queues.contains(r.printerName)) << what << ": " << r.printerName.toStdString();
      return r.printerName;
    };
    dialogs.queuePageSetup(platform::PrinterPageSetup());
    const QString confirmed = step("confirmed");
    EXPECT_EQ(menu->currentText(), confirmed) << what;
    const QString cancelled = step("cancelled");
    EXPECT_NE(cancelled, confirmed) << what;
    EXPECT_EQ(menu->currentText(), QStringLiteral("Select a Printer...")) << what;
  }

  // Walks one page: Tab from the first focus, then a click into every
  // input, typing into fields and areas, an arrow key on menus.
  void walk(QWidget* window, const Page& page) {
    ASSERT_NE(window, nullptr) << page.name;
    ASSERT_TRUE(showActive(window)) << page.name;
    QApplication::processEvents();
    const QList<QWidget*> inputs = inputsOf(window);
    QStringList names;
    for (QWidget* w : inputs) names << w->objectName();
    EXPECT_EQ(inputs.size(), page.inputs) << page.name << ": " << names.join(' ').toStdString();

    const QSet<QWidget*> tabbed = reachedByTab(window);
    for (QWidget* w : inputs)
      EXPECT_TRUE(tabbed.contains(w)) << page.name << ": Tab never reaches " << nameOf(w).toStdString();

    for (QWidget* w : inputs) {
      if (!w->isVisible() || !w->isEnabled()) continue;  // an earlier input's rule put it away
      const std::string what = page.name + " " + nameOf(w).toStdString();
      const QRect part = shownPart(w);
      click(w, w->mapFrom(window, part.center()));
      if (auto* menu = qobject_cast<QComboBox*>(w)) {
        QAbstractItemView* list = menu->view();
        if (waitFor([&] { return list->isVisible(); }, 2000)) {
          key(list, Qt::Key_Escape);
          EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }, 2000)) << what;
        } else {
          ADD_FAILURE() << what << ": its list did not open";
        }
        EXPECT_EQ(QApplication::focusWidget(), w)
            << what << ": the focus is on " << nameOf(QApplication::focusWidget()).toStdString();
        if (menu->objectName() == QLatin1String("PrinterPop")) {
          choosePrintersByKeys(window, menu, what);
        } else if (choosableRows(menu) > 1) {
          const int before = menu->currentIndex();
          key(window, Qt::Key_Down);
          if (menu->currentIndex() == before) key(window, Qt::Key_Up);
          EXPECT_NE(menu->currentIndex(), before) << what << ": the arrow keys moved nothing";
        }
        continue;
      }
      ASSERT_EQ(QApplication::focusWidget(), w) << what << ": took no focus from a click (the focus is on "
                                                << nameOf(QApplication::focusWidget()).toStdString() << ")";
      const QString typed = typedFor(w);
      key(window, Qt::Key_A, Qt::ControlModifier);
      keys(window, typed);
      if (auto* f = qobject_cast<QLineEdit*>(w); f && f->isReadOnly()) continue;
      EXPECT_EQ(textOf(w), typed) << what;
    }
  }

  QTemporaryDir folder_;
};

}  // namespace

TEST_F(WindowInput, EveryInputOfEveryKitWindowTakesTheClickAndTheKeys) {
  std::vector<Page> pages = {
      {"main", 0, [] { return MainWindow::instance(); }},
      {"approval", 1,
       [] {
         InterruptWindow* w = InterruptWindow::InterruptWindowInstance();
         w->present(QImage(465, 310, QImage::Format_RGB32), QStringLiteral("2"));
         return w;
       }},
  };
  static const char* const kTabs[] = {"General",      "Text",     "Border Graphics", "Chroma Key",
                                      "Color Adjust", "Facebook", "Email",           "QR Code"};
  const int newInputs[] = {3, 0, 0, 0, 0, 0, 0, 0};
  const int storedInputs[] = {4, 8, 0, 0, 5, 0, 8, 4};
  for (bool stored : {false, true}) {
    for (int tab = 0; tab < 8; ++tab) {
      pages.push_back({std::string(stored ? "stored editor, " : "new editor, ") + kTabs[tab],
                       stored ? storedInputs[tab] : newInputs[tab],
                       [this, stored, tab] { return editorOn(stored, tab); }});
    }
  }
  std::vector<Page> more = {
      {"new album, first page", 0, [] { return albumOn(0); }},
      {"new album, by Yes", 2, [] { return albumOn(1); }},
      {"new album, by No", 1, [] { return albumOn(2); }},
      {"fan pages", 0, [] { return SelectPageWindow::instance(); }},
      {"batch upload", 0, [] { return FBBatchProgressWindow::instance(); }},
      {"chroma", 0, [] { return ChromaWindow::instance(filled(400, 300), filled(300, 400)); }},
      {"landscape crop", 2, [this] { return placement(0); }},
      {"portrait crop", 2, [this] { return placement(1); }},
      {"QR landscape", 0, [this] { return placement(2); }},
      {"QR portrait", 0, [this] { return placement(3); }},
      {"paper presets", 0, [] { return PaperSizeDeleteWindow::instance(); }},
      {"new paper preset", 3, [] { return PaperSizeWIndow::instance(); }},
      {"print offsets", 3,
       [] {
         SetupRecord working;
         working.ClearSet();
         working.PrintMainBleed = 120;
         working.PrintMainTopOffset = -45;
         working.PrintMainLeftOffset = 300;
         return PrintOffsetWindow::instance(working);
       }},
  };
  pages.insert(pages.end(), more.begin(), more.end());

  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    restart();
    walk(page.reach(), page);
  }
}
