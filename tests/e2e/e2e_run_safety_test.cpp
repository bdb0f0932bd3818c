// Process Run with the real program where a stored process asks for something the station
// must not do: heights at or below Home, a height past the head's travel, too little vacuum.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kNext = 3026;
const char kHomePrompt[] = "Depress Up Action buttons until reflow head stops at Home.";

TEST(RunSafety, AHeightAtOrBelowZeroIsHome) {
    RunScenario s("run_below_zero");
    ASSERT_TRUE(s.Start(MakeProcess({
        {InitializeSystem, 1, "H0 init"},
        {InitializeCamera, 1, "H1 down", 2.0f},
        {InitializeCamera, 1, "H2 below home", -0.25f},
        {InitializeCamera, 1, "H3 below home again", -0.25f},
        {ReplaceComponent, 1, "H4 replace"},
        {Finish, 1, "H5 finish"},
        {EndProcess, 1, "H6 end"},
    })));
    ASSERT_TRUE(s.HoldTo("H1 down", "down", 2.0, 30000));
    ASSERT_TRUE(s.WaitPrompt("H2 below home"));
    SimCommand("mark below home");
    // The request goes home, not 65 inches down into the end stop.
    ASSERT_TRUE(s.HoldTo("H2 below home", "up", 0.0));
    // With the head home the next such step moves on by itself, without a request.
    ASSERT_TRUE(s.WaitPrompt("H4 replace"));
    EXPECT_EQ(StepperLines(FramesOf(TranscriptSince("below home"), "in")),
              (Lines{"MOVR -2.000000", "SSTP", "PRINT POS;"}));
    EXPECT_LE(HeadValueOf("height"), 0.0);
}

TEST(RunSafety, AHeightPastTheTravelNeverMovesTheHead) {
    RunScenario s("run_past_travel");
    ASSERT_TRUE(s.Start(MakeProcess({
        {InitializeSystem, 1, "T0 init"},
        {InitializeCamera, 1, "T1 too low", 9.0f},
        {Finish, 1, "T2 finish"},
        {EndProcess, 1, "T3 end"},
    })));
    ASSERT_TRUE(s.WaitPrompt("T1 too low", 30000));
    SimCommand("mark past travel");
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Error", &box));
    EXPECT_EQ(box.Text.rfind("Stepper Movement Error (2) - ", 0), 0u) << box.Text;
    SimCommand("press down");
    Click(box.Handle, IDOK);
    // The run is cancelled; the head stands at home and the home screen comes back.
    ASSERT_TRUE(s.WaitHomeScreen());
    SimCommand("release down");
    for (const std::string& line : StepperLines(FramesOf(TranscriptSince("past travel"), "in")))
        EXPECT_EQ(line.rfind("MOVR +", 0), std::string::npos) << line;
    EXPECT_LE(HeadValueOf("height"), 0.0);
}

TEST(RunSafety, TooLittleVacuumAtAPickupCancelsTheRun) {
    RunScenario s("run_vacuum");
    ASSERT_TRUE(s.Start(MakeProcess({
        {InitializeSystem, 1, "V0 init"},
        {PickupComponent, 1, "V1 pickup", 1.0f},
        {ReplaceComponent, 1, "V2 replace"},
        {Finish, 1, "V3 finish"},
        {EndProcess, 1, "V4 end"},
    })));
    // No component on the nozzle: the pick-up pump draws no vacuum.
    ASSERT_TRUE(SimOk(SimCommand("component off")));
    ASSERT_TRUE(s.HoldTo("V1 pickup", "down", 1.0, 30000));
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Error", &box));
    EXPECT_EQ(box.Text.rfind("Vacuum Leakage Rate Error (1) - ", 0), 0u) << box.Text;
    Click(box.Handle, IDOK);
    // Outputs reset (the camera's supply and S1 stay), then the head is asked home.
    ASSERT_TRUE(s.WaitPrompt(kHomePrompt));
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
    ASSERT_TRUE(s.HoldTo(kHomePrompt, "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
    EXPECT_EQ(s.Prompt(), kHomePrompt);
}

TEST(RunSafety, NextPastTheLastStepInUseEndsTheRun) {
    // A process without its Finish and closing records: nothing in use lies past the fixture.
    RunScenario s("run_past_end");
    ASSERT_TRUE(s.Start(MakeProcess({
        {InitializeSystem, 1, "E0 init"},
        {PlaceFixture, 1, "E1 last"},
    })));
    ASSERT_TRUE(s.Press("E1 last", kNext, 30000));
    // The run ends as a cancelled one does: outputs reset, head home, the home screen.
    ASSERT_TRUE(s.WaitHomeScreen());
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
    EXPECT_TRUE(OpenBoxes(s.Program().Pid()).empty()) << DescribeBoxes(s.Program().Pid());
}

}  // namespace
