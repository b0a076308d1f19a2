// The main window against the program's real databases in a fresh home.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>
#include <thread>

#include "ProgramStart.h"
#include "UpdateHost.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/MenuBar1.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

// Stands in for the desktop's browser while it lives: each http or https address the program opens
// through QDesktopServices ends up as text in urls, in the order opened, and nothing leaves the
// test. It works as a local variable, since the constructor registers it and the destructor gives
// the schemes back.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() {
    // The handler is found by the method name in this string, at run time. So open must stay a
    // slot taking a single QUrl, and the class needs Q_OBJECT; a renamed slot would still compile
    // but record nothing.
    for (const char* s : {"http", "https"}) QDesktopServices::setUrlHandler(s, this, "open");
  }
  ~UrlRecorder() override {
    for (const char* s : {"http", "https"}) QDesktopServices::unsetUrlHandler(s);
  }
  QStringList urls;
 public slots:
  void open(const QUrl& url) { urls << url.toString(); }
};

// Test base with two kinds of helpers: some write rows straight into the databases, the others act
// on the window as an operator would, with clicks and menu choices. A row written while the window
// is already up does not show by itself. Tests therefore add processes before the window is first
// created, or refill the list afterwards with searchdb() or processListChanged.
class MainWindowTest : public OpenProgramTest {
 protected:
  // Inserts a process with the defaults of a new one; returns its ID.
  int addProcess(const QString& name, bool enabled, const QString& folder = {}) {
    SetupRecord r;
    // Clears before the fields are filled in; in the other order the name, folder and print size
    // set here would be lost.
    r.ClearSet();
    r.SettingsName = name;
    r.Enabled = enabled ? "True" : "False";
    r.PrintSize = "4x6";
    r.PrintFolderName = folder;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns an int.
    EXPECT_TRUE(App::BsSettingsDB->insertRecord("Setup", r.toRow()));
    return static_cast<int>(App::BsSettingsDB->lastInsertRowId());
  }

  // Writes one Facebook row whose values all derive from the token, so that a value from the wrong
  // row or column is recognisable: "tok-1" gives "api-tok-1", "client-tok-1", "page-tok-1" and so
  // on. Three values pass through storeSecret, so each row adds three entries to the credential
  // store.
  void addFacebookRow(int id, const QString& token) {
    platform::DatabaseRecord r;
    r.setColumn("APIKey", platform::credentials::storeSecret("api-" + token, "test"));
    r.setColumn("ClientID", "client-" + token);
    r.setColumn("SecretKey", "plain-secret-" + token);  // an old row's plain value
    r.setColumn("Token", platform::credentials::storeSecret(token, "test"));
    r.setColumn("FBAcctName", "acct-" + token);
    r.setColumn("AlbumID", "album-" + token);
    r.setColumn("IsAlbum", "True");
    r.setColumn("IsPage", "False");
    r.setColumn("PageToken", platform::credentials::storeSecret("page-" + token, "test"));
    r.setColumn("ProcessID", QString::number(id));
    EXPECT_TRUE(App::FBSettingsDB->insertRecord("Settings", r));
  }

  // Writes one e-mail row for the process. Only the password passes through storeSecret, so each
  // row adds one entry to the credential store.
  void addEmailRow(int id, const QString& password) {
    platform::DatabaseRecord r;
    r.setColumn("ToField", "guest@example.org");
    r.setColumn("FromField", "booth@example.org");
    r.setColumn("TheSubject", "Your photo");
    r.setColumn("TheBody", "Enjoy");
    r.setColumn("EmailSSL", "True");
    r.setColumn("EmailUserName", "booth");
    r.setColumn("EmailPassword", platform::credentials::storeSecret(password, "test"));
    r.setColumn("EmailSMTPServer", "127.0.0.1");
    r.setColumn("EmailSMTPPort", "465");
    r.setColumn("ProcessID", QString::number(id));
    EXPECT_TRUE(App::EmailSettingsDB->insertRecord("Settings", r));
  }

  // Reads the first column of the first row as a number; columns count from 1. A count(*) query
  // that works yields a row even when nothing matches, so 0 means no matches, while -1 means that
  // the query gave no row at all.
  int count(platform::Database& db, const QString& sql, const QVariantList& values = {}) {
    platform::RecordSet rs = db.select(sql, values);
    return rs.eof() ? -1 : rs.text(1).toInt();
  }

  // topLevelItem() gives null for an index outside the list, so the row has to exist before the
  // result is used.
  QTreeWidgetItem* row(MainWindow* w, int i) { return w->PrintListBox()->topLevelItem(i); }

  // The main window shown and active, as the operator finds it.
  MainWindow* shownMainWindow() {
    MainWindow* w = MainWindow::instance();
    EXPECT_TRUE(testsupport::showActive(w));
    return w;
  }

  // A point in the cell of `item` and `column`, in the list's viewport.
  static QPoint cellOf(QTreeWidget* list, QTreeWidgetItem* item, int column) {
    // The row supplies the y and the header section the x, 5 pixels inside the column's left edge.
    // Both are in viewport coordinates, which is why the clicks go to list->viewport() and not to
    // the list itself.
    const QRect r = list->visualItemRect(item);
    return {list->header()->sectionViewportPosition(column) + 5, r.center().y()};
  }

  // A click in the cell of the list.
  void press(QTreeWidget* list, QTreeWidgetItem* item, int column) {
    testsupport::click(list->viewport(), cellOf(list, item, column));
  }

