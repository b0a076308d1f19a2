/*
 * Holds a processing thread until the operator accepts or rejects a picture. ask() marks a
 * question as pending, emits the preview and sleeps on the condition variable; answer() records
 * the verdict and wakes it. shutDown() also wakes it and makes later questions return a default
 * Answer at once, until reopen(). mutex_ guards the shared state, and one question can be pending
 * at a time.
 */
#include "engine/ApprovalGate.h"

#include <QMetaMethod>
#include <QPainter>

#include "core/Setup.h"
#include "platform/Log.h"

ApprovalGate::Answer ApprovalGate::ask(const QImage& preview, const QString& copiesText) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&ApprovalGate::showRequested))) {
    platform::log(QStringLiteral("A picture needs approval, but there is no window to ask the operator."));
    return {};
  }
  {
    std::lock_guard lock(mutex_);
    if (shut_ || waiting_) return {};
    waiting_ = true;
    answered_ = false;
    checker_ = 0;
    copies_ = copiesText;
  }
  // Emitted with the mutex released, since a directly connected slot may call answer(), which
  // locks it. An answer that arrives before the wait is not lost, because the wait tests answered_
  // first.
  emit showRequested(preview, copiesText);
  Answer result;
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return answered_ || shut_; });
    if (answered_) {
      result.verdict = checker_ == 1 ? Verdict::Accept : Verdict::Reject;
      result.copies = copies_;
    }
    waiting_ = false;
    answered_ = false;
    checker_ = 0;
    // The handshake goes back to rest before the window closes.
    Setup.InterruptChecker = 0;
  }
  emit closeRequested();
  return result;
}

void ApprovalGate::answer(int checker, const QString& copies) {
  {
    std::lock_guard lock(mutex_);
    // Without a pending question the answer is dropped, so a late click cannot decide the next
    // picture.
    if (!waiting_ || checker < 1) return;
    checker_ = checker;
    Setup.InterruptChecker = checker;
    if (checker == 1) copies_ = copies;
    answered_ = true;
  }
  cv_.notify_all();
}

void ApprovalGate::shutDown() {
  {
    std::lock_guard lock(mutex_);
    shut_ = true;
  }
  cv_.notify_all();
}

void ApprovalGate::reopen() {
  std::lock_guard lock(mutex_);
  shut_ = false;
}

bool ApprovalGate::isWaiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

QImage ApprovalGate::previewFor(const QImage& picture, QSize canvas, QRect* photoRect) {
  QImage v(canvas, QImage::Format_ARGB32_Premultiplied);
  v.fill(Qt::transparent);
  if (picture.isNull() || canvas.isEmpty()) {
    if (photoRect) *photoRect = QRect();
    return v;
  }
  const double w = picture.width();
  const double h = picture.height();
  const int cw = canvas.width();
  const int ch = canvas.height();
  QSize s;
  // A 300 x 200 picture on a 150 x 150 canvas becomes 150 x 100 at offset (0, 25).
  if (h < w)
    s = QSize(cw, int(h / w * ch));
  else
    s = QSize(int(w / h * cw), ch);
  QPoint offset;
  if (s.height() < s.width())
    offset = QPoint(0, int((ch - s.height()) / 2.0));
  else
    offset = QPoint(int((cw - s.width()) / 2.0), 0);
  const QImage scaled = picture.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter p(&v);
  p.drawImage(offset, scaled);
  p.end();
  if (photoRect) *photoRect = QRect(offset, s);
  return v;
}
