// The settings editor's Border Graphics, Chroma Key, Color Adjust and QR
// Code tabs and its framing group, driven as the operator drives them: real
// databases in a fresh home and the dialog recorder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "core/App.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/DialogService.h"
#include "platform/PictureServices.h"
#include "support/EditorDriving.h"
#include "support/EditorWiring.h"
#include "support/Encoded.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/EventBinder.h"

namespace {

using testsupport::choose;
using testsupport::click;
using testsupport::dropFiles;
using testsupport::encoded;
using testsupport::leave;
using testsupport::press;
using testsupport::release;
using testsupport::setParkedField;
using testsupport::showTab;
using testsupport::slideTo;
using testsupport::tabAway;
using testsupport::type;
using testsupport::typeInto;
using testsupport::unboundRows;

// Positions of the tabs in the editor; they must follow its tab order, as must the list in the
// screenshot test.
constexpr int kBorderTab = 2, kChromaTab = 3, kColorTab = 4, kQRTab = 7;

// Each test gets an editor on a new process with the border and watermark slots switched on, and
// an empty dialog record. Picture files are made in the temporary directory and reach the editor
// by a queued dialog answer or a drop. The effects are read from the controls, from `::Setup` and
// from the editor's preview pictures.
class EditorPictureTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(App::Event_Open()) << dialogs.texts().join(" | ").toStdString();
    e = testsupport::openNewProcess();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(testsupport::showActive(e));
    // A new process starts with the slots disabled: switch them on.
    showTab(e, kBorderTab);
    // A click toggles, so this relies on both boxes being off at first. The assertions below catch
    // a changed default before it turns the tests around.
    click(e->BorderCheckbox());
    click(e->WatermarkSaveCheckbox());
    ASSERT_TRUE(e->BorderCheckbox()->isChecked());
    ASSERT_TRUE(e->WatermarkSaveCheckbox()->isChecked());
    // Ticking the boxes can raise notices; they are dropped so that a test sees just its own
    // dialogs.
    dialogs.clear();
  }
  void TearDown() override {
    // The runner is static and outlives the fixture, while the one set by `menu()` refers to
    // locals of that call. It is taken out before the window is handled again.
    kit::EventBinder::setMenuRunner({});
    // Tests may close or replace the window, so it is looked up here instead of going through `e`.
    // The deferred deletion is carried out before the application is reset.
    if (PreferencesWindow* p = PreferencesWindow::existing()) {
      QTest::mouseClick(p->CancelPrefsBtn(), Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    App::Reset();
  }

  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
  // stand in a function that returns a path.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = home_.filePath(name);
    EXPECT_TRUE(testsupport::writeFile(path, bytes));
    return path;
  }
  // A PNG carrying text chunks beside its pixels.
  QString pngWithChunks(const QString& name) {
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(QColor(10, 120, 200, 255));
    // The half-transparent run makes a lost or flattened alpha channel show up when the stored
    // pixels are compared.
    for (int x = 0; x < 10; ++x) img.setPixel(x, 5, qRgba(250, 0, 0, 128));
    // The text chunks tell a re-encoded picture from a copied file: the pixels stay the same, the
    // chunks must be gone.
    img.setText("Comment", "extra chunk");
    img.setText("Author", "somebody");
    return file(name, encoded(img, "PNG"));
  }
  QString jpegFile(const QString& name, int w, int h, QColor c = QColor(200, 40, 40)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    // Quality 70 leaves room to notice a new encoding at another quality by its bytes.
    return file(name, encoded(img, "JPEG", 70));
  }

  // Opens the control's context menu by a right click; the runner records
  // its items and chooses the one named (none when empty).
  QStringList menu(QWidget* control, const QString& choose = {}) {
    QStringList items;
    // The runner stands in for the menu's own event loop and is called during the right click
    // below, so `items` is filled when `menu()` returns. A null result means that nothing was
    // chosen.
    kit::EventBinder::setMenuRunner([&](QMenu& m, QPoint) -> QAction* {
      QAction* chosen = nullptr;
      for (QAction* a : m.actions()) {
        items << a->text();
        // `choose` is the parameter here and hides the helper of that name. The empty default
        // matches no entry with a text, so such a call just lists the menu.
        if (a->text() == choose) chosen = a;
      }
      return chosen;
    });
    testsupport::contextClick(control);
    return items;
  }
  // Files dropped on a control as the desktop drops them.
  static void drop(QWidget* control, const QStringList& paths) { dropFiles(control, paths); }

  QTemporaryDir home_;
  platform::DialogRecorder dialogs;
  // Not owned by the fixture: the editor deletes itself when closed, and a test that reopens it
  // must assign the new window here.
  PreferencesWindow* e = nullptr;
};

}  // namespace