  // A double click on a row of the list, as the operator opens a process.
  void openRow(MainWindow* w, int i) {
    QTreeWidget* list = w->PrintListBox();
    // Column 2 keeps the double click away from the check box in column 0, so that opening a
    // process does not also change its Active state.
    testsupport::doubleClick(list->viewport(), cellOf(list, row(w, i), 2));
  }

  // A click on the check box of the row's Active column.
  void tick(QTreeWidget* list, QTreeWidgetItem* item) {
    testsupport::click(list->viewport(), testsupport::checkBoxIn(list, list->indexFromItem(item, 0)));
  }

  static bool fromMenu(MainWindow* w, const char* item) {
    return testsupport::chooseFromMenuBar(w->menuBar(), MenuBar1::instance().item(item));
  }
};

}  // namespace

// Fixes the look of the window at its opening size, then resizes it to see which edge each control
// follows. A moved or renamed control fails here with its name in the message.
TEST_F(MainWindowTest, OpensWithTitleControlsAndLayout) {
  MainWindow* w = MainWindow::instance();
  EXPECT_EQ(MainWindow::instance(), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Brisola™"));
  EXPECT_EQ(w->centralWidget()->size(), QSize(834, 263));
  EXPECT_EQ(w->centralWidget()->minimumSize(), QSize(834, 263));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(w->PrintTimer()->isActive());  // only the splash arms it
  EXPECT_EQ(w->PrintTimer()->interval(), 250);

  // Rectangles are relative to each control's parent. An empty tip is checked too: such a control
  // must have no tooltip.
  struct Control {
    QWidget* widget;
    const char* name;
    QRect rect;
    const char* tip;
  } controls[] = {
      {w->PrintCountText(), "PrintCountText", {693, 210, 60, 20}, ""},
      {w->StaticText1(), "StaticText1", {693, 235, 60, 20}, ""},
      {w->Canvas1(), "Canvas1", {85, 1, 664, 263}, ""},
      {w->UpdateText(), "UpdateText", {311, 235, 212, 20}, ""},
      {w->PrintListBox(), "PrintListBox", {30, 42, 775, 164}, "Print Folder Settings. Double-click to edit"},
      {w->IndicatorCanvas(), "IndicatorCanvas", {770, 237, 18, 18}, "Status Indicator. Red=Busy, Green=Idle"},
      {w->RemovePrinterBtn(), "RemovePrinterBtn", {66, 213, 32, 22}, "Remove a Printer"},
      {w->AddPrinterBtn(), "AddPrinterBtn", {30, 213, 32, 22}, "Add a Printer"},
      {w->PrintCountBtn(), "PrintCountBtn", {754, 210, 51, 22}, "Click to Reset Print Count"},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(c.widget->objectName(), c.name);
    EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    EXPECT_EQ(c.widget->toolTip(), c.tip) << c.name;
  }
  EXPECT_EQ(w->PrintCountText()->text(), "Counter:");
  EXPECT_EQ(w->StaticText1()->text(), "Process:");
  EXPECT_EQ(w->AddPrinterBtn()->text(), "+");
  EXPECT_EQ(w->RemovePrinterBtn()->text(), "-");
  EXPECT_EQ(w->PrintCountBtn()->text(), "0");
  EXPECT_TRUE(w->AddPrinterBtn()->isEnabled());
  EXPECT_FALSE(w->RemovePrinterBtn()->isEnabled());
  EXPECT_FALSE(w->UpdateText()->isVisible());
  EXPECT_EQ(w->UpdateText()->text(), "Brisola Update is Available!");
  EXPECT_FALSE(w->IndicatorCanvas()->pixmap().isNull());
  EXPECT_FALSE(w->IndicatorCanvas()->property("busy").toBool());
  EXPECT_FALSE(w->Canvas1()->pixmap().isNull());
  EXPECT_EQ(MenuBar1::instance().item("WindowShowErrorLog")->text(), "Show Error Log");
  // The samples the editor's previews start from.
  ASSERT_TRUE(::Setup.ChromaSample);
  ASSERT_TRUE(::Setup.ColorAdjustCanvasImage);
  EXPECT_EQ(::Setup.ColorAdjustCanvasImage->width(), 242);

  QTreeWidget* list = w->PrintListBox();
  ASSERT_EQ(list->columnCount(), 23);
  const QStringList headings = {"Active", "Setting Name", "Output Size", "Process Folder", "Chroma",
                                "Border", "Watermark",    "Framing",     "Color Adjust"};
  // Columns 0 to 8 carry the headings and are shown; 9 to 22 must have an empty heading and be
  // hidden. The c < 9 test also keeps the index inside the nine headings.
  for (int c = 0; c < 23; ++c) {
    EXPECT_EQ(list->headerItem()->text(c), c < 9 ? headings[c] : QString()) << c;
    EXPECT_EQ(list->isColumnHidden(c), c >= 9) << c;
  }

  // Enlarging: the list grows, the buttons keep their corners, the notice
  // stays centred (the fraction dropped).
  const int extra = w->height() - w->centralWidget()->height();
  // extra is the height the window needs besides its central widget, so adding it leaves the
  // central widget at exactly 263. The notice is 212 wide: at 835 its x is (835 - 212) / 2 =
  // 311.5, cut to 311, and at 836 it is 312.
  w->resize(835, 263 + extra);
  EXPECT_EQ(w->centralWidget()->width(), 835);
  EXPECT_EQ(w->UpdateText()->x(), 311);
  w->resize(836, 263 + extra);
  EXPECT_EQ(w->UpdateText()->x(), 312);
  w->resize(1034, 363 + extra);
  // The window is now 200 wider and 100 higher than at first. The list takes up both, 775 to 975
  // and 164 to 264. "+" only moves down, y 213 to 313, while the count button and the indicator
  // move right as well, x 754 to 954 and 770 to 970.
  EXPECT_EQ(w->PrintListBox()->geometry(), QRect(30, 42, 975, 264));
  EXPECT_EQ(w->AddPrinterBtn()->geometry(), QRect(30, 313, 32, 22));
  EXPECT_EQ(w->PrintCountBtn()->geometry(), QRect(954, 310, 51, 22));
  EXPECT_EQ(w->IndicatorCanvas()->geometry(), QRect(970, 337, 18, 18));
  EXPECT_EQ(w->UpdateText()->geometry(), QRect(411, 335, 212, 20));
  // A size below the minimum is not taken over: the central widget stops at its minimum of 834 by
  // 263.
  w->resize(400, 100);
  EXPECT_EQ(w->centralWidget()->size(), QSize(834, 263));
}

// The names are inserted in an order that is not alphabetical, so a sorted list would fail. One
// name contains markup, which has to reach the list as the literal characters.
TEST_F(MainWindowTest, ListsEveryProcessInTableOrderAndTickingWritesTheRow) {
  const int z = addProcess("Zeta", true, "Wedding");
  const int a = addProcess("<b>Alpha</b>", false);
  const int m = addProcess("Mid", true);
  MainWindow* w = shownMainWindow();
  QTreeWidget* list = w->PrintListBox();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(::Setup.SettingsListCount, 3);
  const QStringList names = {"Zeta", "<b>Alpha</b>", "Mid"};
  const int ids[] = {z, a, m};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row(w, i)->text(1), names[i]);
    EXPECT_EQ(row(w, i)->text(2), "4x6");
    EXPECT_EQ(row(w, i)->text(MainWindow::kIdColumn), QString::number(ids[i]));
    EXPECT_EQ(row(w, i)->textAlignment(1), Qt::AlignCenter);
  }
  EXPECT_EQ(row(w, 0)->text(3), "Wedding");
  EXPECT_EQ(row(w, 0)->checkState(0), Qt::Checked);
  EXPECT_EQ(row(w, 1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(list->selectedItems().isEmpty());

  // A press in another column selects and enables "-", and writes nothing.
  press(list, row(w, 1), 1);
  EXPECT_TRUE(w->RemovePrinterBtn()->isEnabled());
  EXPECT_EQ(list->currentItem(), row(w, 1));
  // Reads the stored value straight from the table, so the checks below see what was written and
  // not just what the list shows.
  auto enabled = [](int id) {
    platform::RecordSet rs = App::BsSettingsDB->select("SELECT Enabled FROM Setup WHERE ID = ?", {id});
    return rs.text(1);
  };
  EXPECT_EQ(enabled(a), "False");

  // Ticking writes "True", unticking "False"; the list is not rebuilt.
  QTreeWidgetItem* item = row(w, 1);
  tick(list, item);
  EXPECT_EQ(item->checkState(0), Qt::Checked);
  EXPECT_EQ(enabled(a), "True");
  tick(list, row(w, 0));
  EXPECT_EQ(row(w, 0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(enabled(z), "False");
  // Compares pointers: the row still being the very same item after two writes is what shows that
  // no refill took place.
  EXPECT_EQ(row(w, 1), item);
  // This row was never clicked, so a write that reached more than the ticked row would show here.
  EXPECT_EQ(enabled(m), "True");

  // The processing thread's refill reaches the list on the GUI thread.
  addProcess("Late", true);
  // The GUI thread sits in join() meanwhile, so searchdb() must return without waiting for it, or
  // both would hang. The list is filled only once the event loop runs again, which is why the
  // count is awaited with QTRY_COMPARE instead of being read at once.
  std::thread refill([w] { w->searchdb(); });
  refill.join();
  QTRY_COMPARE(list->topLevelItemCount(), 4);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(::Setup.SettingsListCount, 4);
}

// Deletes one of two complete processes and checks that the other keeps everything, then has the
// database refuse a deletion. Both processes have a Facebook and an e-mail row, so a deletion that
// reaches too far is noticed in each table.
TEST_F(MainWindowTest, DeletingAProcessRemovesItsRowsAndCredentials) {
  const int keep = addProcess("Keep", true);
  const int gone = addProcess("Gone", true);
  addFacebookRow(keep, "tok-keep");
  addFacebookRow(gone, "tok-gone");
  addEmailRow(keep, "pw-keep");
  addEmailRow(gone, "pw-gone");
  // Two processes with four entries each: three from the Facebook row and one from the e-mail row.
  ASSERT_EQ(store_->size(), 8);
  MainWindow* w = shownMainWindow();
  QTreeWidget* list = w->PrintListBox();

  // With nothing selected, "-" takes no click and nothing is deleted.
  testsupport::click(w->RemovePrinterBtn());
  EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup"), 2);

  press(list, row(w, 1), 2);
  ASSERT_TRUE(w->RemovePrinterBtn()->isEnabled());
  // Released outside the button: deleted all the same, no question asked.
  testsupport::press(w->RemovePrinterBtn());
  testsupport::release(w->RemovePrinterBtn(), QPoint(300, -150));
  EXPECT_EQ(dialogs.count(), 0);
  EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup WHERE ID = ?", {gone}), 0);
  EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup WHERE ID = ?", {keep}), 1);
  for (auto* db : {App::FBSettingsDB.get(), App::EmailSettingsDB.get()}) {
    // ProcessID is bound as text, the form in which addFacebookRow and addEmailRow store it,
    // whereas the ID of Setup is bound as a number.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(gone)}), 0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(keep)}), 1);
  }
  EXPECT_EQ(store_->size(), 4);  // the deleted process's three Facebook secrets and its password
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(row(w, 0)->text(1), "Keep");
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_FALSE(w->RemovePrinterBtn()->isEnabled());

  // A delete that the database refuses: the error box, nothing else goes.
  ASSERT_TRUE(
      App::BsSettingsDB->execute("CREATE TRIGGER keep_all BEFORE DELETE ON Setup BEGIN SELECT RAISE(ABORT, "
                                 "'settings are locked'); END"));
  // The first deletion left nothing selected and the button disabled, so a row has to be selected
  // again before "-" takes a click.
  press(list, row(w, 0), 1);
  testsupport::click(w->RemovePrinterBtn());
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_TRUE(dialogs.texts()[0].startsWith("Database Error: "));
  EXPECT_TRUE(dialogs.texts()[0].endsWith("\n\nsettings are locked"));
  // The refused Setup row holds back the rest of the deletion: the Facebook row of "Keep" and its
  // four secrets remain, so the process is still complete.
  EXPECT_EQ(count(*App::FBSettingsDB, "SELECT count(*) FROM Settings"), 1);
  EXPECT_EQ(store_->size(), 4);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_FALSE(w->RemovePrinterBtn()->isEnabled());
}

// Stores a recognisable value in each column but the key, opens the process by double click and
// compares the loaded record column by column. The locale writes decimals with a comma while the
// table holds them with a point, so a number parsed by locale would come out wrong. A second
// process then shows that nothing is carried over from the first.
TEST_F(MainWindowTest, DoubleClickLoadsEveryColumnUnderAGermanLocale) {
  // The C library and Qt keep separate locales, so both are switched. setlocale() returns null
  // where de_DE.UTF-8 is not installed, and the test then fails here and not later with puzzling
  // numbers.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_EQ(QString(std::localeconv()->decimal_point), ",");
  ASSERT_EQ(QLocale().decimalPoint(), ",");

  const QString folder = QDir(testsupport::homeDir()).filePath("Watch Folder");
  ASSERT_TRUE(QDir().mkpath(folder));
  // A distinct stored value for every column of table ::Setup.
  platform::DatabaseRecord stored;
  std::map<QString, QVariant> values;
  // Values are built from the column number, so that a value loaded into the wrong member is
  // noticed. setupColumns() drives both this loop and the comparison below, so a column added
  // there is covered without a change here as long as its kind is one of these.
  for (const SetupColumn& c : setupColumns()) {
    QVariant v;
    switch (c.kind) {
      case SetupColumnKind::Text:
        v = QStringLiteral("text %1 ü").arg(c.number);
        break;
      case SetupColumnKind::Blob: {
        QByteArray bytes(64 + c.number, '\0');
        for (auto& b : bytes) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        // Guarantees a zero byte near the start, whatever the random bytes are. Code that treated
        // the blob as a C string would keep at most three bytes of it.
        bytes[3] = '\0';
        v = bytes;
        break;
      }
      case SetupColumnKind::Boolean:
        v = QString(c.number % 2 ? "True" : "False");
        break;
      case SetupColumnKind::Int32:
        // Column 10 gives -230 and column 50 gives 50, so negative numbers can be part of the
        // check.
        v = QString::number(c.number * 7 - 300);
        break;
      case SetupColumnKind::Double:
        // Column 4 gives "14.25". A quarter is exact in binary, so the loaded number can be
        // compared for equality without a tolerance.
        v = QStringLiteral("%1.25").arg(c.number + 10);
        break;
      case SetupColumnKind::FolderPath:
        v = folder;
        break;
      case SetupColumnKind::FolderName:
        // Differs on purpose from the last part of the folder path: after loading, PrintFolderName
        // must be "Watch Folder", taken from the path and not from this column.
        v = QString("Other Name");
        break;
      case SetupColumnKind::WriteOnlyDouble:
        // Must not reach the record: the member is set to 5.5 before the load and has to be 5.5
        // afterwards.
        v = QString("77");
        break;
      case SetupColumnKind::EmptyBoolean:
        // Stored as "True" although the load must ignore it; the member is expected to have the
        // value that ClearSet() gives.
        v = QString("True");
        break;
      case SetupColumnKind::Constant:
        v = QString::fromLatin1(c.constant);
        break;
      case SetupColumnKind::Key:
        // Continues the column loop, not just the switch, so the key gets no value in the row and
        // the database assigns it.
        continue;
    }
    values[QString::fromLatin1(c.name)] = v;
    stored.setColumn(QString::fromLatin1(c.name), v);
  }
  ASSERT_TRUE(App::BsSettingsDB->insertRecord("Setup", stored));
  const int id = static_cast<int>(App::BsSettingsDB->lastInsertRowId());
  const int bare = addProcess("No Facebook, no e-mail", true);
  addFacebookRow(id, "tok-1");
  addEmailRow(id, "pw-1");

  MainWindow* w = shownMainWindow();
  ::Setup.WhiteSpace = 5.5;  // not loaded: Shrink
  QTreeWidget* list = w->PrintListBox();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  openRow(w, 0);

  ASSERT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(PreferencesWindow::existing()->height(), 435);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(::Setup.WindowChecker, 1);
  EXPECT_EQ(::Setup.ID, id);
  SetupRecord cleared;
  cleared.ClearSet();
  for (const SetupColumn& c : setupColumns()) {
    const QString name = QString::fromLatin1(c.name);
    const QVariant v = values[name];
    // Each column holds a pointer to its SetupRecord member, or monostate when it has none. The
    // visitor picks the comparison from the type of that pointer, and the column's kind then
    // separates the exceptions. Text members of kinds other than Text and FolderPath are not
    // compared here.
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::monostate>) {
            return;
          } else if constexpr (std::is_same_v<M, QString SetupRecord::*>) {
            if (c.kind == SetupColumnKind::FolderPath) {
              EXPECT_EQ(::Setup.PrintFolder, QDir::cleanPath(folder));
              EXPECT_EQ(::Setup.PrintFolderName, "Watch Folder");
            } else if (name == QLatin1String("TypeFontName")) {
              // The editor's font menu names the font from its opening on.
              EXPECT_EQ(::Setup.*member, PreferencesWindow::existing()->FontMenu()->currentText());
            } else if (c.kind == SetupColumnKind::Text) {
              EXPECT_EQ(::Setup.*member, v.toString()) << c.name;
            }
          } else if constexpr (std::is_same_v<M, QByteArray SetupRecord::*>) {
            EXPECT_EQ(::Setup.*member, v.toByteArray()) << c.name;  // byte for byte
          } else if constexpr (std::is_same_v<M, bool SetupRecord::*>) {
            if (c.kind == SetupColumnKind::EmptyBoolean) {
              EXPECT_EQ(::Setup.*member, cleared.*member) << c.name;
            } else {
              EXPECT_EQ(::Setup.*member, v.toString() == "True") << c.name;
            }
          } else if constexpr (std::is_same_v<M, qint32 SetupRecord::*>) {
            // These three go through sliders that run from 0 to 100, so the stored number is
            // clamped: column 40 would give -20 and load as 0, column 50 stays 50, and column 60
            // would give 120 and load as 100.
            if (name == QLatin1String("CyanVal") || name == QLatin1String("MagentaVal") ||
                name == QLatin1String("YellowVal")) {
              // The caption sliders hold their percent range.
              EXPECT_EQ(::Setup.*member, std::clamp(c.number * 7 - 300, 0, 100)) << c.name;
            } else if (c.kind != SetupColumnKind::Key) {
              EXPECT_EQ(::Setup.*member, c.number * 7 - 300) << c.name;
            }
          } else {
            if (c.kind == SetupColumnKind::WriteOnlyDouble) {
              EXPECT_EQ(::Setup.*member, 5.5) << c.name;
            } else {
              EXPECT_EQ(::Setup.*member, (c.number + 10) + 0.25) << c.name;
            }
          }
        },
        c.field);
  }
  EXPECT_EQ(::Setup.PaperWidth, ::Setup.PInchW);
  EXPECT_EQ(::Setup.Paperheight, ::Setup.PInchH);
  // This is the Text pattern for column number 1: the column is loaded as it is stored and not
  // turned into a bool.
  EXPECT_EQ(::Setup.Enabled, "text 1 ü") << "Enabled stays text";
  // Facebook values: keyring entries resolved, an old plain value read as it is.
  EXPECT_EQ(FBProperties.APIKey, "api-tok-1");
  EXPECT_EQ(FBProperties.SecretKey, "plain-secret-tok-1");
  EXPECT_EQ(FBProperties.Token, "tok-1");
  EXPECT_EQ(FBProperties.PageToken, "page-tok-1");
  EXPECT_EQ(FBProperties.FBAcctName, "acct-tok-1");
  EXPECT_TRUE(FBProperties.IsAlbum);
  EXPECT_FALSE(FBProperties.IsPage);
  EXPECT_EQ(::Setup.EmailPassword, "pw-1");
  EXPECT_EQ(::Setup.EmailSMTPPort, "465");
  EXPECT_TRUE(::Setup.EmailSSL);

  // Cancel: the record is reset, processing resumes, the window is back.
  testsupport::click(PreferencesWindow::existing()->CancelPrefsBtn());
  // Deferred deletions wait for the event loop, which does not come round to them by itself inside
  // a test body. They are carried out here so that exists() tells whether the editor is really
  // gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(PreferencesWindow::exists());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->PrintTimer()->isActive());
  EXPECT_EQ(::Setup.WindowChecker, 0);
  // Leaving the editor has armed the timer. It is disarmed so that no processing pass runs during
  // the rest of the test.
  w->controller().disarm();

  // A process without Facebook and e-mail rows starts from empty values,
  // never from the previous process's secrets.
  openRow(w, 1);
  ASSERT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(::Setup.ID, bare);
  EXPECT_EQ(::Setup.SettingsName, "No Facebook, no e-mail");
  EXPECT_TRUE(FBProperties.Token.isEmpty());
  EXPECT_TRUE(FBProperties.APIKey.isEmpty());
  EXPECT_TRUE(FBProperties.PageToken.isEmpty());
  EXPECT_TRUE(FBProperties.FBAcctName.isEmpty());
  EXPECT_TRUE(::Setup.EmailPassword.isEmpty());
  EXPECT_TRUE(::Setup.EmailUserName.isEmpty());
  EXPECT_EQ(::Setup.ChromaColorMin, 0.0);
  // Both locales hold for the whole process, so they are set back for the tests that run after
  // this one.
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, "C");
}

