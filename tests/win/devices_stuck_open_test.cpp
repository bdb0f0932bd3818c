// Homing with the home switch stuck open: the slew up ends after its time with the stepper
// movement report, and so does the return home by position. Ninety real seconds: an
// executable of its own, run beside the others.
#include "tests/win/devices_fixture.h"

namespace {

class StuckOpenTest : public DevicesTest {};

TEST_F(StuckOpenTest, StuckOpenStopsTheSlewAfterItsTime) {
    ASSERT_TRUE(SimOk(SimCommand("set head 3.0")));
    ASSERT_TRUE(SimOk(SimCommand("fault stuck-home open")));
    // The slew up ends against the stop above home; the switch never closes. The program's
    // clock cannot be moved here: every exchange under way would see its reply time out.
    DWORD start = GetTickCount();
    EXPECT_EQ(HomeReflowHead(), 0u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 90000u);
    EXPECT_LT(took, 100000u);
    ExpectReports({ReportText("Stepper Movement Error", 1, kAdviceTroubleshooting)});
    // The stop's lines may reach the transcript a moment after the report on a loaded machine.
    std::vector<std::string> lines;
    PumpUntil([&] { return (lines = StepperLines()).size() >= 11u; }, 5000);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[8], "SLEW -1.200000");
    EXPECT_EQ(lines[9], "SSTP");
    EXPECT_EQ(lines[10], "PRINT POS;");
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_NEAR(HeadValue("moving"), 0.0, 1e-9);

    // Back home by position with the switch open: the report, 108, and the position as moved.
    ClearRecordedBoxes();
    LinkState.HeadPosition = 0.5f;
    EXPECT_EQ(MoveReflowHead(2, 0.0f), 108u);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 0.0f);
    ExpectReports({ReportText("Stepper Movement Error", 1, kAdviceTroubleshooting)});
}

}  // namespace
