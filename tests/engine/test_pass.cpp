// The processing pass in the test process: a real settings database made by
// the program's own start-up, a process row, camera files in a watch folder,
// and passes run as the timer runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <future>
#include <mutex>
#include <vector>

#include "EngineTestSupport.h"
#include "PassFixture.h"
#include "core/App.h"
#include "core/PrintCounter.h"
#include "core/Setup.h"
#include "engine/ApprovalGate.h"
#include "engine/ImageAssembly.h"
#include "engine/ImageAssemblyPass.h"
#include "engine/WatchFolderScan.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/Log.h"
#include "sharing/MediaQueueModule.h"
#include "support/EveryBytePictures.h"
#include "support/TestSupport.h"

namespace {

// A camera picture: grey with a red marker in the sensor's top-left corner,
// written as a JPEG and given EXIF tags with exiftool.
QByteArray cameraJpeg(int w, int h, int orientation = 1) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(120, 120, 120));
  const int m = qMax(8, w / 10);
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  return testengine::taggedCameraJpeg(img, orientation);
}

struct Station : testengine::PassStation {
  QString id;

  // A 6 x 4 process that saves JPEG composites, archives and does not print.
  SetupRecord process() {
    SetupRecord r = passfixture::plainProcess(QStringLiteral("Booth"), watch.absolutePath());
    r.ShrinkPortrait = 0;
    return r;
  }
  void add(const SetupRecord& r) {
    ASSERT_TRUE(App::BsSettingsDB->insertRecord(QStringLiteral("Setup"), r.toRow()));
    id = QString::number(App::BsSettingsDB->lastInsertRowId());
  }
  void drop(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(testsupport::writeFile(watch.filePath(name), bytes));
  }
  // Adds r, drops one 600 x 400 camera file and runs the two passes that
  // take it; the composite's path.
  QString composite(const SetupRecord& r, int orientation = 1) {
    add(r);
    drop(QStringLiteral("IMG_0001.JPG"), cameraJpeg(600, 400, orientation));
    pass();
    pass();
    return watch.filePath("Composites/IMG_0001.jpg");
  }
  QString counter() { return passfixture::storedCount(*App::BsLogDB); }
  QString exif(const QString& file, const char* tag) {
    return QString::fromUtf8(testsupport::runProgram(QStringLiteral("exiftool"),
                                                     {"-s3", QStringLiteral("-%1").arg(tag), file}))
        .trimmed();
  }
};

QSize sizeOf(const QString& path) {
  QImageReader r(path);
  r.setAutoTransform(false);
  return r.size();
}

}  // namespace

TEST(Pass, CameraPictureBecomesCompositeAndIsArchived) {
  Station st;
  st.add(st.process());
  const QByteArray camera = cameraJpeg(4000, 3000);
  st.drop(QStringLiteral("IMG_0001.JPG"), camera);
  st.pass();  // sees the file
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("IMG_0001.JPG")));
  st.pass();  // takes it
  const QString composite = st.watch.filePath("Composites/IMG_0001.jpg");
  ASSERT_TRUE(QFileInfo::exists(composite));
  EXPECT_EQ(sizeOf(composite), QSize(1800, 1200));
  EXPECT_EQ(st.exif(composite, "Make"), QStringLiteral("TestCam"));
  EXPECT_EQ(st.exif(composite, "Orientation"), QStringLiteral("Horizontal (normal)"));
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Archive/IMG_0001.JPG")), camera);
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("IMG_0001.JPG")));
  // A process that does not print counts each saved composite.
  EXPECT_EQ(st.counter(), QStringLiteral("1"));
}

TEST(Pass, OrientationTurnsThePictureUpright) {
  struct Case {
    int tag;
    QSize size;
    QPoint marker;  // where the sensor's top-left corner ends, in a 1200 x 1800 or 1800 x 1200 composite
  };
  const Case cases[] = {{6, {1200, 1800}, {1190, 10}},   {8, {1200, 1800}, {10, 1790}},
                        {3, {1800, 1200}, {1790, 1190}}, {1, {1800, 1200}, {10, 10}},
                        {2, {1800, 1200}, {10, 10}},     {5, {1800, 1200}, {10, 10}}};
  for (const Case& c : cases) {
    Station st;
    const QImage out(st.composite(st.process(), c.tag));
    ASSERT_EQ(out.size(), c.size) << c.tag;
    const QColor m = out.pixelColor(c.marker);
    EXPECT_TRUE(m.red() > 200 && m.green() < 60) << c.tag << " " << m.name().toStdString();
  }
}

