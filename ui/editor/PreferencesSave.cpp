// Ok: the checks of the press, then on the release the process row (insert
// or update) with its Facebook and e-mail rows; and the closing sequence.
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <optional>
#include <utility>

#include "core/App.h"
#include "core/FBProperties.h"
#include "core/ProcessStore.h"
#include "core/Setup.h"
#include "platform/CredentialStore.h"
#include "platform/DialogService.h"
#include "platform/NetSettings.h"
#include "platform/NumberText.h"
#include "platform/SpecialFolders.h"
#include "sharing/FBSocket.h"
#include "ui/WindowSignals.h"
#include "ui/editor/PreferencesTabRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace {

platform::Database* settingsDb() { return App::BsSettingsDB.get(); }

void markMissing(QLabel* label) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor(240, 2, 2));
  label->setPalette(pal);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
}

void setTextColor(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::ButtonText, c);
  w->setPalette(pal);
}

// Creates a folder "Archive" or "Composites" that the box asks for, and
// removes one it no longer asks for when it is empty. Failures are silent.
void keepSubfolder(const QString& processFolder, const QString& name, bool wanted) {
  if (processFolder.isEmpty()) return;
  QDir folder(processFolder);
  const bool exists = QFileInfo(folder.filePath(name)).exists();
  if (wanted && !exists)
    folder.mkdir(name);
  else if (!wanted && exists)
    folder.rmdir(name);  // only an empty folder goes
}

// The preset's page height and width as stored; false when it is gone.
bool presetSize(const QString& name, QString* height, QString* width) {
  platform::Database* db = App::PaperSizeDB.get();
  if (!db) return false;
  platform::RecordSet rs = db->select(
      QStringLiteral(
          "SELECT Name, PageHeight, PageWidth, ID, Blank2, Blank3, Blank4, Blank5 FROM Paper WHERE Name = ?"),
      {name});
  if (!rs.isValid() || rs.eof()) return false;
  *height = rs.text(QStringLiteral("PageHeight"));
  *width = rs.text(QStringLiteral("PageWidth"));
  return true;
}

}  // namespace

// ---- the checks --------------------------------------------------------------------

bool PreferencesWindow::SettingsList() {
  platform::Database* db = settingsDb();
  if (!db) return false;
  platform::RecordSet rs = db->select(QStringLiteral("SELECT SettingsName FROM Setup WHERE SettingsName = ?"),
                                      {SettingsNameText()->text()});
  return rs.isValid() && !rs.eof();
}

QString PreferencesWindow::IDSearch() {
  platform::Database* db = settingsDb();
  if (!db) return {};
  platform::RecordSet rs =
      db->select(QStringLiteral("SELECT ID FROM Setup WHERE SettingsName = ? ORDER BY ID DESC LIMIT 1"),
                 {SettingsNameText()->text()});
  if (!rs.isValid() || rs.eof()) return {};
  return rs.text(1);
}

bool PreferencesWindow::SavePrefsBtn_MouseDown(int, int) {
  // A save that waits for its album takes no second press.
  if (albumWait_ || closing_) return false;
  // A new press: the one that waited for an album has ended, even where a
  // box took its release.
  releaseOfWaitingPress_ = false;
  if (!checksBeforeAlbum()) return false;
  if (FBCheckBox()->isChecked() && FBProperties.IsAlbum && FBSocket::AlbumPending()) {
    // The press is taken and its release completes the click; the save
    // follows the album's id.
    waitForAlbum();
    return true;
  }
  return checksFromAlbum();
}