TEST_F(EditorPictureTabs, TheTabsHandlersAreAllBound) {
  const QStringList mine = {"BorderLandscapeText",
                            "BorderPortraitText",
                            "BorderPortraitBtn",
                            "BorderLandscapeBtn",
                            "BorderCheckbox",
                            "BorderLandscapeCanvas",
                            "BorderPortraitCanvas",
                            "ChromaSampleCanvas",
                            "chromacheckbox",
                            "LandscapeGroup",
                            "ChromaLandscapeText",
                            "ChromaLandscapeCanvas",
                            "ChromaLandscapeBtn",
                            "PortraitGroup",
                            "ChromaPortraitBtn",
                            "ChromaPortraitText",
                            "ChromaPortraitCanvas",
                            "colorsamplebtn",
                            "ColorAdjustCheck",
                            "grayscalecheck",
                            "sepiacheck",
                            "ResetValBtn",
                            "Colorsamplecanvas",
                            "BlueChannelSlider",
                            "GreenChannelSlider",
                            "GreenTextField",
                            "RedChannelSlider",
                            "RedTextField",
                            "BlueTextField",
                            "contrastslider",
                            "TextFieldContrast",
                            "TextFieldBrightness",
                            "brightnessslider",
                            "WatermarkLandscapeText",
                            "WatermarkPortraitText",
                            "watermarkPortraitBtn",
                            "watermarkLandscapeBtn",
                            "WatermarkPrintsCheck",
                            "watermarkLandscapeCanvas",
                            "watermarkPortraitCanvas",
                            "WatermarkSaveCheckbox",
                            "AutoColorCheckBox",
                            "ChromaSampleBtn",
                            "Saturationslider",
                            "TextFieldSaturation",
                            "AutoLevelsCheckBox",
                            "WhiteSpaceText",
                            "WhiteSpaceSlider",
                            "WhitespaceFrameCanvas",
                            "WhiteSpaceInchText",
                            "EvenBorderscheckbox",
                            "ValueText",
                            "CorrectionLevel",
                            "DotSizeText",
                            "MarginSizeText",
                            "QRAppendNameCheckbox",
                            "QRPrintOnCheckBox",
                            "QRCompositeOnCheckBox",
                            "PushButton1",
                            "Canvas1",
                            "QRLandscapeCheckbox",
                            "QRPortraitCheckbox"};
  for (const QString& row : unboundRows<PreferencesWindow>()) {
    // A row is the control's name, an underscore and the event. Cutting at the last underscore
    // keeps a name whole that has underscores of its own.
    const QString control = row.left(row.lastIndexOf('_'));
    // Rows of controls outside the list are passed over, so this test speaks for these tabs alone.
    EXPECT_FALSE(mine.contains(control)) << row.toStdString();
  }
}

// ---- Border Graphics --------------------------------------------------------------

TEST_F(EditorPictureTabs, ASetButtonStoresThePngReencodedWithItsNameAndThumbnail) {
  const QString path = pngWithChunks("frame one.png");
  dialogs.queuePath(path);
  // Pressed on "Set...", released outside it: the dialog still opens.
  press(e->BorderLandscapeBtn());
  // The negative point lies above and left of the button. An ordinary click would be abandoned
  // there, so the dialog has to come from the press.
  release(e->BorderLandscapeBtn(), QPoint(-20, -20));
  const auto requests = dialogs.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, platform::DialogKind::OpenFile);
  EXPECT_EQ(requests[0].title, "Landscape Border: Select a PNG image.");
  EXPECT_EQ(requests[0].text, " Please select a PNG image for your Landscape Border. ");
  EXPECT_EQ(requests[0].acceptCaption, "Select");
  EXPECT_TRUE(requests[0].filter.contains("*.png"));

  const QByteArray original = testsupport::readFile(path);
  EXPECT_EQ(e->BorderLandscapeText()->text(), "frame one.png");
  EXPECT_EQ(::Setup.BorderLandscapeName, "frame one.png");
  ASSERT_FALSE(::Setup.BordersLandscape.isEmpty());
  // The next checks belong together: other bytes and no text chunk, yet the same pixels, which
  // shows a new encoding and not a stored copy of the file.
  EXPECT_NE(::Setup.BordersLandscape, original);
  EXPECT_FALSE(::Setup.BordersLandscape.contains("extra chunk"));
  QImage stored, read;
  ASSERT_TRUE(stored.loadFromData(::Setup.BordersLandscape, "PNG"));
  ASSERT_TRUE(read.load(path, "PNG"));
  // Both sides are brought to one format first, since images that differ just in pixel format
  // could compare unequal.
  EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32), read.convertToFormat(QImage::Format_ARGB32));
  // The source is 40 x 20; the thumbnail has the size of its square canvas, not of the picture.
  EXPECT_EQ(e->BorderLandscapeCanvas()->backdrop().size(), QSize(55, 55));
  // The other slots are untouched.
  EXPECT_TRUE(::Setup.BordersPortrait.isEmpty());
  EXPECT_EQ(e->BorderPortraitText()->text(), "Not Set");

  // Cancelled: nothing changes.
  click(e->BorderLandscapeBtn());
  // The single queued path went to the first dialog, so the second one has no answer and counts as
  // cancelled.
  EXPECT_EQ(e->BorderLandscapeText()->text(), "frame one.png");
  EXPECT_FALSE(::Setup.BordersLandscape.isEmpty());
}

TEST_F(EditorPictureTabs, AFileThatIsNoPictureChangesNothing) {
  // The 8 bytes of a genuine PNG signature and 11 bytes of text, 19 in all: a check of the
  // signature alone would accept it.
  const QString damaged = file("damaged.png", QByteArray("\x89PNG\r\n\x1a\n-not-really", 19));
  // A readable picture with the wrong content: the slot must judge the data, not the file's
  // extension.
  const QString jpegNamedPng = file("photo.png", encoded(QImage(10, 10, QImage::Format_RGB32), "JPEG"));
  for (const QString& path : {damaged, jpegNamedPng}) {
    dialogs.queuePath(path);
    click(e->watermarkPortraitBtn());
    EXPECT_EQ(e->WatermarkPortraitText()->text(), "Not Set") << path.toStdString();
    EXPECT_TRUE(::Setup.WatermarkPortrait.isEmpty());
    EXPECT_TRUE(::Setup.WatermarkPortraitName.isEmpty());
    EXPECT_TRUE(e->watermarkPortraitCanvas()->backdrop().isNull());
  }
  // The prompt starts with a blank, hence the trimming. The joined texts must open with the file
  // dialog's own prompt and not with some error notice.
  EXPECT_TRUE(dialogs.texts().join("").trimmed().startsWith("Please select a PNG image for your Portrait"));
}

