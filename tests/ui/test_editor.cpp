// The settings editor against the program's real databases in a fresh home.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <clocale>
#include <memory>

#include "ProgramStart.h"
#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/Database.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/SpecialFolders.h"
#include "support/EditorDriving.h"
#include "support/EveryBytePictures.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/MenuBar1.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesLayout.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/facebook/FacebookWiring.h"
#include "ui/kit/KeyboardRules.h"

namespace {

using testsupport::click;
using testsupport::openStored;
using testsupport::showTab;
using testsupport::type;

// Drives the settings editor with clicks and keys, and checks both what its controls show and what
// its save leaves in the Setup, Facebook and e-mail databases. A test usually stores a process or
// opens a new one, works on the window, closes it by Ok or Cancel, and compares rows read before
// and after. The editor, its sign-in and the tests share the globals ::Setup and FBProperties, so
// many checks look at these as well as at the rows. Answers to dialogs must be queued before the
// press that opens them, and deferred deletions flushed before a test asks whether the editor
// still exists.
class EditorTest : public OpenProgramTest {
 protected:
  // The hook is static and its lambda holds this fixture's pointer, so it has to go before the
  // fixture does; a sign-in in a later test would otherwise count into a destroyed object.
  void TearDown() override {
    FBPropertiesRecord::GetTokenHook = nullptr;
    OpenProgramTest::TearDown();
  }

  // The Facebook sign-in as its window ends: with `token` when the operator
  // approved, without one when they gave up. It opens when "Post Photos To
  // Facebook" is ticked without a token; the editor hides meanwhile.
  void signInGives(const QString& token) {
    // The wiring goes in first and the hook is assigned after it, so the test's lambda is the one
    // in force whatever install() sets up.
    FacebookWiring::install();
    // The token is captured by value because the hook runs long after signInGives has returned.
    // Calling signInGives again replaces the hook, which is how a test turns a refused sign-in
    // into an approved one.
    FBPropertiesRecord::GetTokenHook = [this, token] {
      ++signIns_;
      // The token is in place before the signals go out, so a listener that reads FBProperties
      // sees the result. TokenParsed carries false for an empty token, and SignInClosed follows in
      // both cases.
      FBProperties.Token = token;
      emit FBPropertiesRecord::Events()->TokenParsed(!token.isEmpty());
      emit FBPropertiesRecord::Events()->SignInClosed();
    };
  }

  // Ticks "Post Photos To Facebook" and waits for the sign-in it opens
  // a moment later to have come back to the editor.
  void tickFacebookThroughTheSignIn(PreferencesWindow* e) {
    // A test may sign in more than once, so the wait below needs a count that has grown since this
    // tick, not merely one above zero.
    const int before = signIns_;
    showTab(e, 5);
    click(e->FBCheckBox());
    // The ASSERT macros need a void function, and a failure here leaves just this helper; callers
    // therefore check the token label or a later result themselves.
    ASSERT_TRUE(e->FBCheckBox()->isChecked());
    // Two conditions are needed: the hook has run, and the hidden editor is on screen again. The
    // count alone could be satisfied while the editor is still hidden, and the next click would
    // then miss it.
    ASSERT_TRUE(testsupport::waitFor([&] { return signIns_ > before && e->isVisible(); }));
    ASSERT_TRUE(testsupport::showActive(e));
  }

  // Ok, clicked; the editor it closes is gone.
  static void clickOk(PreferencesWindow* e) {
    // Nothing here asserts that the editor closed, because tests also use this helper for presses
    // that the checks refuse. The caller asks PreferencesWindow::exists() for the outcome it
    // expects.
    click(e->SavePrefsBtn());
    // deleteLater() normally takes effect when control returns to the event loop, which a test
    // body does not do by itself. A null receiver delivers the pending deletions of all objects,
    // so a closed editor is really destroyed before the next line runs.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void clickCancel(PreferencesWindow* e) {
    click(e->CancelPrefsBtn());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Takes `folder` as the process's folder through "Select Folder" and its
  // folder dialog.
  void selectFolder(PreferencesWindow* e, const QString& folder) {
    // The button sits on the first tab, so that tab is brought forward before the click. The path
    // is queued ahead of the click because the folder dialog takes its answer while the click is
    // being handled.
    showTab(e, 0);
    dialogs.queuePath(folder);
    click(e->SelectFolderBtn());
  }

  // A bare Setup row, inserted directly and without Facebook or e-mail rows. Tests use it where
  // just the name matters, for example to make the next free name "Settings 4" or to occupy a name
  // that will be typed.
  int addProcess(const QString& name) {
    SetupRecord r;
    r.ClearSet();
    r.SettingsName = name;
    r.Enabled = "True";
    r.PrintSize = "4x6";
    EXPECT_TRUE(App::BsSettingsDB->insertRecord("Setup", r.toRow()));
    // The row id belongs to the latest insert on this connection, so it is read before anything
    // else is inserted.
    return static_cast<int>(App::BsSettingsDB->lastInsertRowId());
  }

  // Rows that a test wrote straight into the database come before this call; searchdb() then runs
  // before the new process is opened, and the File > New test keeps the same order.
  PreferencesWindow* openNew() {
    MainWindow::instance()->searchdb();
    return testsupport::openNewProcess();
  }

  // A stored process whose values all differ from those of a new editor,
  // with its Facebook and e-mail rows.
  int addFullProcess(const QString& folder) {
    // Writes one row in each of three databases. The Setup row goes first because its id, turned
    // into text, is the ProcessID under which the Facebook and e-mail rows are stored and later
    // found.
    SetupRecord r;
    r.ClearSet();
    r.Enabled = "False";
    // Both kinds of quote are in the name, and again in the file prefix, so a value that was
    // pasted into an SQL statement rather than bound would break or change.
    r.SettingsName = "Booth \"A\" it's";
    r.PrintSize = "4x6 (4R)";
    r.PrintFolder = folder;
    r.PrintFolderName = QDir(folder).dirName();
    r.ChromaCheck = true;
    r.BorderCheck = true;
    r.WatermarkCheck = true;
    r.BorderLandscapeName = "bl.png";
    r.BorderPortraitName = "bp.png";
    r.ChromaLandscapeName = "cl.jpg";
    r.ChromaPortraitName = "cp.jpg";
    r.WatermarkLandscapeName = "wl.png";
    r.WatermarkPortraitName = "wp.png";
    r.BordersLandscape = png(QColor(200, 0, 0));
    // These bytes are no picture. The slot must show no thumbnail, yet Ok has to write the same
    // bytes back, which the comparison of whole rows checks.
    r.BordersPortrait = QByteArray("damaged bytes");
    // The two backdrops have swapped sides, 90 by 60 and 60 by 90, so a test can tell from the
    // width of a sample image which slot it was read from.
    r.ChromaLandscape = jpeg(90, 60);
    r.ChromaPortrait = jpeg(60, 90);
    r.WatermarkLandscape = png(QColor(0, 0, 200));
    r.WatermarkPortrait = png(QColor(0, 200, 0));
    r.Bleed = "12";
    r.MoveImages = false;
    r.ArchiveFolder = false;
    r.CompositeSave = true;  // posting with a token saves composites
    r.PrinterName = "PDF";
    r.WinPrintID = "1";
    r.PrinterSetupSettings = "cGFnZQ==";
    r.ColorAdjustCheck = true;
    r.graychecker = true;
    r.brightnesssliderval = -35;
    r.contrastsliderval = 20;
    r.RedSliderval = 100;
    r.GreenSliderVal = -200;
    r.BlueSliderVal = 7;
    r.Saturationsliderval = 900;
    r.PrintImage = true;
    r.PrintInterrupt = true;
    r.WatermarkSave = true;
    r.EvenBorder = true;
    r.FileNameAppend = true;
    r.FilePrefix = "pre'\"";
    r.FileSuffix = "suf";
    r.PrintFileName = true;
    r.IncludeExtension = true;
    r.AutoLevelsCheck = true;
    r.AutoIncrement = true;
    // Kept as text: the leading zeros are part of the value, and a trip through a number would
    // turn "0045" into "45".
    r.Autoincrementstartvalue = "0045";
    r.PrintDuplicate = true;
    r.PrintDuplicateCount = "3";
    r.UsePNGFormat = true;
    r.TextAlign = "Right";
    r.CyanVal = 10;
    r.MagentaVal = 20;
    r.YellowVal = 30;
    r.BoldVal = true;
    r.ItalicVal = true;
    r.FontSize = "40";
    r.TextBackingVal = false;
    // value(1) gives an empty string rather than stopping the program when fewer than two font
    // families are installed. Row 0 of the font menu is "Select Font...", so the family at index 1
    // goes with the selection value 2 set below.
    r.TypeFontName = QFontDatabase::families().value(1);
    r.FontSelectionVal = 2;
    r.FBPost = true;
    r.EmailSend = true;
    r.PortraitCrop = true;
    r.LandscapeCrop = true;
    r.QRAppendName = true;
    r.QRCorrectionValue = "Q";
    r.QRDotSize = 5;
    r.QRMarginSize = 3;
    r.QRPrintOn = true;
    r.QRStringVal = "line one\nline \"two\"";
    // A quarter and minus a half are exact in binary, so they can be compared with == after the
    // round trip. They also have decimals, which the run under a German locale needs, and -0.5
    // differs from the default of -1 that a new process gets.
    r.ChromaColorMin = 0.25;
    r.ChromaDropOff = -0.5;
    r.ChromaBlur = 2;
    // The inches that belong to the 4x6 preset. A later test deletes the preset and expects these
    // very numbers to survive an Ok.
    r.PInchH = 4;
    r.PInchW = 6;
    r.PrintMainTopOffset = 12;
    r.PrintMainLeftOffset = -3;
    r.PrintMainBleed = 20;
    qint32 id = 0;
    EXPECT_TRUE(ProcessStore::insertProcess(r, &id).ok());
    FBPropertiesRecord fb;
    fb.APIKey = "api-secret";
    fb.ClientID = "client";
    fb.SecretKey = "secret-key";
    fb.Token = "token-secret";
    fb.FBAcctName = "acct";
    fb.AlbumID = "album";
    fb.IsAlbum = true;
    fb.FBAskToPost = true;
    fb.IsPage = true;
    fb.PageToken = "page-secret";
    EXPECT_TRUE(ProcessStore::saveFacebook(QString::number(id), fb).ok());
    // The e-mail fields are members of the same record type but are saved to their own database,
    // so a second record carries them. SSL off and port 587 differ from a new editor's ticked box
    // and 465, so a field left unfilled would show.
    SetupRecord mail;
    mail.EmailToField = "guest@example.org";
    mail.EmailFromField = "booth@example.org";
    mail.EmailSubject = "Your photo";
    mail.EmailBody = "Enjoy\nthe day";
    mail.EmailSSL = false;
    mail.EmailUserName = "booth";
    mail.EmailPassword = "mail-secret";
    mail.EmailSMTPServer = "127.0.0.1";
    mail.EmailSMTPPort = "587";
    EXPECT_TRUE(ProcessStore::saveEmail(QString::number(id), mail).ok());
    return id;
  }

  // A solid 30 by 20 picture. The buffer writes the encoded file into `out`, which is declared
  // before it and therefore outlives it.
  static QByteArray png(const QColor& c) {
    QImage img(30, 20, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
  }
  // RGB32 is used because JPEG stores no transparency. The size is a parameter so that the same
  // helper can make the small backdrops and the 2400 by 1600 one of the decoding test.
  static QByteArray jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 180, 0));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return out;
  }

  // Every column of a row as text (blobs as their bytes), secrets resolved.
  static std::map<QString, QByteArray> rowOf(platform::Database& db, const QString& sql,
                                             const QVariantList& v) {
    std::map<QString, QByteArray> out;
    // Just the first row is read, so the queries passed in select by a key. A failed query and a
    // missing row both give an empty map; a test that expects a row should assert that the map is
    // not empty, or two empty maps would compare equal.
    platform::RecordSet rs = db.select(sql, v);
    if (!rs.isValid() || rs.eof()) return out;
    for (const QString& name : rs.fieldNames()) {
      const QString text = rs.text(name);
      // Secret columns hold a reference to an entry in the credential store. Resolving it lets two
      // rows compare equal when the secret is the same even if the reference is not. Other columns
      // are taken as raw bytes, so pictures do not pass through a text conversion.
      out[name] = platform::credentials::isReference(text) ? platform::credentials::resolve(text).toUtf8()
                                                           : rs.bytes(name);
      // Overwrites the entry just made, so that null and the empty string stay apart: a new
      // process has "<null>" for PageToken but "" for APIKey.
      if (rs.isNull(name)) out[name] = "<null>";
    }
    return out;
  }

