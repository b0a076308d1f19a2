#include "ui/facebook/FBBatchProgressWindow.h"

#include <QCloseEvent>
#include <stdexcept>

#include "sharing/FBBatch.h"
#include "ui/kit/EventBinder.h"
#include "ui/kit/WindowBuilder.h"

QPointer<FBBatchProgressWindow> FBBatchProgressWindow::instance_;

namespace {

// clang-format off
const kit::ControlRow kControls[] = {
    {kit::Kind::ProgressBar, "ProgressBar1", nullptr, 0, {20, 21, 270, 20}, kit::LTR, -1, 0, nullptr, 0, nullptr, {.minimum = 0, .maximum = 100, .value = 0}},
    {kit::Kind::Label, "StaticText1", nullptr, 0, {20, 53, 270, 20}, kit::LT, -1, 12, "0 of  25", kit::AlignCentre},
    {kit::Kind::PressReleaseButton, "PushButton1", nullptr, 0, {210, 97, 80, 20}, kit::LT, 1, 0, "Cancel"},
};
// clang-format on

}  // namespace

FBBatchProgressWindow::FBBatchProgressWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      anchors_(QSize(310, 137)) {
  setObjectName(QStringLiteral("FBBatchProgressWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QStringLiteral("Facebook Batch Upload"));
  setFixedSize(310, 137);
  kit::WindowBuilder built(this, anchors_);
  if (!built.build(kControls) || !KIT_BIND(built, ProgressBar1) || !KIT_BIND(built, StaticText1) ||
      !KIT_BIND(built, PushButton1))
    throw std::logic_error("FBBatchProgressWindow: control table");
  ProgressBar1->setTextVisible(false);
  kit::EventBinder events(built);
  events.wire({
      {"StaticText1", kit::Open, kit::handler(this, &FBBatchProgressWindow::StaticText1_Open)},
      {"PushButton1", kit::MouseDown, kit::handler(this, &FBBatchProgressWindow::PushButton1_MouseDown)},
      {"PushButton1", kit::MouseUp, kit::handler(this, &FBBatchProgressWindow::PushButton1_MouseUp)},
  });
  events.open();
}

FBBatchProgressWindow* FBBatchProgressWindow::instance() {
  if (!instance_) {
    instance_ = new FBBatchProgressWindow();
    instance_->show();
  }
  return instance_;
}

bool FBBatchProgressWindow::exists() { return !instance_.isNull(); }

void FBBatchProgressWindow::closeIfOpen() {
  if (!instance_) return;
  instance_->closing_ = true;
  instance_->close();
}

void FBBatchProgressWindow::showCounts() {
  QString text = QStringLiteral("%1 of %2 processed").arg(ProgressBar1->value()).arg(ProgressBar1->maximum());
  // Photos Facebook did not take are never reported as processed alone.
  if (refused_ > 0) text += QStringLiteral(", %1 refused").arg(refused_);
  StaticText1->setText(text);
  StaticText1->repaint();
}

void FBBatchProgressWindow::setCounts(int value, int maximum, int refused) {
  refused_ = refused;
  ProgressBar1->setMaximum(maximum);
  ProgressBar1->setValue(value);
  ProgressBar1->repaint();
  showCounts();
}

void FBBatchProgressWindow::StaticText1_Open() { showCounts(); }

bool FBBatchProgressWindow::PushButton1_MouseDown() { return true; }

void FBBatchProgressWindow::PushButton1_MouseUp() {
  // The request under way ends on its own; nothing after it starts.
  FBBatch::Cancel();
  closeIfOpen();
}

void FBBatchProgressWindow::reject() { PushButton1_MouseUp(); }  // Escape

void FBBatchProgressWindow::closeEvent(QCloseEvent* e) {
  if (!closing_) {
    // The window manager's close is Cancel, and this close goes on: Qt
    // drops a second close asked for from inside it, and the window would
    // stay until the upload under way had gone out (for good if it failed).
    closing_ = true;
    FBBatch::Cancel();
  }
  // (QDialog's own close would ask reject() first.)
  e->accept();
  // Closed: the next opening builds a new window.
  if (instance_ == this) instance_ = nullptr;
}
