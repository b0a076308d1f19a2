// The widget-free rules of the editor's picture tabs and framing group.
#include <gtest/gtest.h>

#include "ui/editor/PreferencesPictureRules.h"

namespace R = editor::rules;

// The number at the start of the text counts, is cut toward zero and then held to the slider's
// range: "12.9xyz" gives 12, "-7.5" gives -7, "1e12" ends at 1800. Text without a number gives 0.
TEST(EditorPictureRules, AColourFieldHandsItsSliderANumberInRange) {
  struct Case {
    const char* text;
    int min, max, value;
  };
  for (const Case& c :
       {Case{"40", -100, 100, 40}, Case{"abc", -100, 100, 0}, Case{"999", -255, 255, 255},
        Case{"-999", -255, 255, -255}, Case{"12.9xyz", -255, 255, 12}, Case{"-7.5", -100, 100, -7},
        Case{"1e12", -1800, 1800, 1800}, Case{"", -255, 255, 0}, Case{"  33", -100, 100, 33}})
    EXPECT_EQ(R::colourSliderValue(c.text, c.min, c.max), c.value) << c.text;
}

// Ticking a box enables the group. Unticking one keeps the group as it was while the other output
// is on, and disables it when both are off.
TEST(EditorPictureRules, TheQRGroupFollowsBothOutputs) {
  struct Case {
    bool changed, other, before, after;
  };
  for (const Case& c :
       {Case{true, false, false, true}, Case{true, true, true, true}, Case{false, false, true, false},
        Case{false, true, true, true}, Case{false, true, false, false}})
    EXPECT_EQ(R::qrGroupEnabled(c.changed, c.other, c.before), c.after) << c.changed << c.other << c.before;
}

// The placeholder is matched exactly, case included, so the lower-case spelling passes as a size.
TEST(EditorPictureRules, PlacementNeedsASize) {
  EXPECT_TRUE(R::qrPlacementRefused("Select Size..."));
  EXPECT_FALSE(R::qrPlacementRefused("4x6 (4R)"));
  EXPECT_FALSE(R::qrPlacementRefused("select size..."));
  EXPECT_EQ(R::kQRNeedsSizeMessage, "Output Size must be set before positioning your QR Code.");
}

// The border uses the unrounded dot, the module its whole part: 4.5 x 4.5 x 2 = 40.5 with modules
// of 4. A module is at least 1 even for an empty or zero dot, and a negative margin gives no
// border.
TEST(EditorPictureRules, QRBorderIsDotSquaredTimesMargin) {
  struct Case {
    const char* dot;
    const char* margin;
    int module;
    double border;
  };
  for (const Case& c :
       {Case{"4", "2", 4, 32}, Case{"3", "1", 3, 9}, Case{"4.5", "2", 4, 40.5}, Case{"", "2", 1, 0},
        Case{"0", "0", 1, 0}, Case{"5", "-3", 5, 0}, Case{"2x", "3y", 2, 12}}) {
    const R::QRGeometry g = R::qrGeometry(c.dot, c.margin);
    EXPECT_EQ(g.moduleWidth, c.module) << c.dot << "/" << c.margin;
    EXPECT_DOUBLE_EQ(g.border, c.border) << c.dot << "/" << c.margin;
  }
}

namespace {

struct Framing {
  const char* percent;
  int slider;  // -1: unset
  const char* inches;
};

// Unset members become "<unset>" or -1, so one comparison checks both whether a rule writes a
// control and what it writes.
void expectEdit(const R::FramingEdit& e, const Framing& want, const char* what) {
  EXPECT_EQ(e.percent.value_or("<unset>"), QString::fromUtf8(want.percent)) << what;
  EXPECT_EQ(e.slider.value_or(-1), want.slider) << what;
  EXPECT_EQ(e.inches.value_or("<unset>"), QString::fromUtf8(want.inches)) << what;
}

}  // namespace

// Inches are the border on one side, paper x (100 - percent) / 200: 10 % of 6 inches leaves 5.4,
// or 2.7 a side. An unset member means that the control keeps what it shows.
TEST(EditorPictureRules, FramingPercentSliderAndInchesKeepInStep) {
  // A paper 6 inches wide.
  expectEdit(R::framingPercentLeft("150", 6), {"100", 100, "0"}, "150%");
  expectEdit(R::framingPercentLeft("5", 6), {"10", 10, "2.7"}, "5%");
  // The fraction is dropped for the slider and the inches, 6 x 45 / 200 = 1.35, while the typed
  // text stays.
  expectEdit(R::framingPercentLeft("55.9", 6), {"<unset>", 55, "1.35"}, "55.9%");
  expectEdit(R::framingPercentLeft("abc", 6), {"10", 10, "2.7"}, "abc");
  expectEdit(R::framingSliderMoved(90, 6), {"90", -1, "0.3"}, "slider 90");
  expectEdit(R::framingSliderMoved(100, 6), {"100", -1, "0"}, "slider 100");
  expectEdit(R::framingInchesLeft("0.3", 6), {"<unset>", 90, "<unset>"}, "0.3 in");
  expectEdit(R::framingInchesLeft("3", 6), {"10", 10, "<unset>"}, "3 in");
  expectEdit(R::framingInchesLeft("7", 6), {"10", 10, "<unset>"}, "7 in");
  // A negative border would mean more than 100 %, so all three are put right. An entry that is too
  // large keeps its inches text and moves the others to 10.
  expectEdit(R::framingInchesLeft("-1", 6), {"100", 100, "0"}, "-1 in");
  // No size chosen: 0 inches for every percentage, any entry gives 10 %.
  expectEdit(R::framingSliderMoved(50, 0), {"50", -1, "0"}, "no paper");
  expectEdit(R::framingInchesLeft("0", 0), {"10", 10, "<unset>"}, "no paper, 0 in");
  EXPECT_EQ(R::framingInches(10, 6), "2.7");
}