TEST_F(MainWindowTest, AFailedLoadShowsTheErrorAndOpensNoEditor) {
  addProcess("One", true);
  MainWindow* w = shownMainWindow();
  // Renamed only after the window has filled its list: the row is still there to be opened, but
  // reading its record then fails.
  ASSERT_TRUE(App::BsSettingsDB->execute("ALTER TABLE Setup RENAME TO SetupGone"));
  openRow(w, 0);
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_TRUE(dialogs.texts()[0].startsWith("Database Error: "));
  EXPECT_FALSE(PreferencesWindow::exists());
  EXPECT_TRUE(w->isVisible());
}

// A Facebook or e-mail row that cannot be read is reported as a failed
// process row is, and no editor opens: one would save empty values over
// the stored rows. The rows and their secrets stay as they were.
TEST_F(MainWindowTest, AFailedFacebookOrEmailReadShowsTheErrorAndOpensNoEditor) {
  // damage and repair are a pair of statements for the same database. The repair runs at the end
  // of each round, so the next case starts with intact tables and only one read fails at a time.
  struct Case {
    const char* what;
    bool facebook;
    const char* damage;
    const char* repair;
    QString errorBox;
    QString notice;
  };
  const Case cases[] = {
      {"Facebook table renamed", true, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings",
       "Facebook Settings Error: ", "There was a problem loading your Facebook settings."},
      {"e-mail column missing", false, "ALTER TABLE Settings RENAME COLUMN EmailPassword TO Gone",
       "ALTER TABLE Settings RENAME COLUMN Gone TO EmailPassword",
       "Database Error: ", "There was a problem loading your Email settings."},
  };
  const int id = addProcess("One", true);
  addFacebookRow(id, "tok-one");
  addEmailRow(id, "pw-one");
  const int secrets = store_->size();
  MainWindow* w = shownMainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.clear();
    platform::Database& db = c.facebook ? *App::FBSettingsDB : *App::EmailSettingsDB;
    ASSERT_TRUE(db.execute(QString::fromLatin1(c.damage)));
    openRow(w, 0);
    const QStringList texts = dialogs.texts();
    // Two boxes in a fixed order: first the database error, compared by its prefix because the
    // rest is the database's own wording, then the plain notice, compared whole.
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[0].startsWith(c.errorBox)) << texts[0].toStdString();
    EXPECT_EQ(texts[1], c.notice);
    EXPECT_FALSE(PreferencesWindow::exists());
    EXPECT_TRUE(w->isVisible());
    // Holds for both cases. With the e-mail column missing the Facebook row itself is still
    // readable, yet its token must not be left in memory after the failed load.
    EXPECT_TRUE(FBProperties.Token.isEmpty());
    EXPECT_TRUE(::Setup.EmailPassword.isEmpty());
    // Repaired before the rows are counted, since the counts need the table under its own name.
    ASSERT_TRUE(db.execute(QString::fromLatin1(c.repair)));
    EXPECT_EQ(
        count(*App::FBSettingsDB, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(id)}),
        1);
    EXPECT_EQ(count(*App::EmailSettingsDB, "SELECT count(*) FROM Settings WHERE ProcessID = ?",
                    {QString::number(id)}),
              1);
    EXPECT_EQ(store_->size(), secrets);
  }
  // Repaired, the process opens with its rows.
  openRow(w, 0);
  ASSERT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(FBProperties.Token, "tok-one");
  EXPECT_EQ(::Setup.EmailPassword, "pw-one");
  testsupport::click(PreferencesWindow::existing()->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w->controller().disarm();
}