TEST(Pass, TakenNamesGetFreeNamesAndNothingIsReplaced) {
  Station st;
  st.add(st.process());
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("Composites/IMG_0001.jpg"), "earlier card"));
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("Archive/IMG_0001.JPG"), "earlier original"));
  const QByteArray camera = cameraJpeg(600, 400);
  st.drop(QStringLiteral("IMG_0001.JPG"), camera);
  st.pass();
  st.pass();
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Composites/IMG_0001.jpg")), QByteArray("earlier card"));
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Archive/IMG_0001.JPG")), QByteArray("earlier original"));
  EXPECT_EQ(sizeOf(st.watch.filePath("Composites/IMG_0001-1.jpg")), QSize(1800, 1200));
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Archive/IMG_0001-1.JPG")), camera);
}

TEST(Pass, MissingFolderDisablesTheProcessWithOneMessage) {
  Station st;
  SetupRecord r = st.process();
  r.SettingsName = QStringLiteral("Gone <b>away</b>");
  r.PrintFolder = st.watch.filePath(QStringLiteral("missing"));
  st.add(r);
  // The row keeps the path although the folder does not exist.
  ASSERT_TRUE(App::BsSettingsDB->execute(QStringLiteral("UPDATE Setup SET PrintFolderAbsolute = ?"),
                                         {st.watch.filePath(QStringLiteral("missing"))}));
  st.pass();
  st.pass();
  ASSERT_EQ(st.dialogs.count(), 1);
  EXPECT_EQ(st.dialogs.texts().at(0),
            QStringLiteral(
                "The Process \"Gone <b>away</b>\" does not contain a valid folder and will not be used.\n"
                "Assign a new folder to correct this problem."));
  platform::RecordSet rs =
      App::BsSettingsDB->select(QStringLiteral("SELECT Enabled FROM Setup WHERE ID = ?"), {st.id});
  EXPECT_EQ(rs.text(QStringLiteral("Enabled")), QStringLiteral("False"));
}

TEST(Pass, FailedPictureStaysAndTheNextProcessIsServed) {
  Station st;
  // The first process cannot write its composites: a file where the folder should be.
  ASSERT_TRUE(testsupport::writeFile(st.watch.filePath("Composites"), "not a folder"));
  st.add(st.process());
  QTemporaryDir second;
  SetupRecord r2 = st.process();
  r2.SettingsName = QStringLiteral("Second");
  r2.PrintFolder = second.path();
  st.add(r2);
  const QByteArray camera = cameraJpeg(600, 400);
  st.drop(QStringLiteral("IMG_0001.JPG"), camera);
  ASSERT_TRUE(testsupport::writeFile(QDir(second.path()).filePath("IMG_0002.JPG"), camera));
  for (int i = 0; i < 4; ++i) st.pass();
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0001.JPG")), camera);
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Archive")));
  EXPECT_TRUE(QFileInfo::exists(QDir(second.path()).filePath("Composites/IMG_0002.jpg")));
  EXPECT_TRUE(QFileInfo::exists(QDir(second.path()).filePath("Archive/IMG_0002.JPG")));
  // Skipped for the run, not read again every pass.
  EXPECT_TRUE(passfixture::memory().scan().isSkipped(st.watch.absoluteFilePath("IMG_0001.JPG")));

  // The skip list belongs to the run: the next run, with a memory of its
  // own, takes the picture again once its folder can be written.
  ASSERT_TRUE(QFile::remove(st.watch.filePath("Composites")));
  st.pass();
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("IMG_0001.JPG")));
  PassRunner nextRun(std::make_shared<PassMemory>());
  for (int i = 0; i < 2; ++i) passfixture::runPass(true, &nextRun);
  EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")));
}

// A pass starts every heartbeat: the run's passes share one thread, parked
// between them, and a start while a pass runs only reports its end.
TEST(Pass, PassesOfOneRunShareOneParkedThread) {
  Station st;
  // Kernel thread ids: a new thread never reuses the last one's at once, as
  // std::thread::id may.
  std::vector<pid_t> ran;
  {
    PassRunner run(std::make_shared<PassMemory>());
    for (int i = 0; i < 3; ++i) {
      std::promise<void> done;
      run.start(
          {}, [&] { ran.push_back(gettid()); }, [&] { done.set_value(); });
      done.get_future().wait();
    }
    std::promise<void> release, first, second;
    run.start(
        {}, [&] { release.get_future().wait(); }, [&] { first.set_value(); });
    run.start(
        {}, [] { ADD_FAILURE() << "a second pass began while one ran"; }, [&] { second.set_value(); });
    second.get_future().wait();
    release.set_value();
    first.get_future().wait();
    run.waitForEnd();
  }  // the runner's end ends its thread
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_NE(ran[0], gettid());
  EXPECT_EQ(ran[1], ran[0]);
  EXPECT_EQ(ran[2], ran[0]);
}

