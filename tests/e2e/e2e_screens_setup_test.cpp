// The texts of two Process Setup pages of a new removal process as the running program shows
// them: on Cup / Nozzle the part-number labels whole and no radio over them; on Nozzle BackStep
// Height the Free button's text whole and nothing over it. A picture of each is kept.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/setup_driver.h"
#include "tests/tools/win/sim_control.h"


TEST(Screens, SetupPages) {
    SetupScenario s("screens_setup");
    ASSERT_TRUE(s.StartSetup());
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Please enter the following information for this process:", 1, 60000));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.", 2));
    ASSERT_TRUE(s.Push(SetupRadio1));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(s.Field(CupField)) != FALSE; }, 5000));
    EXPECT_TRUE(KeepPicture(s.Setup(), "screens_setup_cup_nozzle.bmp"));
    // Each part-number label is the static the window creates just before its edit.
    for (SetupEdit field : {CupField, NozzleField}) {
        ASSERT_NE(s.Field(field), nullptr);
        HWND label = GetWindow(s.Field(field), GW_HWNDPREV);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(_stricmp(ClassOf(label).c_str(), "Static"), 0) << ClassOf(label);
        ASSERT_NE(WindowText(label), "");
        EXPECT_EQ(TextCut(label, SystemFont()), "");
        for (int radio : {SetupRadio1, SetupRadio2}) EXPECT_EQ(Overlap(label, s.SetupControl(radio)), "");
    }
    for (int radio : {SetupRadio1, SetupRadio2}) EXPECT_EQ(TextCut(s.SetupControl(radio), SystemFont()), "");
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Pull out camera  and move back centering fixture to continue.", 3));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage("Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue.", 4));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Return camera Home to continue.", 5));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 6));
    ASSERT_TRUE(s.HoldAction("down", 6.5));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 7));
    HWND free = FindControl(s.Setup(), 3058);
    ASSERT_TRUE(free && IsShown(free));
    EXPECT_TRUE(KeepPicture(s.Setup(), "screens_setup_backstep.bmp"));
    EXPECT_EQ(TextCut(free, GuiFont()), "");
    HWND vacuum = FindChildByText(s.Setup(), "Static", "Vacuum level");
    ASSERT_NE(vacuum, nullptr);
    EXPECT_EQ(Overlap(free, vacuum), "");
    EXPECT_EQ(Overlap(free, s.SetupControl(SetupCheck)), "");
}