  // A member and not a free function, because it needs the fixture's dialogs, store and folder,
  // and two tests run it, one of them under another locale.
  void storedProcessRoundTrip();

  // Each test gets its own directory for watch folders; it is removed with the fixture.
  QTemporaryDir home_;
  // Counts sign-ins that have run through the hook; tickFacebookThroughTheSignIn waits for it to
  // grow.
  int signIns_ = 0;
};

// True when no pixel of the widget lies in a frame of 502 by 501, the editor's width and its
// greatest height. A widget whose left edge is at 502 is outside, one at 501 still shows a column.
// The frame does not follow the current tab: on a tab 435 high, a control at 450 still counts as
// inside.
bool outside(const QWidget* w, QWidget* window) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return r.left() >= 502 || r.bottom() < 0 || r.top() >= 501 || r.right() < 0;
}

}  // namespace

// A new process opened beside three stored ones. The test pins the control table, the defaults,
// the height of every tab and the visibility of one canvas as the tabs change.
TEST_F(EditorTest, NewProcessOpensBuiltFromTheTables) {
  for (const char* name : {"Settings 1", "Settings 2", "Settings 3"}) addProcess(name);
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle(), QString::fromUtf8("Brisola\u2122 Preferences"));
  EXPECT_EQ(e->size(), QSize(502, 435));
  EXPECT_EQ(e->TabPanel1()->value(), 0);
  EXPECT_EQ(e->SettingsNameText()->text(), "Settings 4");
  EXPECT_FALSE(MainWindow::instance()->isVisible());
  // The marker is 1 while the editor is open; the tests that close it by Ok or Cancel expect 0
  // again.
  EXPECT_EQ(::Setup.WindowChecker, 1);

  // Every object of the table, found by its name, of its kind.
  int found = 0, offFrame = 0;
  // The lookup goes by object name through all descendants, so a control moved into another
  // container is still found. A missing one stops the test at once and names the row.
  for (const kit::ControlRow& row : editor::controlRows()) {
    QObject* o = e->findChild<QObject*>(QString::fromUtf8(row.name));
    ASSERT_NE(o, nullptr) << row.name;
    ++found;
    // Rows that are not widgets, such as timers, have no geometry and drop out of this count,
    // although they were counted as found.
    if (auto* w = qobject_cast<QWidget*>(o)) offFrame += outside(w, e) ? 1 : 0;
  }
  // The loop stops at the first missing object, so once it is through, this number is simply the
  // length of the table. Adding or removing a control changes it, and the number outside the frame
  // may change with it.
  EXPECT_EQ(found, 249);
  EXPECT_EQ(offFrame, 62);
  const std::pair<QTimer*, int> timers[] = {{e->Timer1(), 1000},
                                            {e->Timer2(), 100},
                                            {e->Timer3(), 100},
                                            {e->TokenTimer(), 1000},
                                            {e->FBSelectTimer(), 100}};
  // The timers must exist with their intervals set but stand still: opening the editor alone
  // starts none of these five.
  for (auto [t, ms] : timers) {
    EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    EXPECT_EQ(t->interval(), ms);
  }
  EXPECT_EQ(e->GroupBox2()->title(), " Borders  ");
  EXPECT_EQ(e->ChromaSampleCanvas()->size(), QSize(261, 202));
  QStringList levels, formats;
  // The menu offers no "L", which is why a stored "L" has to be shown as something else; the test
  // of odd stored values covers that.
  for (int i = 0; i < e->CorrectionLevel()->count(); ++i) levels << e->CorrectionLevel()->itemText(i);
  for (int i = 0; i < e->FormatVal()->count(); ++i) formats << e->FormatVal()->itemText(i);
  EXPECT_EQ(levels, QStringList({"M", "Q", "H"}));
  EXPECT_EQ(formats.size(), 40);
  EXPECT_EQ(formats.first(), "1");
  EXPECT_EQ(formats.last(), "40");
  EXPECT_EQ(e->PasswordField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(e->SMTPPortField()->text(), "465");
  EXPECT_TRUE(e->SSLCHeckbox()->isChecked());
  EXPECT_EQ(e->PrintSizePop()->currentText(), "Select Size...");
  EXPECT_EQ(e->PrinterPop()->itemText(0), "Select a Printer...");
  EXPECT_EQ(e->FontMenu()->currentText(), "Select Font...");
  EXPECT_EQ(e->FontSizeField()->text(), "22");
  EXPECT_TRUE(e->AlignCenterBtn()->isChecked());
  // The new process got the chroma defaults, in their shortest form.
  EXPECT_EQ(platform::numberText(::Setup.ChromaColorMin), "0.1775956284153005");
  EXPECT_EQ(::Setup.ChromaSaturationMax, 1);
  EXPECT_EQ(::Setup.ChromaDropOff, -1);

  // Tabs: the window's height per tab, Ok and Cancel 40 above its bottom.
  const int heights[] = {435, 435, 483, 501, 501, 268, 435, 288};
  // Every tab is visited once, out of order, so a height left over from a neighbouring tab would
  // show. Worked through for tab 5: the window is 268 high, so Ok stands at y 228 and Cancel
  // beside it at the same height.
  for (int tab : {7, 2, 0, 1, 3, 4, 5, 6}) {
    showTab(e, tab);
    EXPECT_EQ(e->size(), QSize(502, heights[tab])) << tab;
    EXPECT_EQ(e->SavePrefsBtn()->geometry().topLeft(), QPoint(391, heights[tab] - 40)) << tab;
    EXPECT_EQ(e->CancelPrefsBtn()->geometry().topLeft(), QPoint(291, heights[tab] - 40)) << tab;
  }
  showTab(e, 7);
  EXPECT_FALSE(e->Canvas1()->isHidden());
  // Tab 2 leaves the canvas as it finds it. Coming from tab 7 it stays shown, tab 0 hides it, and
  // on returning to tab 2 it stays hidden, so the result depends on the tab visited before.
  showTab(e, 2);
  EXPECT_FALSE(e->Canvas1()->isHidden());
  showTab(e, 0);
  EXPECT_TRUE(e->Canvas1()->isHidden());
  showTab(e, 2);
  EXPECT_TRUE(e->Canvas1()->isHidden());
}

