// Every caption of every window built from a control table fits its control
// with the font it is drawn in, on the fonts the install gives.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>

#include "ProgramStart.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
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

PicturePtr filled(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  return Picture::fromImage(img);
}

// The text without the mnemonic marks a button or box draws without.
QString shown(QString text) { return text.remove(QLatin1Char('&')); }

// The rectangle the style draws `text` in when it is laid out in `box`
// with `alignment`: wider or taller than the box when it does not fit.
QRect laidOut(const QWidget* w, const QRect& box, int alignment, const QString& text) {
  return w->style()->itemTextRect(QFontMetrics(w->font()), box, alignment, true, text);
}

// Whether the ink of `text`, drawn on one line or more in `box` with
// `alignment` as a label draws it, stays inside the box: the line block is
// placed as the alignment places it, and each line's glyphs reach as far as
// their tight bounding box says from its pen position and baseline.
bool inkInside(const QFontMetrics& fm, const QRect& box, Qt::Alignment alignment, const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  const int step = fm.height() + fm.leading();
  const int block = static_cast<int>(lines.size()) * step - fm.leading();
  int top = box.top();
  if (alignment & Qt::AlignBottom) top = box.bottom() + 1 - block;
  if (alignment & Qt::AlignVCenter) top = box.top() + (box.height() - block) / 2;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const int advance = fm.horizontalAdvance(lines[i]);
    int left = box.left();
    if (alignment & Qt::AlignRight) left = box.right() + 1 - advance;
    if (alignment & Qt::AlignHCenter) left = box.left() + (box.width() - advance) / 2;
    const QRect ink = fm.tightBoundingRect(lines[i]).translated(left, top + i * step + fm.ascent());
    // A glyph's tight box counts its antialiased fringe: one pixel of it
    // may fall on the edge, which is not a clipped letter.
    if (!box.adjusted(-1, -1, 1, 1).contains(ink)) return false;
  }
  return true;
}

// This test's own measure of whether a control shows its whole text: the
// font's advance and height against the rectangle the style gives the
// text inside the control (never the rule the kit fits captions with).
bool showsWhole(const QWidget* w) {
  const QFontMetrics fm(w->font());
  if (auto* t = qobject_cast<const TabPanel*>(w)) {
    // Every tab on the strip, none behind scroll arrows.
    const QTabBar* bar = t->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      const QRect tab = bar->tabRect(i);
      if (tab.right() >= t->width() || fm.horizontalAdvance(shown(bar->tabText(i))) > tab.width())
        return false;
    }
    return true;
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull()) return true;
    const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap()) {
      // The lines the words break into, in the label's width.
      const QRect need = fm.boundingRect(QRect(box.left(), box.top(), box.width(), 100000),
                                         static_cast<int>(l->alignment()) | Qt::TextWordWrap, l->text());
      return need.width() <= box.width() && need.height() <= box.height();
    }
    return inkInside(fm, box, l->alignment(), l->text());
  }
  if (auto* b = qobject_cast<const QCheckBox*>(w)) {
    if (b->text().isEmpty()) return true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect box = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    return box.contains(laidOut(b, box, Qt::AlignLeft | Qt::AlignVCenter, shown(b->text())));
  }
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QRect box = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    if (!b->icon().isNull()) box.setLeft(box.left() + b->iconSize().width() + 4);
    return box.contains(laidOut(b, box, Qt::AlignCenter, shown(b->text())));
  }
  if (auto* f = qobject_cast<const QLineEdit*>(w)) {
    if (f->displayText().isEmpty()) return true;
    QStyleOptionFrame opt;
    opt.initFrom(f);
    opt.lineWidth = f->hasFrame() ? f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, f) : 0;
    // The field draws its text two pixels in from each side of its contents.
    const QRect box = f->style()
                          ->subElementRect(QStyle::SE_LineEditContents, &opt, f)
                          .marginsRemoved(f->textMargins())
                          .adjusted(2, 0, -2, 0);
    return box.contains(laidOut(f, box, Qt::AlignLeft | Qt::AlignVCenter, f->displayText()));
  }
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    if (c->currentText().isEmpty()) return true;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.currentText = c->currentText();
    const QRect box = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return box.contains(laidOut(c, box, Qt::AlignLeft | Qt::AlignVCenter, c->currentText()));
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().isEmpty()) return true;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.textAlignment = g->alignment();
    const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // The style sizes the title to its text in the font it draws it in.
    return g->rect().contains(title);
  }
  return true;
}

// The controls of a window that show text and lie in its frame.
QStringList clipped(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->isHidden()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
        !qobject_cast<QComboBox*>(w) && !qobject_cast<QGroupBox*>(w) && !qobject_cast<TabPanel*>(w))
      continue;
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!inWindow.intersects(window->rect())) continue;  // off the frame: never seen
    if (!showsWhole(w)) out << w->objectName();
  }
  return out;
}

class CaptionFit : public ::testing::Test {
 protected:
  void SetUp() override {
    startAsTheProgramDoes();
    ASSERT_TRUE(App::Event_Open());
  }
  void TearDown() override {
    // The one-per-program windows go as at a new start (closing the main
    // window would end the program), then every other window is closed.
    // The fan page list refuses every close (a page must be chosen).
    if (SelectPageWindow::exists()) delete SelectPageWindow::instance();
    startAsTheProgramDoes();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QTest::qWait(0);
    // Windows that close only by their own timer or an answer stay open
    // after a close; left so, a modal one would take the next case's input.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->deleteLater();
    // The paper windows close a moment after their Cancel; none may stay to
    // take the next case's clicks.
    EXPECT_TRUE(testsupport::waitFor(
        [] {
          const QWidgetList all = QApplication::topLevelWidgets();
          return std::none_of(all.begin(), all.end(), [](QWidget* w) { return w->isVisible(); });
        },
        5000));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void expectFits(QWidget* window, const char* name) {
    ASSERT_NE(window, nullptr) << name;
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(clipped(window).join(' ').toStdString(), "") << name;
  }
  platform::DialogRecorder dialogs;
};

}  // namespace