bool PreferencesWindow::checksBeforeAlbum() {
  if (Setup.IsNewSetup) {
    if (SettingsList()) {
      // A taken name is numbered: the base, a blank and the first free number.
      const QString base = SettingsNameText()->text();
      for (int i = 1; i <= 500; ++i) {
        SettingsNameText()->setText(base + QLatin1Char(' ') + QString::number(i));
        if (!SettingsList()) break;
      }
    }
    // The printer check is made on this press too, numbered name or not.
    if (PrinterPop()->currentText() == QLatin1String("Select a Printer...") &&
        PrintImagesCheckbox()->isChecked()) {
      platform::messageBox(QStringLiteral("You must select a Printer"), platform::DialogIcon::Caution);
      markMissing(Printerstatic());
      return false;
    }
  }
  if (EmailSendCheckbox()->isChecked() &&
      (ToFieldText()->text().isEmpty() || FromFieldText()->text().isEmpty())) {
    platform::messageBox(QStringLiteral("You must have entries in both 'To' and 'From' Email Fields."),
                         platform::DialogIcon::Caution);
    return false;
  }
  if (FBCheckBox()->isChecked() &&
      (accesstokentxt()->text() == QLatin1String("Not Set") || CustomTokenField()->text().isEmpty())) {
    platform::messageBox(
        QStringLiteral("You must request a Facebook Token or disable Facebook posting to continue."),
        platform::DialogIcon::Caution);
    return false;
  }
  return true;
}

bool PreferencesWindow::checksFromAlbum() {
  if (!albumReady()) return false;
  if (PrintSizePop()->currentText() == QLatin1String("Select Size...")) {
    platform::messageBox(QStringLiteral("You haven't selected your print size."),
                         platform::DialogIcon::Caution);
    markMissing(StaticText16());
    return false;
  }
  if (!Setup.PrintFolder.isEmpty()) return true;

  const int answer = platform::choiceBox(
      QStringLiteral("You haven't selected a folder to save your images.\nWould you "
                     "like one created for you on your Desktop?"),
      {QStringLiteral("Yes"), QStringLiteral("No")}, 0, 1, platform::DialogIcon::Question);
  if (answer != 0) {
    setTextColor(PrintFolderText(), QColor(255, 0, 0));
    setTextColor(SelectFolderBtn(), QColor(255, 255, 0));
    return false;
  }
  const QString desktop = platform::desktopFolder();
  QDir dir(desktop);
  // A preset name is a file name here: a slash in it cannot name a folder.
  QString size = PrintSizePop()->currentText();
  size.replace(u'/', u'_');
  const QString base = QStringLiteral("Brisola ") + size;
  QString made;
  if (QDir().mkpath(desktop)) {
    for (int i = 0; i <= 500 && made.isEmpty(); ++i) {
      const QString candidate = i == 0 ? base : base + QLatin1Char(' ') + QString::number(i);
      if (QFileInfo::exists(dir.filePath(candidate))) continue;
      if (!dir.mkdir(candidate)) break;
      made = candidate;
    }
  }
  if (made.isEmpty()) {
    platform::messageBox(QStringLiteral("A folder could not be created on your Desktop."),
                         platform::DialogIcon::Caution);
    return false;
  }
  Setup.PrintFolder = QFileInfo(dir.filePath(made)).absoluteFilePath();
  Setup.PrintFolderName = made;
  PrintFolderText()->setText(made);
  return true;
}

void PreferencesWindow::waitForAlbum() {
  // A new album was asked for a moment ago: its id is waited for, with the
  // busy cursor and the editor closed to input but for Cancel, at most for
  // as long as the request itself may take (connecting, then the answer).
  releaseOfWaitingPress_ = true;
  albumWait_ =
      std::make_unique<AlbumWait>(this, CancelPrefsBtn(), (2 * platform::networkTimeoutSeconds() + 1) * 1000,
                                  [this] { albumWaitEnded(); });
}

void PreferencesWindow::albumWaitEnded() {
  albumWait_.reset();
  // Closed during the wait: that was a Cancel, and nothing is saved.
  if (closing_) return;
  if (checksFromAlbum()) {
    saveOnRelease();
    return;
  }
  // The checks ended in a caution, whose box takes the release of an Ok
  // still held: that press has ended, and the button is drawn up again.
  // Should the release still come, it does nothing; the next press is a
  // click of its own.
  SavePrefsBtn()->setDown(false);
}