// Opens a stored process, checks every control, presses Ok and compares
// the rows with what was stored.
void EditorTest::storedProcessRoundTrip() {
  // The folder has to exist on disk: Ok refuses to save a process whose watch folder is gone.
  QDir(home_.path()).mkdir("watch");
  const QString folder = home_.filePath("watch");
  const int id = addFullProcess(folder);
  const QString pid = QString::number(id);
  const QString rowSql = "SELECT * FROM Setup WHERE ID = ?";
  const QString settingsSql = "SELECT * FROM Settings WHERE ProcessID = ?";
  // The three snapshots are taken before the editor opens, so they also catch a change made by
  // merely opening it. Setup is keyed by the number, the other two databases by the same id as
  // text.
  const auto before = rowOf(*App::BsSettingsDB, rowSql, {id});
  const auto fbBefore = rowOf(*App::FBSettingsDB, settingsSql, {pid});
  const auto mailBefore = rowOf(*App::EmailSettingsDB, settingsSql, {pid});
  // Saving unchanged secrets must not leave extra entries in the credential store, so their number
  // is compared again after Ok.
  const int secretsBefore = store_->size();

  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  // A process that deletes its originals says so while it opens.
  EXPECT_EQ(dialogs.texts(), QStringList({"Caution!\nYour images will be deleted once printed."}));
  // The caution belongs to opening. It is cleared here so that the check after Ok sees the boxes
  // of Ok alone.
  dialogs.clear();
  // The filling, control by control.
  EXPECT_EQ(e->SettingsNameText()->text(), "Booth \"A\" it's");
  EXPECT_EQ(e->PrintFolderText()->text(), "watch");
  EXPECT_TRUE(e->chromacheckbox()->isChecked());
  EXPECT_TRUE(e->BorderCheckbox()->isChecked());
  EXPECT_TRUE(e->WatermarkPrintsCheck()->isChecked());
  EXPECT_EQ(e->BorderLandscapeText()->text(), "bl.png");
  EXPECT_EQ(e->ChromaPortraitText()->text(), "cp.jpg");
  EXPECT_EQ(e->WatermarkPortraitText()->text(), "wp.png");
  EXPECT_EQ(e->BleedField()->text(), "12");
  EXPECT_FALSE(e->ArchiveFolderCheckbox()->isChecked());
  EXPECT_TRUE(e->CompositeSaveCheckbox()->isChecked());
  // The stored record was given no value for this slider, yet the editor shows 10 and Ok writes
  // 10. That is why the Shrink column is left out of the comparison below and checked on its own.
  EXPECT_EQ(e->WhiteSpaceSlider()->value(), 10);
  EXPECT_TRUE(e->ColorAdjustCheck()->isChecked());
  EXPECT_TRUE(e->grayscalecheck()->isChecked());
  EXPECT_EQ(e->brightnessslider()->value(), -35);
  EXPECT_EQ(e->TextFieldBrightness()->text(), "-35");
  EXPECT_EQ(e->contrastslider()->value(), 20);
  EXPECT_EQ(e->RedChannelSlider()->value(), 100);
  EXPECT_EQ(e->GreenChannelSlider()->value(), -200);
  EXPECT_EQ(e->GreenTextField()->text(), "-200");
  EXPECT_EQ(e->BlueChannelSlider()->value(), 7);
  EXPECT_EQ(e->Saturationslider()->value(), 900);
  EXPECT_EQ(e->TextFieldSaturation()->text(), "900");
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(e->PrintInterruptCheckbox()->isChecked());
  EXPECT_TRUE(e->WatermarkSaveCheckbox()->isChecked());
  EXPECT_TRUE(e->EvenBorderscheckbox()->isChecked());
  EXPECT_TRUE(e->AppendFileNameCheckbox()->isChecked());
  // The prefix and suffix can be edited because the stored process appends to file names; with
  // that option off the same fields are filled but disabled.
  EXPECT_TRUE(e->PrefixTextField()->isEnabled());
  EXPECT_EQ(e->PrefixTextField()->text(), "pre'\"");
  EXPECT_EQ(e->SuffixTextField()->text(), "suf");
  EXPECT_TRUE(e->PrintFileNameBox()->isChecked());
  EXPECT_TRUE(e->IncludeExtensionBox()->isChecked());
  EXPECT_TRUE(e->IncludeExtensionBox()->isEnabled());
  EXPECT_TRUE(e->AutoLevelsCheckBox()->isChecked());
  EXPECT_TRUE(e->AutoIncrementCheckBox()->isChecked());
  EXPECT_EQ(e->AutoIncrementTextField()->text(), "0045");
  EXPECT_TRUE(e->PrintDuplicateCheckBox()->isChecked());
  EXPECT_EQ(e->PrintDuplicateField()->text(), "3");
  EXPECT_TRUE(e->QTExtendedCheckbox()->isChecked());
  EXPECT_TRUE(e->FBCheckBox()->isChecked());
  EXPECT_TRUE(e->FacebookGroup()->isEnabled());
  EXPECT_EQ(e->FontMenu()->itemText(0), "Select Font...");
  EXPECT_EQ(e->FontMenu()->currentIndex(), 2);
  EXPECT_TRUE(e->AlignRightBtn()->isChecked());
  EXPECT_FALSE(e->AlignCenterBtn()->isChecked());
  // The pressed state is also told by the icon, whose name the button carries in a property, so
  // both have to follow the stored value.
  EXPECT_EQ(e->AlignRightBtn()->property("iconName").toString(), "right_align_on_icon");
  EXPECT_EQ(e->CyanSlider()->value(), 10);
  EXPECT_EQ(e->MagentaSlider()->value(), 20);
  EXPECT_EQ(e->YellowSlider()->value(), 30);
  EXPECT_TRUE(e->BoldBtn()->isChecked());
  EXPECT_EQ(e->BoldBtn()->property("iconName").toString(), "bold_on_icon");
  EXPECT_FALSE(e->UnderlineBtn()->isChecked());
  EXPECT_TRUE(e->ItalicBtn()->isChecked());
  EXPECT_EQ(e->FontSizeField()->text(), "40");
  EXPECT_FALSE(e->TextBackingCheck()->isChecked());
  // Thumbnails: 55 x 55, none for the damaged slot; full chroma backdrops.
  EXPECT_EQ(e->BorderLandscapeCanvas()->backdrop().size(), QSize(55, 55));
  EXPECT_TRUE(e->BorderPortraitCanvas()->backdrop().isNull());
  EXPECT_EQ(e->ChromaLandscapeCanvas()->backdrop().size(), QSize(55, 55));
  EXPECT_EQ(e->watermarkPortraitCanvas()->backdrop().size(), QSize(55, 55));
  ASSERT_TRUE(e->LandscapeSampleImage);
  // A backdrop this small keeps its own width of 90 as the sample image; a much larger one is
  // reduced while it is decoded, as a later test checks.
  EXPECT_EQ(e->LandscapeSampleImage->width(), 90);
  EXPECT_EQ(e->WhitespaceFrameCanvas()->backdrop().size(), QSize(104, 69));
  // The Open handlers' part.
  EXPECT_EQ(e->CorrectionLevel()->currentText(), "Q");
  EXPECT_EQ(e->DotSizeText()->text(), "5");
  EXPECT_EQ(e->MarginSizeText()->text(), "3");
  EXPECT_TRUE(e->QRPrintOnCheckBox()->isChecked());
  EXPECT_TRUE(e->QRGroupBox()->isEnabled());
  EXPECT_TRUE(e->QRAppendNameCheckbox()->isChecked());
  EXPECT_EQ(e->ValueText()->toPlainText(), "line one\nline \"two\"");
  EXPECT_EQ(e->ToFieldText()->text(), "guest@example.org");
  EXPECT_EQ(e->BodyFieldText()->toPlainText(), "Enjoy\nthe day");
  EXPECT_EQ(e->PasswordField()->text(), "mail-secret");
  EXPECT_EQ(e->SMTPPortField()->text(), "587");
  EXPECT_FALSE(e->SSLCHeckbox()->isChecked());
  EXPECT_TRUE(e->EmailSendCheckbox()->isChecked());
  EXPECT_TRUE(e->ServerSettingsGroup()->isEnabled());
  EXPECT_EQ(e->PrintSizePop()->currentText(), "4x6 (4R)");
  {
    // The menu holds the rule's rows: the stored size, the presets between
    // two separators, "Add/Remove...".
    QStringList presets;
    platform::RecordSet rs = App::PaperSizeDB->select("SELECT Name FROM Paper");
    // The presets are read from the database and not spelled out, so the comparison keeps working
    // when the list of paper sizes changes. The assertion after it makes sure that the stored size
    // is really among them.
    for (; rs.isValid() && !rs.eof(); rs.moveNext()) presets << rs.text("Name");
    ASSERT_TRUE(presets.contains("4x6 (4R)"));
    PopupMenu* size = e->PrintSizePop();
    QList<editor::rules::MenuRow> shown;
    // Qt marks a combo box separator by the text "separator" in its accessible description role.
    // Reading that role turns the visible menu back into the rows that the rule returns, so the
    // two lists can be compared whole, order included.
    for (int i = 0; i < size->count(); ++i)
      shown << editor::rules::MenuRow{
          size->itemText(i), size->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"};
    EXPECT_EQ(shown, editor::rules::printSizeRows(false, "4x6 (4R)", presets));
  }
  EXPECT_TRUE(e->LandScapeCropCheckbox()->isChecked());
  EXPECT_TRUE(e->PortraitCropCheckbox()->isChecked());
  // The token itself is not in this label: it says "Loaded" in green when there is one and "Not
  // Set" in red when there is none.
  EXPECT_EQ(e->accesstokentxt()->text(), "Loaded");
  EXPECT_EQ(e->accesstokentxt()->palette().color(QPalette::WindowText), QColor(33, 245, 33));
  EXPECT_TRUE(e->PageCheckbox()->isChecked());
  EXPECT_TRUE(e->AlbumCheckbox()->isChecked());
  EXPECT_TRUE(e->OptOutCheckbox()->isChecked());
  EXPECT_EQ(e->CustomTokenField()->text(), "token-secret");
  EXPECT_EQ(e->PostToAcct()->text(), "acct");
  EXPECT_EQ(e->FBAppIDText()->text(), "client");
  EXPECT_TRUE(e->StaticText37()->text().contains("\nBy default, Brisola"));

  // Ok: the rows are written back as they were.
  clickOk(e);
  EXPECT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
  auto after = rowOf(*App::BsSettingsDB, rowSql, {id});
  ASSERT_FALSE(after.empty());
  // The loop runs over the columns of the old row, so a column that has vanished from the new one
  // compares as empty. Naming the column in the message saves searching some dozens of values.
  for (const auto& [column, value] : before) {
    if (column == "Shrink") continue;
    EXPECT_EQ(after[column], value) << column.toStdString();
  }
  EXPECT_EQ(after["Shrink"], "10");
  EXPECT_EQ(rowOf(*App::FBSettingsDB, settingsSql, {pid}), fbBefore);
  EXPECT_EQ(rowOf(*App::EmailSettingsDB, settingsSql, {pid}), mailBefore);
  // Same number of secrets as before: the save has neither dropped an entry nor left a second copy
  // of one.
  EXPECT_EQ(store_->size(), secretsBefore);
  EXPECT_EQ(::Setup.WindowChecker, 0);
  EXPECT_TRUE(MainWindow::instance()->PrintTimer()->isActive());
  // With the editor closed, the token and the mail password are no longer held in the globals,
  // although both are still stored for the process.
  EXPECT_TRUE(FBProperties.Token.isEmpty());
  EXPECT_TRUE(::Setup.EmailPassword.isEmpty());
}

TEST_F(EditorTest, AStoredProcessFillsEveryControlAndOkKeepsItsRows) { storedProcessRoundTrip(); }

// A decimal comma must not find its way into stored numbers such as 0.25 or -0.5, nor be expected
// when they are read. The C library's locale and Qt's default are separate settings, so both are
// switched; the machine needs de_DE.UTF-8 installed.
TEST_F(EditorTest, AStoredProcessRoundTripsUnderAGermanLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Makes sure that the switch took effect; without it the round trip could pass while still
  // running under a decimal point.
  ASSERT_EQ(QLocale().decimalPoint(), ",");
  storedProcessRoundTrip();
  // Both settings belong to the whole process and would carry over into later tests. A failed
  // ASSERT inside the round trip returns from that function alone, so these two lines still run.
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, "C");
}

// A new editor has printing, e-mail and Facebook off, so the first check that can complain is the
// one for the print size. The refusal leaves the window open, which lets the same test try Escape.
TEST_F(EditorTest, ReturnRunsTheOkCheck) {
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testsupport::showActive(e));
  testsupport::key(e, Qt::Key_Return);
  EXPECT_EQ(dialogs.texts(), QStringList({"You haven't selected your print size."}));
  EXPECT_TRUE(PreferencesWindow::exists());
  testsupport::key(e, Qt::Key_Escape);  // Escape is Cancel
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(PreferencesWindow::exists());
}

// A plain file stands at the desktop folder's path, so no directory can be made there or below it.
// Accepting the offer of a folder must then end the press with a message and without a row.
TEST_F(EditorTest, ADesktopFolderThatCannotBeMadeStopsThePress) {
  const QString desktop = platform::desktopFolder();
  // The parent must exist for the file to be created, and a desktop folder already there has to be
  // removed first, since a file cannot take the name of an existing directory.
  QDir().mkpath(QFileInfo(desktop).absolutePath());
  QDir(desktop).removeRecursively();
  QFile blocker(desktop);  // a file where the desktop folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  // Columns of a record set are numbered from 1, so text(1) is the count itself.
  const int before = App::BsSettingsDB->select("SELECT count(*) FROM Setup").text(1).toInt();
  // The size is chosen so that the press passes that check and reaches the question about the
  // folder; button 0, queued next, answers it with Yes.
  ASSERT_TRUE(testsupport::choose(e->PrintSizePop(), "4x6 (4R)"));
  dialogs.queueButton(0);
  click(e->SavePrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogs.texts().last(), "A folder could not be created on your Desktop.");
  EXPECT_TRUE(::Setup.PrintFolder.isEmpty());
  // The press stopped there: the editor stays and nothing was saved.
  EXPECT_TRUE(PreferencesWindow::exists());
  EXPECT_EQ(App::BsSettingsDB->select("SELECT count(*) FROM Setup").text(1).toInt(), before);
  // The blocking file is taken away again, so the path is free for whatever uses this home next.
  QFile::remove(desktop);
}

// The inches are looked up by the preset's name when a process is saved. With the preset gone the
// lookup finds nothing, and the row must keep its old 4 and 6 while the operator is told.
TEST_F(EditorTest, AnUpdateWithADeletedPresetKeepsThePreviousPageSize) {
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));
  // Deleted after the process was stored and before it is opened, so the process still names a
  // size that the paper table no longer has.
  ASSERT_TRUE(App::PaperSizeDB->execute("DELETE FROM Paper WHERE Name = ?", {"4x6 (4R)"}));
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  clickOk(e);
  EXPECT_TRUE(dialogs.texts().contains("There was a problem saving your page size"));
  platform::RecordSet rs = App::BsSettingsDB->select("SELECT PInchH, PInchW FROM Setup WHERE ID = ?", {id});
  EXPECT_EQ(rs.text(1), "4");
  EXPECT_EQ(rs.text(2), "6");
}

// One text field and one tick box are changed first, so that a write made on every edit would be
// noticed as well as one made on closing.
TEST_F(EditorTest, CancelWritesNothing) {
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));
  const auto before = rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id});
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  type(e->SettingsNameText(), "changed");
  showTab(e, 2);
  click(e->BorderCheckbox());
  // Proves that the click reached the box; otherwise an unchanged row would say nothing about
  // Cancel.
  ASSERT_FALSE(e->BorderCheckbox()->isChecked());
  clickCancel(e);
  EXPECT_FALSE(PreferencesWindow::exists());
  EXPECT_EQ(rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id}), before);
  EXPECT_EQ(::Setup.WindowChecker, 0);
  EXPECT_FALSE(::Setup.BorderCheck);  // the record was reset
  EXPECT_TRUE(MainWindow::instance()->isVisible());
  EXPECT_TRUE(MainWindow::instance()->PrintTimer()->isActive());
}

