// Process Run's profile step with the real program: the zones run in the profile window, the
// lift and the reflow head's air valve when cooling starts, the vacuum check once the lift has
// ended, Cancel before the run, and a run that follows a wizard which closed with its phase
// signal set.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kNext = 3026, kCancel = 3027, kStart = 3031;
const char kHomePrompt[] = "Depress Up Action buttons until reflow head stops at Home.";

// A removal that lifts the head a quarter inch off the board when cooling starts; zones of one
// profile tick each, so that the run is short.
ProcessRecord ProfileProcess() {
    ProcessRecord p = RemovalWithProfile('R', {{35, 40, 45, 45, 20, -300},
                                               {40, 45, 50, 50, 40, -300},
                                               {0x201, 0x202, 0x102, 0x102, 0x302, 0x302},
                                               {2200, 2200, 2200, 2200, 30000, 2200}});
    p.StepTable[2].LiftMethod = 1;
    return p;
}

// Index of the first line matching, from start; lines.size() when none.
template <typename F>
size_t FirstOf(const std::vector<TranscriptLine>& lines, size_t start, F match) {
    for (size_t i = start; i < lines.size(); ++i)
        if (match(lines[i])) return i;
    return lines.size();
}

bool HeadSetPointOff(const TranscriptLine& l) { return l.Op == 10 && l.Meaning == "set point: loop 3 -300.0"; }
bool HeadSetPointOn(const TranscriptLine& l) {
    return l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0 && l.Meaning != "set point: loop 3 -300.0";
}
bool LiftLine(const TranscriptLine& l) { return l.Op == 11 && l.Meaning == "stepper: MOVR -0.250000"; }
bool In(const TranscriptLine& l, int op) { return l.Dir == "in" && l.Op == op; }
// AV3, the reflow head's air valve: byte 0, 0x20.
bool ValveAv3On(const TranscriptLine& l) {
    return In(l, 7) && l.Hex.size() >= 8 && (std::stoi(l.Hex.substr(6, 2), nullptr, 16) & 0x20);
}

// Runs the profile step from Start to the step after it, and checks on the wire that the lift
// and the air valve come only once cooling has started.
void RunProfileStep(RunScenario& s, const std::string& mark) {
    ASSERT_TRUE(s.HoldTo("R1 height", "down", 1.0, 30000));
    ASSERT_TRUE(s.WaitPrompt("R2 profile"));
    ASSERT_EQ(WindowText(s.Control(kStart)), "Start");
    SimCommand("mark " + mark);
    ASSERT_TRUE(s.Press("R2 profile", kStart));
    ASSERT_TRUE(s.WaitPrompt("R2 running"));
    EXPECT_EQ(WindowText(s.Control(kStart)), "Stop");
    EXPECT_FALSE(IsWindowEnabled(s.Control(kCancel)));
    ASSERT_TRUE(s.WaitPrompt("R3 replace", 90000));
    std::vector<TranscriptLine> in = FramesOf(TranscriptSince(mark), "in");
    size_t heating = FirstOf(in, 0, HeadSetPointOn);
    size_t cooling = FirstOf(in, heating, HeadSetPointOff);
    size_t lift = FirstOf(in, 0, LiftLine);
    ASSERT_LT(heating, in.size());
    ASSERT_LT(cooling, in.size());
    ASSERT_LT(lift, in.size());
    EXPECT_GT(lift, cooling);
    // The head was lifted to 0.75 in and keeps that height in the record.
    EXPECT_NEAR(s.Counter(), 0.75, 0.002);
    // AV3 (byte 0, 0x20) goes on after the lift and off when the run is over.
    size_t valveOn = FirstOf(in, 0, ValveAv3On);
    ASSERT_LT(valveOn, in.size());
    EXPECT_GT(valveOn, lift);
    std::string outputs = SimCommand("get outputs");
    ASSERT_GE(outputs.size(), 5u);
    EXPECT_EQ(std::stoi(outputs.substr(3, 2), nullptr, 16) & 0x20, 0) << outputs;
}

TEST(RunProfile, TheProfileStepRunsItsZonesAndLiftsWhenCoolingStarts) {
    RunScenario s("run_profile");
    ASSERT_TRUE(s.Start(ProfileProcess()));
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    RunProfileStep(s, "profile started");
    ASSERT_TRUE(s.Press("R3 replace", kNext));
    ASSERT_TRUE(s.WaitPrompt("R4 finish"));
    ASSERT_TRUE(s.Press("R4 finish", kCancel));
    ASSERT_TRUE(s.WaitHomeScreen());

    // A wizard that closes sends the Run window its closing message with the phase signal set;
    // the next run must not take that for its own profile's phases.
    SimCommand("mark wizard closed");
    SendMessageA(s.Run(), 1036, 1, 0);
    // The closing cancels through the Run window: the lifted head is asked home first.
    ASSERT_TRUE(s.HoldTo(kHomePrompt, "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
    Click(s.Main(), 1000);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(s.Run()); }, 10000));
    RunProfileStep(s, "second run");
}

TEST(RunProfile, StopThenCancelAtTheProfileStepSwitchesEverythingOff) {
    RunScenario s("run_profile_cancel");
    ASSERT_TRUE(s.Start(ProfileProcess()));
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.HoldTo("R1 height", "down", 1.0, 30000));
    ASSERT_TRUE(s.Press("R2 profile", kStart));
    ASSERT_TRUE(s.WaitPrompt("R2 running"));
    // The blowers run with the profile; an engineer's Stop ends it and offers Start again.
    ASSERT_TRUE(WaitUntil([] { return SimCommand("get analog").substr(9) != "00 00 00"; }, 10000));
    ASSERT_TRUE(s.Press("R2 running", kStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.Control(kStart)) == "Start"; }, 15000));
    ASSERT_TRUE(s.WaitEnabled(kCancel));
    SimCommand("mark profile cancel");
    Click(s.Run(), kCancel);
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Cancel", &box));
    Click(box.Handle, IDYES);
    ASSERT_TRUE(s.WaitPrompt(kHomePrompt, 15000));
    // Heaters off on the three loops, the three blowers at rest, the outputs reset.
    size_t off = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("profile cancel"), "in"))
        if (l.Op == 10 && l.Meaning.find("-300.0") != std::string::npos) ++off;
    EXPECT_EQ(off, 3u);
    EXPECT_EQ(SimCommand("get analog").substr(9), "00 00 00");
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
    ASSERT_TRUE(s.HoldTo(kHomePrompt, "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
}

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
