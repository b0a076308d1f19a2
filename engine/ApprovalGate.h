#pragma once
// The meeting point of the processing thread and the approval window. The
// pass asks (and blocks on a condition) until the operator answers in the
// window on the GUI thread; the answer carries accept or reject and the
// number of copies. At quit a waiting pass is released without a verdict, so
// its picture stays where it is. The pass runner owns the gate of its passes
// (made on the GUI thread); the approval window attaches to it.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <condition_variable>
#include <mutex>

class ApprovalGate : public QObject {
  Q_OBJECT
 public:
  enum class Verdict { Accept, Reject, Abandoned };
  struct Answer {
    Verdict verdict = Verdict::Abandoned;
    QString copies;  // the copies field as the operator left it
  };

  // Processing thread: shows `preview` with `copiesText` in the copies field
  // and waits for the operator. Without a window to ask (nothing connected
  // to showRequested) or after shutDown() it returns Abandoned at once.
  Answer ask(const QImage& preview, const QString& copiesText);

  // GUI thread: the operator's answer. 1 accepts; any other value rejects.
  // A second answer before the pass has looked replaces the first.
  void answer(int checker, const QString& copies);

  // At quit: releases a waiting pass (Abandoned) and refuses later asks.
  void shutDown();
  // Opens the gate again after shutDown() (tests).
  void reopen();
  bool isWaiting() const;

  // The preview of a composite fitted into a canvas of `canvas` pixels,
  // proportions kept and centred; the margins beside it are transparent.
  static QImage previewFor(const QImage& picture, QSize canvas, QRect* photoRect = nullptr);

 signals:
  // Emitted on the asking thread; receivers connect with a queued connection.
  void showRequested(const QImage& preview, const QString& copiesText);
  void closeRequested();

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool waiting_ = false;
  bool answered_ = false;
  bool shut_ = false;
  int checker_ = 0;
  QString copies_;
};
