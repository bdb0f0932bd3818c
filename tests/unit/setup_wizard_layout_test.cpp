// The Setup window's layout: rows, columns from the right edge, truncated fractions of the
// column and row units, and the controls that sit inside the group boxes.
#include <gtest/gtest.h>

#include "process/setup_layout.h"

namespace {

// One row of a layout table: a control and the exact rectangle it must get. Integer pixels are
// compared without tolerance, so a change in rounding shows up as a failure.
struct Case {
    SetupControl Control;
    SetupRect Rect;
};

// Computes each row's rectangle from the window's right and bottom edges and the character size,
// then compares it field by field. The checks are EXPECT, so one wrong row does not hide the rows
// after it.
void ExpectRects(const Case* cases, size_t n, i32 right, i32 bottom, i32 cw, i32 ch) {
    for (size_t i = 0; i < n; i++) {
        const SetupRect r = SetupControlRect(cases[i].Control, right, bottom, cw, ch);
        const SetupRect& e = cases[i].Rect;
        // The four checks below print only numbers; the trace adds which control they belong to.
        SCOPED_TRACE(static_cast<u32>(cases[i].Control));
        EXPECT_EQ(r.X, e.X);
        EXPECT_EQ(r.Y, e.Y);
        EXPECT_EQ(r.Width, e.Width);
        EXPECT_EQ(r.Height, e.Height);
    }
}

}  // namespace

TEST(SetupLayout, ControlsOfA1000By300Window) {
    // Characters of 8 x 16: column unit W 120, row unit H 28.
    using C = SetupControl;
    // The bottom buttons count back from the right edge: Cancel is at 1000 - 5 - 120 = 875.
    // TubeGroup counts from the left: 5 + 5.35 * 120 = 647. Controls inside a group box are placed
    // relative to that box, hence the small X of 24.
    const Case cases[] = {
        {C::StepTabs, {0, 0, 1000, 300}},
        {C::BackButton, {605, 267, 120, 28}},
        {C::NextButton, {725, 267, 120, 28}},
        {C::CancelButton, {875, 267, 120, 28}},
        {C::InstructionButton, {485, 267, 120, 28}},
        {C::PromptText, {5, 28, 990, 28}},
        {C::PcbEdit, {185, 112, 240, 28}},
        {C::SelectNextText, {970, 56, 360, 28}},
        {C::Radio2, {5, 84, 360, 28}},   // three columns, clear of the column after them
        {C::JogTrackbar, {375, 84, 120, 22}},
        {C::ThresholdUpDown, {365, 84, 30, 28}},
        {C::DownButton, {65, 112, 60, 28}},
        {C::CycleAdvanceButton, {365, 112, 180, 28}},
        {C::OperatorControlCheck, {497, 56, 480, 28}},
        {C::TubeGroup, {647, 28, 192, 112}},
        {C::TubeLockRadio, {24, 21, 120, 28}},
        {C::TubeUpRadio, {24, 47, 120, 28}},
        {C::DropButton, {24, 75, 120, 28}},
        {C::FreeButton, {647, 75, 120, 28}},
        {C::VacGroup, {845, 28, 180, 112}},
        {C::VacuumLabel, {215, 84, 240, 28}},
        {C::VacuumValue, {365, 84, 60, 28}},
        {C::VacuumGauge, {215, 119, 360, 14}},
        {C::LplTrackbar, {665, 64, 240, 19}},
        {C::LplValue, {923, 56, 60, 28}},
        {C::PuffTrackbar, {665, 89, 240, 19}},
        {C::PuffLabel, {443, 81, 180, 28}},
        {C::PotLabel, {605, 81, 60, 28}},
    };
    ExpectRects(cases, std::size(cases), 1000, 300, 8, 16);
    EXPECT_EQ(SetupTabWidth(1000), 191);
}

TEST(SetupLayout, AButtonFittedToItsTextKeepsItsPlace) {
    const SetupRect free = {647, 75, 120, 28};
    // The fitted width is the text plus two characters, capped at the button's own width: 22 + 16
    // = 38, 104 + 16 = 120 exactly, and 200 + 16 = 216 is held at 120.
    struct Fit { i32 text; i32 width; } cases[] = {{22, 38}, {104, 120}, {200, 120}};
    for (const Fit& f : cases) {
        const SetupRect r = FitButtonToText(free, f.text, 8);
        EXPECT_EQ(r.Width, f.width) << f.text;
        EXPECT_EQ(r.X, free.X);
        EXPECT_EQ(r.Y, free.Y);
        EXPECT_EQ(r.Height, free.Height);
    }
}

TEST(SetupLayout, WholeProductsOfFractionsAreNotLostToRounding) {
    // W 90: 4.6 W is 414 and 5.35 W is 481.5, as the arithmetic has them.
    using C = SetupControl;
    // PuffLabel's X is 1000 - 5 - 414 = 581; a product cut to 413 would give 582. TubeGroup's X is
    // 5 + 481.5, truncated to 486.
    const Case cases[] = {
        {C::PuffLabel, {581, 60, 135, 21}},
        {C::TubeGroup, {486, 21, 144, 84}},
    };
    ExpectRects(cases, std::size(cases), 1000, 300, 6, 12);
}

TEST(SetupLayout, OnlyTheGroupRadiosAndDropLiveInAGroup) {
    using C = SetupControl;
    // Running up to Count brings a newly added control under the test by itself; it is expected
    // directly on StepTabs unless it is named in a branch below.
    for (u32 i = 0; i < static_cast<u32>(C::Count); i++) {
        const C c = static_cast<C>(i);
        const C parent = SetupControlParent(c);
        if (c == C::TubeLockRadio || c == C::TubeUpRadio || c == C::TubeFreeRadio) EXPECT_EQ(parent, C::TubeGroup);
        else if (c == C::VacOffRadio || c == C::VacOnRadio || c == C::DropButton) EXPECT_EQ(parent, C::VacGroup);
        else EXPECT_EQ(parent, C::StepTabs) << i;
        // Every control has a place.
        EXPECT_GT(SetupControlRect(c, 1000, 300, 8, 16).Width, 0) << i;
    }
}