// The editor asks the main window for everything through the shell's signals:
// it is hidden while the editor is open, shown again and processing resumed
// when it closes, and the list read again after Ok. Whether the process is
// new is the opener's argument; only a new one gets the chroma defaults.
TEST_F(EditorTest, TheEditorReachesTheMainWindowOnlyThroughTheShellSignals) {
  WindowSignals& shell = WindowSignals::instance();
  // The spies are in place before the first opening, so their counts run over the whole test. The
  // expected numbers below are therefore totals: the second opening makes hidden 2, not 1.
  QSignalSpy hidden(&shell, &WindowSignals::hideMainWindow);
  QSignalSpy shown(&shell, &WindowSignals::showMainWindow);
  QSignalSpy resumed(&shell, &WindowSignals::resumeProcessing);
  QSignalSpy listed(&shell, &WindowSignals::processListChanged);
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));

  // A stored process keeps its own chroma values.
  PreferencesWindow* e = openStored(id);
  EXPECT_EQ(hidden.count(), 1);
  // False for a stored process, which must keep its own -0.5 where a new one would be given -1.
  EXPECT_FALSE(e->newChromaSetup());
  EXPECT_EQ(::Setup.ChromaDropOff, -0.5);
  clickCancel(e);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(resumed.count(), 1);
  // After a Cancel the list still matches the database, so it is not read again; showing the main
  // window and resuming the processing are needed either way.
  EXPECT_EQ(listed.count(), 0);  // Cancel changed no process

  // Ok: the list is read again, the main window shown, processing resumed
  // once the rows are written.
  e = openStored(id);
  EXPECT_EQ(hidden.count(), 2);
  clickOk(e);
  EXPECT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  EXPECT_EQ(listed.count(), 1);
  EXPECT_EQ(shown.count(), 2);
  EXPECT_EQ(resumed.count(), 2);

  // A new process: the first preview gives it the chroma defaults, once.
  ::Setup.ClearSet();
  ::Setup.IsNewSetup = true;
  ::Setup.ChromaDropOff = 0.5;
  // Opened directly and not through the main window, so the argument alone decides that the
  // process is new. The first preview runs while the editor opens and uses the flag up, which is
  // why it already reads false on the next line.
  e = PreferencesWindow::instance(/*newChromaSetup=*/true);
  EXPECT_FALSE(e->newChromaSetup());
  EXPECT_EQ(::Setup.ChromaDropOff, -1);
  ::Setup.ChromaDropOff = 0.5;
  // The value was set to 0.5 by hand just before. A second preview must leave it there; if the
  // flag were still set, the defaults would overwrite the operator's choice at every redraw.
  e->ChromaCall();
  EXPECT_EQ(::Setup.ChromaDropOff, 0.5);
}

// Each tab once, drawn; on Xvfb the pictures are kept in <build>/artifacts.
TEST_F(EditorTest, ScreensOfEveryTab) {
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  // The order is that of the tab indexes, since the loop uses the same number for the tab and for
  // the name of its picture.
  const char* names[] = {"general", "text", "border", "chroma", "color", "facebook", "email", "qr"};
  for (int tab = 0; tab < 8; ++tab) {
    showTab(e, tab);
    // Lets pending layout and paint events run before the window is grabbed, so the picture shows
    // the tab as it settles.
    QApplication::processEvents();
    const QImage shot = e->grab().toImage();
    // grab() returns device pixels, so this equality expects a display with a scale factor of 1.
    EXPECT_EQ(shot.size(), e->size());
    EXPECT_TRUE(shot.save(dir + "/editor-" + names[tab] + ".png"));
  }
}

namespace {

// Labels are coloured through WindowText and push buttons through ButtonText, so the role has to
// fit the kind of widget.
QColor textColour(QWidget* w, QPalette::ColorRole role = QPalette::WindowText) {
  return w->palette().color(role);
}

// Gives the first column of the first row as a number. A query that fails or returns no row gives
// -1, which cannot be mistaken for a count of 0.
int rows(platform::Database& db, const QString& sql, const QVariantList& v = {}) {
  platform::RecordSet rs = db.select(sql, v);
  return rs.isValid() && !rs.eof() ? rs.text(1).toInt() : -1;
}

}  // namespace

// Each round satisfies one more check and leaves the earlier ones satisfied, so each press gets
// exactly one check further. The order is printer, e-mail addresses, Facebook token, print size,
// folder, and a refused press shows one message and goes no further.
TEST_F(EditorTest, OkChecksInOrderThenInsertsTheProcessWithItsRows) {
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  const int before = rows(*App::BsSettingsDB, "SELECT count(*) FROM Setup");
  // The recorded texts are cleared first, so what is compared after a press is the output of that
  // press alone.
  auto pressOk = [&] {
    dialogs.clear();
    clickOk(e);
  };

  // 1. Printing without a printer.
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  pressOk();
  EXPECT_EQ(dialogs.texts(), QStringList({"You must select a Printer"}));
  // Besides the message, the label beside the missing choice is marked in red and bold, so the
  // operator finds it after closing the box.
  EXPECT_EQ(textColour(e->Printerstatic()), QColor(240, 2, 2));
  EXPECT_TRUE(e->Printerstatic()->font().bold());
  // Printing is turned off again, not given a printer, which is enough to get past the first
  // check.
  click(e->PrintImagesCheckbox());
  ASSERT_FALSE(e->PrintImagesCheckbox()->isChecked());
  // 2. E-mail without a sender (blanks pass).
  showTab(e, 6);
  click(e->EmailSendCheckbox());
  ASSERT_TRUE(e->EmailSendCheckbox()->isChecked());
  type(e->ToFieldText(), "guest@example.org");
  pressOk();
  EXPECT_EQ(dialogs.texts(), QStringList({"You must have entries in both 'To' and 'From' Email Fields."}));
  // The check asks whether something was entered, so a single space will do. The same space is
  // stored untrimmed, as the FromField check near the end of the test shows.
  type(e->FromFieldText(), " ");
  // 3. Facebook without a token: the sign-in it opens ends without one.
  signInGives("");
  tickFacebookThroughTheSignIn(e);
  EXPECT_EQ(e->accesstokentxt()->text(), "Not Set");
  pressOk();
  EXPECT_EQ(dialogs.texts(),
            QStringList({"You must request a Facebook Token or disable Facebook posting to continue."}));
  // Ticked anew, the sign-in gives one.
  click(e->FBCheckBox());
  // The sign-in opens when the box becomes ticked, and after the failed one it was still ticked.
  // It has to be cleared first for the next click to open a second sign-in.
  ASSERT_FALSE(e->FBCheckBox()->isChecked());
  signInGives("tok");
  tickFacebookThroughTheSignIn(e);
  EXPECT_EQ(e->accesstokentxt()->text(), "Loaded");
  // 4. No print size.
  pressOk();
  EXPECT_EQ(dialogs.texts(), QStringList({"You haven't selected your print size."}));
  EXPECT_EQ(textColour(e->StaticText16()), QColor(240, 2, 2));
  showTab(e, 0);
  ASSERT_TRUE(testsupport::choose(e->PrintSizePop(), "4x6 (4R)"));
  // 5. No folder: No marks the folder row.
  dialogs.queueButton(1);
  // The answer was queued before this call, and the call begins by clearing the dialogs, so the
  // test relies on clear() leaving queued answers in place.
  pressOk();
  EXPECT_EQ(dialogs.texts(),
            QStringList({"You haven't selected a folder to save your images.\nWould you like one "
                         "created for you on your Desktop?"}));
  EXPECT_EQ(textColour(e->PrintFolderText()), QColor(255, 0, 0));
  EXPECT_EQ(textColour(e->SelectFolderBtn(), QPalette::ButtonText), QColor(255, 255, 0));
  // Five refused presses have written nothing; a row here would mean that a save began before the
  // checks were through.
  EXPECT_EQ(rows(*App::BsSettingsDB, "SELECT count(*) FROM Setup"), before);
  EXPECT_TRUE(PreferencesWindow::exists());

  // Yes: a free folder on the desktop, then the save.
  const QString desktop = platform::desktopFolder();
  // The plain name is occupied on purpose, so the folder that is made has to take the next free
  // one, ending in " 1".
  ASSERT_TRUE(QDir().mkpath(desktop + "/Brisola 4x6 (4R)"));
  dialogs.queueButton(0);
  pressOk();
  EXPECT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  const QString made = desktop + "/Brisola 4x6 (4R) 1";
  EXPECT_TRUE(QFileInfo(made).isDir());
  // The new folder comes with its two subfolders, Archive and Composites, made by the same press.
  EXPECT_TRUE(QFileInfo(made + "/Archive").isDir());
  EXPECT_TRUE(QFileInfo(made + "/Composites").isDir());

  platform::RecordSet rs =
      App::BsSettingsDB->select("SELECT * FROM Setup WHERE SettingsName = ?", {"Settings 1"});
  ASSERT_FALSE(rs.eof());
  const QString id = rs.text("ID");
  EXPECT_EQ(rs.text("Enabled"), "True");
  EXPECT_EQ(rs.text("Timer"), "6");
  EXPECT_EQ(rs.text("AutoColor"), "False");
  // Null and empty text can look the same when read as text, so the null test comes first: the
  // column must hold an empty string.
  EXPECT_FALSE(rs.isNull("MasterProcess"));
  EXPECT_EQ(rs.text("MasterProcess"), "");
  EXPECT_EQ(rs.text("FullScreen"), "");
  EXPECT_EQ(rs.text("CompositeSave"), "True");
  EXPECT_EQ(rs.text("FBPost"), "True");
  EXPECT_EQ(rs.text("EmailSend"), "True");
  // Two columns describe one folder: PrintFolderAbsolute has the full path, and PrintFolder just
  // its last component.
  EXPECT_EQ(rs.text("PrintFolderAbsolute"), QFileInfo(made).absoluteFilePath());
  EXPECT_EQ(rs.text("PrintFolder"), "Brisola 4x6 (4R) 1");
  EXPECT_EQ(rs.text("PInchH"), "4");
  EXPECT_EQ(rs.text("PInchW"), "6");
  EXPECT_EQ(rs.text("ChromaColorMin"), "0.1775956284153005");
  EXPECT_EQ(rs.text("ChromaSaturationMax"), "1");
  EXPECT_EQ(rs.text("ChromaDropOff"), "-1");
  EXPECT_EQ(rs.text("FontSize"), "22");
  EXPECT_EQ(rs.text("TextAlign"), ::Setup.TextAlign);

  platform::RecordSet fb = App::FBSettingsDB->select("SELECT * FROM Settings WHERE ProcessID = ?", {id});
  ASSERT_FALSE(fb.eof());
  // The database column holds a reference, and resolving it gives the token. The next line makes
  // sure that the column does not contain the token itself.
  EXPECT_EQ(platform::credentials::resolve(fb.text("Token")), "tok");
  EXPECT_NE(fb.text("Token"), "tok");  // a reference, never the secret
  EXPECT_EQ(fb.text("PostToFacebook"), "False");
  // For a new process without a page these two columns stay null, not "False" or empty; rowOf
  // shows such values as "<null>".
  EXPECT_TRUE(fb.isNull("IsPage"));
  EXPECT_TRUE(fb.isNull("PageToken"));
  platform::RecordSet mail = App::EmailSettingsDB->select("SELECT * FROM Settings WHERE ProcessID = ?", {id});
  ASSERT_FALSE(mail.eof());
  EXPECT_EQ(mail.text("ToField"), "guest@example.org");
  EXPECT_EQ(mail.text("FromField"), " ");
  EXPECT_EQ(mail.text("EmailSSL"), "True");
  EXPECT_EQ(mail.text("EmailSMTPPort"), "465");
  // The Facebook and e-mail rows need the id of the Setup row just inserted. A row under an empty
  // ProcessID would mean that they were written without it.
  EXPECT_EQ(rows(*App::FBSettingsDB, "SELECT count(*) FROM Settings WHERE ProcessID = ''"), 0);
  EXPECT_TRUE(MainWindow::instance()->PrintTimer()->isActive());
}

// "Settings 3" and "Settings 3 1" are both taken, so the typed name becomes "Settings 3 2". The
// renaming comes before the printer check and stays in the field even though that check then stops
// the press.
TEST_F(EditorTest, ATakenNameIsNumberedAndStillChecksThePrinter) {
  addProcess("Settings 3");
  addProcess("Settings 3 1");
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  type(e->SettingsNameText(), "Settings 3");
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  // No deletion is flushed here, as the press is expected to be refused; printing is on without a
  // printer so that the name handling can be seen without saving anything.
  click(e->SavePrefsBtn());
  EXPECT_TRUE(PreferencesWindow::exists());  // the press stopped at the printer
  EXPECT_EQ(e->SettingsNameText()->text(), "Settings 3 2");
  EXPECT_EQ(dialogs.texts(), QStringList({"You must select a Printer"}));
  // Names compare case by case: "settings 3" is free and kept as typed.
  dialogs.clear();
  type(e->SettingsNameText(), "settings 3");
  click(e->SavePrefsBtn());
  EXPECT_EQ(e->SettingsNameText()->text(), "settings 3");
  EXPECT_EQ(dialogs.texts(), QStringList({"You must select a Printer"}));
}