TEST(Pass, RejectedPictureGoesToRejectedWithNothingSavedOrCounted) {
  Station st;
  SetupRecord r = st.process();
  r.PrintInterrupt = true;
  st.add(r);
  // The operator's side: reject whatever is asked.
  QObject::connect(
      &passfixture::runner().gate(), &ApprovalGate::showRequested, &st.context,
      [] { passfixture::runner().gate().answer(2, {}); }, Qt::QueuedConnection);
  const QByteArray camera = cameraJpeg(600, 400);
  st.drop(QStringLiteral("IMG_0001.JPG"), camera);
  st.pass();
  st.pass();
  EXPECT_EQ(testsupport::readFile(st.watch.filePath("Rejected/IMG_0001.JPG")), camera);
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Composites/IMG_0001.jpg")));
  EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Archive")));
  EXPECT_NE(st.counter(), QStringLiteral("1"));
}

TEST(Pass, TallPresetLiesAlongThePhotosLongerSide) {
  EXPECT_EQ(ImageAssembly::PrintSizeFor({3000, 2000}, 6, 4), QSize(1800, 1200));
  EXPECT_EQ(ImageAssembly::PrintSizeFor({2000, 3000}, 6, 4), QSize(1200, 1800));
  EXPECT_EQ(ImageAssembly::PrintSizeFor({2000, 2000}, 6, 4), QSize(1800, 1200));
  EXPECT_EQ(ImageAssembly::PrintSizeFor({2000, 3000}, 8.5, 11), QSize(2550, 3300));
  EXPECT_EQ(ImageAssembly::PrintSizeFor({3000, 2000}, 8.5, 11), QSize(3300, 2550));
}

namespace {

QByteArray pngOf(const QImage& img) { return passfixture::encoded(img, "PNG"); }

// A transparent overlay with an opaque band of `colour` along its top.
QByteArray band(QSize size, QColor colour) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < size.height() / 20; ++y)
    for (int x = 0; x < size.width(); ++x) img.setPixelColor(x, y, colour);
  return pngOf(img);
}

// Puts `text` on the composite as a QR symbol: level M, 6-pixel modules, a
// 2-module quiet zone, its corner at (100, 50) of the 900 x 600 layout.
void placeQR(SetupRecord& r, const QString& text) {
  r.QRCompositeOn = true;
  r.QRStringVal = text;
  r.QRCorrectionValue = QStringLiteral("M");
  r.QRDotSize = 6;
  r.QRMarginSize = 2;
  r.QRLandscapeDrawLeft = 100;
  r.QRLandscapeDrawTop = 50;
}

bool near(QColor c, QColor want) {
  return qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 &&
         qAbs(c.blue() - want.blue()) < 40;
}

}  // namespace

TEST(Pass, OverlaysFrameCaptionAndQRLandOnTheSavedComposite) {
  struct Case {
    bool watermarkSaved;
    bool borderOn;
    int frame;
    bool caption;
    bool qr;
  };
  for (const Case& c : {Case{true, true, 0, false, false}, Case{false, true, 0, false, false},
                        Case{false, false, 50, true, false}, Case{false, false, 0, false, true}}) {
    Station st;
    SetupRecord r = st.process();
    r.WatermarkSave = c.watermarkSaved;
    r.BorderCheck = c.borderOn;
    r.BordersLandscape = band({900, 600}, Qt::red);
    r.WatermarkLandscape = pngOf([] {
      QImage img(900, 600, QImage::Format_ARGB32);
      img.fill(Qt::transparent);
      for (int y = 560; y < 600; ++y)
        for (int x = 0; x < 900; ++x) img.setPixelColor(x, y, Qt::blue);
      return img;
    }());
    r.ShrinkLandscape = c.frame;
    r.PrintFileName = c.caption;
    r.FontSize = QStringLiteral("25");
    r.CyanVal = 100;
    r.MagentaVal = 100;
    r.YellowVal = 100;
    r.TextAlign = QStringLiteral("Left");
    placeQR(r, QStringLiteral("https://example.invalid/booth"));
    r.QRCompositeOn = c.qr;
    const QString path = st.composite(r);
    const QImage out(path);
    ASSERT_EQ(out.size(), QSize(1800, 1200));
    // The border along the top, stretched to the composite.
    EXPECT_EQ(near(out.pixelColor(900, 20), Qt::red), c.borderOn);
    // The watermark along the bottom only when it goes on the saved composite.
    EXPECT_EQ(near(out.pixelColor(900, 1190), Qt::blue), c.watermarkSaved);
    if (c.frame) {
      // Half size and centred: white around the photo.
      EXPECT_TRUE(near(out.pixelColor(100, 600), Qt::white));
      EXPECT_TRUE(near(out.pixelColor(900, 600), QColor(120, 120, 120)));
    }
    if (c.caption) {
      // Black caption text in the strip 3 pixels above the bottom edge.
      int dark = 0;
      for (int y = 1100; y < 1197; ++y)
        for (int x = 0; x < 900; ++x) dark += qGray(out.pixel(x, y)) < 60;
      EXPECT_GT(dark, 200);
    }
    if (c.qr) {
      const QByteArray decoded = testsupport::runProgram(QStringLiteral("zbarimg"), {"-q", "--raw", path});
      EXPECT_EQ(decoded.trimmed(), QByteArray("https://example.invalid/booth"));
      // Its top-left corner at (450, 225): the quiet zone is white, the symbol starts dark.
      EXPECT_TRUE(near(out.pixelColor(452, 227), Qt::white));
    }
  }
}