// A process whose Facebook or e-mail rows could not be deleted with it: it
// leaves the list all the same, and the rows left behind are reported.
TEST_F(MainWindowTest, DeletingAProcessReportsFacebookOrEmailRowsLeftBehind) {
  struct Case {
    const char* what;
    bool facebook;
    QString errorBox;
    QString notice;
  };
  const Case cases[] = {
      {"Facebook rows refused", true,
       "Facebook Settings Error: ", "There was a problem deleting your Facebook settings."},
      {"e-mail rows refused", false, "Database Error: ", "There was a problem deleting your Email settings."},
  };
  MainWindow* w = shownMainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = addProcess("Gone", true);
    // Taken before the rows are added, and anew in each round, because entries left by the first
    // case stay in the store. The first round leaves three Facebook entries; from an empty store
    // the second therefore starts at 3 and ends at 4, with the password left behind.
    const int secretsBefore = store_->size();
    addFacebookRow(id, "tok-gone");
    addEmailRow(id, "pw-gone");
    platform::Database& db = c.facebook ? *App::FBSettingsDB : *App::EmailSettingsDB;
    ASSERT_TRUE(
        db.execute("CREATE TRIGGER keep_rows BEFORE DELETE ON Settings BEGIN SELECT RAISE(ABORT, "
                   "'rows are locked'); END"));
    // The window was already up when the process was added, so the list has to be refilled before
    // its row can be pressed.
    w->searchdb();
    dialogs.clear();
    press(w->PrintListBox(), row(w, 0), 1);
    testsupport::click(w->RemovePrinterBtn());
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[0].startsWith(c.errorBox)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith("\n\nrows are locked")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], c.notice);
    EXPECT_EQ(count(*App::BsSettingsDB, "SELECT count(*) FROM Setup WHERE ID = ?", {id}), 0);
    EXPECT_EQ(w->PrintListBox()->topLevelItemCount(), 0);
    // The refused rows stay, and so do their secrets; the other rows went.
    EXPECT_EQ(count(db, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(id)}), 1);
    platform::Database& other = c.facebook ? *App::EmailSettingsDB : *App::FBSettingsDB;
    EXPECT_EQ(count(other, "SELECT count(*) FROM Settings WHERE ProcessID = ?", {QString::number(id)}), 0);
    EXPECT_EQ(store_->size(), secretsBefore + (c.facebook ? 3 : 1));
    // The trigger has to go first; it would also refuse the clean-up on the next line. The emptied
    // table lets the second case start without old rows.
    ASSERT_TRUE(db.execute("DROP TRIGGER keep_rows"));
    ASSERT_TRUE(db.execute("DELETE FROM Settings"));
  }
}