// Every check is satisfied here, so the press gets as far as the insert, which the trigger then
// refuses. With no id for the process, neither its e-mail row nor its password may be stored.
TEST_F(EditorTest, ARefusedInsertIsReportedAndWritesNoRowsForAnEmptyId) {
  ASSERT_TRUE(
      App::BsSettingsDB->execute("CREATE TRIGGER refuse BEFORE INSERT ON Setup BEGIN SELECT RAISE(ABORT, "
                                 "'the file is read-only'); END"));
  QDir(home_.path()).mkdir("watch");
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  selectFolder(e, home_.filePath("watch"));
  // The chosen folder goes into the record at once, as an absolute path, and does not wait for Ok.
  ASSERT_EQ(::Setup.PrintFolder, QFileInfo(home_.filePath("watch")).absoluteFilePath());
  ASSERT_TRUE(testsupport::choose(e->PrintSizePop(), "4x6 (4R)"));
  showTab(e, 6);
  click(e->EmailSendCheckbox());
  type(e->ToFieldText(), "a@example.org");
  type(e->FromFieldText(), "b@example.org");
  type(e->PasswordField(), "pw");
  // Counted after the password was typed and before Ok. An equal count afterwards shows that the
  // password was not put into the credential store ahead of the failed insert.
  const int secrets = store_->size();
  dialogs.clear();
  clickOk(e);
  // A refused check keeps the editor open, but a failed insert does not: the window closes and two
  // messages tell what happened.
  EXPECT_FALSE(PreferencesWindow::exists());
  const QStringList texts = dialogs.texts();
  ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
  // 19 is SQLite's code for a constraint failure, which RAISE(ABORT) reports together with the
  // trigger's own text.
  EXPECT_TRUE(texts[0].startsWith("Database Error: 19\n\n")) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("the file is read-only"));
  EXPECT_EQ(texts[1], "something went wrong. No items added");
  EXPECT_EQ(rows(*App::EmailSettingsDB, "SELECT count(*) FROM Settings"), 0);
  EXPECT_EQ(store_->size(), secrets);
}

// Pictures may lie in the database as text values, not blobs. Reading such a value as a string
// would alter bytes that are no valid text, so the test uses files in which every byte value
// occurs and follows them through opening and saving.
TEST_F(EditorTest, PicturesStoredAsTextAreShownAndOkKeepsTheirBytes) {
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));
  const auto picture = [](QSize size, QColor c, const char* format) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(c);
    return testsupport::everyBytePicture(img, format);
  };
  const std::pair<const char*, QByteArray> pictures[] = {
      {"BorderLandscape", picture({90, 60}, QColor(200, 0, 0, 128), "PNG")},
      {"BorderPortrait", picture({60, 90}, QColor(0, 0, 200, 128), "PNG")},
      {"ChromaLandscape", picture({90, 60}, QColor(0, 180, 0), "JPG")},
      {"ChromaPortrait", picture({60, 90}, QColor(0, 0, 180), "JPG")},
      {"WMLandscape", picture({90, 60}, QColor(20, 20, 20, 60), "PNG")},
      {"WMPortrait", picture({60, 90}, QColor(220, 220, 20, 60), "PNG")},
  };
  // As an older program left them: text values holding the files' bytes.
  const auto storeAsText = [&](const char* column, const QByteArray& bytes) {
    // In SQLite, casting a blob to TEXT relabels the value and leaves its bytes alone. The column
    // name cannot be bound as a parameter, so it is put in by arg() from the fixed list above.
    ASSERT_TRUE(App::BsSettingsDB->execute(
        QStringLiteral("UPDATE Setup SET %1 = CAST(? AS TEXT) WHERE ID = ?").arg(column), {bytes, id}));
  };
  const auto hexOf = [&](const char* column) {
    // hex() and typeof() run inside the database, so the stored bytes are seen without passing
    // through any decoding on the way out. SQLite writes capital hex digits, hence toUpper() on
    // the expected side.
    platform::RecordSet rs = App::BsSettingsDB->select(
        QStringLiteral("SELECT hex(%1), typeof(%1) FROM Setup WHERE ID = ?").arg(column), {id});
    return rs.text(1) + " " + rs.text(2);
  };
  for (const auto& [column, bytes] : pictures) {
    // A precondition of the test: a picture lacking some byte values could survive a faulty
    // conversion by luck.
    ASSERT_TRUE(testsupport::holdsEveryByte(bytes)) << column;
    storeAsText(column, bytes);
    ASSERT_TRUE(hexOf(column).endsWith(" text"));
  }
  QStringList logged;
  // The sink refers to the local list, so it is replaced by an empty one at the end of the test,
  // before the list is gone.
  platform::setLogSink([&](const QString& line) { logged << line; });

  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  for (PictureCanvas* canvas :
       {e->BorderLandscapeCanvas(), e->BorderPortraitCanvas(), e->ChromaLandscapeCanvas(),
        e->ChromaPortraitCanvas(), e->watermarkLandscapeCanvas(), e->watermarkPortraitCanvas()})
    EXPECT_EQ(canvas->backdrop().size(), QSize(55, 55)) << canvas->objectName().toStdString();
  ASSERT_TRUE(e->PortraitSampleImage);
  EXPECT_EQ(e->PortraitSampleImage->width(), 60);
  clickOk(e);
  ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  for (const auto& [column, bytes] : pictures) {
    const QString stored = hexOf(column);
    // Just the hex part is compared. Whether the save leaves the value as text or as a blob is not
    // laid down here, but its bytes are.
    EXPECT_EQ(stored.section(' ', 0, 0), QString::fromLatin1(bytes.toHex().toUpper())) << column;
  }
  EXPECT_TRUE(logged.filter("could not be read as a picture").isEmpty()) << logged.join("\n").toStdString();

  // A stored picture that does not decode: said once, kept byte for byte.
  const QByteArray damaged("\x89PNG\r\n\x1a\n\x00\xff\xfe damaged", 18);
  // The damaged bytes start like a PNG file and contain a zero byte, so their length was given
  // explicitly. They go in as text too, which checks the text path and the failed decoding
  // together.
  storeAsText("BorderPortrait", damaged);
  const QString damagedHex = hexOf("BorderPortrait");
  e = openStored(id);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->BorderPortraitCanvas()->backdrop().isNull());
  clickOk(e);
  ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  EXPECT_EQ(hexOf("BorderPortrait").section(' ', 0, 0), damagedHex.section(' ', 0, 0));
  // The first opening was shown to log no such line, so the one found here comes from the second.
  // It names the canvas, which tells a reader of the log which slot is affected.
  const QStringList said = logged.filter("could not be read as a picture");
  ASSERT_EQ(said.size(), 1) << logged.join("\n").toStdString();
  EXPECT_TRUE(said[0].contains("BorderPortraitCanvas")) << said[0].toStdString();
  platform::setLogSink({});
}

namespace {

// A keyring that gives its entries but, like one without a default
// collection, prompts on every store; the operator dismisses each prompt.
class PromptingKeyring : public platform::MemoryCredentialStore {
 public:
  // Off at first, so that the fixture's secrets can be stored in the keyring in the ordinary way
  // before the refusals begin.
  bool dismissing = false;
  int prompts = 0;
  bool store(const QString& u, const QString& s, const QString& l) override {
    if (!dismissing) return MemoryCredentialStore::store(u, s, l);
    // Counts the store attempts that an operator would have seen as prompts.
    ++prompts;
    return false;
  }
  // The error text appears together with the refusals, so a caller that asks why a store failed
  // finds a reason.
  QString lastError() const override { return dismissing ? "Prompt dismissed" : QString(); }
};

}  // namespace

// One Ok stores several secrets: the mail password, the token, the page token and two application
// keys. After the first dismissed prompt the rest must go to the file without asking again.
TEST_F(EditorTest, OkAsksTheKeyringOnceAndKeepsEverySecretOfTheSaveInTheFile) {
  const QString file = testsupport::homeDir() + "/prefs-fallback/Credentials";
  auto keyring = std::make_shared<PromptingKeyring>();
  // Replaces the fixture's credential store before the process is created, so its secrets start
  // out in the prompting keyring. The path is copied into the lambda, which may be called at any
  // later time.
  platform::setCredentialStore(
      std::make_shared<platform::KeyringWithFileCredentialStore>(keyring, [file] { return file; }));
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));
  const QString pid = QString::number(id);
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->PasswordField()->text(), "mail-secret");
  QStringList logged;
  platform::setLogSink([&](const QString& line) { logged << line; });
  // Switched on after the editor has opened and read its secrets, so the refusals fall entirely
  // into the save.
  keyring->dismissing = true;
  clickOk(e);
  // Removed as soon as Ok is done, so the log holds just the lines of the save.
  platform::setLogSink({});
  ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  EXPECT_EQ(keyring->prompts, 1);
  EXPECT_EQ(logged.filter("without asking the keyring again").size(), 1) << logged.join("\n").toStdString();

  // Every secret of the save reads back from the fallback file.
  platform::FileCredentialStore fallback(file);
  const auto fromFile = [&](platform::Database& db, const char* column) {
    platform::RecordSet rs =
        db.select(QStringLiteral("SELECT %1 FROM Settings WHERE ProcessID = ?").arg(column), {pid});
    const QString ref = rs.text(1);
    EXPECT_TRUE(platform::credentials::isReference(ref)) << column;
    // The file is asked directly, not through the combined store, which could also answer from the
    // keyring. Its lookup takes the reference without the first eight characters, and a missing
    // entry gives a text that shows up in the failure.
    return fallback.lookup(ref.mid(8)).value_or("<not in the file>");
  };
  EXPECT_EQ(fromFile(*App::EmailSettingsDB, "EmailPassword"), "mail-secret");
  EXPECT_EQ(fromFile(*App::FBSettingsDB, "Token"), "token-secret");
  EXPECT_EQ(fromFile(*App::FBSettingsDB, "PageToken"), "page-secret");
  EXPECT_EQ(fromFile(*App::FBSettingsDB, "APIKey"), "api-secret");
  EXPECT_EQ(fromFile(*App::FBSettingsDB, "SecretKey"), "secret-key");
}

// The folder disappears while the editor is open, so what is tested is the look at the disk when
// Ok is pressed, not the one on opening.
TEST_F(EditorTest, AWatchFolderGoneKeepsTheEditorOpenAndTheRowUnchanged) {
  QDir(home_.path()).mkdir("watch");
  const int id = addFullProcess(home_.filePath("watch"));
  const auto before = rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id});
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(QDir(home_.filePath("watch")).removeRecursively());
  click(e->SavePrefsBtn());
  EXPECT_TRUE(PreferencesWindow::exists());
  EXPECT_TRUE(dialogs.texts().contains(
      "Your Print Folder Has been moved or deleted\nPlease select a new Print Folder"));
  EXPECT_EQ(e->PrintFolderText()->text(), "No Folder Selected");
  EXPECT_EQ(rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id}), before);
  // Still marked as open, since the press was refused. The globals keep their values too, because
  // the operator will go on editing the same process.
  EXPECT_EQ(::Setup.WindowChecker, 1);
  EXPECT_FALSE(FBProperties.Token.isEmpty());  // emptied only when the editor has closed
}

// Stored values that the controls cannot show as they are get replaced by the nearest usable
// choice, while the options that depend on others are disabled.
TEST_F(EditorTest, OddStoredValuesAreShownAsTheRulesSay) {
  SetupRecord r;
  r.ClearSet();
  r.SettingsName = "Odd";
  r.PrintSize = "4x6 (4R)";
  // An empty alignment is shown as centred, with the icon to match.
  r.TextAlign = "";
  // The menu has M, Q and H, so this one falls back to "M". The two numbers below lie under their
  // lower bounds: a dot size of 2 is shown as 3, a margin of 0 as 1.
  r.QRCorrectionValue = "L";
  r.QRDotSize = 2;
  r.QRMarginSize = 0;
  // With appending turned off the prefix and suffix are still shown, so they are not lost, but
  // they cannot be edited.
  r.FileNameAppend = false;
  r.FilePrefix = "p";
  r.FileSuffix = "s";
  r.PrintFileName = false;
  // Stored as true while the file name itself is not printed. The editor then shows the box both
  // disabled and unticked, so the stored value does not show through.
  r.IncludeExtension = true;
  qint32 id = 0;
  ASSERT_TRUE(ProcessStore::insertProcess(r, &id).ok());
  PreferencesWindow* e = openStored(id);
  EXPECT_TRUE(e->AlignCenterBtn()->isChecked());
  EXPECT_EQ(e->AlignCenterBtn()->property("iconName").toString(), "center_align_on_icon");
  EXPECT_FALSE(e->AlignLeftBtn()->isChecked());
  EXPECT_EQ(e->CorrectionLevel()->currentText(), "M");
  EXPECT_EQ(e->DotSizeText()->text(), "3");
  EXPECT_EQ(e->MarginSizeText()->text(), "1");
  EXPECT_FALSE(e->PrefixTextField()->isEnabled());
  EXPECT_EQ(e->PrefixTextField()->text(), "p");
  EXPECT_EQ(e->SuffixTextField()->text(), "s");
  EXPECT_FALSE(e->IncludeExtensionBox()->isEnabled());
  EXPECT_FALSE(e->IncludeExtensionBox()->isChecked());
  EXPECT_EQ(e->accesstokentxt()->text(), "Not Set");
  EXPECT_EQ(e->accesstokentxt()->palette().color(QPalette::WindowText), QColor(183, 0, 0));
  EXPECT_TRUE(e->TokenReqText()->isHidden());
  EXPECT_FALSE(e->QRGroupBox()->isEnabled());  // neither QR output is on
}

