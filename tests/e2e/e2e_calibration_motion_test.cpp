// The calibrations that move the head and the camera slide, from outside: Thermo Couples, Head
// Alignment and Optical chosen on System Setup and walked to Finish with the slide and the
// Action buttons; the head ends at Home, the valves and lamps as the pages switch them, and the
// hardware record is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/calibration_driver.h"
#include "tests/tools/win/sim_control.h"

namespace {

const char kIntro[] = "To start calibration procedure press Next.";
const char kPullOut[] = "Pull out camera  and move back centering fixture to continue.";
const char kReturnHome[] = "Return camera Home to continue.";
const char kHome[] = "Depress Up Action buttons until reflow head stops at Home.";
const char kFinish[] = "Select \"Finish\" to complete calibration. Select \"Repeat\" to repeat calibration.";

class MotionCalibration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cal_.Start()) << DescribeBoxes(cal_.Program().Pid()); }
    void TearDown() override { EXPECT_TRUE(ExitFromMenu(cal_.Program(), 30000)); }

    // Finish, then the home screen with the head at Home, the station idle and the record as
    // it was.
    void ExpectEnd() {
        ASSERT_TRUE(cal_.Next(kFinish)) << cal_.Prompt();
        ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
        EXPECT_NEAR(cal_.Head(), cal_.HomeHeight(), 0.002);
        std::string detail, record;
        EXPECT_TRUE(WaitUntil([&] { return StationIdle(&detail); }, 20000)) << detail;
        ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
        EXPECT_EQ(record, PrimedRecord());
    }
    // Pulls the camera out at a page that asks for it; the page passes on by itself.
    void PullOut() {
        ASSERT_TRUE(cal_.WaitPrompt(kPullOut, 30000)) << cal_.Prompt();
        EXPECT_FALSE(cal_.Usable(3026));
        ASSERT_TRUE(cal_.Slide("out"));
        ASSERT_TRUE(WaitUntil([&] { return cal_.Prompt() != kPullOut; }, 20000));
    }
    void ReturnHome() {
        ASSERT_TRUE(cal_.WaitPrompt(kReturnHome, 30000)) << cal_.Prompt();
        ASSERT_TRUE(cal_.Slide("home"));
        ASSERT_TRUE(WaitUntil([&] { return cal_.Prompt() != kReturnHome; }, 20000));
    }
    // The Home page: the head brought up with the Action buttons, then the page moves on.
    void BringHome(const char* next) {
        ASSERT_TRUE(cal_.WaitPrompt(kHome)) << cal_.Prompt();
        EXPECT_FALSE(cal_.Usable(3026));
        ASSERT_TRUE(cal_.HoldTo("up", 0.0)) << cal_.Head();
        ASSERT_TRUE(cal_.WaitPrompt(next)) << cal_.Prompt();
    }

    CalScenario cal_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(MotionCalibration, ThermoCouplesAndHeadAlignment) {
    // Thermo Couples: the camera out, the head already Home, Finish.
    ASSERT_TRUE(cal_.Choose(CalThermoCouples));
    ASSERT_TRUE(cal_.Next(kIntro));
    PullOut();
    ASSERT_TRUE(cal_.WaitPrompt(kFinish)) << cal_.Prompt();
    ExpectEnd();

    // Head Alignment: the cup centred on the mirror with the head lowered, the head aligned
    // with the pick-up vacuum on, brought Home, the part released with a puff.
    ASSERT_TRUE(cal_.Slide("home"));
    ASSERT_TRUE(cal_.Choose(CalHeadAlignment));
    ASSERT_TRUE(cal_.Next(kIntro));
    PullOut();
    const char mirror[] =
        "Set applicable zoom. Set focus of  vacuum cup and the mirror.  Align vacuum cup with center of the mirror.";
    ASSERT_TRUE(cal_.WaitPrompt(mirror)) << cal_.Prompt();
    EXPECT_TRUE(WaitUntil([&] { return IsShown(cal_.Find("VisionWindowClass")); }, 10000));
    ASSERT_TRUE(cal_.HoldTo("down", 1.0)) << cal_.Head();
    ASSERT_TRUE(cal_.Next(mirror));
    EXPECT_FALSE(IsShown(cal_.Find("VisionWindowClass")));
    ReturnHome();
    ASSERT_TRUE(cal_.WaitPrompt("Align head orientation")) << cal_.Prompt();
    ASSERT_TRUE(SimOk(SimCommand("mark aligned")));
    ASSERT_TRUE(cal_.Next("Align head orientation"));
    BringHome("Select Next to release the component.");
    EXPECT_FALSE(cal_.Usable(3025));
    ASSERT_TRUE(SimOk(SimCommand("mark release")));
    ASSERT_TRUE(cal_.Next("Select Next to release the component."));
    ASSERT_TRUE(cal_.WaitPrompt(kFinish)) << cal_.Prompt();
    // The puff (AV2 and AV5 open, then closed) and everything of the pick-up switched off.
    const std::vector<std::string> release = OutputWritesSince("release");
    ASSERT_FALSE(release.empty());
    EXPECT_EQ(release.back(), "00 06 00");
    EXPECT_GT(OutputWritesSince("aligned").size(), release.size());
    ExpectEnd();
}

