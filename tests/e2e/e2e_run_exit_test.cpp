// The program ending in the middle of a profile: the session ending (a shutdown, an update
// restart) and a fatal settings error both leave the station switched off, heaters first, the
// blowers after their delay.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/settings_registry.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kStart = 3031;

// Long heating zones: the profile still heats when the program is ended.
ProcessRecord LongProfileProcess() {
    return RemovalWithProfile('X', {{150, 150, 150, 150, 20, -300},
                                    {200, 200, 200, 200, 40, -300},
                                    {0x201, 0x202, 0x202, 0x202, 0x302, 0x302},
                                    {60000, 60000, 60000, 60000, 30000, 2200}});
}

bool HeadHeating(const TranscriptLine& l) {
    return l.Dir == "in" && l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0 &&
           l.Meaning != "set point: loop 3 -300.0";
}

// Starts the profile and waits until the head heats with its blower running.
void StartHeating(RunScenario& s) {
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.HoldTo("X1 height", "down", 1.0, 30000));
    ASSERT_TRUE(s.Press("X2 profile", kStart));
    ASSERT_TRUE(s.WaitPrompt("X2 running"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const TranscriptLine& l : TranscriptSince(s.Mark()))
                if (HeadHeating(l)) return SimCommand("get analog").substr(9, 2) != "00";
            return false;
        },
        20000));
}

// The blower delay of the record the station holds (byte 2, in seconds).
double StationBlowerDelaySeconds() {
    std::string hw = SimCommand("get hw");
    EXPECT_EQ(hw.rfind("ok ", 0), 0u) << hw;
    if (hw.size() < 11) return -1;
    return std::stoi(hw.substr(9, 2), nullptr, 16);
}

// After the mark: the head stopped, loops 3, 2 and 4 off, and only then, after the blower
// delay, the three blowers at rest; the station reads back idle.
void ExpectSwitchedOff(const std::string& mark) {
    std::vector<TranscriptLine> in = FramesOf(TranscriptSince(mark), "in");
    size_t stop = in.size(), loopsOff = in.size(), blowersOff = in.size();
    int off = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const TranscriptLine& l = in[i];
        if (stop == in.size() && l.Op == 11 && l.Meaning == "stepper: SSTP") stop = i;
        if (l.Op == 10 && l.Meaning.find(" -300.0") != std::string::npos && ++off == 3) loopsOff = i;
        if (loopsOff < i && blowersOff == in.size() && l.Op == 8 && l.Hex.size() >= 20 &&
            l.Hex.substr(12, 8) == "00 00 00")
            blowersOff = i;
    }
    ASSERT_LT(stop, in.size()) << "no SSTP after " << mark;
    ASSERT_LT(loopsOff, in.size()) << "the loops were not all switched off";
    ASSERT_LT(blowersOff, in.size()) << "the blowers were not stopped after the heaters";
    EXPECT_LT(stop, loopsOff);
    EXPECT_GE(in[blowersOff].T - in[loopsOff].T, StationBlowerDelaySeconds() - 0.05);

    std::string loops = SimCommand("get loops");
    for (const char* loop : {"2:sp=-300.0", "3:sp=-300.0", "4:sp=-300.0"})
        EXPECT_NE(loops.find(loop), std::string::npos) << loops;
    EXPECT_EQ(SimCommand("get analog").substr(9), "00 00 00");
    EXPECT_EQ(HeadValueOf("moving"), 0);
}

TEST(RunExit, TheEndOfTheSessionDuringAProfileSwitchesTheStationOff) {
    RunScenario s("exit_session");
    const std::string path = s.Program().FilePath("exit_session.torvik");
    ASSERT_TRUE(s.StartToHomeScreen([&] { return WriteProcess(path, LongProfileProcess()); }));
    // At the home screen nothing runs: the session may end.
    EXPECT_EQ(SendMessageA(s.Main(), WM_QUERYENDSESSION, 0, 0), TRUE);
    ASSERT_TRUE(s.OpenRun(path));
    StartHeating(s);
    // A wizard is open: the session is asked to wait, and nothing is switched.
    EXPECT_EQ(SendMessageA(s.Main(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_NE(SimCommand("get analog").substr(9, 2), "00");

    // A forced shutdown ends the session all the same.
    SimCommand("mark session ends");
    PostMessageA(s.Main(), WM_ENDSESSION, TRUE, 0);
    ASSERT_TRUE(s.Program().WaitForExit(90000));
    ExpectSwitchedOff("session ends");
}

TEST(RunExit, AFatalSettingsErrorDuringAProfileSwitchesTheStationOff) {
    RunScenario s("exit_fatal");
    ASSERT_TRUE(s.Start(LongProfileProcess()));
    StartHeating(s);
    SimCommand("mark fatal");
    // The profile window reads its time display mode at every repaint; a value too long for it
    // cannot be read, which is the fatal settings error.
    const unsigned char tooLong[8] = {};
    ASSERT_TRUE(WriteSetting("ProfileTimeDisplay", tooLong, sizeof tooLong));
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Error", &box, 30000));
    EXPECT_EQ(box.Text, "Critical System Error (1) - Please contact Technical Support.");
    Click(box.Handle, IDOK);
    ASSERT_TRUE(s.WaitBox("Program Closing", &box, 10000));
    Click(box.Handle, IDOK);
    ASSERT_TRUE(s.Program().WaitForExit(90000));
    ExpectSwitchedOff("fatal");
}

}  // namespace