TEST_F(CaptionFit, EveryWindowOfTheKitShowsItsCaptionsWhole) {
  expectFits(MainWindow::instance(), "main");
  InterruptWindow* approval = InterruptWindow::InterruptWindowInstance();
  approval->present(QImage(465, 310, QImage::Format_RGB32), QStringLiteral("2"));
  expectFits(approval, "approval");
  approval->close();

  // The editor on every tab, as a new process and as one that uses every
  // option (long values included).
  for (bool stored : {false, true}) {
    ::Setup.ClearSet();
    ::Setup.IsNewSetup = !stored;
    if (stored) {
      ::Setup.SettingsName = QStringLiteral("A rather long process name for a booth");
      ::Setup.Bleed = QStringLiteral("2147483647");
      ::Setup.PrintFolderName = QStringLiteral("A folder with a very long name indeed");
      ::Setup.PrintDuplicateCount = QStringLiteral("1000");
    }
    PreferencesWindow* e = PreferencesWindow::instance();
    for (int tab = 0; tab < 8; ++tab) {
      QTabBar* strip = e->TabPanel1()->tabBar();
      testsupport::click(strip, strip->tabRect(tab).center());
      ASSERT_EQ(e->TabPanel1()->value(), tab);
      expectFits(e, stored ? "stored editor" : "new editor");
    }
    // Eight tabs on the strip, no scroll arrows.
    QTabBar* bar = e->TabPanel1()->tabBar();
    EXPECT_EQ(bar->count(), 8);
    EXPECT_LE(bar->tabRect(7).right(), e->TabPanel1()->width());
    EXPECT_LE(bar->width(), e->TabPanel1()->width());
    QTest::mouseClick(e->CancelPrefsBtn(), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  expectFits(ChromaWindow::instance(filled(400, 300), filled(300, 400)), "chroma");
  ChromaWindow::instance()->close();

  ::Setup.ClearSet();
  ::Setup.PaperWidth = 6;
  ::Setup.Paperheight = 4;
  dialogs.queuePath(testsupport::fixturePath("testprint_landscape.jpg"));
  expectFits(LandscapeCropWindow::instance({}), "landscape crop");
  dialogs.queuePath(testsupport::fixturePath("testprint_portrait.jpg"));
  expectFits(PortraitCropWindow::instance({}), "portrait crop");
  PlacementInputs qr;
  qr.qrPicture = filled(300, 300);
  expectFits(QRLandscapeWindow::instance(qr), "QR landscape");
  expectFits(QRPortraitWindow::instance(qr), "QR portrait");
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<PagePlacementWindow*>(w)) w->close();

  expectFits(PaperSizeDeleteWindow::instance(), "paper presets");
  expectFits(PaperSizeWIndow::instance(), "new paper preset");
  SetupRecord working;
  working.ClearSet();
  // Offsets as a booth sets them; a ten-digit number in a 26-pixel field
  // scrolls as any field's text does.
  working.PrintMainBleed = 120;
  working.PrintMainTopOffset = -45;
  working.PrintMainLeftOffset = 300;
  expectFits(PrintOffsetWindow::instance(working), "print offsets");

  expectFits(SelectPageWindow::instance(), "fan pages");
  expectFits(CreateAlbumWindow::instance(), "new album");
  expectFits(FBBatchProgressWindow::instance(), "batch upload");
}

// The measure above is honest: a control given more text than it has room
// for is found clipped, and the same control with a short text is not.
TEST(CaptionMeasure, AnOverfilledControlIsFoundClipped) {
  QWidget window;
  window.resize(400, 300);
  const QString shortText = QStringLiteral("Ok");
  const QString longText = QStringLiteral("A caption far too long for the room its control was given");
  struct Case {
    const char* what;
    QSize size;
    std::function<QWidget*(const QString&)> make;
  };
  const Case cases[] = {
      {"label", {60, 20}, [&](const QString& t) { return new QLabel(t, &window); }},
      {"wrapped label",
       {60, 34},
       [&](const QString& t) {
         auto* l = new QLabel(t, &window);
         l->setWordWrap(true);
         return l;
       }},
      {"check box", {90, 20}, [&](const QString& t) { return new QCheckBox(t, &window); }},
      {"push button", {70, 24}, [&](const QString& t) { return new QPushButton(t, &window); }},
      {"field", {70, 22}, [&](const QString& t) { return new QLineEdit(t, &window); }},
      {"menu",
       {90, 22},
       [&](const QString& t) {
         auto* m = new QComboBox(&window);
         m->addItem(t);
         return m;
       }},
      {"group box", {90, 60}, [&](const QString& t) { return new QGroupBox(t, &window); }},
      {"tab panel",
       {120, 80},
       [&](const QString& t) {
         auto* p = new TabPanel(&window);
         for (const QString& caption : t.split(QLatin1Char(' '))) p->addTab(caption);
         return p;
       }},
  };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const Case& c : cases) {
    for (const bool overfilled : {false, true}) {
      QWidget* control = c.make(overfilled ? longText : shortText);
      control->resize(c.size);
      control->show();
      QApplication::processEvents();
      EXPECT_EQ(showsWhole(control), !overfilled)
          << c.what << (overfilled ? " over-filled" : " with a short caption");
    }
  }
}