TEST_F(MainWindowTest, PrintCounterShowsTheStoredCountAndResetsOnRelease) {
  // The leading zeros show that the button displays the stored text as it is, not a number read
  // from it.
  ASSERT_TRUE(App::BsLogDB->execute("INSERT INTO Counter (Counting) VALUES ('0042')"));
  MainWindow* w = shownMainWindow();
  QPushButton* b = w->PrintCountBtn();
  EXPECT_EQ(b->text(), "0042");
  testsupport::hover(w, QPoint(5, 5));  // the pointer comes from elsewhere
  testsupport::hover(b);
  EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
  testsupport::press(b);
  EXPECT_TRUE(b->font().bold());
  EXPECT_EQ(b->text(), "0042");  // pressing only changes the look
  testsupport::release(b, QPoint(-50, -50));
  EXPECT_EQ(b->text(), "0");
  // The reset leaves a single row holding "0", and does not add a second row beside the old count.
  EXPECT_EQ(count(*App::BsLogDB, "SELECT count(*) FROM Counter"), 1);
  platform::RecordSet rs = App::BsLogDB->select("SELECT Counting FROM Counter");
  EXPECT_EQ(rs.text(1), "0");
  testsupport::hover(w, QPoint(5, 5));
  EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
  EXPECT_FALSE(b->font().bold());
  // The next counted print shows 1.
  PrintCounter::instance().CountPrint();
  QTRY_COMPARE(b->text(), QString("1"));
  EXPECT_EQ(dialogs.count(), 0);
}

