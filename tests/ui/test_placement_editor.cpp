// The settings editor with its placement windows, end to end: the QR code
// placed in its window and saved, the editor saved, a camera picture taken
// through the process, zbarimg finding the code where it was placed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageAssembly.h"
#include "engine/PassFixture.h"
#include "platform/DialogService.h"
#include "support/EditorDriving.h"
#include "support/OperatorInput.h"
#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/editor/PreferencesWindow.h"
#include "ui/kit/TabPanel.h"
#include "ui/placement/LandscapeCropWindow.h"
#include "ui/placement/QRLandscapeWindow.h"
#include "ui/placement/QRPortraitWindow.h"

namespace {

// What zbarimg reads in a picture file.
QByteArray decoded(const QString& path) {
  return testsupport::runProgram(QStringLiteral("zbarimg"), {"-q", "--raw", path}).trimmed();
}

// Stores r as a process and opens the editor on it as the process list's
// double click does; null, with the failure reported, when it cannot.
PreferencesWindow* storeAndOpen(const SetupRecord& r) {
  if (!App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow())) {
    ADD_FAILURE() << "the process was not stored";
    return nullptr;
  }
  return testsupport::openStored(int(App::BsSettingsDB->lastInsertRowId()));
}

using namespace testsupport;

// The operator types a value into the field; a long one is pasted, as it
// is brought in from elsewhere.
bool enterValue(QPlainTextEdit* field, const QString& text) {
  if (text.size() < 100) return typeInto(field, text);
  QGuiApplication::clipboard()->setText(text);
  if (!typeInto(field, QString())) return false;
  key(field, Qt::Key_V, Qt::ControlModifier);
  return true;
}
constexpr int kGeneralTab = 0;
constexpr int kQRTab = 7;

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