void PreferencesWindow::abandonAlbumWait() {
  if (!albumWait_) return;
  // Cancel is meant from its press on: no reply that comes before its
  // release saves, and the album's reply is dropped with its log line.
  albumWait_->abandon();
  releaseOfWaitingPress_ = false;
  FBSocket::RequesterClosed();
}

bool PreferencesWindow::albumReady() {
  if (!FBCheckBox()->isChecked() || !FBProperties.IsAlbum) return true;
  if (!FBProperties.AlbumID.isEmpty()) return true;
  // Stored so, the photos would go to the account's own photos unnoticed.
  if (FBSocket::AlbumPending())
    platform::messageBox(QStringLiteral("Facebook has not answered the request for your new Photo Album.\n"
                                        "Please try again in a moment."),
                         platform::DialogIcon::Caution);
  else
    platform::messageBox(QStringLiteral("Your Photo Album has no ID.\nPlease set your album again or untick "
                                        "\"Post Photos to Album\"."),
                         platform::DialogIcon::Caution);
  return false;
}

// ---- the record a save writes ---------------------------------------------------------

SetupRecord PreferencesWindow::composeRecord(bool forInsert) const {
  // Most columns come from the controls, the rest from the record in hand;
  // the forms (text, "True"/"False", numbers) are those of the column table.
  SetupRecord r = Setup;
  r.Enabled = forInsert ? QStringLiteral("True") : Setup.Enabled;
  r.SettingsName = SettingsNameText()->text();
  r.PrintSize = PrintSizePop()->currentText();
  r.PrintFolderName = QFileInfo(Setup.PrintFolder).fileName();
  r.ChromaCheck = chromacheckbox()->isChecked();
  r.BorderCheck = BorderCheckbox()->isChecked();
  r.WatermarkCheck = WatermarkPrintsCheck()->isChecked();
  r.BorderPortraitName = BorderPortraitText()->text();
  r.BorderLandscapeName = BorderLandscapeText()->text();
  r.ChromaPortraitName = ChromaPortraitText()->text();
  r.ChromaLandscapeName = ChromaLandscapeText()->text();
  r.Bleed = BleedField()->text();
  r.MoveImages = ArchiveFolderCheckbox()->isChecked();
  r.ArchiveFolder = ArchiveFolderCheckbox()->isChecked();
  r.WatermarkLandscapeName = WatermarkLandscapeText()->text();
  r.WatermarkPortraitName = WatermarkPortraitText()->text();
  r.CompositeSave = (FBCheckBox()->isChecked() && accesstokentxt()->text() == QLatin1String("Loaded")) ||
                    CompositeSaveCheckbox()->isChecked();
  r.ColorAdjustCheck = ColorAdjustCheck()->isChecked();
  r.graychecker = grayscalecheck()->isChecked();
  r.sepiachecker = sepiacheck()->isChecked();
  r.brightnesssliderval = brightnessslider()->value();
  r.contrastsliderval = contrastslider()->value();
  r.RedSliderval = RedChannelSlider()->value();
  r.GreenSliderVal = GreenChannelSlider()->value();
  r.BlueSliderVal = BlueChannelSlider()->value();
  r.Saturationsliderval = Saturationslider()->value();
  r.WhiteSpace = WhiteSpaceSlider()->value();
  r.PrintImage = PrintImagesCheckbox()->isChecked();
  r.WatermarkSave = WatermarkSaveCheckbox()->isChecked();
  r.PrintInterrupt = PrintInterruptCheckbox()->isChecked();
  r.EvenBorder = EvenBorderscheckbox()->isChecked();
  r.FileNameAppend = AppendFileNameCheckbox()->isChecked();
  r.FilePrefix = PrefixTextField()->text();
  r.FileSuffix = SuffixTextField()->text();
  r.PrintFileName = PrintFileNameBox()->isChecked();
  r.IncludeExtension = IncludeExtensionBox()->isChecked();
  r.AutoLevelsCheck = AutoLevelsCheckBox()->isChecked();
  r.AutoIncrement = AutoIncrementCheckBox()->isChecked();
  r.Autoincrementstartvalue = AutoIncrementTextField()->text();
  r.PrintDuplicate = PrintDuplicateCheckBox()->isChecked();
  // The count's bound holds however the record gets here (Return, a click,
  // a field never left); a count the editor opened with is kept as stored.
  const QString count = PrintDuplicateField()->text();
  r.PrintDuplicateCount = count == Setup.PrintDuplicateCount ? count : editor::rules::countOnLostFocus(count);
  r.UsePNGFormat = QTExtendedCheckbox()->isChecked();
  r.CyanVal = CyanSlider()->value();
  r.MagentaVal = MagentaSlider()->value();
  r.YellowVal = YellowSlider()->value();
  r.BoldVal = BoldBtn()->isChecked();
  r.UnderlineVal = UnderlineBtn()->isChecked();
  r.ItalicVal = ItalicBtn()->isChecked();
  r.FontSize = FontSizeField()->text();
  r.TextBackingVal = TextBackingCheck()->isChecked();
  r.FontSelectionVal = FontMenu()->currentIndex();
  r.TypeFontName = FontMenu()->currentText();
  r.FBPost = forInsert ? FBCheckBox()->isChecked() : Setup.FBPost;
  r.EmailSend = EmailSendCheckbox()->isChecked();
  r.PortraitCrop = forInsert ? Setup.PortraitCrop : PortraitCropCheckbox()->isChecked();
  r.LandscapeCrop = forInsert ? Setup.LandscapeCrop : LandScapeCropCheckbox()->isChecked();
  r.QRAppendName = QRAppendNameCheckbox()->isChecked();
  r.QRCorrectionValue = CorrectionLevel()->currentText();
  r.QRDotSize = platform::wholeNumberValue(DotSizeText()->text());
  r.QRMarginSize = platform::wholeNumberValue(MarginSizeText()->text());
  r.QRPrintOn = QRPrintOnCheckBox()->isChecked();
  r.QRCompositeOn = QRCompositeOnCheckBox()->isChecked();
  r.QRStringVal = ValueText()->toPlainText();
  r.AutoColor = AutoColorCheckBox()->isChecked();
  r.Paperheight = Setup.Paperheight;
  r.PaperWidth = Setup.PaperWidth;
  return r;
}

