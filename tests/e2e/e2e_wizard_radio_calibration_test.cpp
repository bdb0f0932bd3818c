// The Calibration wizard's preheater choice clicked with the mouse: a click selects the
// preheater and clears the other.
#include "tests/e2e/calibration_driver.h"
#include "tests/e2e/radio_click.h"
#include "tests/e2e/screen_checks.h"

TEST(WizardRadios, AClickSelectsTheCalibrationsPreheater) {
    CalScenario cal("wizard_radio_calibration");
    ASSERT_TRUE(cal.Start());
    ASSERT_TRUE(cal.Choose(CalFlowPreheater)) << cal.Prompt();
    HWND large = cal.Control(3033), small = cal.Control(3034);
    EXPECT_TRUE(IsChecked(large));
    ClickEach({small, large, small}, {large, small});
    EXPECT_TRUE(KeepPicture(cal.Window(), "wizard_radio_calibration.bmp"));
    ASSERT_TRUE(cal.CancelCalibration());
    EXPECT_TRUE(cal.WaitHomeScreen()) << DescribeBoxes(cal.Program().Pid());
}