TEST(PlacementEditor, QRPlacedInItsWindowLandsThereOnTheComposite) {
  testengine::PassStation st;
  SetupRecord r = passfixture::plainProcess(QStringLiteral("Booth"), st.watch.absolutePath());
  r.PrintSize = QStringLiteral("4x6 (4R)");  // stored 4 wide, 6 high: the longer side rules
  r.QRCompositeOn = true;
  r.QRStringVal = QStringLiteral("https://example.invalid/booth");
  r.QRCorrectionValue = QStringLiteral("M");
  r.QRDotSize = 6;
  r.QRMarginSize = 2;
  PreferencesWindow* e = storeAndOpen(r);
  ASSERT_TRUE(e);
  ASSERT_TRUE(showActive(e));

  // A crop box whose sample dialog is cancelled opens nothing and stays off.
  testsupport::showTab(e, kGeneralTab);
  ASSERT_TRUE(e->LandScapeCropCheckbox->isEnabled()) << "a process with a print size";
  click(e->LandScapeCropCheckbox());
  EXPECT_FALSE(LandscapeCropWindow::exists());
  EXPECT_FALSE(e->LandScapeCropCheckbox->isChecked());
  EXPECT_FALSE(::Setup.LandscapeCrop);

  // The QR box opens the window with the code of the QR Code tab; the
  // window's Cancel unticks it.
  testsupport::showTab(e, kQRTab);
  click(e->QRLandscapeCheckbox());
  ASSERT_TRUE(QRLandscapeWindow::exists());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(QRLandscapeWindow::instance({})));
  click(QRLandscapeWindow::instance({})->PushButton2());
  EXPECT_FALSE(QRLandscapeWindow::exists());
  EXPECT_FALSE(e->QRLandscapeCheckbox->isChecked());
  EXPECT_FALSE(::Setup.QRLandscapeCrop);
  click(e->QRLandscapeCheckbox());
  ASSERT_TRUE(QRLandscapeWindow::exists()) << st.dialogs.texts().join(" | ").toStdString();
  QRLandscapeWindow* w = QRLandscapeWindow::instance({});
  EXPECT_TRUE(e->QRLandscapeCheckbox->isChecked());
  EXPECT_TRUE(::Setup.QRLandscapeCrop);
  EXPECT_EQ(w->parentWidget(), e);
  EXPECT_EQ(w->windowModality(), Qt::WindowModal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // The default corner: 5 pixels inside the page's left and bottom edges.
  EXPECT_EQ(w->StartLeft, 5);
  EXPECT_EQ(w->StartTop + w->LandScapeImage->height() + 5, 267);
  const QPoint grab = w->corner() + QPoint(10, 10), to = grab + QPoint(10 - w->StartLeft, 20 - w->StartTop);
  drag(w->CropCanvas(), grab, {}, to);
  EXPECT_EQ(w->PositionTxt->text().toStdString(), "X=10 Y=20");
  click(w->PushButton1());
  EXPECT_FALSE(QRLandscapeWindow::exists());
  EXPECT_TRUE(e->QRLandscapeCheckbox->isChecked());

  // Ok stores the placement with the process.
  click(e->SavePrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(PreferencesWindow::exists()) << st.dialogs.texts().join(" | ").toStdString();

  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(QColor(150, 160, 170));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath(QStringLiteral("IMG_0001.JPG")),
                                     testengine::taggedCameraJpeg(photo)));
  st.pass();
  st.pass();
  const QString composite = st.watch.filePath(QStringLiteral("Composites/IMG_0001.jpg"));
  ASSERT_EQ(QImage(composite).size(), QSize(1800, 1200));
  EXPECT_EQ(decoded(composite), QByteArray("https://example.invalid/booth"));
  // The code's picture at (10, 20) x 1800 / 400 = (45, 90): its quiet zone
  // of dot x dot x margin pixels starts there, the photo left of and above
  // it, and the code alone, cut out there, still reads.
  ImageAssembly::QRSettings qs;
  qs.QRCorrectionValue = QStringLiteral("M");
  qs.QRDotSize = 6;
  qs.QRMarginSize = 2;
  const PicturePtr qr = ImageAssembly::RenderQR(r.QRStringVal, qs).QRPic;
  ASSERT_TRUE(qr);
  const QImage out(composite);
  const QColor grey(150, 160, 170);
  EXPECT_TRUE(near(out.pixelColor(42, 200), grey));
  EXPECT_TRUE(near(out.pixelColor(48, 200), Qt::white));
  EXPECT_TRUE(near(out.pixelColor(100, 87), grey));
  EXPECT_TRUE(near(out.pixelColor(100, 93), Qt::white));
  const int quiet = 6 * 6 * 2;
  EXPECT_TRUE(near(out.pixelColor(45 + quiet + 3, 90 + quiet + 3), Qt::black));
  const QString cut = st.tmp.filePath(QStringLiteral("cut.png"));
  ASSERT_TRUE(out.copy(45, 90, qr->width(), qr->height()).save(cut));
  EXPECT_EQ(decoded(cut), QByteArray("https://example.invalid/booth"));
}

// The space key on a placement box, reached by Tab, is a click on it: its
// handlers run, so the box, its switch and the window end as a click leaves
// them.
void hit(QCheckBox* box, bool byKey) {
  if (byKey) {
    ASSERT_TRUE(showActive(box));
    ASSERT_TRUE(tabTo(box, box));
    key(box, Qt::Key_Space);
  } else {
    click(box);
  }
}

