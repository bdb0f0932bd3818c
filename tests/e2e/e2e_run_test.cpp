// Process Run with the real program: a stored process of every kind of step walked through to
// Finish and saved, with the head's moves, the outputs and the log checked on the station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kBack = 3025, kNext = 3026, kCancel = 3027, kSave = 3038, kFine = 3034, kCoarse = 3033;

// Every kind of step a run executes, as a removal with its pickup and a placement after it.
ProcessRecord AllKinds() {
    return MakeProcess({
        {InitializeSystem, 1, "P0 init"},
        {AttachCupNozzle, 1, "P1 cup", 0.0f, " and nozzle"},
        {PlaceFixture, 1, "P2 fixture"},
        {CameraOut, 1, "P3 camera out"},
        {CameraSettings, 1, "P4 camera settings"},
        {CameraHome, 1, "P5 camera home"},
        {InitializeCamera, 1, "P6 init camera", 0.5f},
        {MoveNozzle, 1, "P7 move nozzle", 1.0f},
        {NozzleHeight, 0, "P8 nozzle height"},
        {ReleaseHeadLock, 1, "P9 head lock"},
        {PickupComponent, 1, "P10 pickup", 1.5f},
        {SecondPickupComponent, 1, "P11 pickup 2", 1.2f},
        {ReflowHome, 1, "P12 home"},
        {MoveComponent, 1, "P13 move component", 0.8f},
        {ComponentHeight, 1, "P14 component height"},
        {NozzleBackstepHeight, 1, "P15 backstep", 0.6f},
        {PreReleaseComponent, 1, "P16 pre-release"},
        {ReleaseComponent, 1, "P17 release"},
        {SecondReleaseComponent, 1, "P18 release 2"},
        {VacuumTubeNeutral, 1, "P19 tube neutral"},
        {SecondReflowHome, 1, "P20 home 2"},
        {ReplaceComponent, 1, "P21 replace"},
        {Finish, 1, "P22 finish"},
        {EndProcess, 1, "P23 end"},
    });
}

// The name field of a file dialog: the combo box's edit, or the plain edit.
HWND NameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47c)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, 0x480);
}

