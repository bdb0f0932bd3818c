// Process Run's profile step with the real program: the zones run in the profile window, the
// lift and the reflow head's air valve when cooling starts, the station's delays at the run's
// end and at a stop, Cancel before the run, and a run that follows a wizard which closed with
// its phase signal set.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/e2e_run_profile.h"
#include "tests/tools/win/sim_control.h"

namespace {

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
    // The station's default record: AV3 opens the bypass delay (5 s) after the lift, and the
    // blowers stop the blower delay (10 s) after the heaters, though cooling reaches its
    // target sooner.
    EXPECT_GE(in[valveOn].T - in[lift].T, 4.9) << "AV3 opened within the bypass delay";
    size_t stopped = FirstOf(in, cooling, BlowersStopped);
    ASSERT_LT(stopped, in.size()) << "the blowers did not stop at the run's end";
    EXPECT_GE(in[stopped].T - in[cooling].T, 9.9) << "the blowers stopped within the blower delay";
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
    SimCommand("mark profile stop");
    ASSERT_TRUE(s.Press("R2 running", kStart));
    // The stop switches the heaters off at the next tick and the blowers once the blower delay
    // (10 s) has passed after them.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.Control(kStart)) == "Start"; }, 30000));
    std::vector<TranscriptLine> stop = FramesOf(TranscriptSince("profile stop"), "in");
    size_t heatersOff = FirstOf(stop, 0, HeadSetPointOff);
    size_t blowersOff = FirstOf(stop, heatersOff, BlowersStopped);
    ASSERT_LT(blowersOff, stop.size()) << "the stop did not stop the blowers";
    EXPECT_GE(stop[blowersOff].T - stop[heatersOff].T, 9.9) << "the blowers stopped within the blower delay";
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

}  // namespace