// Follows the two ways to a new process, "+" and File > New, which differ in what happens to the
// current record, and the ways back from the editor. Each way back must restore the window, the
// timer and WindowChecker.
TEST_F(MainWindowTest, EditorSideOfTheContract) {
  MainWindow* w = shownMainWindow();
  addProcess("One", true);
  w->searchdb();
  // "+": the record is cleared first, the editor opens for a new process.
  ::Setup.ChromaCheck = true;  // left over from a pass
  ::Setup.PrinterName = "left over";
  testsupport::click(w->AddPrinterBtn());
  ASSERT_TRUE(PreferencesWindow::exists());
  PreferencesWindow* editor = PreferencesWindow::existing();
  EXPECT_FALSE(::Setup.ChromaCheck);
  EXPECT_TRUE(::Setup.PrinterName.isEmpty());
  EXPECT_TRUE(::Setup.IsNewSetup);
  // The editor's first preview gave the new process its chroma defaults.
  EXPECT_FALSE(editor->newChromaSetup());
  EXPECT_EQ(::Setup.ChromaDropOff, -1);
  EXPECT_EQ(editor->size(), QSize(502, 435));
  EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("Brisola\u2122 Preferences"));
  // One process is listed already, so the new one is offered the number 2.
  EXPECT_EQ(editor->SettingsNameText()->text(), "Settings 2");
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(::Setup.WindowChecker, 1);
  // Closed by the window manager: the Cancel path.
  testsupport::closeByWindowManager(editor);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(PreferencesWindow::exists());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(::Setup.WindowChecker, 0);
  EXPECT_FALSE(::Setup.IsNewSetup);
  EXPECT_TRUE(w->PrintTimer()->isActive());
  w->controller().disarm();

  // File > New keeps the record and opens the editor for a new process, so
  // the new process gets the chroma defaults too.
  ::Setup.PrinterName = "kept";
  ::Setup.ChromaDropOff = 0.5;
  ASSERT_TRUE(fromMenu(w, "FileNew"));
  ASSERT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(::Setup.PrinterName, "kept");
  EXPECT_TRUE(::Setup.IsNewSetup);
  EXPECT_FALSE(PreferencesWindow::existing()->newChromaSetup());
  // Shows the overwrite: the 0.5 set just before is replaced by the default, while PrinterName
  // above keeps its value.
  EXPECT_EQ(::Setup.ChromaDropOff, -1);
  EXPECT_EQ(PreferencesWindow::existing()->height(), 435);
  // Ok with no print size chosen is refused; Cancel leaves.
  testsupport::click(PreferencesWindow::existing()->SavePrefsBtn());
  EXPECT_TRUE(PreferencesWindow::exists());
  EXPECT_TRUE(dialogs.texts().contains("You haven't selected your print size."))
      << dialogs.texts().join("|").toStdString();
  testsupport::click(PreferencesWindow::existing()->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(PreferencesWindow::exists());
  EXPECT_TRUE(w->PrintTimer()->isActive());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, UpdateNoticeFromTheHostAndItsDownload) {
  UpdateHost host;
  host.answers["/xml/who.txt"] = Answer{200, "brisolaupdatesok"};
  host.answers["/xml/brisola.xml"] = Answer{200, "<?xml version=\"1.0\"?><r><version>1.6</version></r>"};
  // Has to be set before the window is created, because its opening already starts a check that
  // needs this address.
  qputenv("BRISOLA_UPDATE_BASE", host.base().toUtf8());
  UrlRecorder urls;
  MainWindow* w = shownMainWindow();  // its opening starts one check
  QTRY_VERIFY_WITH_TIMEOUT(w->UpdateText()->isVisible(), 10000);
  // A later check that finds nothing newer leaves the notice up.
  host.answers["/xml/brisola.xml"] = Answer{200, "<?xml version=\"1.0\"?><r><version>1.5.0</version></r>"};
  const int before = host.requested.size();
  ASSERT_TRUE(fromMenu(w, "HelpCheckForUpdates"));
  // One check asks for two files, who.txt and brisola.xml, hence two more requests than before.
  QTRY_VERIFY_WITH_TIMEOUT(host.requested.size() >= before + 2, 10000);
  // A request seen by the host does not mean that its answer has been handled. The short wait
  // gives the window time to act on it, so that a notice wrongly taken down would be noticed.
  QTest::qWait(100);
  EXPECT_TRUE(w->UpdateText()->isVisible());
  testsupport::click(w->UpdateText());
  EXPECT_EQ(urls.urls, QStringList({host.base() + "/downloads/brisolamacos.zip"}));
}