namespace {

// What a closed editor may leave of a process's Facebook and e-mail values:
// none of them, whatever the last editor held.
void expectNoRowValuesInHand() {
  // Pointers to the globals are listed, so the values are read when the check runs. IDKey is left
  // out on purpose: it belongs to the application and has to survive the closing of an editor.
  for (const QString* v :
       {&FBProperties.APIKey, &FBProperties.ClientID, &FBProperties.SecretKey, &FBProperties.Token,
        &FBProperties.FBAcctName, &FBProperties.AlbumID, &FBProperties.PageToken, &::Setup.EmailToField,
        &::Setup.EmailFromField, &::Setup.EmailSubject, &::Setup.EmailBody, &::Setup.EmailUserName,
        &::Setup.EmailPassword, &::Setup.EmailSMTPServer, &::Setup.EmailSMTPPort})
    EXPECT_TRUE(v->isEmpty()) << v->toStdString();
  EXPECT_FALSE(FBProperties.IsAlbum);
  EXPECT_FALSE(FBProperties.IsPage);
  EXPECT_FALSE(FBProperties.FBAskToPost);
}

// A new process's editor shows no Facebook account and no e-mail values.
void expectEmptyFacebookAndEmailTabs(PreferencesWindow* e) {
  EXPECT_EQ(e->accesstokentxt()->text(), "Not Set");
  for (QLineEdit* f :
       {e->CustomTokenField(), e->FBAppIDText(), e->PostToAcct(), e->ToFieldText(), e->FromFieldText(),
        e->SubjectFieldText(), e->UserNameField(), e->PasswordField(), e->SMTPServerField()})
    EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
  EXPECT_TRUE(e->BodyFieldText()->toPlainText().isEmpty());
  EXPECT_FALSE(e->PageCheckbox()->isChecked());
  EXPECT_FALSE(e->AlbumCheckbox()->isChecked());
  EXPECT_FALSE(e->OptOutCheckbox()->isChecked());
  EXPECT_EQ(e->SMTPPortField()->text(), "465");  // a new process's port
}

}  // namespace

// Cancel, Escape and the window manager's close leave nothing of the edited
// process's account and secrets behind: the "+" that follows shows none of
// them, and its Ok saves none of them for the new process.
TEST_F(EditorTest, ANewProcessAfterCancelShowsAndSavesNothingOfTheLastOne) {
  QDir(home_.path()).mkdir("watch");
  // The new process gets a watch folder of its own, apart from the one that the stored process
  // uses.
  QDir(home_.path()).mkdir("watch new");
  const int id = addFullProcess(home_.filePath("watch"));
  const QString idText = QString::number(id);
  const auto fbBefore = rowOf(*App::FBSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {idText});
  const auto mailBefore =
      rowOf(*App::EmailSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {idText});
  FBProperties.IDKey = "app-id-key";

  enum Way { CancelButton, EscapeKey, WindowManager };
  // Three ways to leave the editor must clean up alike. Each round opens the stored process,
  // leaves it one way, and then opens a new one to see what is left over.
  for (Way way : {CancelButton, EscapeKey, WindowManager}) {
    SCOPED_TRACE(way);
    PreferencesWindow* e = openStored(id);
    ASSERT_EQ(e->accesstokentxt()->text(), "Loaded");
    ASSERT_EQ(e->PasswordField()->text(), "mail-secret");
    switch (way) {
      case CancelButton:
        click(e->CancelPrefsBtn());
        break;
      case EscapeKey:
        // A key press goes to the active window, so the editor has to be that before Escape is
        // sent.
        ASSERT_TRUE(testsupport::showActive(e));
        testsupport::key(e, Qt::Key_Escape);
        break;
      case WindowManager:
        testsupport::closeByWindowManager(e);
        break;
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PreferencesWindow::exists());
    expectNoRowValuesInHand();
    EXPECT_EQ(FBProperties.IDKey, "app-id-key");  // the application's, not the process's

    e = openNew();
    ASSERT_NE(e, nullptr);
    expectEmptyFacebookAndEmailTabs(e);
    // The last round leaves its new editor open. The Ok part below goes on with that window,
    // straight after the stored process was closed by the window manager.
    if (way != WindowManager) clickCancel(e);
  }

  // Ok on the last one: its rows hold what was typed for it, nothing of A.
  PreferencesWindow* e = PreferencesWindow::existing();
  ASSERT_NE(e, nullptr);
  selectFolder(e, home_.filePath("watch new"));
  ASSERT_TRUE(testsupport::choose(e->PrintSizePop(), "4x6 (4R)"));
  signInGives("token-new");
  tickFacebookThroughTheSignIn(e);
  ASSERT_EQ(e->accesstokentxt()->text(), "Loaded");
  showTab(e, 6);
  click(e->EmailSendCheckbox());
  type(e->ToFieldText(), "new@example.org");
  type(e->FromFieldText(), "booth-new@example.org");
  // Read before Ok, since the field is destroyed with the editor; the name is then the way to find
  // the new row and its id.
  const QString name = e->SettingsNameText()->text();
  clickOk(e);
  ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  platform::RecordSet rs = App::BsSettingsDB->select("SELECT ID FROM Setup WHERE SettingsName = ?", {name});
  ASSERT_FALSE(rs.eof());
  const QString newId = rs.text(1);
  ASSERT_NE(newId, idText);

  auto fb = rowOf(*App::FBSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {newId});
  ASSERT_FALSE(fb.empty());
  EXPECT_EQ(fb["Token"], "token-new");
  for (const char* column : {"APIKey", "SecretKey", "ClientID", "FBAcctName", "AlbumID"})
    EXPECT_EQ(fb[column], "") << column;
  EXPECT_EQ(fb["IsAlbum"], "False");
  // This is the marker that rowOf puts in for null, not a stored text: nothing was set for a page,
  // whereas the columns above were saved as empty strings.
  EXPECT_EQ(fb["PageToken"], "<null>");
  EXPECT_EQ(fb["IsPage"], "<null>");
  auto mail = rowOf(*App::EmailSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {newId});
  ASSERT_FALSE(mail.empty());
  EXPECT_EQ(mail["ToField"], "new@example.org");
  for (const char* column : {"EmailPassword", "EmailUserName", "EmailSMTPServer", "TheSubject", "TheBody"})
    EXPECT_EQ(mail[column], "") << column;
  // A's own rows are as they were.
  EXPECT_EQ(rowOf(*App::FBSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {idText}), fbBefore);
  EXPECT_EQ(rowOf(*App::EmailSettingsDB, "SELECT * FROM Settings WHERE ProcessID = ?", {idText}), mailBefore);
}

// Both openers of a new process start from empty Facebook and e-mail
// values, also when some are in hand (a sign-in that finished after the
// editor had closed); the application's key stays.
TEST_F(EditorTest, BothNewProcessOpenersStartFromEmptyFacebookAndEmailValues) {
  enum Opener { AddButton, FileNew };
  for (Opener opener : {AddButton, FileNew}) {
    SCOPED_TRACE(opener);
    // The leftovers are put into the globals by hand, which imitates values arriving after the
    // last editor was closed. The application's key is set as well, to show that clearing spares
    // it.
    FBProperties.IDKey = "app-id-key";
    FBProperties.Token = "late-token";
    FBProperties.PageToken = "late-page-token";
    FBProperties.IsPage = true;
    ::Setup.EmailPassword = "left-password";
    ::Setup.EmailToField = "left@example.org";
    PreferencesWindow* e = nullptr;
    if (opener == AddButton) {
      e = openNew();
    } else {
      MainWindow* m = MainWindow::instance();
      // The same order as in openNew, so the two openers differ in nothing but the control that is
      // used: the button in one case, File > New in the other.
      m->searchdb();
      m->show();
      ASSERT_TRUE(testsupport::showActive(m));
      ASSERT_TRUE(testsupport::chooseFromMenuBar(m->menuBar(), MenuBar1::instance().item("FileNew")));
      e = PreferencesWindow::existing();
    }
    ASSERT_NE(e, nullptr);
    expectEmptyFacebookAndEmailTabs(e);
    EXPECT_EQ(FBProperties.IDKey, "app-id-key");
    clickCancel(e);
    expectNoRowValuesInHand();
  }
}