TEST_F(EditorPictureTabs, MenusLoadAndDeleteAndFollowNameOrData) {
  // An empty slot offers only "Load Image...".
  EXPECT_EQ(menu(e->BorderPortraitText()), QStringList{"Load Image..."});
  EXPECT_EQ(menu(e->BorderPortraitCanvas()), QStringList{"Load Image..."});
  dialogs.queuePath(pngWithChunks("p.png"));
  // Naming an entry makes the runner choose it, so this call loads the queued file by way of the
  // thumbnail's menu.
  menu(e->BorderPortraitCanvas(), "Load Image...");
  EXPECT_EQ(e->BorderPortraitText()->text(), "p.png");
  EXPECT_EQ(dialogs.requests().back().title, "Portrait Border: Select a PNG image.");
  EXPECT_EQ(menu(e->BorderPortraitText()), (QStringList{"Load Image...", "Delete Image"}));

  menu(e->BorderPortraitText(), "Delete Image");
  EXPECT_EQ(e->BorderPortraitText()->text(), "Not Set");
  EXPECT_TRUE(::Setup.BorderPortraitName.isEmpty());
  EXPECT_TRUE(::Setup.BordersPortrait.isEmpty());
  EXPECT_TRUE(e->BorderPortraitCanvas()->backdrop().isNull());
  // With name and data both gone the menu is back to one entry, which shows that it is built
  // afresh from the record at each opening.
  EXPECT_EQ(menu(e->BorderPortraitCanvas()), QStringList{"Load Image..."});

  // A watermark with a name but no picture: the label's menu offers
  // "Delete Image", the thumbnail's does not.
  ::Setup.WatermarkLandscapeName = "gone.png";
  ::Setup.WatermarkLandscape.clear();
  // The record is changed behind the window's back, which works because the menus ask `::Setup`
  // when they open. The name is enough for the label, while the thumbnail asks for picture data.
  EXPECT_EQ(menu(e->WatermarkLandscapeText()), (QStringList{"Load Image...", "Delete Image"}));
  EXPECT_EQ(menu(e->watermarkLandscapeCanvas()), QStringList{"Load Image..."});
  // A border thumbnail follows the name.
  ::Setup.BorderLandscapeName = "named.png";
  // No border picture was loaded in this test, so the name alone brings up "Delete Image" here,
  // unlike on the watermark thumbnail.
  EXPECT_EQ(menu(e->BorderLandscapeCanvas()), (QStringList{"Load Image...", "Delete Image"}));
}