TEST_F(MainWindowTest, HeartbeatRunsProcessingPassesAndPausesForTheEditor) {
  MainWindow* w = shownMainWindow();
  QSignalSpy finished(&w->controller(), &ProcessingController::passFinished);
  // Longer than the timer's interval of 250 ms, so a timer that was already armed would have fired
  // by now.
  QTest::qWait(400);
  EXPECT_EQ(finished.count(), 0);  // nothing before the timer is armed
  w->armPrintTimer();
  QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 5000);  // pass after pass
  // The editor opens: a firing already armed may still start one pass; the
  // pass that ends then leaves the timer off. File > New by its shortcut.
  testsupport::key(w, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(::Setup.WindowChecker, 1);
  QTest::qWait(400);
  QTRY_VERIFY_WITH_TIMEOUT(!w->controller().passRunning(), 5000);
  // Read only once no pass is running, so the count is final. The 600 ms that follow cover two
  // intervals, enough for a timer still active to add to it.
  const int seen = finished.count();
  EXPECT_FALSE(w->PrintTimer()->isActive());
  QTest::qWait(600);
  EXPECT_EQ(finished.count(), seen);
  // Leaving the editor re-arms it; passes go on.
  testsupport::click(PreferencesWindow::existing()->CancelPrefsBtn());
  QTRY_VERIFY_WITH_TIMEOUT(finished.count() > seen, 5000);
  // Disarming only prevents new passes; the one under way is waited for, so that it does not
  // outlive the test.
  w->controller().disarm();
  QTRY_VERIFY_WITH_TIMEOUT(!w->controller().passRunning(), 5000);
}