TEST(PlacementEditor, SpaceOnACropBoxOpensItsWindowAsAClickDoes) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "space" : "click");
    testengine::PassStation st;
    SetupRecord r = passfixture::plainProcess(QStringLiteral("Booth"), st.watch.absolutePath());
    r.PrintSize = QStringLiteral("4x6 (4R)");
    PreferencesWindow* e = storeAndOpen(r);
    ASSERT_TRUE(e);
    ASSERT_TRUE(showActive(e));
    testsupport::showTab(e, kGeneralTab);
    ASSERT_TRUE(e->LandScapeCropCheckbox->isEnabled()) << "a process with a print size";
    ASSERT_FALSE(e->LandScapeCropCheckbox->isChecked());

    st.dialogs.clear();
    st.dialogs.queuePath(testsupport::fixturePath(QStringLiteral("testprint_landscape.jpg")));
    hit(e->LandScapeCropCheckbox(), byKey);
    EXPECT_EQ(st.dialogs.texts().size(), 1);  // the sample photo's
    ASSERT_TRUE(LandscapeCropWindow::exists());
    EXPECT_TRUE(e->LandScapeCropCheckbox->isChecked());
    EXPECT_TRUE(::Setup.LandscapeCrop);
    LandscapeCropWindow* w = LandscapeCropWindow::instance({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    click(w->PushButton1());  // Save
    EXPECT_FALSE(LandscapeCropWindow::exists());
    EXPECT_TRUE(e->LandScapeCropCheckbox->isChecked());
    EXPECT_TRUE(::Setup.LSCropSet);

    // Ticked, it unticks and clears its switch, opening nothing.
    st.dialogs.clear();
    hit(e->LandScapeCropCheckbox(), byKey);
    EXPECT_FALSE(e->LandScapeCropCheckbox->isChecked());
    EXPECT_FALSE(::Setup.LandscapeCrop);
    EXPECT_FALSE(LandscapeCropWindow::exists());
    EXPECT_EQ(st.dialogs.count(), 0);
    click(e->CancelPrefsBtn());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(PreferencesWindow::exists());
  }
}