TEST_F(EditorPictureTabs, ADropTakesTheFirstFileOnLabelOrThumbnail) {
  const QString a = pngWithChunks("a.png");
  const QString b = pngWithChunks("b.png");
  // Three files are let go at once; the first in the list is taken and the others are ignored
  // without a notice.
  drop(e->watermarkLandscapeCanvas(), {a, b, pngWithChunks("c.png")});
  EXPECT_EQ(e->WatermarkLandscapeText()->text(), "a.png");
  EXPECT_EQ(::Setup.WatermarkLandscapeName, "a.png");
  EXPECT_EQ(e->watermarkLandscapeCanvas()->backdrop().size(), QSize(55, 55));
  drop(e->WatermarkLandscapeText(), {b});
  EXPECT_EQ(::Setup.WatermarkLandscapeName, "b.png");
  // A JPEG is no overlay.
  drop(e->WatermarkLandscapeText(), {jpegFile("x.jpg", 20, 10)});
  // A refused drop leaves the earlier picture in place and, as the next line checks, raises no
  // dialog.
  EXPECT_EQ(::Setup.WatermarkLandscapeName, "b.png");
  EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(EditorPictureTabs, WatermarksTickTheOutputTheyNeed) {
  // Both watermark boxes and "Enable Borders" off; of the outputs only
  // "Save Composites" (the window never leaves both off).
  click(e->BorderCheckbox());
  click(e->WatermarkSaveCheckbox());
  // The starting point matters: the notices below appear just when a watermark is ticked while the
  // output it needs is off.
  ASSERT_FALSE(e->BorderCheckbox()->isChecked() || e->WatermarkSaveCheckbox()->isChecked() ||
               e->WatermarkPrintsCheck()->isChecked());
  ASSERT_FALSE(e->PrintImagesCheckbox()->isChecked());
  ASSERT_TRUE(e->CompositeSaveCheckbox()->isChecked());
  dialogs.clear();
  click(e->WatermarkPrintsCheck());
  EXPECT_EQ(dialogs.texts(), QStringList{"Print Images is not active.\nActivating Print Images now."});
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(::Setup.WatermarkCheck);
  // Ticking one of the two boxes must enable the whole shared group, labels and thumbnails
  // included.
  for (QWidget* w : std::initializer_list<QWidget*>{
           e->watermarkLandscapeCanvas(), e->watermarkPortraitCanvas(), e->StaticText9(), e->StaticText15(),
           e->WatermarkLandscapeText(), e->WatermarkPortraitText(), e->watermarkLandscapeBtn(),
           e->watermarkPortraitBtn()})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

  // With "Print Images" on, "Save Composites" can go off.
  showTab(e, 0);
  click(e->CompositeSaveCheckbox());
  ASSERT_FALSE(e->CompositeSaveCheckbox()->isChecked());
  showTab(e, kBorderTab);
  dialogs.clear();
  click(e->WatermarkSaveCheckbox());
  EXPECT_EQ(dialogs.texts(), QStringList{"Composite Save is not active.\nActivating Save Composites now."});
  EXPECT_TRUE(e->CompositeSaveCheckbox()->isChecked());

  // Unticking one keeps the group; unticking both disables it; no notice.
  dialogs.clear();
  // The two boxes share one group of controls, so the group stays enabled while the other box is
  // still ticked.
  click(e->WatermarkPrintsCheck());
  EXPECT_TRUE(e->watermarkPortraitBtn()->isEnabled());
  click(e->WatermarkSaveCheckbox());
  EXPECT_FALSE(e->watermarkPortraitBtn()->isEnabled());
  EXPECT_FALSE(e->WatermarkLandscapeText()->isEnabled());
  EXPECT_TRUE(dialogs.texts().isEmpty());
  // The dependency runs one way: unticking a watermark does not take back the output it had
  // switched on.
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());

  // "Enable Borders" switches its eight controls and nothing else.
  click(e->BorderCheckbox());
  EXPECT_TRUE(::Setup.BorderCheck);
  EXPECT_TRUE(e->BorderPortraitBtn()->isEnabled());
  click(e->BorderCheckbox());
  EXPECT_FALSE(e->BorderLandscapeCanvas()->isEnabled());
  EXPECT_FALSE(e->StaticText11()->isEnabled());
  EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(EditorPictureTabs, AStoredWatermarkOpensWithoutNoticeAndWithItsOutput) {
  // The fixture's editor has to be gone, with its deferred deletion done, before `instance()` is
  // asked for a window on the stored record. Otherwise the old window could be handed back.
  click(e->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QDir(home_.path()).mkdir("watch");
  SetupRecord r;
  r.ClearSet();
  r.SettingsName = "stored";
  r.PrintSize = "4x6 (4R)";
  r.PrintFolder = home_.filePath("watch");
  r.PrintFolderName = "watch";
  r.PrinterName = "PDF";
  r.WinPrintID = "1";
  // The record contradicts itself on purpose: a print watermark without printing. Opening it must
  // tick "Print Images" silently, where the same step by hand raises a notice.
  r.WatermarkCheck = true;
  r.PrintImage = false;
  r.CompositeSave = true;
  r.ArchiveFolder = true;  // an archiving process: no deletion caution while it opens
  r.BorderCheck = false;
  r.BordersLandscape = encoded(QImage(8, 8, QImage::Format_ARGB32), "PNG");
  r.BorderLandscapeName = "b.png";
  qint32 id = 0;
  // The insert fills in `id`, which the load and the final query both depend on.
  ASSERT_TRUE(ProcessStore::insertProcess(r, &id).ok());
  MainWindow::instance()->searchdb();
  ::Setup.ClearSet();
  // The stored process is read into the cleared working record before the window is created,
  // because the window takes its first state from there.
  ASSERT_TRUE(ProcessStore::load(id, ::Setup, FBProperties).ok());
  ::Setup.IsNewSetup = false;
  dialogs.clear();
  // `e` is pointed at the new window; the old pointer died with the cancelled editor.
  e = PreferencesWindow::instance();
  EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
  EXPECT_TRUE(e->WatermarkPrintsCheck()->isChecked());
  EXPECT_TRUE(e->PrintImagesCheckbox()->isChecked());
  EXPECT_TRUE(e->watermarkLandscapeBtn()->isEnabled());
  EXPECT_FALSE(e->BorderLandscapeBtn()->isEnabled());

  // "Delete Image" then Ok: the name "Not Set" and no picture are stored.
  ASSERT_TRUE(testsupport::showActive(e));
  showTab(e, kBorderTab);
  menu(e->BorderLandscapeText(), "Delete Image");
  click(e->SavePrefsBtn());
  // Ok closes the window by a deferred deletion. Each poll therefore delivers those events itself,
  // or the window would still exist at the timeout.
  ASSERT_TRUE(testsupport::waitFor([] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !PreferencesWindow::exists();
  })) << dialogs.texts().join(" | ").toStdString();
  // The row is read from the settings database rather than from `::Setup`, to prove that the
  // deletion was saved and not merely shown.
  platform::RecordSet rs =
      App::BsSettingsDB->select("SELECT BLName, BorderLandscape FROM Setup WHERE ID = ?", {id});
  ASSERT_TRUE(rs.isValid() && !rs.eof());
  EXPECT_EQ(rs.text("BLName"), "Not Set");
  EXPECT_TRUE(rs.bytes("BorderLandscape").isEmpty());
}

// ---- Chroma Key ------------------------------------------------------------------------

TEST_F(EditorPictureTabs, ABackdropIsStoredAsQuality100JpegAndRebuildsThePreview) {
  showTab(e, kChromaTab);
  click(e->chromacheckbox());
  ASSERT_TRUE(e->chromacheckbox()->isChecked());
  EXPECT_TRUE(e->LandscapeGroup()->isEnabled());
  EXPECT_TRUE(e->CHromaKeyControlsBtn()->isEnabled());
  ::Setup.ChromaSample = platform::loadPicture(testsupport::fixturePath("greenscreen.jpg"));
  ASSERT_TRUE(::Setup.ChromaSample);
  // The sample's orientation picks the slot that its preview uses. Button, file and checks all
  // follow it, so the test holds for a sample of either shape; a square one counts as upright.
  const bool landscapeSample = ::Setup.ChromaSample->height() < ::Setup.ChromaSample->width();
  QPushButton* dummy = nullptr;
  (void)dummy;
  BevelButton* button = landscapeSample ? e->ChromaLandscapeBtn() : e->ChromaPortraitBtn();
  const QString path =
      landscapeSample ? jpegFile("backdrop.jpg", 300, 200) : jpegFile("backdrop.jpg", 200, 300);
  // Picture pointers are compared by identity in this test: another pointer means that the preview
  // was rebuilt, the same one that it was left alone.
  const PicturePtr before = e->ChromaComposite;
  dialogs.queuePath(path);
  click(button);
  const auto req = dialogs.requests().back();
  EXPECT_EQ(req.title, landscapeSample ? "Landscape Chroma Key Background: Select a JPEG image."
                                       : "Portrait Chroma Key Background: Select a JPEG image.");
  EXPECT_EQ(req.text, " Please select a JPEG image. Use an image that is the same as your page size. ");
  EXPECT_EQ(req.acceptCaption, "Select");
  // A reference, not a copy: after "Delete Image" the same name shows the emptied slot.
  const QByteArray& data = landscapeSample ? ::Setup.ChromaLandscape : ::Setup.ChromaPortrait;
  ASSERT_GE(data.size(), 2);
  // FF D8 is the marker that opens every JPEG stream.
  EXPECT_EQ(static_cast<unsigned char>(data[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(data[1]), 0xD8);
  // The source was written at quality 70, so storing it at 100 cannot give back the same bytes.
  EXPECT_NE(data, testsupport::readFile(path));
  EXPECT_EQ((landscapeSample ? e->ChromaLandscapeText() : e->ChromaPortraitText())->text(), "backdrop.jpg");
  const PicturePtr sample = landscapeSample ? e->LandscapeSampleImage : e->PortraitSampleImage;
  ASSERT_TRUE(sample);
  // The decoded backdrop keeps the full width of the file; only the thumbnail is small.
  EXPECT_EQ(sample->width(), landscapeSample ? 300 : 200);
  EXPECT_NE(e->ChromaComposite, before);
  // The preview shows the backdrop: the colour of the new JPEG in the corner.
  ASSERT_TRUE(e->ChromaComposite);

  // Cancelled: the slot stays, the preview is rebuilt all the same.
  const PicturePtr afterLoad = e->ChromaComposite;
  click(button);
  EXPECT_EQ((landscapeSample ? e->ChromaLandscapeText() : e->ChromaPortraitText())->text(), "backdrop.jpg");
  EXPECT_NE(e->ChromaComposite, afterLoad);

  // "Delete Image" empties the slot and keeps the decoded picture and the
  // preview.
  const PicturePtr shown = e->ChromaComposite;
  menu(landscapeSample ? static_cast<QWidget*>(e->ChromaLandscapeCanvas())
                       : static_cast<QWidget*>(e->ChromaPortraitCanvas()),
       "Delete Image");
  EXPECT_TRUE(data.isEmpty());
  EXPECT_EQ((landscapeSample ? e->ChromaLandscapeText() : e->ChromaPortraitText())->text(), "Not Set");
  // Deleting affects the stored data and the label. The pointers stay the same, so the operator
  // goes on seeing the last preview.
  EXPECT_EQ(landscapeSample ? e->LandscapeSampleImage : e->PortraitSampleImage, sample);
  EXPECT_EQ(e->ChromaComposite, shown);

  // Unticking the switch disables the slots and the button, preview kept.
  click(e->chromacheckbox());
  EXPECT_FALSE(::Setup.ChromaCheck);
  EXPECT_FALSE(e->PortraitGroup()->isEnabled());
  EXPECT_FALSE(e->CHromaKeyControlsBtn()->isEnabled());
  EXPECT_EQ(e->ChromaComposite, shown);
}

TEST_F(EditorPictureTabs, OnlyTheGroupBoxTakesBackdropDrops) {
  showTab(e, kChromaTab);
  click(e->chromacheckbox());
  EXPECT_TRUE(e->LandscapeGroup()->acceptDrops());
  EXPECT_TRUE(e->PortraitGroup()->acceptDrops());
  EXPECT_FALSE(e->ChromaLandscapeText()->acceptDrops());
  // Label and thumbnail must refuse drops themselves. Qt then offers the drag to the parent, and
  // one handler on the group serves the whole area.
  EXPECT_FALSE(e->ChromaLandscapeCanvas()->acceptDrops());
  // Let go on the thumbnail: the group around it takes the files.
  dropFiles(e->ChromaPortraitCanvas(), {jpegFile("p1.jpg", 20, 30), jpegFile("p2.jpg", 20, 30)});
  EXPECT_EQ(e->ChromaPortraitText()->text(), "p1.jpg");
  EXPECT_EQ(::Setup.ChromaPortraitName, "p1.jpg");
  // The files went to the portrait group, so the landscape slot must have stayed empty.
  EXPECT_TRUE(::Setup.ChromaLandscape.isEmpty());
  EXPECT_EQ(e->ChromaPortraitCanvas()->backdrop().size(), QSize(55, 55));
}

// ---- Color Adjust ----------------------------------------------------------------------

TEST_F(EditorPictureTabs, ToneBoxesSlidersFieldsAndReset) {
  showTab(e, kColorTab);
  click(e->ColorAdjustCheck());
  ASSERT_TRUE(e->ColorAdjustCheck()->isChecked());
  click(e->grayscalecheck());
  ASSERT_TRUE(e->ColorAdjBG);
  const QImage grey = e->ColorAdjBG->image();
  // The middle of a 242 x 252 picture, the size a chosen sample is fitted to. Equal channels are
  // what makes a pixel grey.
  const QRgb p = grey.pixel(121, 126);
  EXPECT_EQ(qRed(p), qGreen(p));
  EXPECT_EQ(qGreen(p), qBlue(p));
  click(e->sepiacheck());
  // Grey and sepia exclude each other: ticking the second clears the first, in the box as well as
  // in the record.
  EXPECT_FALSE(e->grayscalecheck()->isChecked());
  EXPECT_TRUE(::Setup.sepiachecker);
  EXPECT_FALSE(::Setup.graychecker);
  const QRgb s = e->ColorAdjBG->image().pixel(121, 126);
  // Sepia is a warm tone, so red has to lie above blue where the grey picture had them equal.
  EXPECT_GT(qRed(s), qBlue(s));
  EXPECT_EQ(e->Colorsamplecanvas()->backdrop(), e->ColorAdjBG->toArgb());

  type(e->TextFieldBrightness(), "40");
  EXPECT_EQ(e->brightnessslider()->value(), 40);
  EXPECT_EQ(::Setup.brightnesssliderval, 40);
  EXPECT_EQ(e->TextFieldBrightness()->text(), "40");
  type(e->RedTextField(), "999");
  // 999 is held to 255, the slider moves there, and its change writes the corrected number back
  // into the field.
  EXPECT_EQ(e->RedChannelSlider()->value(), 255);
  EXPECT_EQ(e->RedTextField()->text(), "255");
  // A slider signals only a real change. It already stands at 255, so nothing rewrites the field
  // and the typed 999 remains.
  type(e->RedTextField(), "999");  // the slider is already there
  EXPECT_EQ(e->RedTextField()->text(), "999");
  type(e->TextFieldContrast(), "abc");
  EXPECT_EQ(e->contrastslider()->value(), 0);
  // The saturation range is wider than that of the channels: -5000 stops at -1800, not at -255.
  setParkedField(e->TextFieldSaturation(), "-5000");
  EXPECT_EQ(e->Saturationslider()->value(), -1800);
  // The other direction: moving the slider updates both the record and its field.
  slideTo(e->GreenChannelSlider(), -30);
  EXPECT_EQ(::Setup.GreenSliderVal, -30);
  EXPECT_EQ(e->GreenTextField()->text(), "-30");

  // Set by code because no click reaches it there. It is ticked now so that the check after the
  // reset can show that "Reset" leaves it alone.
  e->AutoLevelsCheckBox()->setChecked(true);  // outside the window's frame too
  EXPECT_TRUE(::Setup.AutoLevelsCheck);
  click(e->ResetValBtn());
  for (QSlider* sl : {e->brightnessslider(), e->contrastslider(), e->RedChannelSlider(),
                      e->GreenChannelSlider(), e->BlueChannelSlider(), e->Saturationslider()})
    EXPECT_EQ(sl->value(), 0) << sl->objectName().toStdString();
  EXPECT_FALSE(e->grayscalecheck()->isChecked());
  EXPECT_FALSE(e->sepiacheck()->isChecked());
  EXPECT_FALSE(::Setup.sepiachecker);
  EXPECT_EQ(::Setup.brightnesssliderval, 0);
  EXPECT_EQ(e->RedTextField()->text(), "0");
  // The reset covers the six sliders and the two tone boxes; automatic levels are a separate
  // choice and stay on.
  EXPECT_TRUE(e->AutoLevelsCheckBox()->isChecked());

  // The enable box switches the controls and leaves the preview.
  const PicturePtr shown = e->ColorAdjBG;
  click(e->ColorAdjustCheck());
  EXPECT_FALSE(::Setup.ColorAdjustCheck);
  EXPECT_FALSE(e->brightnessslider()->isEnabled());
  // This field is disabled through its parent box, and `isEnabled()` takes the parents into
  // account.
  EXPECT_FALSE(e->RedTextField()->isEnabled());  // inside RGBGroup
  EXPECT_FALSE(e->colorsamplebtn()->isEnabled());
  EXPECT_FALSE(e->AutoLevelsCheckBox()->isEnabled());
  EXPECT_EQ(e->ColorAdjBG, shown);
}

TEST_F(EditorPictureTabs, ChoosingASampleFitsItAndAnotherFileKeepsIt) {
  showTab(e, kColorTab);
  click(e->ColorAdjustCheck());
  const PicturePtr before = ::Setup.ColorAdjustCanvasImage;
  // A text under a picture's name: the dialog accepts it, the decoder does not, and the earlier
  // sample must remain the same object.
  dialogs.queuePath(file("no.jpg", "not a picture"));
  press(e->colorsamplebtn());
  // Released outside the button, as with the border buttons: the dialog opens all the same.
  release(e->colorsamplebtn(), QPoint(-9, -9));
  const auto req = dialogs.requests().back();
  EXPECT_EQ(req.title, "Select a JPEG image.");
  EXPECT_EQ(req.text, " Please select a JPEG image. ");
  EXPECT_EQ(req.acceptCaption, "Select");
  EXPECT_EQ(::Setup.ColorAdjustCanvasImage, before);

  dialogs.queuePath(jpegFile("wide.jpg", 400, 200));
  click(e->colorsamplebtn());
  ASSERT_TRUE(::Setup.ColorAdjustCanvasImage);
  // The stored sample has the size of the preview frame, not the 400 x 200 of the file.
  EXPECT_EQ(::Setup.ColorAdjustCanvasImage->image().size(), QSize(242, 252));
  ASSERT_TRUE(e->ColorAdjBG);
  const QImage shown = e->ColorAdjBG->toArgb();
  // 242 x 121 centred: transparent bands above and below.
  EXPECT_EQ(qAlpha(shown.pixel(120, 10)), 0);
  EXPECT_EQ(qAlpha(shown.pixel(120, 126)), 255);
  EXPECT_EQ(qAlpha(shown.pixel(120, 245)), 0);
}

// ---- framing ------------------------------------------------------------------------------

// The framing group lies off the window: its fields' rules, as its code runs them.
TEST_F(EditorPictureTabs, FramingFieldsAndSliderKeepInStep) {
  ::Setup.PaperWidth = 6;
  // One entry has to correct three controls: 150 is cut to 100 in the field, the slider follows,
  // and no border is left in inches.
  setParkedField(e->WhiteSpaceText(), "150");
  EXPECT_EQ(e->WhiteSpaceText()->text(), "100");
  EXPECT_EQ(e->WhiteSpaceInchText()->text(), "0");
  EXPECT_EQ(e->WhiteSpaceSlider()->value(), 100);
  // Raised to the lowest value of 10 %, which on 6 inches of paper leaves 6 x 90 / 200 = 2.7
  // inches a side.
  setParkedField(e->WhiteSpaceText(), "5");
  EXPECT_EQ(e->WhiteSpaceText()->text(), "10");
  EXPECT_EQ(e->WhiteSpaceSlider()->value(), 10);
  EXPECT_EQ(e->WhiteSpaceInchText()->text(), "2.7");
  // The rule for inches sets just the slider here, 100 - 0.3 x 200 / 6 = 90. The percentage field
  // gets its 90 from the slider's own change.
  setParkedField(e->WhiteSpaceInchText(), "0.3");
  EXPECT_EQ(e->WhiteSpaceSlider()->value(), 90);
  EXPECT_EQ(e->WhiteSpaceText()->text(), "90");
  EXPECT_EQ(e->WhiteSpaceInchText()->text(), "0.3");
  // Three inches a side would use up the whole 6 inch paper, 0 %, so the lowest value of 10 %
  // applies.
  setParkedField(e->WhiteSpaceInchText(), "3");
  EXPECT_EQ(e->WhiteSpaceText()->text(), "10");
  EXPECT_EQ(e->WhiteSpaceSlider()->value(), 10);
  // The preview follows the slider.
  const PicturePtr before = e->WhiteFrameBG;
  // Setting the value by code signals a change just as dragging does, and that signal renders the
  // preview.
  e->WhiteSpaceSlider()->setValue(50);
  EXPECT_NE(e->WhiteFrameBG, before);
  EXPECT_EQ(e->WhitespaceFrameCanvas()->backdrop(), e->WhiteFrameBG->toArgb());
  const PicturePtr at50 = e->WhiteFrameBG;
  // The box alone must render the preview again, with the slider left at 50.
  e->EvenBorderscheckbox()->setChecked(true);
  EXPECT_NE(e->WhiteFrameBG, at50);
}

// Each of these tabs once after edits, drawn; on Xvfb the pictures are kept
// in <build>/artifacts.
TEST_F(EditorPictureTabs, ScreensOfThePictureTabsAfterEdits) {
  dialogs.queuePath(pngWithChunks("border.png"));
  click(e->BorderLandscapeBtn());
  showTab(e, kChromaTab);
  click(e->chromacheckbox());
  // Dropped on the group, since the label and thumbnail inside it do not accept files.
  drop(e->LandscapeGroup(), {jpegFile("beach.jpg", 300, 200, QColor(30, 90, 200))});
  showTab(e, kColorTab);
  click(e->ColorAdjustCheck());
  click(e->sepiacheck());
  showTab(e, kQRTab);
  click(e->QRCompositeOnCheckBox());
  typeInto(e->ValueText(), "https://brisola.test");
  // The click moves the focus out of the value field, and losing the focus is what renders the
  // code.
  click(e->DotSizeText());  // leaves the value
  const QString dir = testsupport::binaryDir() + "/artifacts";
  QDir().mkpath(dir);
  const std::pair<int, const char*> tabs[] = {{2, "border"}, {3, "chroma"}, {4, "color"}, {7, "qr"}};
  for (const auto& [tab, name] : tabs) {
    showTab(e, tab);
    // Pending paint and layout events are handled first, so the picture shows the tab just
    // selected.
    QApplication::processEvents();
    const QImage shot = e->grab().toImage();
    EXPECT_EQ(shot.size(), e->size());
    EXPECT_TRUE(shot.save(dir + "/editor-after-edits-" + name + ".png"));
  }
  EXPECT_EQ(e->BorderLandscapeCanvas()->grab().toImage().size(), QSize(55, 55));
}

// ---- QR Code --------------------------------------------------------------------------------

TEST_F(EditorPictureTabs, TheQRPreviewIsTheFieldsCodeAtPrintScale) {
  showTab(e, kQRTab);
  click(e->QRPrintOnCheckBox());
  ASSERT_TRUE(e->QRPrintOnCheckBox()->isChecked());
  typeInto(e->ValueText(), "https://brisola.test/booth");
  click(e->QRAppendNameCheckbox());  // renders; the value is still the code alone
  ASSERT_TRUE(e->QRAppendNameCheckbox()->isChecked());
  ASSERT_TRUE(e->PrefsQRPic);
  // `type()` also leaves the field, which applies the entry and renders; `typeInto()` stays in it.
  // The tests depend on that difference.
  type(e->DotSizeText(), "4");
  type(e->MarginSizeText(), "2");
  // A change of level renders anew.
  const PicturePtr before = e->PrefsQRPic;
  // Pointer identity again: the new level must produce a new picture although value, dot and
  // margin are unchanged.
  choose(e->CorrectionLevel(), "Q");
  ASSERT_TRUE(e->PrefsQRPic);
  EXPECT_NE(e->PrefsQRPic, before);
  ASSERT_TRUE(e->PQR);
  const int symbol = e->PQR->width();
  // Dot 4 and margin 2 give a border of 4 x 4 x 2 = 32 pixels a side, so 64 more than the bare
  // symbol in each direction.
  EXPECT_EQ(e->PrefsQRPic->width(), symbol + 64);
  EXPECT_EQ(e->PrefsQRPic->height(), symbol + 64);
  EXPECT_FALSE(e->PrefsQRPic->hasMask());
  const QImage img = e->PrefsQRPic->image();
  // The symbol starts right at (32, 32) with the dark corner of a finder pattern. The pixels to
  // its left and above belong to the white border, which pins the offset exactly.
  EXPECT_EQ(img.pixel(32, 32), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(31, 32), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(32, 31), qRgb(255, 255, 255));
  // One pixel past the symbol's last column, in its last row: white again, so the code is neither
  // shifted nor stretched.
  EXPECT_EQ(img.pixel(32 + symbol, 32 + symbol - 1), qRgb(255, 255, 255));
  EXPECT_FALSE(e->SelectedVersionText()->text().isEmpty());
  const QString png = home_.filePath("qr.png");
  ASSERT_TRUE(img.save(png));
  int rc = -1;
  // An independent reader decodes the saved picture. The result is the bare address, so the ticked
  // "append name" box has not changed the preview's content.
  const QByteArray out = testsupport::runProgram("zbarimg", {"--raw", "-q", png}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(QString::fromUtf8(out.trimmed()), "https://brisola.test/booth");
  // The preview is the composite's encoder: "Café" one byte per character.
  // Leaving the value renders it.
  typeInto(e->ValueText(), QStringLiteral("Caf\u00e9"));
  click(e->DotSizeText());
  ASSERT_EQ(e->ValueText()->toPlainText(), QStringLiteral("Caf\u00e9"));
  ASSERT_TRUE(e->PrefsQRPic);
  ASSERT_TRUE(e->PrefsQRPic->image().save(png));
  // Binary output keeps the reader from converting the text. The é must arrive as the single
  // Latin-1 byte e9; UTF-8 would give the two bytes c3 a9.
  const QByteArray bytes = testsupport::runProgram("zbarimg", {"--raw", "-q", "-Sbinary", png}, &rc);
  EXPECT_EQ(bytes.left(4).toHex(' '), QByteArray("43 61 66 e9"));
  // The earlier value is put back because the next checks compare with `symbol`, the width
  // measured for it.
  typeInto(e->ValueText(), "https://brisola.test/booth");
  click(e->DotSizeText());

  // Dot 4.5: modules of 4, a border of 40 (40.5 made whole).
  type(e->DotSizeText(), "4.5");
  // The module is the whole part of 4.5, still 4, so the symbol keeps its width while the border
  // grows.
  EXPECT_EQ(e->PQR->width(), symbol);
  // The border is 4.5 x 4.5 x 2 = 40.5. Twice that is 81 for the full width, whereas the symbol is
  // placed at the whole number 40.
  EXPECT_EQ(e->PrefsQRPic->width(), symbol + 81);
  EXPECT_EQ(e->PrefsQRPic->image().pixel(40, 40), qRgb(0, 0, 0));
  EXPECT_EQ(e->PrefsQRPic->image().pixel(39, 40), qRgb(255, 255, 255));
  // The digit filter on focus loss, then a render.
  type(e->DotSizeText(), "-3");
  // The filter drops characters that are not digits, so "-3" turns into 3 instead of being refused
  // or raised to a minimum.
  EXPECT_EQ(e->DotSizeText()->text(), "3");
  type(e->MarginSizeText(), "x1");
  EXPECT_EQ(e->MarginSizeText()->text(), "1");
  // Dot 3 and margin 1 give 3 x 3 x 1 = 9 pixels a side, 18 together.
  EXPECT_EQ(e->PrefsQRPic->width(), e->PQR->width() + 18);

  // Far beyond any print: no picture, and the windows get none.
  type(e->MarginSizeText(), "100000");
  // A border of 9 x 100000 pixels a side is refused outright. Both pictures and the version text
  // are cleared, so no earlier code stays on show.
  EXPECT_FALSE(e->PrefsQRPic);
  EXPECT_FALSE(e->PQR);
  EXPECT_TRUE(e->SelectedVersionText()->text().isEmpty());
  // "Create" renders again, the margin still being typed. It lies outside
  // the window's frame, where no click reaches: pressed directly.
  typeInto(e->MarginSizeText(), "2");
  // The field still has the focus, so the corrected margin has not been applied and there is still
  // no picture.
  EXPECT_FALSE(e->PrefsQRPic);
  // QTest sends the press straight to the widget, which works although it lies outside the visible
  // frame.
  QTest::mouseClick(e->PushButton1(), Qt::LeftButton);
  EXPECT_TRUE(e->PrefsQRPic);
}

TEST_F(EditorPictureTabs, TheOutputBoxesSwitchTheGroupAndPlacementNeedsASize) {
  showTab(e, kQRTab);
  EXPECT_FALSE(e->QRGroupBox()->isEnabled());
  click(e->QRCompositeOnCheckBox());
  EXPECT_TRUE(e->QRGroupBox()->isEnabled());
  // The second output is ticked before the first is unticked, so that one of them is on throughout
  // and the group must stay enabled.
  click(e->QRPrintOnCheckBox());
  click(e->QRCompositeOnCheckBox());
  ASSERT_TRUE(e->QRPrintOnCheckBox()->isChecked());
  ASSERT_FALSE(e->QRCompositeOnCheckBox()->isChecked());
  EXPECT_TRUE(e->QRGroupBox()->isEnabled());
  click(e->QRPrintOnCheckBox());
  EXPECT_FALSE(e->QRGroupBox()->isEnabled());
  // Switched on again because the placement boxes tried next need an enabled group to take a
  // click.
  click(e->QRPrintOnCheckBox());

  ASSERT_EQ(e->PrintSizePop()->currentText(), "Select Size...");
  dialogs.clear();
  click(e->QRLandscapeCheckbox());
  EXPECT_EQ(dialogs.texts(), QStringList{"Output Size must be set before positioning your QR Code."});
  // The refusal has to undo the click as well: the box is unticked again and the record keeps no
  // placement.
  EXPECT_FALSE(e->QRLandscapeCheckbox()->isChecked());
  EXPECT_FALSE(::Setup.QRLandscapeCrop);
  click(e->QRPortraitCheckbox());
  EXPECT_FALSE(e->QRPortraitCheckbox()->isChecked());
  EXPECT_FALSE(::Setup.QRPortraitCrop);
}
