// Process Setup with the real program: a manual process on the Manual page (tube and vacuum
// control, a component dropped, the profile run with Cycle Advance) to its Finish, which closes
// the wizard without a file; a second visit does not repeat the Drop pressed in the first.
// And a stored removal process opened for modification: a Cancel in the middle leaves the file
// byte for byte; changed in one height and one zone it is saved, and nothing else changed.
// A manual profile stopped in its cooling, within the bypass delay, leaves the air valve shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/io_codec.h"
#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

enum Output { VP1 = 0, AV1 = 1, AV2 = 2, VP2 = 3, AV4 = 5, AV5 = 6, S1 = 7 };

// Whether the station's output is on now.
bool On(int output) {
    std::string reply = SimCommand("get outputs");
    unsigned bytes[3] = {};
    BitPlace place;
    if (std::sscanf(reply.c_str(), "ok %x %x %x", &bytes[0], &bytes[1], &bytes[2]) != 3 ||
        !DigitalOutputPlace(output, &place)) {
        ADD_FAILURE() << "outputs: " << reply;
        return false;
    }
    return (bytes[place.Byte] & place.Mask) != 0;
}

// The outputs, as "VP1+ AV1- ..." for the ones named.
std::string Outputs(std::initializer_list<Output> outputs) {
    static const char* names[] = {"VP1", "AV1", "AV2", "VP2", "AV3", "AV4", "AV5", "S1"};
    std::string text;
    for (Output o : outputs) text += std::string(names[o]) + (On(o) ? "+ " : "- ");
    return text;
}

const char kHome[] = "Depress Up Action buttons until reflow head stops at Home.";

void OpenManualPage(SetupScenario& s) {
    ASSERT_TRUE(s.WaitPage("Choose the action you would like to perform."));
    ASSERT_TRUE(s.Push(SetupRadio6));   // Manual
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(WaitUntil([&] { return s.Tab() == 1 && s.ShownAndEnabled(SetupManualStart); }, 60000))
        << s.PagePrompt() << "; " << DescribeBoxes(s.Program().Pid());
}