TEST(PlacementEditor, QRBoxWithoutAnOutputSizeOpensNothing) {
  for (const bool byKey : {false, true}) {
    for (const bool ticked : {false, true}) {
      SCOPED_TRACE(std::string(byKey ? "space" : "click") + (ticked ? ", ticked" : ", unticked"));
      testengine::PassStation st;
      MainWindow* m = MainWindow::instance();
      m->searchdb();
      ASSERT_TRUE(showActive(m));
      click(m->AddPrinterBtn());
      PreferencesWindow* e = PreferencesWindow::existing();
      ASSERT_TRUE(e);
      ASSERT_TRUE(showActive(e));
      ASSERT_EQ(e->PrintSizePop->currentText(), "Select Size...");
      testsupport::showTab(e, kQRTab);
      click(e->QRCompositeOnCheckBox());  // a ticked QR output enables the group
      ASSERT_TRUE(e->QRPortraitCheckbox->isEnabled());
      if (ticked) {
        // Ticked while an output size was chosen (the window opened on the
        // code and was saved), then the size taken away again.
        ASSERT_TRUE(enterValue(e->ValueText(), QStringLiteral("https://example.invalid/booth")));
        testsupport::showTab(e, kGeneralTab);
        ASSERT_TRUE(choose(e->PrintSizePop(), QStringLiteral("4x6 (4R)")));
        testsupport::showTab(e, kQRTab);
        click(e->QRPortraitCheckbox());
        ASSERT_TRUE(QRPortraitWindow::exists()) << st.dialogs.texts().join(" | ").toStdString();
        QRPortraitWindow* w = QRPortraitWindow::instance({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        click(w->PushButton1());  // Save
        ASSERT_TRUE(waitFor([] { return !QRPortraitWindow::exists(); }));
        ASSERT_TRUE(showActive(e));
        testsupport::showTab(e, kGeneralTab);
        ASSERT_TRUE(choose(e->PrintSizePop(), QStringLiteral("Select Size...")));
        ASSERT_EQ(e->PrintSizePop->currentText(), "Select Size...");
        testsupport::showTab(e, kQRTab);
      }
      ASSERT_EQ(e->QRPortraitCheckbox->isChecked(), ticked);
      ASSERT_EQ(::Setup.QRPortraitCrop, ticked);
      st.dialogs.clear();
      hit(e->QRPortraitCheckbox(), byKey);
      EXPECT_EQ(st.dialogs.texts(), QStringList{"Output Size must be set before positioning your QR Code."});
      EXPECT_EQ(e->QRPortraitCheckbox->isChecked(), ticked);
      EXPECT_EQ(::Setup.QRPortraitCrop, ticked);
      EXPECT_FALSE(QRPortraitWindow::exists());
      click(e->CancelPrefsBtn());
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_FALSE(PreferencesWindow::exists());
    }
  }
}

// The daily logs of the test's home, all of them.
QString dailyLogs() {
  QString out;
  QDirIterator it(testsupport::homeDir(), {QStringLiteral("Brisola 1.5 Log*")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out += QString::fromUtf8(testsupport::readFile(it.next()));
  return out;
}

// A QR placement box opens its window only with a code to place: an empty
// QR Value, or one too long for any symbol, is refused with a caution (the
// box, its switch and the windows unchanged); with a code the window opens
// on it. Opening the editor of a process without a QR code, and printing
// with it, leaves no "No QR code drawn" in the daily log.
TEST(PlacementEditor, QRBoxWithoutACodeIsRefusedAndNothingIsLoggedForACodeNotAskedFor) {
  testengine::PassStation st;
  SetupRecord r = passfixture::plainProcess(QStringLiteral("Booth"), st.watch.absolutePath());
  r.PrintSize = QStringLiteral("4x6 (4R)");
  r.QRStringVal.clear();
  const bool printing = testengine::haveCups();
  if (printing) passfixture::printOn(r, QStringLiteral("PDF"));
  PreferencesWindow* e = storeAndOpen(r);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->PrintSizePop->currentText(), "4x6 (4R)");
  ASSERT_TRUE(showActive(e));
  testsupport::showTab(e, kQRTab);
  click(e->QRCompositeOnCheckBox());  // a ticked QR output enables the group
  ASSERT_TRUE(e->QRGroupBox->isEnabled());

  struct Case {
    QString value;
    QString message;  // empty: the window opens
  } cases[] = {
      {QString(), QStringLiteral("QR Value must be set before positioning your QR Code.")},
      {QString(3000, u'x'), QStringLiteral("Your QR Code could not be made.\n")},
      {QStringLiteral("Caf\u00e9"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.left(10).toStdString());
    ASSERT_TRUE(enterValue(e->ValueText(), c.value));
    choose(e->CorrectionLevel(), QStringLiteral("H"));  // the value's focus-loss rule runs
    EXPECT_EQ(e->ValueText->toPlainText(), c.value);
    st.dialogs.clear();
    click(e->QRLandscapeCheckbox());
    if (!c.message.isEmpty()) {
      ASSERT_EQ(st.dialogs.count(), 1);
      EXPECT_TRUE(st.dialogs.texts()[0].startsWith(c.message)) << st.dialogs.texts()[0].toStdString();
      EXPECT_EQ(st.dialogs.requests()[0].icon, platform::DialogIcon::Caution);
      EXPECT_FALSE(e->QRLandscapeCheckbox->isChecked());
      EXPECT_FALSE(::Setup.QRLandscapeCrop);
      EXPECT_FALSE(QRLandscapeWindow::exists());
      continue;
    }
    EXPECT_EQ(st.dialogs.count(), 0) << st.dialogs.texts().join(" | ").toStdString();
    ASSERT_TRUE(QRLandscapeWindow::exists());
    QRLandscapeWindow* w = QRLandscapeWindow::instance({});
    ASSERT_TRUE(w->LandScapeImage);
    EXPECT_GT(w->LandScapeImage->width(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    click(w->PushButton2());  // Cancel
    EXPECT_FALSE(QRLandscapeWindow::exists());
    EXPECT_FALSE(e->QRLandscapeCheckbox->isChecked());
  }
  click(e->CancelPrefsBtn());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(PreferencesWindow::exists());

  // A picture through the process, printed when the private cupsd is there.
  QImage photo(600, 400, QImage::Format_RGB32);
  photo.fill(QColor(150, 160, 170));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath(QStringLiteral("IMG_0001.JPG")),
                                     testengine::taggedCameraJpeg(photo)));
  const QDateTime since = QDateTime::currentDateTime();
  st.pass();
  st.pass();
  ASSERT_TRUE(QFileInfo::exists(st.watch.filePath(QStringLiteral("Composites/IMG_0001.jpg"))));
  if (printing) {
    // At least ours (a job of an earlier test may still come out now).
    EXPECT_FALSE(testengine::waitForPdfs(since, 1).isEmpty());
  }
  const QString log = dailyLogs();
  EXPECT_FALSE(log.contains(QStringLiteral("No QR code drawn"))) << log.toStdString();
}

}  // namespace