// A process whose secrets the keyring cannot give (the Secret Service out of
// reach, the fallback file without them), opened from the list: one message
// says so, naming no secret, and the editor shows them empty. Ok keeps each
// stored secret whose field stays empty, and stores one typed anew; with
// the keyring back, the process has the secrets Ok left it.
TEST_F(EditorTest, ASecretTheKeyringCannotGiveIsKeptUnlessANewOneIsTyped) {
  // Points the session bus at a socket that does not exist, so the Secret Service cannot be
  // reached, whatever is running on the machine.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (testsupport::homeDir() + "/no-bus").toLocal8Bit());
  const QString file = testsupport::homeDir() + "/outage/Credentials";
  // Builds a new combined store over the given keyring, with the same file each time. Secrets
  // written to the file during the outage can therefore still be found once the keyring has been
  // exchanged.
  const auto keyringWithFile = [&](std::shared_ptr<platform::CredentialStore> keyring) {
    platform::setCredentialStore(std::make_shared<platform::KeyringWithFileCredentialStore>(
        std::move(keyring), [file] { return file; }));
  };
  const QString notice =
      "The e-mail password, the Facebook token and the Facebook application keys of this process could not "
      "be "
      "read from the keyring, so they are shown empty. Ok keeps the stored ones unless you type new ones.";
  const QString settingsSql = "SELECT * FROM Settings WHERE ProcessID = ?";
  QDir(home_.path()).mkdir("watch");
  const struct {
    const char* name;
    const char* password;  // typed into the editor; "" for nothing
    const char* token;
  } cases[] = {
      {"nothing typed", "", ""},
      {"a new password and token typed", "typed-password", "typed-token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the working store, because the process and its secrets have to be
    // saved before the outage can begin.
    platform::setCredentialStore(store_);
    // Removes the process of the previous case, so the first row of the list, which is
    // double-clicked below, is the one just created.
    ASSERT_TRUE(App::BsSettingsDB->execute("DELETE FROM Setup"));
    const int id = addFullProcess(home_.filePath("watch"));
    const QString pid = QString::number(id);
    const auto fbBefore = rowOf(*App::FBSettingsDB, settingsSql, {pid});
    const auto mailBefore = rowOf(*App::EmailSettingsDB, settingsSql, {pid});
    ASSERT_EQ(mailBefore.at("EmailPassword"), "mail-secret");

    // From here on the secrets are out of reach, while the references in the rows are still there.
    keyringWithFile(std::make_shared<platform::SecretServiceCredentialStore>());
    dialogs.clear();
    MainWindow* w = MainWindow::instance();
    w->searchdb();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTreeWidget* list = w->PrintListBox();
    ASSERT_NE(list->topLevelItem(0), nullptr);
    // Opened by a double click in the list, as an operator would do it. The coordinates are
    // relative to the list's viewport, so that is the widget clicked.
    testsupport::doubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_TRUE(PreferencesWindow::exists());
    // Shown once, before the editor (whose Open handlers may add their own
    // notices), and naming no secret.
    const QStringList texts = dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), notice);
    EXPECT_EQ(texts.count(notice), 1);
    for (const char* secret : {"mail-secret", "token-secret", "api-secret", "secret-key", "page-secret"})
      EXPECT_FALSE(texts.join("\n").contains(QLatin1String(secret))) << secret;
    PreferencesWindow* e = PreferencesWindow::existing();
    EXPECT_TRUE(e->PasswordField()->text().isEmpty());
    EXPECT_TRUE(e->CustomTokenField()->text().isEmpty());
    EXPECT_EQ(e->accesstokentxt()->text(), "Not Set");
    EXPECT_EQ(e->ToFieldText()->text(), "guest@example.org");

    // A harmless change beside the unread password. It shows that Ok really rewrote the e-mail
    // row, so a kept password is not merely the result of a row left untouched.
    type(e->SubjectFieldText(), "A new subject");
    // True when the first character is not the terminating zero, that is, when the case has a
    // password to type.
    const bool typed = *c.password != 0;
    if (typed) {
      type(e->PasswordField(), QLatin1String(c.password));
      // A new token comes from the sign-in, opened by ticking posting anew.
      showTab(e, 5);
      // The stored process has posting on, so this click clears the box, and the helper below
      // ticks it again to open the sign-in.
      click(e->FBCheckBox());
      ASSERT_FALSE(e->FBCheckBox()->isChecked());
      signInGives(QLatin1String(c.token));
      tickFacebookThroughTheSignIn(e);
      ASSERT_EQ(e->accesstokentxt()->text(), "Loaded");
    } else {
      // With Facebook ticked and no token in hand, Ok is refused and
      // writes nothing; posting turned off, the Facebook row is left alone.
      dialogs.clear();
      click(e->SavePrefsBtn());
      EXPECT_EQ(dialogs.texts(),
                QStringList{"You must request a Facebook Token or disable Facebook posting to continue."});
      ASSERT_TRUE(PreferencesWindow::exists());
      showTab(e, 5);
      // Without posting no token is needed, so the next Ok passes that check. The comparison at
      // the end then expects the whole Facebook row as it was, the posting option being kept in
      // Setup.
      click(e->FBCheckBox());
      ASSERT_FALSE(e->FBCheckBox()->isChecked());
    }
    dialogs.clear();
    clickOk(e);
    ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    // The lists of secrets that could not be read are emptied on closing; left behind, they could
    // be applied to the next process.
    EXPECT_TRUE(::Setup.EmailUnreadSecrets.isEmpty());
    EXPECT_TRUE(FBProperties.UnreadSecrets.isEmpty());

    // The keyring back (what was stored meanwhile stays in the file).
    keyringWithFile(store_);
    auto mail = rowOf(*App::EmailSettingsDB, settingsSql, {pid});
    EXPECT_EQ(mail["TheSubject"], "A new subject");
    // A typed password replaces the stored one. An empty field here means that the secret could
    // not be read, not that the operator erased it, so the old one must come back.
    EXPECT_EQ(mail["EmailPassword"], typed ? QByteArray(c.password) : QByteArray("mail-secret"));
    // The two columns that may differ are set to their old values after they were checked, so the
    // rest of the row can be compared in one go.
    mail["TheSubject"] = mailBefore.at("TheSubject");
    mail["EmailPassword"] = mailBefore.at("EmailPassword");
    EXPECT_EQ(mail, mailBefore);
    auto fb = rowOf(*App::FBSettingsDB, settingsSql, {pid});
    EXPECT_EQ(fb["Token"], typed ? QByteArray(c.token) : QByteArray("token-secret"));
    for (const char* column : {"APIKey", "SecretKey", "PageToken", "IsPage"})
      EXPECT_EQ(fb[column], fbBefore.at(column)) << column;
    if (!typed) {
      EXPECT_EQ(fb, fbBefore);
    }
  }
}

// ---- the editor at the keyboard, with real key and mouse events --------------------------

// Return after typing commits the field (its focus-loss rule) and then acts:
// the four fields with a Return of their own apply it and keep the editor
// open; everywhere else Return is Ok and stores what the rule made of it.
TEST_F(EditorTest, KeysReturnCommitsTheFocusedFieldThenActs) {
  QTemporaryDir folder;
  // The stored column and its text are filled in for the fields where Return acts as Ok. The four
  // that stay open have null pointers there, and the loop leaves before reading them in neither
  // case but checks the editor instead.
  struct Case {
    const char* field;
    int tab;
    const char* typed;
    bool staysOpen;
    const char* column;    // the stored column that shows it (Ok cases)
    const char* expected;  // its stored text
  } cases[] = {
      {"PrintDuplicateField", 0, "5000", false, "PrintDupeCount", "1000"},  // a bounded number
      {"TextFieldBrightness", 4, "40", false, "Brightness", "40"},          // a slider field
      {"PrefixTextField", 1, "pre", false, "FilePrefix", "pre"},            // a text field
      {"RedField", 1, "100", true, nullptr, nullptr},                       // the four apply fields
      {"GreenField", 1, "300", true, nullptr, nullptr},
      {"BlueField", 1, "7", true, nullptr, nullptr},
      {"FontSizeField", 1, "30", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Every case stores its own process, so what one Return saved cannot influence the next.
    const int id = addFullProcess(folder.path());
    PreferencesWindow* e = openStored(id);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(testsupport::showActive(e));
    showTab(e, c.tab);
    auto* field = e->findChild<QLineEdit*>(c.field);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible() && field->isEnabled());
    dialogs.clear();
    ASSERT_TRUE(testsupport::typeInto(field, c.typed));
    // Typing alone does not apply the value: Return first commits the field by its rule and then
    // acts. That is how "5000" copies end up stored as "1000" with no other key or click.
    testsupport::key(e, Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!c.staysOpen) {
      EXPECT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
      const auto row = rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id});
      EXPECT_EQ(row.at(c.column), QByteArray(c.expected));
      continue;
    }
    ASSERT_TRUE(PreferencesWindow::exists());
    EXPECT_TRUE(field->hasFocus());
    if (QString(c.field) == "RedField") {
      // The number goes to the slider unchanged: 100 typed in the red field gives 100 on the cyan
      // slider, not its complement.
      EXPECT_EQ(e->CyanSlider()->value(), 100);
    }
    if (QString(c.field) == "GreenField") {
      // Committed first: the bound and its caution; then the slider, which
      // stops at its own end, and the field follows it.
      EXPECT_EQ(e->MagentaSlider()->value(), e->MagentaSlider()->maximum());
      EXPECT_EQ(field->text(), QString::number(e->MagentaSlider()->maximum()));
      ASSERT_EQ(dialogs.count(), 1);
      // Typing 300 goes past the bound, which brings one caution; the value 7 or 100 in the
      // neighbouring fields does not.
      EXPECT_EQ(dialogs.requests()[0].icon, platform::DialogIcon::Caution);
    }
    if (QString(c.field) == "BlueField") {
      EXPECT_EQ(e->YellowSlider()->value(), 7);
    }
    if (QString(c.field) == "FontSizeField") {
      // Return puts the size into the record straight away, with the editor still open and no Ok
      // pressed.
      EXPECT_EQ(::Setup.FontSize, "30");
    }
    clickCancel(e);
  }
}

// The copies bound holds whatever path the record takes to the database.
TEST_F(EditorTest, KeysTheCopiesBoundIsAppliedAtSave) {
  QTemporaryDir folder;
  const int id = addFullProcess(folder.path());
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testsupport::showActive(e));
  // Typed, and Ok clicked straight away: the click takes the focus, so the
  // field's own rule runs first; either way the stored count is bounded.
  ASSERT_TRUE(testsupport::typeInto(e->PrintDuplicateField(), "5000"));
  clickOk(e);
  ASSERT_FALSE(PreferencesWindow::exists());
  EXPECT_EQ(rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id}).at("PrintDupeCount"), "1000");
}

// The editor opens with the focus on the settings name; on every tab,
// reached by a click on its caption, Tab visits only controls the operator
// can see, in the keyboard order of the layout (within each container by
// focus index, a group box's controls where the box stands), then Cancel
// and Ok; Space and letters typed into the name change nothing but the name.
TEST_F(EditorTest, KeysTabVisitsOnlyVisibleControlsInOrder) {
  QTemporaryDir folder;
  const int id = addFullProcess(folder.path());
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testsupport::showActive(e));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "SettingsNameText");

  // The keyboard order of each tab as the layout gives it; the controls
  // that take no focus (labels, bevel buttons, arrows, canvases) are not in it.
  struct Tab {
    // Null for tabs on which the test clicks no field; there the walk starts with a Tab key from
    // wherever the focus is.
    const char* first;  // the field a click starts from; none: from a Tab
    QStringList order;
  };
  const Tab tabs[] = {
      {"SettingsNameText",
       {"SettingsNameText", "PrinterPop", "PrintSizePop", "LandScapeCropCheckbox", "PortraitCropCheckbox",
        "ArchiveFolderCheckbox", "QTExtendedCheckbox", "PrintImagesCheckbox", "PrintDuplicateCheckBox",
        "PrintDuplicateField", "CompositeSaveCheckbox", "PrintInterruptCheckbox"}},
      {"PrefixTextField",
       {"AppendFileNameCheckbox",
        "PrefixTextField",
        "SuffixTextField",
        "AutoIncrementCheckBox",
        "AutoIncrementTextField",
        "PrintFileNameBox",
        "IncludeExtensionBox",
        "CyanSlider",
        "RedField",
        "MagentaSlider",
        "GreenField",
        "YellowSlider",
        "BlueField",
        "AlignLeftBtn",
        "AlignCenterBtn",
        "AlignRightBtn",
        "BoldBtn",
        "UnderlineBtn",
        "ItalicBtn",
        "FontMenu",
        "FontSizeField",
        "TextBackingCheck"}},
      {nullptr, {"BorderCheckbox", "WatermarkPrintsCheck", "WatermarkSaveCheckbox"}},
      {nullptr, {"chromacheckbox"}},
      {"TextFieldBrightness",
       {"ColorAdjustCheck", "grayscalecheck", "sepiacheck", "brightnessslider", "TextFieldBrightness",
        "contrastslider", "TextFieldContrast", "RedChannelSlider", "RedTextField", "GreenChannelSlider",
        "GreenTextField", "BlueChannelSlider", "BlueTextField"}},
      {nullptr, {"FBCheckBox", "PageCheckbox", "AlbumCheckbox"}},
      {"ToFieldText",
       {"ToFieldText", "FromFieldText", "SubjectFieldText", "BodyFieldText", "UserNameField", "PasswordField",
        "SMTPServerField", "SSLCHeckbox", "SMTPPortField", "EmailSendCheckbox"}},
      {"DotSizeText",
       {"QRCompositeOnCheckBox", "QRPrintOnCheckBox", "QRAppendNameCheckbox", "ValueText", "CorrectionLevel",
        "DotSizeText", "MarginSizeText", "QRLandscapeCheckbox", "QRPortraitCheckbox"}},
  };
  QTabBar* strip = e->TabPanel1()->tabBar();
  for (int tab = 0; tab < 8; ++tab) {
    SCOPED_TRACE(tab);
    // The caption is clicked with the mouse, not switched by a call, so the focus moves as it
    // would for an operator.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
    ASSERT_EQ(e->TabPanel1()->value(), tab);
    QApplication::processEvents();
    // What the operator reaches: the order less the controls disabled by
    // this process's options, then the window's Cancel and Ok.
    QStringList expected;
    for (const QString& name : tabs[tab].order) {
      auto* w = e->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name.toStdString();
      EXPECT_TRUE(w->isVisible()) << name.toStdString();
      // Which controls are enabled depends on the options of the stored process, so the table
      // lists the full order and the disabled ones are taken out here.
      if (w->isEnabled()) expected << name;
    }
    expected << "CancelPrefsBtn"
             << "SavePrefsBtn";
    if (tabs[tab].first) {
      auto* field = e->findChild<QWidget*>(tabs[tab].first);
      ASSERT_NE(field, nullptr);
      QTest::mouseClick(field, Qt::LeftButton);
      ASSERT_EQ(QApplication::focusWidget(), field) << tabs[tab].first << " took no focus from a click";
    } else {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e, Qt::Key_Tab);
    }
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    QStringList visited{start->objectName()};
    // The walk ends when the focus comes back to its start. The limit of 80 steps stops it if the
    // focus goes round in a ring that does not contain the start.
    for (int i = 0; i < 80; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      ASSERT_NE(now, nullptr);
      if (now == start) break;
      EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString();
      EXPECT_FALSE(outside(now, e)) << now->objectName().toStdString();
      visited << now->objectName();
    }
    // Once round, told from the tab's first control.
    const qsizetype at = visited.indexOf(expected.front());
    ASSERT_GE(at, 0) << visited.join(' ').toStdString();
    // The walk may start in the middle, so the list is turned until the tab's first control leads.
    // On tab 1 it starts at PrefixTextField and meets AppendFileNameCheckbox last; that one is
    // moved to the front and the rest follows in the order visited.
    const QStringList round = visited.mid(at) + visited.mid(0, at);
    EXPECT_EQ(round, expected) << "visited " << round.join(' ').toStdString();
  }

  // Space and a letter typed into the name: only the name takes them.
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(0).center());
  QTest::mouseClick(e->SettingsNameText(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), e->SettingsNameText());
  const auto before = rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id});
  // End puts the cursor behind the name and drops any selection, so the typed text is added and
  // does not replace what is there.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), " Q");
  QTest::mouseClick(e->SavePrefsBtn(), Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(PreferencesWindow::exists()) << dialogs.texts().join(" | ").toStdString();
  auto after = rowOf(*App::BsSettingsDB, "SELECT * FROM Setup WHERE ID = ?", {id});
  EXPECT_EQ(after["SettingsName"], before.at("SettingsName") + " Q");
  for (const auto& [column, value] : before) {
    // The name was changed on purpose, and Shrink gets the slider's value on any Ok; the remaining
    // columns show that neither the space nor the letter acted on another control.
    if (column == "SettingsName" || column == "Shrink") continue;
    EXPECT_EQ(after[column], value) << column.toStdString();
  }
}

