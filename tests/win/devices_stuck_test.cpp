// Homing with the home switch stuck closed: stepping down off it ends at the end of travel
// with the stepper movement report.
#include "tests/win/devices_fixture.h"

namespace {

class StuckSwitchTest : public DevicesTest {
protected:
    void ExpectHomingReport() { ExpectReports({ReportText("Stepper Movement Error", 1, kAdviceTroubleshooting)}); }
};

TEST_F(StuckSwitchTest, StuckClosedStopsAtTheEndOfTravel) {
    // The switch says "home" wherever the head is: stepping down off it never ends by itself.
    ASSERT_TRUE(SimOk(SimCommand("set head 7.6")));
    ASSERT_TRUE(SimOk(SimCommand("fault stuck-home closed")));
    EXPECT_EQ(HomeReflowHead(), 0u);
    ExpectHomingReport();
    std::vector<std::string> lines = StepperLines();
    // From 7.6 to the end-of-travel switch at 7.749, each step waited for before the switches
    // are read again.
    size_t steps = CountOf(lines, "MOVR +0.005000");
    EXPECT_GE(steps, 29u);
    EXPECT_LE(steps, 31u);
    EXPECT_EQ(CountOf(lines, "MOVR -0.000488"), 0u);
    EXPECT_EQ(CountOf(lines, "POS=0.0"), 0u);
    double height = HeadValue("height");
    EXPECT_GE(height, 7.749);
    EXPECT_LT(height, 7.76);
}

}  // namespace
