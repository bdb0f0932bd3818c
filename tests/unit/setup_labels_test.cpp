// The texts System Setup shows beside its trackbars and on the test panel.
#include <gtest/gtest.h>

#include <string>

#include "setup/trackbar_label.h"

namespace {

std::string Label(i32 position, u32 scale) {
    char text[32];
    FormatTrackbarLabel(position, scale, text, sizeof text);
    return text;
}

TEST(SetupLabels, ScaleCodes) {
    const struct {
        i32 Position;
        u32 Scale;
        const char* Text;
    } cases[] = {{-25, 10, "-2.5"}, {50, 1010, "500.00"}, {7, 100, "0.07"}, {57, 1, "57"},
                 {-125, 1, "-125"}, {12, 0, "12"},      {250, 100, "2.50"}, {33, 7, "33"}};
    for (const auto& c : cases) EXPECT_EQ(Label(c.Position, c.Scale), c.Text) << c.Position << " / " << c.Scale;
}

TEST(SetupLabels, ApertureFNumbers) {
    EXPECT_STREQ(ApertureLabel(11), "f4");
    EXPECT_STREQ(ApertureLabel(17), "f1.4");
    EXPECT_STREQ(ApertureLabel(1), "f22");
    EXPECT_STREQ(ApertureLabel(0), "Not Used");
    EXPECT_STREQ(ApertureLabel(18), "Not Used");
    EXPECT_STREQ(ApertureLabel(-1), "Not Used");
}

TEST(SetupLabels, StoredValuesGiveBackTheirSteps) {
    // A fraction stored as a whole percent or tenth must load as that step, whatever the
    // float rounding of value x factor.
    EXPECT_EQ(StepsOf(0.57f, 100), 57);
    EXPECT_EQ(StepsOf(0.7f, 10), 7);
    EXPECT_EQ(StepsOf(-2.5f, 10), -25);
    EXPECT_EQ(StepsOf(0.35f, 100), 35);
    EXPECT_EQ(StepsOf(0.29f, 100), 29);
}

TEST(SetupLabels, PanelChannelsShowErrorOnlyForRtds) {
    char text[32];
    FormatPanelChannel(1000.0, 1, "Error", text, sizeof text);
    EXPECT_STREQ(text, "Error");
    FormatPanelChannel(999.99, 1, "Error", text, sizeof text);
    EXPECT_STREQ(text, "      999.99");
    FormatPanelChannel(1500.0, 0, "Error", text, sizeof text);
    EXPECT_STREQ(text, "     1500.00");
}

}  // namespace