TEST(Pass, ABorderStoredAsTextLandsOnTheComposite) {
  Station st;
  SetupRecord r = st.process();
  r.BorderCheck = true;
  st.add(r);
  // As an older program stored it: a text value with the PNG file's bytes.
  QImage border(900, 600, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 900; ++x) border.setPixelColor(x, y, Qt::red);
  const QByteArray png = testsupport::everyBytePicture(border, "PNG");
  ASSERT_TRUE(testsupport::holdsEveryByte(png));
  ASSERT_TRUE(App::BsSettingsDB->execute(
      QStringLiteral("UPDATE Setup SET BorderLandscape = CAST(? AS TEXT) WHERE ID = ?"), {png, st.id}));
  QStringList logged;
  std::mutex lock;
  platform::setLogSink([&](const QString& line) {
    std::lock_guard<std::mutex> g(lock);
    logged << line;
  });
  st.drop(QStringLiteral("IMG_0001.JPG"), cameraJpeg(600, 400));
  st.pass();
  st.pass();
  platform::setLogSink({});
  const QImage out(st.watch.filePath("Composites/IMG_0001.jpg"));
  ASSERT_EQ(out.size(), QSize(1800, 1200));
  EXPECT_TRUE(near(out.pixelColor(900, 20), Qt::red)) << out.pixelColor(900, 20).name().toStdString();
  EXPECT_TRUE(near(out.pixelColor(900, 600), QColor(120, 120, 120)));
  EXPECT_TRUE(logged.filter("could not be read").isEmpty()) << logged.join('\n').toStdString();
  // The pass only reads it.
  platform::RecordSet rs = App::BsSettingsDB->select(
      QStringLiteral("SELECT typeof(BorderLandscape), BorderLandscape FROM Setup WHERE ID = ?"), {st.id});
  EXPECT_EQ(rs.text(1), QStringLiteral("text"));
  EXPECT_EQ(rs.bytes(2), png);
}

