// Process Run's profile step with the real program, by lift method: what follows the lift (the
// vacuum check that tells whether the component came up with the head, or the air valve)
// waits for the lift's end.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/e2e_run_profile.h"
#include "tests/tools/win/sim_control.h"

namespace {

// The lift of a removal profile, by its method. The drive answers the lift's move as it takes
// it; what comes after the lift (the vacuum check that tells whether the component came up with
// the head, or the air valve) must wait for the move's end.
struct LiftCase {
    const char* Name;
    u32 Method;
    f32 Board;         // the profile step's height, where the operator holds the head down to
    const char* Move;  // the lift's move
    f32 Lifted;        // the drive's counter after the lift
    bool ChecksVacuum;
};

void PrintTo(const LiftCase& c, std::ostream* os) { *os << c.Name; }

class RunLift : public ::testing::TestWithParam<LiftCase> {};

TEST_P(RunLift, WhatFollowsTheLiftWaitsForItsEnd) {
    const LiftCase& c = GetParam();
    RunScenario s(std::string("run_lift_") + c.Name);
    ProcessRecord p = ProfileProcess();
    p.StepTable[1].TaughtHeight = c.Board;
    p.StepTable[2].LiftMethod = c.Method;
    ASSERT_TRUE(s.Start(p));
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.HoldTo("R1 height", "down", c.Board, 30000));
    const std::string mark = std::string("lift ") + c.Name;
    SimCommand("mark " + mark);
    ASSERT_TRUE(s.Press("R2 profile", kStart));
    // The profile's first set points go out only after the vacuum check before the run; the
    // component then stays on the board.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::vector<TranscriptLine> l = TranscriptSince(mark);
            return FirstOf(l, 0, HeadSetPointOn) < l.size();
        },
        20000));
    ASSERT_TRUE(SimOk(SimCommand("component off")));

    UiBox box;
    if (c.ChecksVacuum) {
        ASSERT_TRUE(s.WaitBox("Error", &box, 60000));
        // The vacuum read that found too little is the last before the box.
        SimCommand("mark vacuum box " + mark);
        EXPECT_EQ(box.Text,
                  "Vacuum Leakage Rate Error (2) - Please see the Troubleshooting Section of the Operator's Manual.");
    } else {
        ASSERT_TRUE(s.WaitPrompt("R3 replace", 90000));
        EXPECT_TRUE(OpenBoxes(s.Program().Pid()).empty()) << DescribeBoxes(s.Program().Pid());
    }
    // The move runs on whatever the program does meanwhile; its end is in the transcript soon.
    std::vector<TranscriptLine> lines;
    size_t start = 0, end = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lines = TranscriptSince(mark);
            start = FirstOf(lines, 0, [&](const TranscriptLine& l) {
                return l.Event == "move" && l.What == "start" && l.Text.rfind(c.Move, 0) == 0;
            });
            end = FirstOf(lines, start, [](const TranscriptLine& l) { return l.Event == "move" && l.What == "end"; });
            return end < lines.size();
        },
        5000))
        << "no " << c.Move << " that ended";
    EXPECT_NEAR(s.Counter(), c.Lifted, 0.002);
    size_t valve = FirstOf(lines, 0, ValveAv3On);
    if (c.ChecksVacuum) {
        size_t boxSeen = FirstOf(lines, start, [&](const TranscriptLine& l) {
            return l.Event == "mark" && l.Text == "vacuum box " + mark;
        });
        ASSERT_LT(boxSeen, lines.size());
        size_t read = boxSeen;
        while (read > start && !In(lines[read], 5)) --read;
        EXPECT_GT(read, end) << "vacuum read at " << lines[read].T << ", the lift ran from " << lines[start].T
                             << " to " << lines[end].T;
        // Without the component the air valve stays shut for the rest of the run.
        EXPECT_EQ(valve, lines.size());
        Click(box.Handle, IDOK);
        ASSERT_TRUE(s.HoldTo(kHomePrompt, "up", 0.0));
        ASSERT_TRUE(s.WaitHomeScreen());
        const std::vector<TranscriptLine> run = TranscriptSince(mark);
        EXPECT_EQ(FirstOf(run, 0, ValveAv3On), run.size());
    } else {
        ASSERT_LT(valve, lines.size());
        EXPECT_GT(valve, end) << "the air valve opened at " << lines[valve].T << ", the lift ran from "
                              << lines[start].T << " to " << lines[end].T;
        ASSERT_TRUE(s.Press("R3 replace", kNext));
        ASSERT_TRUE(s.Press("R4 finish", kCancel));
        ASSERT_TRUE(s.WaitHomeScreen());
    }
}

// Lift method 3 raises the head to 3.8 in, from a board further down.
INSTANTIATE_TEST_SUITE_P(Methods, RunLift,
                         ::testing::Values(LiftCase{"RaiseHead", 1, 1.0f, "MOVR -0.250000", 0.75f, true},
                                           LiftCase{"TweezersNozzle", 2, 1.0f, "MOVR -0.250000", 0.75f, false},
                                           LiftCase{"RaiseHeadHigh", 3, 4.5f, "MOVR -0.700000", 3.8f, true}),
                         [](const ::testing::TestParamInfo<LiftCase>& info) { return std::string(info.param.Name); });

}  // namespace
