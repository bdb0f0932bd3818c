// Process Run with the real program where a stored process asks for something the station
// must not do (heights at or below Home, a height past the head's travel, too little vacuum),
// and where the head safety switch opens under a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "process/process_file_format.h"
#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kNext = 3026, kCancel = 3027;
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

// A release with a puff: the puff's length is the process file's (a version-2 tail) or the
// setting's (a version-1 file has none of its own).
ProcessRecord PuffProcess() {
    return MakeProcess({
        {InitializeSystem, 1, "P0 init"},
        {SecondReleaseComponent, 1, "P1 release"},
        {ReplaceComponent, 1, "P2 replace"},
        {Finish, 1, "P3 finish"},
        {EndProcess, 1, "P4 end"},
    });
}

bool WriteProcessWithTail(const std::string& path, ProcessRecord process, u16 version, u32 puffTime) {
    std::snprintf(process.Header.FileName, sizeof process.Header.FileName, "%s", FileNamePart(path.c_str()));
    process.Header.Version = version;
    std::vector<u8> bytes(ProcessFileMaxSize);
    bytes.resize(BuildProcessFile(process, puffTime, 300, bytes.data()));
    bytes.resize(ProcessFileSize(version));
    return WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The pick-up pump VP2 (output 3: outputs 0 to 6 are bits 1 to 7 of the first byte).
constexpr unsigned kPickupPumpBit = 0x10;

bool PickupPumpOn() {
    unsigned b0 = 0;
    return std::sscanf(SimCommand("get outputs").c_str(), "ok %x", &b0) == 1 && (b0 & kPickupPumpBit) != 0;
}

// A stored puff time of 0xFFFFFFFF ms (49 days with the pick-up pump on and the run past
// any Cancel): read from a process file it is kept to the editors' 1000 ms, and whatever
// the puff time, Cancel ends the puff and the run at once.
TEST(RunSafety, APuffTimeBeyondTheEditorsIsKeptToThemAndCancelEndsAPuff) {
    constexpr u32 kForever = 0xFFFFFFFFu;
    {
        RunScenario s("run_puff_file");
        const std::string path = s.Program().FilePath("run_puff_file.torvik");
        ASSERT_TRUE(s.StartToHomeScreen([&] { return WriteProcessWithTail(path, PuffProcess(), 2, kForever); }));
        ASSERT_TRUE(s.OpenRun(path));
        ASSERT_TRUE(s.WaitPrompt("P1 release", 30000));
        // The release puffs for the editors' longest time and the run moves on by itself.
        ASSERT_TRUE(s.WaitPrompt("P2 replace", 15000));
        std::vector<TranscriptLine> writes;
        for (const TranscriptLine& l : FramesOf(TranscriptSince(s.Mark()), "in"))
            if (l.Op == 7) writes.push_back(l);
        auto puff = std::find_if(writes.begin(), writes.end(), [](const TranscriptLine& l) {
            unsigned b0 = 0;
            return std::sscanf(l.Meaning.c_str(), "write digital outputs %x", &b0) == 1 && (b0 & kPickupPumpBit);
        });
        ASSERT_NE(puff, writes.end()) << "the pick-up pump never went on";
        ASSERT_NE(puff + 1, writes.end());
        const double seconds = (puff + 1)->T - puff->T;
        std::printf("puff of a file's 0xFFFFFFFF ms: %.3f s\n", seconds);
        EXPECT_GE(seconds, 0.99);
        EXPECT_LT(seconds, 3.0);
    }
    {
        // The setting can still hold it: a version-1 file keeps the setting's puff time.
        RunScenario s("run_puff_cancel");
        const std::string path = s.Program().FilePath("run_puff_cancel.torvik");
        ASSERT_TRUE(s.StartToHomeScreen([&] {
            return WriteProcessWithTail(path, PuffProcess(), 1, 500) && WriteSetting("PuffTime", &kForever, 4);
        }));
        ASSERT_TRUE(s.OpenRun(path));
        ASSERT_TRUE(s.WaitPrompt("P1 release", 30000));
        ASSERT_TRUE(WaitUntil(PickupPumpOn, 10000)) << SimCommand("get outputs");
        ASSERT_TRUE(s.WaitEnabled(kCancel));
        Click(s.Run(), kCancel);
        UiBox box;
        ASSERT_TRUE(s.WaitBox("Cancel", &box));
        const DWORD confirmed = GetTickCount();
        Click(box.Handle, IDYES);
        // Cancelled within a second: the run's end hides its window, then resets the outputs.
        ASSERT_TRUE(WaitUntil([&] { return !IsShown(s.Run()); }, 1000))
            << "the run still waits out its puff; " << SimCommand("get outputs");
        std::printf("Cancel to the run's end: %lu ms\n", static_cast<unsigned long>(GetTickCount() - confirmed));
        ASSERT_TRUE(s.WaitHomeScreen());
        EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
        EXPECT_TRUE(OpenBoxes(s.Program().Pid()).empty()) << DescribeBoxes(s.Program().Pid());
    }
}

const char kStepperError[] =
    "Stepper Movement Error (2) - Please see the Troubleshooting Section of the Operator's Manual.";

size_t MovesSince(const std::string& mark) {
    size_t n = 0;
    for (const std::string& line : StepperLines(FramesOf(TranscriptSince(mark), "in")))
        if (line.rfind("MOVR ", 0) == 0) ++n;
    return n;
}

TEST(RunSafety, TheSafetySwitchStopsAHeldMoveAndTheHeadGoesHomeOnlyOnceItCloses) {
    RunScenario s("run_safety_switch");
    ASSERT_TRUE(s.Start(MakeProcess({
        {InitializeSystem, 1, "S0 init"},
        {InitializeCamera, 1, "S1 down", 3.0f},
        {ReplaceComponent, 1, "S2 replace"},
        {Finish, 1, "S3 finish"},
        {EndProcess, 1, "S4 end"},
    })));
    ASSERT_TRUE(s.WaitPrompt("S1 down", 30000));
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    ASSERT_TRUE(WaitUntil([&] { return s.Counter() > 1.0; }, 10000)) << SimCommand("get head");
    SimCommand("mark switch opens");
    ASSERT_TRUE(SimOk(SimCommand("safety open")));
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Error", &box));
    SimCommand("release down");
    EXPECT_EQ(box.Text, kStepperError);
    // The motor stood where the switch cut it, short of the height; the program stopped the
    // drive and read back where it stands, and moved nothing.
    const double stood = s.Counter();
    EXPECT_LT(stood, 2.99);
    const std::vector<TranscriptLine> opened = TranscriptSince("switch opens");
    auto cut = std::find_if(opened.begin(), opened.end(), [](const TranscriptLine& l) { return l.Event == "move"; });
    ASSERT_NE(cut, opened.end());
    EXPECT_EQ(cut->What, "stop");
    EXPECT_EQ(cut->Text.rfind("motor power cut", 0), 0u) << cut->Text;
    size_t counterAt = cut->Text.find(" counter=");
    ASSERT_NE(counterAt, std::string::npos) << cut->Text;
    EXPECT_NEAR(std::atof(cut->Text.c_str() + counterAt + 9), stood, 1e-6);
    EXPECT_EQ(StepperLines(FramesOf(opened, "in")), (Lines{"SSTP", "PRINT POS;"}));
    char position[48];
    std::snprintf(position, sizeof position, "stepper reply: %f", stood);
    size_t readBack = 0;
    for (const TranscriptLine& l : FramesOf(opened, "out"))
        if (l.Op == 16 && l.Meaning == position) ++readBack;
    EXPECT_EQ(readBack, 1u) << "no \"" << position << "\"";
    Click(box.Handle, IDOK);

    // The run is cancelled and asks for the head at Home; with the switch still open the
    // request is refused as the first was, and the run ends with the head where it stood.
    ASSERT_TRUE(s.WaitPrompt(kHomePrompt));
    ASSERT_TRUE(s.WaitBox("Error", &box));
    EXPECT_EQ(box.Text, kStepperError);
    Click(box.Handle, IDOK);
    ASSERT_TRUE(s.WaitHomeScreen());
    EXPECT_FALSE(WaitUntil([] { return MovesSince("switch opens") > 0; }, 2000)) << "a move while the switch is open";
    EXPECT_NEAR(s.Counter(), stood, 1e-6);

    SimCommand("mark switch closes");
    ASSERT_TRUE(SimOk(SimCommand("safety closed")));
    // Home from where the drive said it stood, not from the height the move was going to.
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(s.Counter()) < 0.002 && !s.Moving(); }, 15000))
        << SimCommand("get head");
    const Lines closed = StepperLines(FramesOf(TranscriptSince("switch closes"), "in"));
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed[0].rfind("MOVR -", 0), 0u) << closed[0];
    EXPECT_NEAR(std::atof(closed[0].c_str() + 6), stood, 0.001) << closed[0];
    ASSERT_TRUE(WaitHeadSettled("switch closes"));
    EXPECT_EQ(MovesSince("switch opens"), 1u) << "the way home only";
    EXPECT_TRUE(OpenBoxes(s.Program().Pid()).empty()) << DescribeBoxes(s.Program().Pid());
    EXPECT_TRUE(s.WaitHomeScreen(0));
}

}  // namespace