TEST_F(MotionCalibration, OpticalWalksItsNineteenPages) {
    ASSERT_TRUE(cal_.Choose(CalOptical));
    ASSERT_TRUE(cal_.Next(
        "Place Calibration fixture in board holder with top plate removed and insert vacuum nozzle, p/n QHT-47 into "
        "vacuum tube."));
    PullOut();
    const char cameraCenter[] =
        "Set max zoom. Set focus on the bottom plate of the fixture. Swap lights. Bring the vacuum cup in focus.";
    ASSERT_TRUE(cal_.WaitPrompt(cameraCenter)) << cal_.Prompt();
    EXPECT_EQ(cal_.Static(2), "Align camera position to match center of the cup with center of vision window. ");
    ASSERT_TRUE(cal_.Next(cameraCenter));
    ASSERT_TRUE(cal_.Next("Set applicable zoom. Set focus of  vacuum cup and the plate.  Align vacuum cup with center "
                          "of calibration fixture."));
    ReturnHome();

    // Place: the nozzle lowered onto the plate with the tube's vacuum on; Pick Up: the plate
    // held by the pick-up and the head brought Home.
    const char place[] = "Place the glass top plate accordingly with marking on the bottom plate.";
    ASSERT_TRUE(cal_.WaitPrompt(place)) << cal_.Prompt();
    ASSERT_TRUE(cal_.HoldTo("down", 1.5)) << cal_.Head();
    ASSERT_TRUE(cal_.Next(place));
    const char pickUp[] =
        "Depress \"Up\" action button until reflow head stops at Home position. Select \"Next\" to continue.";
    ASSERT_TRUE(cal_.WaitPrompt(pickUp)) << cal_.Prompt();
    ASSERT_TRUE(cal_.HoldTo("up", 0.0)) << cal_.Head();
    ASSERT_TRUE(cal_.Next(pickUp));
    PullOut();
    for (const char* page :
         {"Set focus on the bottom plate of the fixture. Bring the top plate in focus. Select \"Next\" to continue",
          "Using .050\" hex wrench, adjust prism so that top plate and calibration fixture alignment markings overlay "
          "perfectly.",
          "Move the head to disalign parts of the fixture."})
        ASSERT_TRUE(cal_.Next(page)) << page << " / " << cal_.Prompt();
    ReturnHome();

    // The placing height, then Home, and the final check with the camera out.
    const char component[] = "Set the height for placing the component.";
    ASSERT_TRUE(cal_.WaitPrompt(component)) << cal_.Prompt();
    ASSERT_TRUE(cal_.HoldTo("down", 2.0)) << cal_.Head();
    ASSERT_TRUE(cal_.Next(component));
    BringHome(kPullOut);
    PullOut();
    ASSERT_TRUE(cal_.Next("Use calibration light to check placement of the fixture."));
    ReturnHome();
    ASSERT_TRUE(cal_.WaitPrompt(kFinish)) << cal_.Prompt();
    ExpectEnd();
}

}  // namespace