// ---- the process row ---------------------------------------------------------------------

namespace {

// A refused row: the error as the connection gave it, then the notice.
void reportFailure(const ProcessStore::TableOutcome& result, const QString& notice, bool facebook = false) {
  if (result.ok()) return;
  if (facebook)
    App::DisplayDatabaseErrorFB(result.error);
  else
    App::DisplayDatabaseError(result.error);
  platform::messageBox(notice);
}

}  // namespace

void PreferencesWindow::SaveNewSettings() {
  QString inchH, inchW;
  SetupRecord r = composeRecord(true);
  if (presetSize(PrintSizePop()->currentText(), &inchH, &inchW)) {
    r.PInchH = platform::numberValue(inchH);
    r.PInchW = platform::numberValue(inchW);
  } else {
    platform::messageBox(QStringLiteral("There was a problem saving your page size"));
    r.PInchH = 0;
    r.PInchW = 0;
  }
  keepSubfolder(Setup.PrintFolder, QStringLiteral("Archive"), ArchiveFolderCheckbox()->isChecked());
  keepSubfolder(Setup.PrintFolder, QStringLiteral("Composites"), CompositeSaveCheckbox()->isChecked());
  qint32 id = 0;
  reportFailure(ProcessStore::insertProcess(r, &id), QStringLiteral("something went wrong. No items added"));
  closeEditor(true);
}