TEST(Run, AStoredProcessOfEveryKindRunsToFinishAndIsSaved) {
    RunScenario s("run_all");
    ASSERT_TRUE(s.Start(AllKinds()));
    // The head was homed at start: the first step does not ask for Home and moves on alone.
    ASSERT_TRUE(s.WaitPrompt("P1 cup and nozzle", 30000));
    EXPECT_EQ(s.StaticText(2), "Cup Part Number:  CUP-1");
    EXPECT_EQ(s.StaticText(3), "Nozzle Part Number:  NOZ-2");
    ASSERT_TRUE(s.Press("P1 cup and nozzle", kNext));
    ASSERT_TRUE(s.Press("P2 fixture", kNext));
    ASSERT_TRUE(s.WaitPrompt("P3 camera out"));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPrompt("P4 camera settings"));
    // The lamps at the record's levels: top 0.5, bottom 0.25 of 255.
    ASSERT_TRUE(WaitUntil([] { return SimCommand("get analog").rfind("ok 7F 3F", 0) == 0; }, 5000))
        << SimCommand("get analog");
    ASSERT_TRUE(s.Press("P4 camera settings", kNext));
    ASSERT_TRUE(s.WaitPrompt("P5 camera home"));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(s.HoldTo("P6 init camera", "down", 0.5));
    ASSERT_TRUE(s.HoldTo("P7 move nozzle", "down", 1.0));
    // An engineer stops at the unused height step after a used one, with the jog controls.
    ASSERT_TRUE(s.WaitPrompt("P8 nozzle height"));
    ASSERT_TRUE(s.WaitShown(kFine));
    EXPECT_EQ(SendMessageA(s.Control(kFine), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(s.Press("P8 nozzle height", kNext));
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.HoldTo("P10 pickup", "down", 1.5));
    ASSERT_TRUE(s.WaitPrompt("P11 pickup 2"));
    // After the pickup: VP2 holds the component, the tube's pump and valve are off; S1 and the
    // camera's supply are on. The lamps went off with the vision window when the slide came home.
    EXPECT_EQ(SimCommand("get outputs"), "ok 10 06 00");
    ASSERT_TRUE(s.HoldTo("P11 pickup 2", "up", 1.2));
    ASSERT_TRUE(s.HoldTo("P12 home", "up", 0.0));
    ASSERT_TRUE(s.HoldTo("P13 move component", "down", 0.8));
    ASSERT_TRUE(s.Press("P14 component height", kNext));
    ASSERT_TRUE(s.HoldTo("P15 backstep", "up", 0.6));
    ASSERT_TRUE(s.WaitPrompt("P16 pre-release"));
    ASSERT_TRUE(s.WaitEnabled(kNext));
    // Next to the first frame of the next step's first command (AV2 on), on the simulator's clock.
    SimCommand("mark next pressed");
    Click(s.Run(), kNext);
    ASSERT_TRUE(s.HoldTo("P20 home 2", "up", 0.0, 30000));
    ASSERT_TRUE(s.Press("P21 replace", kNext));
    ASSERT_TRUE(s.WaitPrompt("P22 finish"));
    EXPECT_EQ(WindowText(s.Control(kNext)), "Repeat");
    EXPECT_EQ(WindowText(s.Control(kCancel)), "Finish");
    ASSERT_TRUE(s.WaitShown(kSave));

    double pressed = -1;
    for (const TranscriptLine& l : ReadTranscript())
        if (l.Event == "mark" && l.Text == "next pressed") pressed = l.T;
    ASSERT_GE(pressed, 0.0);
    // The slide poll's input reads may come first; the step's own first frame is the output.
    std::vector<TranscriptLine> afterNext = FramesOf(TranscriptSince("next pressed"), "in");
    auto first = std::find_if(afterNext.begin(), afterNext.end(), [](const TranscriptLine& l) { return l.Op != 6; });
    ASSERT_NE(first, afterNext.end());
    EXPECT_EQ(first->Op, 7);
    printf("measured: Next to the first frame of the step %.0f ms\n", (first->T - pressed) * 1000.0);
    MotionTime homing = MeasureMotion(ReadTranscript());
    MotionTime run = MeasureMotion(TranscriptSince(s.Mark()));
    homing.Moves -= run.Moves;
    homing.WireSeconds -= run.WireSeconds;
    homing.NeededSeconds -= run.NeededSeconds;
    printf("measured: start-up homing %d moves %.2f s on the wire, %.2f s needed: %.2f x\n", homing.Moves,
           homing.WireSeconds, homing.NeededSeconds, homing.WireSeconds / homing.NeededSeconds);
    printf("measured: the process's %d moves %.2f s on the wire, %.2f s needed: %.2f x\n", run.Moves,
           run.WireSeconds, run.NeededSeconds, run.WireSeconds / run.NeededSeconds);

    // The head's moves, each to the step's height from the one before.
    EXPECT_EQ(s.Moves(), (Lines{"MOVR +0.500000", "MOVR +0.500000", "MOVR +0.500000", "MOVR -0.300000",
                                "MOVR -1.200000", "MOVR +0.800000", "MOVR -0.200000", "MOVR -0.600000"}));
    // Released and the tube back to neutral: S1 on, everything else of the vacuum off.
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");

    // Save on the Finish page.
    Click(s.Run(), kSave);
    DWORD pid = s.Program().Pid();
    UiBox dialog;
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<UiBox> boxes = OpenBoxes(pid);
        if (boxes.empty()) return false;
        dialog = boxes.front();
        return true;
    }, 10000));
    std::string saved = s.Program().FilePath("saved.torvik");
    SendMessageA(NameField(dialog.Handle), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
    PostMessageA(dialog.Handle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(saved) && OpenBoxes(pid).empty(); }, 10000)) << DescribeBoxes(pid);
    ProcessRecord back = {};
    ASSERT_TRUE(WaitUntil([&] { return ReadProcess(saved, &back); }, 5000));
    // The engineer's stop stored the height it was left at into itself and the step before.
    EXPECT_NEAR(back.StepTable[8].TaughtHeight, 1.0f, 0.002f);
    EXPECT_NEAR(back.StepTable[7].TaughtHeight, 1.0f, 0.002f);
    EXPECT_STREQ(back.Header.FileName, "saved.torvik");

    ASSERT_TRUE(s.Press("P22 finish", kCancel));
    ASSERT_TRUE(s.WaitHomeScreen());
    std::string log = ReadWholeFile(s.Program().FilePath("Tvk.log"));
    EXPECT_NE(log.find("  Run_On run_all.torvik\r\n"), std::string::npos) << log;
}

// A short process for the ways out of a run.
ProcessRecord HeightSteps() {
    return MakeProcess({
        {InitializeSystem, 1, "Q0 init"},
        {InitializeCamera, 1, "Q1 first height", 1.0f},
        {PlaceFixture, 1, "Q2 fixture", 0.0f, "Q2 back"},
        {InitializeCamera, 1, "Q3 second height", 2.0f},
        {ReplaceComponent, 1, "Q4 replace"},
        {Finish, 1, "Q5 finish"},
        {EndProcess, 1, "Q6 end"},
    });
}

