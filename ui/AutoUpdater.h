#pragma once
// The update check: once in the background, asks the update host whether a
// newer version is out and, when one is, reports it (the main window shows
// its notice). Every failure ends the check silently.
//
// The update host, its marker word and the download address are settings:
// built-in defaults that BRISOLA_UPDATE_BASE, BRISOLA_UPDATE_MARKER and
// BRISOLA_UPDATE_DOWNLOAD override; BRISOLA_HTTP_TIMEOUT shortens the 30 s
// time-out.
#include <QByteArray>
#include <QString>
#include <QThread>
#include <optional>

class AutoUpdater : public QThread {
  Q_OBJECT
 public:
  explicit AutoUpdater(QObject* parent = nullptr);
  ~AutoUpdater() override;

  QString urltest;    // address of the reachability file
  QString urltext;    // the text that file must hold
  QString updateurl;  // address of the version document

  // The settings.
  static QString updateBase();
  static QString markerWord();
  static QString downloadUrl();
  static int timeoutSeconds();

  // Creates a check with the settings' addresses, runs it at low priority
  // and lets it delete itself when it ends. `receiver`'s slot is connected
  // (queued) to updateAvailable.
  static AutoUpdater* startCheck(QObject* receiver, const char* slot);

  // The version the running program reports.
  static QString ShortVersion();

  // The announced versions of a version document (empty when it is not one).
  static QStringList announcedVersions(const QByteArray& document);
  // True when `announced` is newer than `current` (text comparison).
  static bool isNewer(const QString& current, const QString& announced);

  // GET with the network time-out; the body of a 2xx answer within the
  // size cap, otherwise nothing. Certificates and host names are verified.
  static std::optional<QByteArray> Fetch(const QString& url);

  // Ends every running check at once (program shut-down).
  static void abortAll();

 signals:
  void updateAvailable();

 protected:
  void run() override;

 private:
  void Event_Run();
};