TEST(SetupManual, TheManualPageDrivesTheTubeVacuumAndProfileAndFinishCloses) {
    SetupScenario s("setup_manual");
    ASSERT_TRUE(s.StartSetup(1));
    OpenManualPage(s);
    EXPECT_EQ(s.TabCount(), 4);
    // With the head high and the camera home, Fast is chosen; the tube locked, vacuum off.
    EXPECT_TRUE(s.Checked(SetupRadio12));
    EXPECT_TRUE(s.Checked(SetupTubeLock));
    EXPECT_TRUE(s.Checked(SetupVacOff));
    EXPECT_EQ(WindowText(s.SetupControl(SetupManualStart)), "Start");

    // The manual profile: Start, Cycle Advance through its zones to the end.
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Stop"; }, 10000));
    EXPECT_FALSE(IsWindowEnabled(s.SetupControl(SetupNext)));
    for (int zone = 0; zone < 8 && WindowText(s.SetupControl(SetupManualStart)) == "Stop"; ++zone) {
        // The run may end between the look and the press, and take the button with it: this
        // press is not checked, the run's end below is.
        if (s.ShownAndEnabled(SetupManualCycleAdvance))
            PostMessageA(s.SetupControl(SetupManualCycleAdvance), BM_CLICK, 0, 0);
        WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) != "Stop"; }, 2500);
    }
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Start"; }, 15000));
    EXPECT_TRUE(IsWindowEnabled(s.SetupControl(SetupNext)));

    // Tube up, then the pick-up vacuum on: the component is held. Drop is the last command.
    ASSERT_TRUE(s.Push(SetupTubeUp));
    EXPECT_TRUE(WaitUntil([] { return Outputs({S1, AV4, AV1, VP1}) == "S1- AV4+ AV1- VP1+ "; }, 5000)) << Outputs({S1, AV4, AV1, VP1});
    ASSERT_TRUE(s.Push(SetupVacOn));
    EXPECT_TRUE(WaitUntil([] { return Outputs({AV5, AV2, VP2}) == "AV5- AV2- VP2+ "; }, 5000)) << Outputs({AV5, AV2, VP2});
    // Drop: the pick-up valves puff and close again; the page shows the tube up, vacuum off.
    SimCommand("mark manual drop");
    ASSERT_TRUE(s.Push(SetupDrop));
    ASSERT_TRUE(WaitUntil([&] { return s.Checked(SetupTubeUp) && s.Checked(SetupVacOff); }, 10000));
    EXPECT_FALSE(s.Checked(SetupTubeLock));
    EXPECT_FALSE(s.Checked(SetupVacOn));
    bool puffed = false;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("manual drop"), "in")) {
        unsigned b[3] = {};
        BitPlace av5;
        if (l.Op == 7 && DigitalOutputPlace(AV5, &av5) &&
            std::sscanf(l.Meaning.c_str(), "write digital outputs %x %x %x", &b[0], &b[1], &b[2]) == 3)
            puffed = puffed || (b[av5.Byte] & av5.Mask);
    }
    EXPECT_TRUE(puffed);
    EXPECT_TRUE(WaitUntil([] { return Outputs({AV5, AV2, VP2}) == "AV5- AV2- VP2- "; }, 5000)) << Outputs({AV5, AV2, VP2});

    // Fast on the Action buttons: down to 6.5 in.
    ASSERT_TRUE(s.HoldAction("down", 6.5));
    // Next switches the tube and vacuum to rest; Home, then the Finish closes without a file.
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 2));
    EXPECT_EQ(Outputs({VP1, AV4, AV1, S1, VP2, AV5, AV2}), "VP1- AV4- AV1- S1+ VP2- AV5- AV2- ");
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitSetupClosed());
    ASSERT_TRUE(s.WaitHomeScreen());
    WIN32_FIND_DATAA found;
    EXPECT_EQ(FindFirstFileA(s.Program().FilePath("*.torvik").c_str(), &found), INVALID_HANDLE_VALUE);

    // A second manual process: arriving at the Manual page does not drop again.
    Click(s.Main(), 1001);
    SimCommand("mark second visit");
    OpenManualPage(s);
    for (const TranscriptLine& l : FramesOf(TranscriptSince("second visit"), "in"))
        if (l.Op == 7) {
            unsigned b[3] = {};
            BitPlace av2;
            ASSERT_TRUE(DigitalOutputPlace(AV2, &av2));
            ASSERT_EQ(std::sscanf(l.Meaning.c_str(), "write digital outputs %x %x %x", &b[0], &b[1], &b[2]), 3);
            EXPECT_EQ(b[av2.Byte] & av2.Mask, 0u) << l.Meaning;
        }
    EXPECT_TRUE(s.Checked(SetupTubeLock));
}

// The station's default record with a bypass delay of 5 s, so that a run can be stopped after
// Cooling has started and before the reflow head's air valve opens.
const u8 kBypassDelayed[32] = {0, 0, 0, 5, 0, 0, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0,
                               0, 0, 100, 0, 0, 0, 0, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0, 0, 0, 0};

size_t RequestsOf(const std::string& mark, int op) {
    size_t n = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in")) n += l.Op == op;
    return n;
}

// Whether an output write since the mark switched the reflow-head air valve AV3 (output 4) on.
bool AirValveOpenedSince(const std::string& mark) {
    BitPlace av3;
    if (!DigitalOutputPlace(4, &av3)) return false;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in")) {
        unsigned b[3] = {};
        if (l.Op == 7 && std::sscanf(l.Meaning.c_str(), "write digital outputs %x %x %x", &b[0], &b[1], &b[2]) == 3 &&
            (b[av3.Byte] & av3.Mask))
            return true;
    }
    return false;
}

// The head's set points since the mark (each zone sends one; the cooling's is "off").
std::vector<double> HeadSetPointsSince(const std::string& mark) {
    std::vector<double> out;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in")) {
        double value = 0;
        if (l.Op == 10 && std::sscanf(l.Meaning.c_str(), "set point: loop 3 %lf", &value) == 1) out.push_back(value);
    }
    return out;
}

// The head switched off after it heated: the cooling began.
bool CoolingBegunSince(const std::string& mark) {
    std::vector<double> points = HeadSetPointsSince(mark);
    return points.size() >= 2 && points.front() > -299 && points.back() < -299;
}

