// Process Run's profile step with the real program: the zones run in the profile window, the
// lift and the reflow head's air valve when cooling starts, Cancel before the run, and a run
// that follows a wizard which closed with its phase signal set.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kNext = 3026, kCancel = 3027, kStart = 3031;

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
    size_t valveOn = FirstOf(in, 0, [](const TranscriptLine& l) {
        return l.Op == 7 && l.Hex.size() >= 8 && (std::stoi(l.Hex.substr(6, 2), nullptr, 16) & 0x20);
    });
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
    ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0));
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
    ASSERT_TRUE(s.WaitPrompt("Depress Up Action buttons until reflow head stops at Home.", 15000));
    // Heaters off on the three loops, the three blowers at rest, the outputs reset.
    size_t off = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("profile cancel"), "in"))
        if (l.Op == 10 && l.Meaning.find("-300.0") != std::string::npos) ++off;
    EXPECT_EQ(off, 3u);
    EXPECT_EQ(SimCommand("get analog").substr(9), "00 00 00");
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
    ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
}

}  // namespace
