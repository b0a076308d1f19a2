// The QR Code tab: the code's content and level, the two outputs that
// enable the group, and the preview that the QR placement windows take
// (PrefsQRGenerate), made by the engine's own QR picture. The placement
// boxes are in PreferencesPlacement.cpp.
#include <QPainter>
#include <QPlainTextEdit>

#include "core/Setup.h"
#include "engine/ImageAssembly.h"
#include "ui/editor/PreferencesPictureRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace R = editor::rules;

void PreferencesWindow::PrefsQRGenerate() {
  // The fields as they stand, never the settings record nor the file name;
  // the border from the typed dot size as a real number.
  const R::QRGeometry g = R::qrGeometry(DotSizeText()->text(), MarginSizeText()->text());
  ImageAssembly::QRSettings s;
  s.QRStringVal = ValueText()->toPlainText();
  s.QRCorrectionValue = CorrectionLevel()->currentText();
  s.QRDotSize = g.moduleWidth;
  const ImageAssembly::QRPicture qr = ImageAssembly::RenderQR(s.QRStringVal, s, g.border);
  PQR = qr.PQR;
  PrefsQRPic = qr.QRPic;
  qrFailure_ = qr.failure;
  SelectedVersionText()->setText(qr.QRPic ? QString::number(qr.version) : QString());
  Canvas1()->update();
}

void PreferencesWindow::ValueText_LostFocus() { PrefsQRGenerate(); }
void PreferencesWindow::CorrectionLevel_Change() { PrefsQRGenerate(); }
void PreferencesWindow::QRAppendNameCheckbox_Action() { PrefsQRGenerate(); }
void PreferencesWindow::PushButton1_Action() { PrefsQRGenerate(); }

void PreferencesWindow::QRCompositeOnCheckBox_Action() {
  QRGroupBox()->setEnabled(R::qrGroupEnabled(QRCompositeOnCheckBox()->isChecked(),
                                             QRPrintOnCheckBox()->isChecked(), QRGroupBox()->isEnabled()));
}

void PreferencesWindow::QRPrintOnCheckBox_Action() {
  QRGroupBox()->setEnabled(R::qrGroupEnabled(
      QRPrintOnCheckBox()->isChecked(), QRCompositeOnCheckBox()->isChecked(), QRGroupBox()->isEnabled()));
}

void PreferencesWindow::Canvas1_Paint(QPainter& painter) {
  // The last code as rendered, centred and unscaled; nothing before the
  // first render.
  if (!PQR || !PrefsQRPic) return;
  const int x = static_cast<int>(Canvas1()->width() / 2.0 - PrefsQRPic->width() / 2.0);
  const int y = static_cast<int>(Canvas1()->height() / 2.0 - PrefsQRPic->height() / 2.0);
  painter.drawImage(x, y, PrefsQRPic->image());
}

// The dot size and the margin keep their digits only, then the code anew.
void PreferencesWindow::DotSizeText_LostFocus() {
  DotSizeText()->setText(CheckStringNumberOnly(DotSizeText()->text()));
  PrefsQRGenerate();
}

void PreferencesWindow::MarginSizeText_LostFocus() {
  MarginSizeText()->setText(CheckStringNumberOnly(MarginSizeText()->text()));
  PrefsQRGenerate();
}