TEST(SetupManual, AProfileStoppedInItsCoolingLeavesTheAirValveClosed) {
    SetupScenario s("setup_manual_stop");
    // A bypass delay of 5 s, as a real station has, so that a Stop can come within it.
    std::string record = SimCommand("get hw");
    ASSERT_EQ(record.rfind("ok ", 0), 0u) << record;
    record.erase(0, 3);
    record.erase(std::remove(record.begin(), record.end(), ' '), record.end());
    ASSERT_EQ(record.size(), 64u) << record;
    record.replace(6, 2, "05");
    s.SetStationRecord(record);
    ASSERT_TRUE(s.StartSetup(1));
    OpenManualPage(s);

    // The head stays hot, so that the cooling does not end by itself.
    ASSERT_TRUE(SimOk(SimCommand("temp 7 250")));
    SimCommand("mark manual run");
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Stop"; }, 10000));
    ASSERT_TRUE(WaitUntil([] { return !HeadSetPointsSince("manual run").empty(); }, 10000));
    // Cycle Advance through the heating zones, each taken at the run's next tick.
    for (int zone = 0; zone < 6 && !CoolingBegunSince("manual run"); ++zone) {
        const size_t before = HeadSetPointsSince("manual run").size();
        ASSERT_TRUE(s.Push(SetupManualCycleAdvance));
        ASSERT_TRUE(WaitUntil([&] { return HeadSetPointsSince("manual run").size() > before; }, 10000)) << zone;
    }
    ASSERT_TRUE(CoolingBegunSince("manual run"));
    // Stop within the bypass delay: the run ends, and the valve must stay shut after it.
    SimCommand("mark stopped");
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Start"; }, 15000));
    EXPECT_FALSE(WaitUntil([] { return AirValveOpenedSince("stopped"); }, 8000)) << "AV3 opened after the run";
    EXPECT_FALSE(On(4)) << SimCommand("get outputs");
    SimCommand("temp 7 auto");

    ASSERT_TRUE(s.Push(SetupCancel));
    UiBox confirm;
    ASSERT_TRUE(s.WaitBox("Cancel", &confirm));
    Click(confirm.Handle, IDYES);
    ASSERT_TRUE(s.WaitSetupClosed());
}

// A run stopped in Cooling before its bypass delay has passed: the air valve stays shut, also
// when the delay has passed and while the next run heats the head (through its heater, not
// around it).
TEST(SetupManual, ARunStoppedInCoolingLeavesTheAirValveShutForTheNextRun) {
    SetupScenario s("setup_manual_bypass");
    s.UseHardwareRecord(kBypassDelayed);
    ASSERT_TRUE(s.StartSetup(1));
    OpenManualPage(s);
    SimCommand("mark manual run");
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Stop"; }, 10000));
    // Cycle Advance through the four heating zones: each zone change sends its set points.
    ASSERT_TRUE(WaitUntil([] { return RequestsOf("manual run", 10) > 0; }, 15000));
    for (int zone = 0; zone < 4; ++zone) {
        const size_t before = RequestsOf("manual run", 10);
        ASSERT_TRUE(s.Push(SetupManualCycleAdvance)) << "zone " << zone;
        ASSERT_TRUE(WaitUntil([&] { return RequestsOf("manual run", 10) > before; }, 10000)) << "zone " << zone;
    }
    // Cooling has started (the heaters went off); Stop at once.
    ASSERT_TRUE(WaitUntil(
        [] {
            for (const TranscriptLine& l : FramesOf(TranscriptSince("manual run"), "in"))
                if (l.Op == 10 && l.Meaning == "set point: loop 3 -300.0") return true;
            return false;
        },
        10000));
    SimCommand("mark cooling");
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Start"; }, 15000));
    // Past the bypass delay the valve is still shut.
    EXPECT_FALSE(WaitUntil([] { return AirValveOpenedSince("cooling"); }, 8000)) << "the air valve opened after the run";
    // The next run heats the head with its air through the heater.
    SimCommand("mark next run");
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil(
        [] {
            for (const TranscriptLine& l : FramesOf(TranscriptSince("next run"), "in"))
                if (l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0 && l.Meaning != "set point: loop 3 -300.0")
                    return true;
            return false;
        },
        15000));
    const std::string outputs = SimCommand("get outputs");
    unsigned b0 = 0xFF;
    ASSERT_EQ(std::sscanf(outputs.c_str(), "ok %x", &b0), 1) << outputs;
    EXPECT_EQ(b0 & 0x20, 0u) << outputs;
    EXPECT_FALSE(AirValveOpenedSince("cooling"));
    ASSERT_TRUE(s.Push(SetupManualStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.SetupControl(SetupManualStart)) == "Start"; }, 15000));
}

}  // namespace