void PreferencesWindow::UpdatePrefs() {
  IncrementValPatch();
  QString inchH, inchW;
  if (presetSize(PrintSizePop()->currentText(), &inchH, &inchW)) {
    Setup.Paperheight = platform::numberValue(inchH);
    Setup.PaperWidth = platform::numberValue(inchW);
  } else {
    platform::messageBox(QStringLiteral("There was a problem saving your page size"));
  }
  if (Setup.PrintFolder.isEmpty() || !QFileInfo(Setup.PrintFolder).isDir()) {
    platform::messageBox(
        QStringLiteral("Your Print Folder Has been moved or deleted\nPlease select a new Print Folder"),
        platform::DialogIcon::Caution);
    PrintFolderText()->setText(QStringLiteral("No Folder Selected"));
    return;
  }
  keepSubfolder(Setup.PrintFolder, QStringLiteral("Archive"), ArchiveFolderCheckbox()->isChecked());
  keepSubfolder(Setup.PrintFolder, QStringLiteral("Composites"), CompositeSaveCheckbox()->isChecked());
  const SetupRecord r = composeRecord(false);
  reportFailure(ProcessStore::updateProcess(r), QStringLiteral("something went wrong. No items added"));
  closeEditor(true);
}

// ---- the Facebook and e-mail rows -------------------------------------------------------------

void PreferencesWindow::FBSavePrefs(const QString& id) {
  FBProperties.ClientID = FBAppIDText()->text();
  FBProperties.FBAcctName = PostToAcct()->text();
  FBProperties.Token = CustomTokenField()->text();
  // A failed insert leaves no id: nothing is written for it.
  if (id.isEmpty()) return;
  reportFailure(ProcessStore::saveFacebook(id, FBProperties),
                QStringLiteral("There was a problem saving your Facebook settings."), true);
}

void PreferencesWindow::EmailSavePrefs(const QString& id) {
  if (id.isEmpty()) return;
  SetupRecord email;
  email.EmailToField = ToFieldText()->text();
  email.EmailFromField = FromFieldText()->text();
  email.EmailSubject = SubjectFieldText()->text();
  email.EmailBody = BodyFieldText()->toPlainText();
  email.EmailSSL = SSLCHeckbox()->isChecked();
  email.EmailUserName = UserNameField()->text();
  email.EmailPassword = PasswordField()->text();
  email.EmailSMTPServer = SMTPServerField()->text();
  email.EmailSMTPPort = SMTPPortField()->text();
  // A stored password that could not be read is kept while the field stays
  // empty: it was never shown, so an empty field does not mean "none".
  email.EmailUnreadSecrets = Setup.EmailUnreadSecrets;
  reportFailure(ProcessStore::saveEmail(id, email),
                QStringLiteral("There was a problem saving your Email settings."));
}

// ---- Ok -------------------------------------------------------------------------------------------

bool PreferencesWindow::SavePrefsBtn_MouseUp(int, int) {
  // The editor has closed (Cancel, the window manager, a save already made).
  if (closing_) return false;
  // The release of a press that waits for its album: the wait's end saves.
  if (std::exchange(releaseOfWaitingPress_, false)) return false;
  saveOnRelease();
  return false;
}

void PreferencesWindow::saveOnRelease() {
  // One Ok is one save: the keyring is asked for its secrets at most once.
  std::optional<platform::credentials::SaveScope> oneSave(std::in_place);
  if (Setup.IsNewSetup) {
    SaveNewSettings();
    if (FBCheckBox()->isChecked()) FBSavePrefs(IDSearch());
    if (EmailSendCheckbox()->isChecked()) EmailSavePrefs(IDSearch());
  } else {
    const QString id = QString::number(Setup.ID);
    if (FBCheckBox()->isChecked()) FBSavePrefs(id);
    if (EmailSendCheckbox()->isChecked()) EmailSavePrefs(id);
    UpdatePrefs();
  }
  oneSave.reset();
  if (closing_) {
    // The editor is closed: the values it held for the process go, and
    // processing resumes only now that every row is written.
    const QString idKey = FBProperties.IDKey;
    const bool post = FBProperties.PostToFacebook;
    FBProperties = FBPropertiesRecord{};
    FBProperties.IDKey = idKey;
    FBProperties.PostToFacebook = post;
    ProcessStore::clearRowValues(Setup, FBProperties);
    emit WindowSignals::instance().resumeProcessing();
  }
}