TEST(Run, BackAcrossAHeightStepBringsTheHeadBackToItsHeight) {
    RunScenario s("run_back");
    ASSERT_TRUE(s.Start(HeightSteps()));
    ASSERT_TRUE(s.HoldTo("Q1 first height", "down", 1.0, 30000));
    // Left forward at 1.0: the fixture step keeps that height.
    ASSERT_TRUE(s.Press("Q2 fixture", kNext));
    ASSERT_TRUE(s.HoldTo("Q3 second height", "down", 2.0));
    ASSERT_TRUE(s.WaitPrompt("Q4 replace"));
    SimCommand("mark run_back back");
    ASSERT_TRUE(s.Press("Q4 replace", kBack));
    // Back passes the height step and asks for the fixture step's height before its page.
    ASSERT_TRUE(WaitUntil([&] { return s.SecondLine() == "Or select Next to retain the current height."; }, 10000))
        << s.SecondLine();
    EXPECT_EQ(s.Prompt(), "Depress Action buttons until reflow head stops at preset height.");
    ASSERT_TRUE(s.HoldTo("Depress Action buttons until reflow head stops at preset height.", "up", 1.0));
    ASSERT_TRUE(s.WaitPrompt("Q2 back"));
    EXPECT_TRUE(s.WaitEnabled(kNext));
    std::vector<std::string> lines = StepperLines(FramesOf(TranscriptSince("run_back back"), "in"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "MOVR -1.000000");
}

TEST(Run, CancelAtAHeightStepStopsEverythingAndBringsTheHeadHome) {
    RunScenario s("run_cancel");
    ASSERT_TRUE(s.Start(HeightSteps()));
    ASSERT_TRUE(s.HoldTo("Q1 first height", "down", 1.0, 30000));
    ASSERT_TRUE(s.Press("Q2 fixture", kNext));
    ASSERT_TRUE(s.WaitPrompt("Q3 second height"));
    ASSERT_TRUE(s.WaitEnabled(kCancel));
    SimCommand("mark cancel asked");
    Click(s.Run(), kCancel);
    UiBox box;
    ASSERT_TRUE(s.WaitBox("Cancel", &box));
    EXPECT_EQ(box.Text, "Are you sure you want to Cancel?");
    // The station's Next button while the question is open moves nothing.
    SimCommand("press next");
    WaitUntil([] { return false; }, 400);
    SimCommand("release next");
    EXPECT_EQ(s.Prompt(), "Q3 second height");
    Click(box.Handle, IDYES);
    // Heaters off on all three loops, the vacuum solenoid on, and the head asked home.
    ASSERT_TRUE(s.WaitPrompt("Depress Up Action buttons until reflow head stops at Home.", 15000));
    size_t setPoints = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("cancel asked"), "in"))
        if (l.Op == 10 && l.Meaning.find("-300") != std::string::npos) ++setPoints;
    EXPECT_EQ(setPoints, 3u);
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 06 00");
    ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());
    EXPECT_EQ(HeadValueOf("moving"), 0.0);
}

// A process whose record 2 works the station as soon as it runs: a release fires the pick-up
// air valves, a pickup switches the pick-up pump off before the head has moved.
ProcessRecord BackOntoAStationStep(u32 kind) {
    return MakeProcess({
        {InitializeSystem, 1, "C0 init"},
        {InitializeCamera, 1, "C1 first height", 0.5f},
        {kind, 1, "C2 station step", 1.0f},
        {InitializeCamera, 1, "C3 second height", 2.0f},
        {ReplaceComponent, 1, "C4 replace"},
        {Finish, 1, "C5 finish"},
        {EndProcess, 1, "C6 end"},
    });
}

// The output words written since the mark ("00 06 00").
Lines OutputWritesSince(const std::string& mark) {
    Lines out;
    const std::string prefix = "write digital outputs ";
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 7 && l.Meaning.rfind(prefix, 0) == 0) out.push_back(l.Meaning.substr(prefix.size()));
    return out;
}

