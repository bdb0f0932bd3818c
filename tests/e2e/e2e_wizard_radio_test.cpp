// Process Setup's auto radios clicked with the mouse: a click selects the radio and clears the
// others of its group, on the first page, the Cup / Nozzle page and the Pickup Method page, and
// the page acts on the radio clicked.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/e2e/radio_click.h"
#include "tests/e2e/screen_checks.h"

namespace {

const char kProcessInfo[] = "Please enter the following information for this process:";
const char kCupNozzle[] =
    "Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.";
const char kPickupMethod[] = "Select component pickup method.";

}  // namespace

TEST(WizardRadios, AClickSelectsTheProcessSetupRadios) {
    SetupScenario s("wizard_radio_setup");
    ASSERT_TRUE(s.StartSetup());
    ASSERT_TRUE(s.WaitPage("Choose the action you would like to perform."));
    HWND r1 = s.SetupControl(SetupRadio1), r2 = s.SetupControl(SetupRadio2), r3 = s.SetupControl(SetupRadio3);
    ClickEach({r3, r2}, {r1, r2, r3});
    EXPECT_TRUE(KeepPicture(s.Setup(), "wizard_radio_first_page.bmp"));
    // Next builds what the click chose: a placement process (20 tabs; a removal has 13).
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kProcessInfo, 1, 60000));
    EXPECT_EQ(s.TabCount(), 20);
    ASSERT_TRUE(s.Push(SetupNext));

    // Cup / Nozzle: No disables the part numbers, Yes enables them again.
    ASSERT_TRUE(s.WaitPage(kCupNozzle, 2));
    EXPECT_TRUE(IsChecked(r2));
    ClickEach({r1}, {r1, r2});
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(s.Field(CupField)) != 0; }, 5000));
    ClickEach({r2}, {r1, r2});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(s.Field(CupField)); }, 5000));
    ASSERT_TRUE(s.Push(SetupNext));

    // Pickup Method: the three methods, and the page keeps the one clicked last.
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    ClickEach({r3, r2}, {r1, r2, r3});
    EXPECT_TRUE(KeepPicture(s.Setup(), "wizard_radio_pickup_method.bmp"));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Pull out camera  and move back centering fixture to continue.", 4));
    ASSERT_TRUE(s.Push(SetupBack));
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    EXPECT_TRUE(IsChecked(r2));
    EXPECT_FALSE(IsChecked(r1));
    EXPECT_FALSE(IsChecked(r3));
}
