#pragma once
// The send queue's module: the one queue sender of the program, created on
// first use, the cover resize of Facebook photos, and the events through
// which the sender reports each e-mail's outcome to the error log.
#include <QImage>
#include <QObject>
#include <QString>

class QueueSender;
namespace platform {
class Database;
}

// Reported from the sender's thread; connect with the default (queued)
// connection. The "Error Log" window appends one entry for each.
class QueueEvents : public QObject {
  Q_OBJECT
 signals:
  // A queued e-mail was accepted by its server.
  void MessageSent();
  // A queued e-mail was refused by its server: reply code and text.
  void ServerError(int code, const QString& text);
};

namespace MediaQueueModule {

// The queue sender, or null before OpenSendMedia.
QueueSender* SendMedia();
// Creates the queue sender on App.MediaQueueDB and starts its thread when
// there is none; otherwise does nothing. Safe from any thread.
void OpenSendMedia();
// Whether EmailQueue or FBQueue holds a row.
bool HasQueuedRows(platform::Database& db);
// At launch: opens the sender when the queue holds rows from an earlier
// run, so they go out without waiting for a new picture.
void OpenSendMediaIfQueued();
// The network check found the network back: the sender, if any, tries now.
void NetworkBack();
// Stops the sender's thread and releases it (at quit; tests). A send under
// way is cancelled and its row stays queued.
void CloseSendMedia();

// The events object (lives on the GUI thread for the whole run).
QueueEvents* Events();

// A new 32-bit picture that covers width by height with the picture's
// aspect ratio kept (nothing cropped); the picture is not changed. A picture
// without pixels gives a null image.
QImage MasterResize(const QImage& picture, int width, int height);

// Adds the columns in which a queued row keeps its credential references and
// its Facebook account, when the file lacks them. False when they are
// missing and could not be added.
bool EnsureQueueColumns(platform::Database& db);

}  // namespace MediaQueueModule