TEST_F(MainWindowTest, QuitAndCloseEndTheProgramWithExitCodeZero) {
  MainWindow* w = shownMainWindow();
  // The program's event loop with the operator's `act`; an act that ends
  // nothing ends the loop with 99 after a while instead of hanging.
  auto exitCodeAfter = [](std::function<void()> act) {
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(99); });
    giveUp.start(10000);
    // Runs the act from inside the event loop. Called before exec(), a request to quit would have
    // no loop to end and would be lost.
    QTimer::singleShot(0, act);
    return QApplication::exec();
  };
  // File > Quit by its shortcut, and by the menu.
  EXPECT_EQ(exitCodeAfter([w] { testsupport::key(w, Qt::Key_Q, Qt::ControlModifier); }), 0);
  // The result of fromMenu is not checked here: if the item could not be chosen, nothing would end
  // the loop and the exit code would be 99.
  EXPECT_EQ(exitCodeAfter([w] { fromMenu(w, "FileQuit"); }), 0);
  ASSERT_TRUE(fromMenu(w, "WindowShowErrorLog"));  // the error log is open
  ASSERT_TRUE(WarningLog::instance()->isVisible());
  ASSERT_TRUE(testsupport::showActive(w));
  // The error log is still open, so this passes only if closing the main window ends the program
  // by itself, without waiting for the last window to close.
  EXPECT_EQ(exitCodeAfter([w] { testsupport::closeByWindowManager(w); }), 0);
}

#include "test_main_window.moc"

// Drives the window purely through the signals that other windows emit. The results are read right
// after each emit, without waiting, so the window has to react within the emit itself.
TEST_F(MainWindowTest, OtherWindowsReachItThroughTheShellSignals) {
  MainWindow* w = MainWindow::instance();
  WindowSignals& shell = WindowSignals::instance();
  emit shell.hideMainWindow();
  EXPECT_FALSE(w->isVisible());
  emit shell.showMainWindow();
  EXPECT_TRUE(w->isVisible());
  // Showing the window does not start processing; that takes the separate resumeProcessing signal.
  EXPECT_FALSE(w->PrintTimer()->isActive());
  emit shell.resumeProcessing();
  EXPECT_TRUE(w->PrintTimer()->isActive());
  // Stopped at once, before the event loop runs, so that no pass starts while the list is checked.
  w->PrintTimer()->stop();
  EXPECT_EQ(w->PrintListBox()->topLevelItemCount(), 0);
  addProcess("Later", true);
  emit shell.processListChanged();
  EXPECT_EQ(w->PrintListBox()->topLevelItemCount(), 1);
}