// The QR text goes in one byte per character when every character fits
// one (ISO 8859-1, what a reader assumes without an ECI): "Café" is the four
// bytes 43 61 66 e9. A text with a character beyond goes in as UTF-8 behind
// the ECI designator, so a reader still shows it as typed.
TEST(Pass, QRTextIsOneBytePerCharacterWhenItFitsElseUtf8WithItsEci) {
  struct Case {
    QString text;
    QByteArray bytes;  // as zbarimg hands them on without converting
  } cases[] = {{QStringLiteral("Caf\u00e9"), QByteArray("Caf\xe9")},
               {QStringLiteral("Caf\u00e9 \u20ac5"), QByteArray("Caf\xc3\xa9 \xe2\x82\xac"
                                                                "5")}};
  for (const Case& c : cases) {
    Station st;
    SetupRecord r = st.process();
    placeQR(r, c.text);
    const QString path = st.composite(r);
    ASSERT_TRUE(QFileInfo::exists(path));
    int rc = -1;
    const QByteArray raw =
        testsupport::runProgram(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sbinary", path}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(raw.left(c.bytes.size()).toHex(' '), c.bytes.toHex(' ')) << raw.toHex(' ').toStdString();
    // Read as a reader shows it: the text as typed.
    const QByteArray shown = testsupport::runProgram(QStringLiteral("zbarimg"), {"-q", "--raw", path});
    EXPECT_EQ(QString::fromUtf8(shown.trimmed()), c.text);
  }
}

TEST(Pass, SavedCompositeIsQueuedForFacebookAndEmail) {
  Station st;
  SetupRecord r = st.process();
  r.FBPost = true;
  r.EmailSend = true;
  st.add(r);
  ASSERT_TRUE(App::EmailSettingsDB->execute(
      QStringLiteral(
          "INSERT INTO Settings (ProcessID, ToField, FromField, TheSubject, TheBody, EmailSMTPServer, "
          "EmailSMTPPort, EmailSSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
      {st.id, "guest@example.invalid", "booth@example.invalid", "Your photo", "Hello", "127.0.0.1", "9",
       "True"}));
  ASSERT_TRUE(App::FBSettingsDB->execute(
      QStringLiteral(
          "INSERT INTO Settings (ProcessID, Token, AlbumID, IsAlbum, IsPage) VALUES (?, ?, ?, ?, ?)"),
      {st.id, "token", "42", "True", "False"}));
  st.drop(QStringLiteral("IMG_0001.JPG"), cameraJpeg(600, 400));
  st.pass();
  st.pass();
  // The network gate is closed in tests: the rows wait in the queue.
  platform::RecordSet mail =
      App::MediaQueueDB->select(QStringLiteral("SELECT ImageName, ToAddress FROM EmailQueue"));
  ASSERT_TRUE(mail.isValid());
  ASSERT_EQ(mail.rowCount(), 1);
  EXPECT_EQ(mail.text(QStringLiteral("ImageName")), QStringLiteral("IMG_0001.jpg"));
  EXPECT_EQ(mail.text(QStringLiteral("ToAddress")), QStringLiteral("guest@example.invalid"));
  platform::RecordSet fb =
      App::MediaQueueDB->select(QStringLiteral("SELECT ImageName, AlbumID FROM FBQueue"));
  ASSERT_EQ(fb.rowCount(), 1);
  EXPECT_EQ(fb.text(QStringLiteral("AlbumID")), QStringLiteral("42"));
  MediaQueueModule::CloseSendMedia();
}

// A secret the queued row needs that cannot be had when the picture is
// saved fails that output, as a missing printer does: no row is queued that
// could never be sent, the picture stays in the watch folder with the reason
// in the log (no dialog, once per run), and the next run, with the keyring
// back, queues it once beside the composite already saved. The Secret
// Service is unreachable (a session bus where nothing listens); the
// program's own file either lacks the entry or cannot be written.
TEST(Pass, SecretThatCannotBeHadLeavesThePictureForTheNextRunInsteadOfADeadRow) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (testsupport::homeDir() + "/no-bus").toLocal8Bit());
  const QString secret = QStringLiteral("s3cret-of-the-booth");
  const QString file = testsupport::homeDir() + "/prefs/Credentials";
  const QString blocked = testsupport::homeDir() + "/blocker/Credentials";  // under a plain file
  ASSERT_TRUE(testsupport::writeFile(testsupport::homeDir() + "/blocker", "not a folder"));
  const auto useStore = [](std::shared_ptr<platform::CredentialStore> keyring, const QString& path) {
    platform::setCredentialStore(std::make_shared<platform::KeyringWithFileCredentialStore>(
        std::move(keyring), [path] { return path; }));
  };
  const struct {
    const char* name;
    bool facebook;
    bool inKeyring;  // the process's row refers to a keyring entry; else it holds a plain old value
    const char* reason;
  } cases[] = {
      {"password in the keyring", false, true,
       "the e-mail could not be queued: its password cannot be read from the keyring"},
      {"password no store can copy", false, false, "the e-mail could not be queued"},
      {"token in the keyring", true, true,
       "the Facebook photo could not be queued: its token cannot be read from the keyring"},
      {"token no store can copy", true, false, "the Facebook photo could not be queued"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Station st;
    // The case before's booth is gone (its id may be given again).
    ASSERT_TRUE(App::BsSettingsDB->execute(QStringLiteral("DELETE FROM Setup")));
    ASSERT_TRUE(App::EmailSettingsDB->execute(QStringLiteral("DELETE FROM Settings")));
    ASSERT_TRUE(App::FBSettingsDB->execute(QStringLiteral("DELETE FROM Settings")));
    const QString table = QLatin1String(c.facebook ? "FBQueue" : "EmailQueue");
    const QString column = QLatin1String(c.facebook ? "TokenCredential" : "PasswordCredential");
    ASSERT_TRUE(App::MediaQueueDB->execute(QStringLiteral("DELETE FROM ") + table));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString stored = c.inKeyring ? QStringLiteral("keyring:") + uuid : secret;
    SetupRecord r = st.process();
    r.FBPost = c.facebook;
    r.EmailSend = !c.facebook;
    st.add(r);
    if (c.facebook) {
      ASSERT_TRUE(App::FBSettingsDB->execute(
          QStringLiteral("INSERT INTO Settings (ProcessID, Token, IsAlbum, IsPage) VALUES (?, ?, ?, ?)"),
          {st.id, stored, "False", "False"}));
    } else {
      ASSERT_TRUE(App::EmailSettingsDB->execute(
          QStringLiteral("INSERT INTO Settings (ProcessID, ToField, FromField, EmailUserName, EmailPassword, "
                         "EmailSMTPServer, EmailSMTPPort, EmailSSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          {st.id, "guest@example.invalid", "booth@example.invalid", "booth", stored, "127.0.0.1", "9",
           "True"}));
    }
    QStringList logged;
    std::mutex logLock;
    platform::setLogSink([&](const QString& line) {
      std::lock_guard<std::mutex> g(logLock);
      logged << line;
    });
    useStore(std::make_shared<platform::SecretServiceCredentialStore>(), c.inKeyring ? file : blocked);
    const QByteArray camera = cameraJpeg(600, 400);
    st.drop(QStringLiteral("IMG_0001.JPG"), camera);
    for (int i = 0; i < 4; ++i) st.pass();

    EXPECT_EQ(App::MediaQueueDB->select(QStringLiteral("SELECT ID FROM ") + table).rowCount(), 0);
    EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0001.JPG")), camera);
    EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Archive")));
    EXPECT_EQ(QDir(st.watch.filePath("Composites")).entryList(QDir::Files), QStringList{"IMG_0001.jpg"});
    {
      std::lock_guard<std::mutex> g(logLock);
      const QStringList failed = logged.filter(QStringLiteral("was not finished"));
      ASSERT_EQ(failed.size(), 1) << logged.join("\n").toStdString();
      EXPECT_TRUE(failed[0].contains(QLatin1String(c.reason))) << failed[0].toStdString();
      EXPECT_FALSE(logged.join("\n").contains(secret));
    }
    EXPECT_EQ(st.dialogs.count(), 0) << st.dialogs.texts().join("\n").toStdString();

    // The next run, the keyring back: the missing output alone, once.
    auto keyring = std::make_shared<platform::MemoryCredentialStore>();
    if (c.inKeyring) {
      ASSERT_TRUE(keyring->store(uuid, secret, QStringLiteral("Brisola test")));
    }
    useStore(keyring, file);
    PassRunner nextRun(std::make_shared<PassMemory>());
    for (int i = 0; i < 2; ++i) passfixture::runPass(true, &nextRun);
    platform::setLogSink({});
    EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")))
        << logged.join("\n").toStdString();
    EXPECT_EQ(QDir(st.watch.filePath("Composites")).entryList(QDir::Files), QStringList{"IMG_0001.jpg"});
    const platform::RecordSet rows =
        App::MediaQueueDB->select(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(platform::credentials::resolve(rows.text(column)), secret);
    MediaQueueModule::CloseSendMedia();
  }
}

// A Facebook or e-mail row that cannot be read (its table renamed, a column
// missing) fails that output as an unreadable secret does: nothing queued,
// the picture stays, and the next run, the row readable again, does only
// what is missing. A row the output does not need, or no row at all, is no
// failure: the picture is done in the first run as before.
TEST(Pass, SettingsRowThatCannotBeReadLeavesThePictureForTheNextRun) {
  const struct {
    const char* name;
    bool post, mail;      // the process's outputs
    bool damageFacebook;  // which settings file is damaged
    const char* damage;   // nullptr: the process has no row there at all
    const char* repair;
    const char* reason;  // nullptr: every output is done in the first run
  } cases[] = {
      {"Facebook table renamed", true, false, true, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings",
       "the Facebook photo could not be queued: its settings could not be read (no such table"},
      {"Facebook column missing", true, false, true, "ALTER TABLE Settings RENAME COLUMN AlbumID TO Gone",
       "ALTER TABLE Settings RENAME COLUMN Gone TO AlbumID",
       "the Facebook photo could not be queued: its settings could not be read (no such column"},
      {"e-mail table renamed", false, true, false, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings",
       "the e-mail could not be queued: its settings could not be read (no such table"},
      {"e-mail column missing", false, true, false, "ALTER TABLE Settings RENAME COLUMN ToField TO Gone",
       "ALTER TABLE Settings RENAME COLUMN Gone TO ToField",
       "the e-mail could not be queued: its settings could not be read (no such column"},
      {"mail after a post, e-mail table renamed", true, true, false, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings",
       "the e-mail could not be queued: its settings could not be read (no such table"},
      {"Facebook table renamed, mail only", false, true, true, "ALTER TABLE Settings RENAME TO Gone",
       "ALTER TABLE Gone RENAME TO Settings", nullptr},
      {"no Facebook row", true, false, true, nullptr, nullptr, nullptr},
      {"no e-mail row", false, true, false, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Station st;
    // The case before's booth is gone (its id may be given again).
    ASSERT_TRUE(App::BsSettingsDB->execute(QStringLiteral("DELETE FROM Setup")));
    ASSERT_TRUE(App::EmailSettingsDB->execute(QStringLiteral("DELETE FROM Settings")));
    ASSERT_TRUE(App::FBSettingsDB->execute(QStringLiteral("DELETE FROM Settings")));
    ASSERT_TRUE(App::MediaQueueDB->execute(QStringLiteral("DELETE FROM FBQueue")));
    ASSERT_TRUE(App::MediaQueueDB->execute(QStringLiteral("DELETE FROM EmailQueue")));
    SetupRecord r = st.process();
    r.FBPost = c.post;
    r.EmailSend = c.mail;
    st.add(r);
    const bool facebookRow = c.damage || !c.damageFacebook;
    const bool emailRow = c.damage || c.damageFacebook;
    if (facebookRow) {
      ASSERT_TRUE(App::FBSettingsDB->execute(
          QStringLiteral(
              "INSERT INTO Settings (ProcessID, Token, AlbumID, IsAlbum, IsPage) VALUES (?, ?, ?, ?, ?)"),
          {st.id, "token-of-the-booth", "album-1", "True", "False"}));
    }
    if (emailRow) {
      ASSERT_TRUE(App::EmailSettingsDB->execute(
          QStringLiteral("INSERT INTO Settings (ProcessID, ToField, FromField, EmailUserName, EmailPassword, "
                         "EmailSMTPServer, EmailSMTPPort, EmailSSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          {st.id, "guest@example.invalid", "booth@example.invalid", "booth", "pw", "127.0.0.1", "9",
           "True"}));
    }
    platform::Database& damaged = c.damageFacebook ? *App::FBSettingsDB : *App::EmailSettingsDB;
    if (c.damage) {
      ASSERT_TRUE(damaged.execute(QString::fromLatin1(c.damage)));
    }
    const auto queued = [](const char* table) {
      return App::MediaQueueDB->select(QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(table)))
          .rowCount();
    };
    QStringList logged;
    std::mutex logLock;
    platform::setLogSink([&](const QString& line) {
      std::lock_guard<std::mutex> g(logLock);
      logged << line;
    });
    const QByteArray camera = cameraJpeg(600, 400);
    st.drop(QStringLiteral("IMG_0001.JPG"), camera);
    for (int i = 0; i < 4; ++i) st.pass();
    EXPECT_EQ(QDir(st.watch.filePath("Composites")).entryList(QDir::Files), QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(st.dialogs.count(), 0) << st.dialogs.texts().join("\n").toStdString();

    if (!c.reason) {
      platform::setLogSink({});
      EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")))
          << logged.join("\n").toStdString();
      EXPECT_EQ(queued("FBQueue"), c.post ? 1 : 0);
      EXPECT_EQ(queued("EmailQueue"), c.mail ? 1 : 0);
      if (c.damage) {
        ASSERT_TRUE(damaged.execute(QString::fromLatin1(c.repair)));
      }
      MediaQueueModule::CloseSendMedia();
      continue;
    }
    // The output whose row could not be read is not queued; one before it is.
    const bool facebookFailed = c.damageFacebook;
    EXPECT_EQ(queued("FBQueue"), c.post && !facebookFailed ? 1 : 0);
    EXPECT_EQ(queued("EmailQueue"), 0);
    EXPECT_EQ(testsupport::readFile(st.watch.filePath("IMG_0001.JPG")), camera);
    EXPECT_FALSE(QFileInfo::exists(st.watch.filePath("Archive")));
    {
      std::lock_guard<std::mutex> g(logLock);
      const QStringList failed = logged.filter(QStringLiteral("was not finished"));
      ASSERT_EQ(failed.size(), 1) << logged.join("\n").toStdString();
      EXPECT_TRUE(failed[0].contains(QLatin1String(c.reason))) << failed[0].toStdString();
    }

    // The next run, the row readable again: the missing output alone, once.
    ASSERT_TRUE(damaged.execute(QString::fromLatin1(c.repair)));
    PassRunner nextRun(std::make_shared<PassMemory>());
    for (int i = 0; i < 2; ++i) passfixture::runPass(true, &nextRun);
    platform::setLogSink({});
    EXPECT_TRUE(QFileInfo::exists(st.watch.filePath("Archive/IMG_0001.JPG")))
        << logged.join("\n").toStdString();
    EXPECT_EQ(QDir(st.watch.filePath("Composites")).entryList(QDir::Files), QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(queued("FBQueue"), c.post ? 1 : 0);
    EXPECT_EQ(queued("EmailQueue"), c.mail ? 1 : 0);
    if (c.post) {
      const platform::RecordSet rows =
          App::MediaQueueDB->select(QStringLiteral("SELECT AlbumID FROM FBQueue"));
      EXPECT_EQ(rows.text("AlbumID"), "album-1");
    }
    if (c.mail) {
      const platform::RecordSet rows =
          App::MediaQueueDB->select(QStringLiteral("SELECT ToAddress FROM EmailQueue"));
      EXPECT_EQ(rows.text("ToAddress"), "guest@example.invalid");
    }
    MediaQueueModule::CloseSendMedia();
  }
}

// Every picture step at once: chroma key over a stored background, colour
// adjustment with automatic levels, an even white frame and a caption on a
// backing; then the same without the key, on a portrait photo.
TEST(Pass, KeyColourFrameAndCaptionTogether) {
  struct Case {
    bool chroma;
    bool portrait;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    Station st;
    SetupRecord r = st.process();
    r.ChromaCheck = c.chroma;
    r.ChromaColorMin = 0.1775956284153005;
    r.ChromaColorMax = 0.4781420765027322;
    r.ChromaSaturationMin = 0.2377049180327869;
    r.ChromaSaturationMax = 1;
    r.ChromaBrightnessMin = 0.1775956284153005;
    r.ChromaBrightnessMax = 1;
    r.ChromaLuminanceMin = 0.1775956284153005;
    r.ChromaLuminanceMax = 0.4781420765027322;
    r.ChromaDropOff = -1;
    r.ChromaBlur = 2;
    r.ChromaLandscape = passfixture::encoded(
        [] {
          QImage bg(640, 480, QImage::Format_RGB32);
          bg.fill(qRgb(40, 60, 200));
          return bg;
        }(),
        "JPG", 100);
    r.ColorAdjustCheck = true;
    r.sepiachecker = c.chroma;
    r.graychecker = !c.chroma;
    r.AutoLevelsCheck = true;
    r.RedSliderval = 20;
    r.contrastsliderval = 15;
    r.brightnesssliderval = -10;
    r.ShrinkLandscape = 80;
    r.ShrinkPortrait = 70;
    r.ShrinkLandscapeEven = true;
    r.ShrinkPortraitEven = true;
    r.PrintFileName = true;
    r.FontSize = QStringLiteral("20");
    r.TextBackingVal = true;
    r.TextAlign = c.portrait ? QStringLiteral("Right") : QStringLiteral("Center");
    st.add(r);
    const int w = c.portrait ? 400 : 600, h = c.portrait ? 600 : 400;
    QImage camera(w, h, QImage::Format_RGB32);
    camera.fill(qRgb(0, 200, 0));
    for (int y = h / 4; y < 3 * h / 4; ++y)
      for (int x = w / 3; x < 2 * w / 3; ++x) camera.setPixel(x, y, qRgb(200, 150, 120));
    st.drop(QStringLiteral("IMG_0001.JPG"), testengine::taggedCameraJpeg(camera));
    st.pass();
    st.pass();
    const QImage out(st.watch.filePath("Composites/IMG_0001.jpg"));
    ASSERT_EQ(out.size(), c.portrait ? QSize(1200, 1800) : QSize(1800, 1200));
    // The frame's corner is white; the screen shows the background (keyed)
    // or turns grey (grayscale; then only red is offset).
    EXPECT_TRUE(near(out.pixelColor(5, 5), Qt::white));
    const QColor screen = out.pixelColor(out.width() / 4, out.height() / 2);
    if (c.chroma)
      EXPECT_LT(screen.green(), screen.red() + 40) << screen.name().toStdString();
    else
      EXPECT_LE(qAbs(screen.green() - screen.blue()), 6) << screen.name().toStdString();
  }
}