// The window manager cannot resize the editor: each tab's height is fixed.
TEST_F(EditorTest, KeysTheSizeIsFixedAtEachTabsHeight) {
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  for (int tab = 0; tab < 8; ++tab) {
    showTab(e, tab);
    // Equal minimum and maximum sizes are what keep a window manager from resizing the window, so
    // both must be set anew whenever a tab changes the height.
    EXPECT_EQ(e->minimumSize(), e->size()) << tab;
    EXPECT_EQ(e->maximumSize(), e->size()) << tab;
    EXPECT_EQ(e->width(), 502);
  }
  EXPECT_EQ(e->height(), 288);  // the QR Code tab
}

// "Yes" to the desktop folder: the folder is made and the same press saves;
// the box took the release, so no second Ok is needed. The boxes show their icons.
TEST_F(EditorTest, KeysYesToTheDesktopFolderSavesInTheSamePress) {
  PreferencesWindow* e = openNew();
  ASSERT_NE(e, nullptr);
  const int before = [] {
    platform::RecordSet rs = App::BsSettingsDB->select("SELECT count(*) FROM Setup");
    return rs.isValid() && !rs.eof() ? rs.text(1).toInt() : -1;
  }();
  click(e->PrintImagesCheckbox());
  ASSERT_TRUE(e->PrintImagesCheckbox()->isChecked());
  click(e->SavePrefsBtn());
  // One box, the missing printer. This first refused press also shows the Caution icon, to set
  // against the Question icon of the folder offer later on.
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].icon, platform::DialogIcon::Caution);
  click(e->PrintImagesCheckbox());
  ASSERT_FALSE(e->PrintImagesCheckbox()->isChecked());
  ASSERT_TRUE(testsupport::choose(e->PrintSizePop(), "4x6 (4R)"));
  ASSERT_EQ(e->PrintSizePop()->currentText(), "4x6 (4R)");
  dialogs.clear();
  dialogs.queueButton(0);  // Yes
  // The press opens the box, which takes the release: no second Ok.
  testsupport::press(e->SavePrefsBtn());
  // At this moment the editor may be gone or merely hidden and waiting for its deletion, so either
  // is accepted; after the flush it must no longer exist.
  ASSERT_FALSE(PreferencesWindow::existing() && PreferencesWindow::existing()->isVisible());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, platform::DialogKind::Choice);
  EXPECT_EQ(dialogs.requests()[0].icon, platform::DialogIcon::Question);
  EXPECT_FALSE(PreferencesWindow::exists());
  platform::RecordSet rs = App::BsSettingsDB->select("SELECT count(*) FROM Setup");
  ASSERT_TRUE(rs.isValid() && !rs.eof());
  EXPECT_EQ(rs.text(1).toInt(), before + 1);
  // No folder of that name was there before, so it is made without a number at the end.
  EXPECT_TRUE(QFileInfo(platform::desktopFolder() + "/Brisola 4x6 (4R)").isDir());
}

// A stored process that prints opens with "Print Duplicates" reachable; the
// count row follows the box.
TEST_F(EditorTest, KeysPrintDuplicatesIsReachableOnAStoredProcessThatPrints) {
  QTemporaryDir folder;
  const int id = addFullProcess(folder.path());
  // Changes just the duplicates option of the stored row; printing itself stays on, and that is
  // what has to make the box reachable.
  ASSERT_TRUE(App::BsSettingsDB->execute("UPDATE Setup SET PrintDupe = 'False' WHERE ID = ?", {id}));
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(e->PrintDuplicateCheckBox()->isEnabled());
  EXPECT_FALSE(e->PrintDuplicateCheckBox()->isChecked());
  // The count cannot be edited while the box is unticked; ticking it below enables the field and
  // its arrows together.
  EXPECT_FALSE(e->PrintDuplicateField()->isEnabled());
  click(e->PrintDuplicateCheckBox());
  EXPECT_TRUE(e->PrintDuplicateCheckBox()->isChecked());
  EXPECT_TRUE(e->PrintDuplicateField()->isEnabled());
  EXPECT_TRUE(e->PrintDuplicateArrows()->isEnabled());
  EXPECT_TRUE(e->PrintInterruptCheckbox()->isChecked());  // untouched
}

// The help's "Your first process" is reached from Help > Help..., and every
// control it names in bold is one the program shows: a caption of the
// settings editor or of the main window (labels without their colon), a
// tab of the editor, or a menu and its item ("File > New").
TEST_F(EditorTest, TheHelpsFirstProcessNamesOnlyControlsTheProgramHas) {
  MainWindow* m = MainWindow::instance();
  m->show();
  ASSERT_TRUE(testsupport::showActive(m));
  ASSERT_TRUE(testsupport::chooseFromMenuBar(m->menuBar(), MenuBar1::instance().item("HelpBrisolaHelp")));
  ASSERT_TRUE(HelpWIndow::exists());
  EXPECT_TRUE(HelpWIndow::instance()->HTML()->toPlainText().contains("Your first process"));
  // The help window is closed and its deletion flushed before the rest, which reads the page from
  // its file and needs no window.
  testsupport::closeByWindowManager(HelpWIndow::instance());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(HelpWIndow::exists());

  const QString html = QString::fromUtf8(testsupport::readFile(HelpWIndow::pagePath()));
  const qsizetype from = html.indexOf(QStringLiteral("id=\"first-process\""));
  ASSERT_GE(from, 0);
  // The section runs from the marked id to the next heading. The search starts inside the
  // section's own heading tag, so that heading is not found again.
  const QString section = html.mid(from, html.indexOf(QStringLiteral("<h2"), from) - from);

  QSet<QString> captions;
  // Brings captions into the form that the help uses: no blanks around them and no colon at the
  // end, so "Name:" on a label matches "Name" in the text.
  auto add = [&](QString text) {
    text = text.trimmed();
    if (text.endsWith(u':')) text.chop(1);
    captions << text;
  };
  auto collect = [&](QWidget* root) {
    // Walks through all descendants of a window, hidden tabs included, since the help may name
    // controls on any tab. Entries of combo boxes and the captions of tabs count as well as
    // buttons, labels and group titles.
    for (QObject* o : root->findChildren<QObject*>()) {
      if (auto* b = qobject_cast<QAbstractButton*>(o)) add(b->text());
      if (auto* l = qobject_cast<QLabel*>(o)) add(l->text());
      if (auto* g = qobject_cast<QGroupBox*>(o)) add(g->title());
      if (auto* c = qobject_cast<QComboBox*>(o))
        for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
      if (auto* t = qobject_cast<QTabBar*>(o))
        for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    }
  };
  PreferencesWindow* e = PreferencesWindow::instance();
  ASSERT_TRUE(e);
  collect(e);
  collect(m);
  QSet<QString> menuPaths;
  const MenuBar1& bar = MenuBar1::instance();
  for (const QString& menu : bar.menuNames())
    for (const QString& item : bar.itemNames(menu))
      if (bar.item(item))
        menuPaths << bar.title(menu).remove(u'&') + " > " + bar.item(item)->text().remove(u'&');

  // The shortest match keeps two bold names in one paragraph apart, and the dot may cross a line
  // end because the text of the page can be wrapped inside a name.
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  int named = 0;
  for (auto it = bold.globalMatch(section); it.hasNext();) {
    QString name = it.next().captured(1).simplified();
    // "&amp;" is replaced last. The other way round, an escaped "&amp;gt;" would first become
    // "&gt;" and then wrongly ">".
    name.replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    ++named;
    if (name.contains(QStringLiteral(" > ")))
      EXPECT_TRUE(menuPaths.contains(name)) << name.toStdString();
    else
      EXPECT_TRUE(captions.contains(name)) << name.toStdString();
  }
  // With nothing found in bold the loop above would pass without checking anything, so a minimum
  // number of names is required.
  EXPECT_GT(named, 15);
}

// A large backdrop is decoded at the size its previews draw it, not whole;
// its thumbnail and the chroma preview are still made from it.
TEST_F(EditorTest, KeysALargeBackdropIsDecodedAtThePreviewsSize) {
  QTemporaryDir folder;
  const int id = addFullProcess(folder.path());
  ASSERT_TRUE(App::BsSettingsDB->execute("UPDATE Setup SET ChromaLandscape = ? WHERE ID = ?",
                                         {jpeg(2400, 1600), id}));
  PreferencesWindow* e = openStored(id);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->LandscapeSampleImage);
  // The sample must be smaller than the stored 2400, which shows that it was reduced, and at least
  // as large as the preview canvas in both directions, so the preview need not enlarge it.
  EXPECT_LT(e->LandscapeSampleImage->width(), 2400);
  EXPECT_GE(e->LandscapeSampleImage->width(), e->ChromaSampleCanvas()->width());
  EXPECT_GE(e->LandscapeSampleImage->height(), e->ChromaSampleCanvas()->height());
  EXPECT_EQ(e->ChromaLandscapeCanvas()->backdrop().size(), QSize(55, 55));
}

// The main window leaves the screen only once the editor is filled.
TEST_F(EditorTest, KeysTheMainWindowLeavesOnlyWhenTheEditorIsReady) {
  // Tells three outcomes apart: this text stays if the signal never came, an empty name means that
  // the editor was missing or not yet filled, and a real name is the one expected.
  QString nameWhenHidden = "not hidden";
  const auto c = QObject::connect(&WindowSignals::instance(), &WindowSignals::hideMainWindow, [&] {
    PreferencesWindow* e = PreferencesWindow::existing();
    nameWhenHidden = e ? e->SettingsNameText()->text() : QString();
  });
  PreferencesWindow* e = openNew();
  // The handler writes to a local variable, so it must not stay connected to the application-wide
  // signals after this test.
  QObject::disconnect(c);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(nameWhenHidden.isEmpty());  // the new process's name was already there
  // The name seen at the moment of hiding is the one the finished editor shows, so the field was
  // not filled with something else afterwards.
  EXPECT_EQ(nameWhenHidden, e->SettingsNameText()->text());
  EXPECT_FALSE(MainWindow::instance()->isVisible());
}
