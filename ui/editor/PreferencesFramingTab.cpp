// The framing group: the reduction as slider, percentage and frame width in
// inches across the paper, kept in step, and its preview (WhiteFrame).
#include <QLineEdit>
#include <QSlider>

#include "core/Setup.h"
#include "ui/editor/PreferencesPictureRules.h"
#include "ui/editor/PreferencesWindow.h"

namespace R = editor::rules;

namespace {

// The percentage first, then the slider (whose own rule runs when its value
// changes), then the inches.
void apply(PreferencesWindow& w, const R::FramingEdit& e) {
  if (e.percent) w.WhiteSpaceText()->setText(*e.percent);
  if (e.slider) w.WhiteSpaceSlider()->setValue(*e.slider);
  if (e.inches) w.WhiteSpaceInchText()->setText(*e.inches);
}

}  // namespace

void PreferencesWindow::WhiteSpaceText_LostFocus() {
  apply(*this, R::framingPercentLeft(WhiteSpaceText()->text(), Setup.PaperWidth));
}

void PreferencesWindow::WhiteSpaceSlider_ValueChanged() {
  apply(*this, R::framingSliderMoved(WhiteSpaceSlider()->value(), Setup.PaperWidth));
  WhiteFrame();
}

void PreferencesWindow::WhiteSpaceInchText_LostFocus() {
  apply(*this, R::framingInchesLeft(WhiteSpaceInchText()->text(), Setup.PaperWidth));
}

void PreferencesWindow::EvenBorderscheckbox_Action() { WhiteFrame(); }

void PreferencesWindow::WhitespaceFrameCanvas_Paint() {
  // The canvas shows WhiteFrameBG, kept as its backdrop; a repaint
  // computes nothing.
}