TEST(Run, ACancelWhileTheHeadComesBackToAStepRunsNothingOfThatStep) {
    struct Case {
        const char* Name;
        u32 Kind;
    };
    for (const Case& c : {Case{"release", ReleaseComponent}, Case{"pickup", PickupComponent}}) {
        SCOPED_TRACE(c.Name);
        RunScenario s(std::string("run_cancel_back_") + c.Name);
        ASSERT_TRUE(s.Start(BackOntoAStationStep(c.Kind)));
        ASSERT_TRUE(s.HoldTo("C1 first height", "down", 0.5, 30000));
        if (c.Kind == PickupComponent) {
            // Picked up: the pick-up pump holds the component from here on.
            ASSERT_TRUE(SimOk(SimCommand("component on")));
            ASSERT_TRUE(s.HoldTo("C2 station step", "down", 1.0));
        }
        ASSERT_TRUE(s.HoldTo("C3 second height", "down", 2.0));
        ASSERT_TRUE(s.Press("C4 replace", kBack));
        // Back passes the second height and asks for the station step's height before its page.
        ASSERT_TRUE(s.WaitPrompt("Depress Action buttons until reflow head stops at preset height."));
        ASSERT_TRUE(s.WaitEnabled(kCancel));
        const std::string held = SimCommand("get outputs");
        Click(s.Run(), kCancel);
        UiBox box;
        ASSERT_TRUE(s.WaitBox("Cancel", &box));
        const std::string mark = s.Mark() + " cancel confirmed";
        SimCommand("mark " + mark);
        Click(box.Handle, IDYES);
        ASSERT_TRUE(s.WaitPrompt("Depress Up Action buttons until reflow head stops at Home.", 15000));
        // Nothing switched between the Cancel and the run's own end: the outputs reset, then S1.
        EXPECT_EQ(OutputWritesSince(mark), (Lines{"00 04 00", "00 06 00"})) << "outputs before: " << held;
        ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0));
        ASSERT_TRUE(s.WaitHomeScreen());
    }
}

// The head safety switch opening while the head comes back to a release step: the stop is
// reported, the release is not run (no pick-up valve fires), the run ends, and the head goes
// home by itself only once the switch is closed again.
TEST(Run, TheSafetySwitchOpeningWhileTheHeadComesBackRunsNothingOfThatStep) {
    RunScenario s("run_safety_back");
    ASSERT_TRUE(s.Start(BackOntoAStationStep(ReleaseComponent)));
    ASSERT_TRUE(s.HoldTo("C1 first height", "down", 0.5, 30000));
    ASSERT_TRUE(s.HoldTo("C3 second height", "down", 2.0));
    ASSERT_TRUE(s.Press("C4 replace", kBack));
    ASSERT_TRUE(s.WaitPrompt("Depress Action buttons until reflow head stops at preset height."));
    const std::string mark = s.Mark() + " safety";
    SimCommand("mark " + mark);
    ASSERT_TRUE(SimOk(SimCommand("press up")));
    ASSERT_TRUE(WaitUntil([&] { return s.Counter() < 1.7; }, 10000));
    ASSERT_TRUE(SimOk(SimCommand("safety open")));
    // Two reports: the way back, then the way home that the run's end asks for with the
    // switch still open.
    for (int i = 0; i < 2; ++i) {
        UiBox box;
        ASSERT_TRUE(s.WaitBox("Error", &box, 15000)) << i;
        EXPECT_NE(box.Text.find("Stepper Movement Error (2)"), std::string::npos) << box.Text;
        if (i == 0) SimCommand("release up");
        Click(box.Handle, IDOK);
    }
    ASSERT_TRUE(s.WaitHomeScreen(15000));
    // Nothing of the release between the switch and the run's own end: the outputs reset, then S1.
    EXPECT_EQ(OutputWritesSince(mark), (Lines{"00 04 00", "00 06 00"}));
    const double stood = s.Counter();
    EXPECT_GT(stood, 1.0);
    // The way back up is the only move: none is made while the switch is open.
    Lines moves;
    for (const std::string& line : StepperLines(FramesOf(TranscriptSince(mark), "in")))
        if (line.rfind("MOVR", 0) == 0) moves.push_back(line);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].rfind("MOVR -", 0), 0u);
    SimCommand("mark " + mark + " closed");
    ASSERT_TRUE(SimOk(SimCommand("safety closed")));
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(s.Counter()) < 0.002 && !s.Moving(); }, 15000)) << s.Counter();
}

TEST(Run, TheActionPendingPopupComesBackUntilTheHeadArrives) {
    RunScenario s("run_popup");
    ASSERT_TRUE(s.Start(HeightSteps(), 2));
    ASSERT_TRUE(s.WaitPrompt("Q1 first height", 30000));
    HWND popup = NULL;
    ASSERT_TRUE(WaitUntil([&] { return (popup = FindTop(s.Program().Pid(), "PendingWindowClass")) != NULL; }, 6000));
    EXPECT_EQ(WindowText(popup), "Action Pending");
    EXPECT_FALSE(IsWindowEnabled(s.Main()));
    // The station's Next button closes it (Enter); the wait goes on and it is shown again.
    SimCommand("press next");
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }, 3000));
    SimCommand("release next");
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(s.Main()) != FALSE; }, 2000));
    EXPECT_EQ(s.Prompt(), "Q1 first height");
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(popup); }, 5000));
    Click(popup, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }, 3000));
    // Brought to its height, the run moves on and the popup stays away.
    ASSERT_TRUE(s.HoldTo("Q1 first height", "down", 1.0));
    ASSERT_TRUE(s.WaitPrompt("Q2 fixture"));
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_TRUE(IsWindowEnabled(s.Main()));
}

}  // namespace
