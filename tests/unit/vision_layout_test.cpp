// The vision window's split, the panel's control rectangles and the panel's value conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "vision/panel_layout.h"

namespace {

// Checks three pure calculations with no window created: the split between panel and picture, the
// control rectangles, and the conversions from values to positions. Each test compares results
// with literals worked out by hand, so changing a layout constant or a rounding rule shows up
// here. In the split, 600 high gives a picture 600 * 4 / 3 = 800 wide and leaves 200 for the
// panel; 850 gives 1133.3, cut to 1133.
TEST(VisionLayout, ThePictureIsFourByThreeAtFullHeightAndNeverWiderThanTheWindow) {
    struct Case {
        int w, h, panel, videoWidth;
    };
    const Case cases[] = {
        {1000, 600, 200, 800},
        {1270, 850, 137, 1133},   // the main window on a 1280 x 1024 screen
        {700, 600, 0, 700},       // narrower than its picture: no negative panel
        {0, 0, 0, 0},
        {-5, 10, 0, 0},
    };
    for (const Case& c : cases) {
        VisionSplit s = SplitVisionWindow(c.w, c.h);
        EXPECT_EQ(s.PanelWidth, c.panel) << c.w << "x" << c.h;
        // The picture starts where the panel ends, so the panel lies on the left.
        EXPECT_EQ(s.VideoX, c.panel);
        EXPECT_EQ(s.VideoWidth, c.videoWidth);
        EXPECT_GE(s.VideoWidth, 0);
    }
}

TEST(VisionLayout, ControlsSitWhereThePanelsArithmeticPutsThem) {
    // A panel of 194 x 594 (200 x 600 less its dialog frame), character height 16; the group
    // boxes' client sizes are their own sizes.
    const int w = 194, h = 594, c = 16;
    PanelRect group = PanelOuterRect(PanelLightingGroup, w, h, c);
    PanelRect camera = PanelOuterRect(PanelCameraGroup, w, h, c);
    EXPECT_EQ(group.X, 12);
    EXPECT_EQ(group.Y, 37 + 16);
    EXPECT_EQ(group.Width, 169);
    EXPECT_EQ(group.Height, 222);
    EXPECT_EQ(camera.Y, 297);
    EXPECT_EQ(camera.Height, 185);
    struct Case {
        PanelControl c;
        PanelRect r;
    };
    // The inner rectangles depend on the group sizes: a lamp slider's 147 is the group's 169 less
    // 22.
    const int gw = group.Width, gh = group.Height, kw = camera.Width, kh = camera.Height;
    // Sums keep the offsets apart: PanelFocus adds the camera group's origin (12, 297), while
    // PanelFocusText has none added. Restore ends at 506 + 26 = 532, exactly where the Save and
    // Copy row begins.
    const Case cases[] = {
        {PanelTitle, {24, 18, 145, 16}},
        {PanelTopLamp, {10 + 12, 27 + 53 + 24, 147, 27}},
        {PanelBottomModulation, {10 + 12, 145 + 53, 126, 27}},
        {PanelModulationFrequency, {10 + 12, 173 + 53 + 24, 147, 22}},
        {PanelFocusText, {10, 34, 126, 16}},
        {PanelFocus, {10 + 12, 34 + 297 + 24, 147, 30}},
        {PanelZoom, {10 + 12, 104 + 297 + 24, 147, 37}},
        {PanelRestoreDefaults, {24, 519 - 13, 145, 26}},
        {PanelSaveImage, {24, 519 + 13, 72, 26}},
        {PanelCopyImage, {24 + 72, 519 + 13, 72, 26}},
    };
    for (const Case& k : cases) {
        PanelRect r = PanelInnerRect(k.c, w, h, c, gw, gh, kw, kh);
        EXPECT_EQ(r.X, k.r.X) << k.c;
        EXPECT_EQ(r.Y, k.r.Y) << k.c;
        EXPECT_EQ(r.Width, k.r.Width) << k.c;
        EXPECT_EQ(r.Height, k.r.Height) << k.c;
    }
    EXPECT_TRUE(InGroupBox(PanelZoomText));
    EXPECT_FALSE(InGroupBox(PanelZoom));
}

TEST(VisionLayout, ValuesBecomePositionsWithinTheirRanges) {
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(LampPosition(0.5f), 127);
    EXPECT_EQ(LampPosition(1.0f), 255);
    EXPECT_EQ(LampPosition(0.0f), 0);
    EXPECT_EQ(LampPosition(-0.2f), 0);
    EXPECT_EQ(LampPosition(7.0f), 255);
    EXPECT_EQ(LampPosition(std::nanf("")), 0);
    EXPECT_EQ(CameraPosition(22528.0f, FocusRangeMin, FocusRangeMax), 22528);
    EXPECT_EQ(CameraPosition(0.0f, FocusRangeMin, FocusRangeMax), 4096);
    // 1.0e12 does not fit an int, so the limit has to be applied before the conversion.
    EXPECT_EQ(CameraPosition(1.0e12f, ZoomRangeMin, ZoomRangeMax), 16384);
    EXPECT_EQ(CameraPosition(std::nanf(""), ZoomRangeMin, ZoomRangeMax), 5120);
    // The period is 500 + 6 * position: 255 gives 2030 and 136 gives 1316.
    EXPECT_EQ(ModulationPeriodMs(255), 2030u);
    EXPECT_EQ(ModulationPeriodMs(0), 500u);
    EXPECT_EQ(ModulationPeriodMs(ModulationDefault), 1316u);   // the trackbar says 136, the timer runs 800
    // 800 ms would be position 50, so this constant cannot be derived from ModulationDefault.
    EXPECT_EQ(ModulationDefaultPeriodMs, 800u);
}

// A panel about 125 pixels wide (a 5:4 screen) clips the layout's texts: each takes the least
// room that shows it, wider while there is room, else on two lines.
TEST(VisionLayout, TextsTakeTheLeastRoomThatShowsThem) {
    struct Case { PanelRect r; int need, limit; PanelRect expected; int lines; };
    const Case cases[] = {
        {{13, 200, 78, 39}, 60, 108, {13, 200, 78, 39}, 1},    // fits: unchanged
        {{13, 200, 78, 39}, 90, 108, {13, 200, 90, 39}, 1},    // wider, up to its text
        {{13, 200, 78, 39}, 120, 108, {13, 200, 95, 39}, 2},   // wider, up to the limit, and wrapped
        {{13, 200, 78, 39}, 120, 80, {13, 200, 78, 39}, 2},    // a limit inside it never narrows it
    };
    for (const Case& c : cases) {
        int lines = 0;
        const PanelRect r = WidenToText(c.r, c.need, c.limit, &lines);
        EXPECT_EQ(r.X, c.expected.X) << c.need;
        EXPECT_EQ(r.Width, c.expected.Width) << c.need << " " << c.limit;
        EXPECT_EQ(r.Y, c.expected.Y);
        EXPECT_EQ(r.Height, c.expected.Height);
        EXPECT_EQ(lines, c.lines) << c.need << " " << c.limit;
    }
    // The title, centred on its text; never beyond the panel.
    PanelRect title = CentreOnText({15, 26, 93, 13}, 102, 124);
    EXPECT_EQ(title.X, 11);
    EXPECT_EQ(title.Width, 102);
    title = CentreOnText({15, 26, 93, 13}, 140, 124);
    EXPECT_EQ(title.X, 0);
    EXPECT_EQ(title.Width, 124);
    EXPECT_EQ(CentreOnText({25, 18, 150, 13}, 102, 200).X, 25);
    // Save and Copy Image: side by side while both fit, centred; else two lines each.
    PanelRect save = {15, 780, 46, 21}, copy = {61, 780, 46, 21};
    EXPECT_EQ(FitButtonPair(&save, &copy, 56, 57, 124), 1);
    EXPECT_EQ(save.X, 5);
    EXPECT_EQ(save.Width, 56);
    EXPECT_EQ(copy.X, 61);
    EXPECT_EQ(copy.Width, 57);
    save = {15, 780, 46, 21};
    copy = {61, 780, 46, 21};
    EXPECT_EQ(FitButtonPair(&save, &copy, 66, 67, 124), 2);
    EXPECT_EQ(save.X, 15);
    EXPECT_EQ(copy.Width, 46);
    save = {25, 780, 75, 21};
    copy = {100, 780, 75, 21};
    EXPECT_EQ(FitButtonPair(&save, &copy, 66, 67, 200), 1);
    EXPECT_EQ(save.X, 25);
}

}  // namespace
