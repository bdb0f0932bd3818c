// Process Setup with the real program: a new removal process built page by page on the station
// (texts typed, heights taught with the Action buttons and the jog buttons, the camera panel's
// settings taken over, the profile run with Cycle Advance and lifted when cooling starts), saved
// on the Finish page and read back field by field; then run in Process Run to Finish with the
// same heights and outputs on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "link/io_codec.h"
#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kRunNext = 3026, kRunCancel = 3027, kRunStart = 3031;

struct Taught {
    double Focus = 0, Nozzle = 0, Backstep = 0;
};

size_t SetPoints(const std::string& mark) {
    size_t n = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0) ++n;
    return n;
}

// The lift's step up and every change of the air valve AV3, in the order written, e.g.
// "AV3- lift AV3+ AV3- ".
std::string LiftAndAirValve(const std::vector<TranscriptLine>& in) {
    BitPlace av3;
    if (!DigitalOutputPlace(4, &av3)) return "no place for AV3";
    std::string order;
    int open = -1;
    for (const TranscriptLine& l : in) {
        unsigned b[3] = {};
        if (l.Op == 11 && l.Meaning.find("MOVR -0.250000") != std::string::npos) {
            order += "lift ";
        } else if (l.Op == 7 &&
                   std::sscanf(l.Meaning.c_str(), "write digital outputs %x %x %x", &b[0], &b[1], &b[2]) == 3) {
            const int now = (b[av3.Byte] & av3.Mask) != 0;
            if (now != open) order += now ? "AV3+ " : "AV3- ";
            open = now;
        }
    }
    return order;
}

bool CoolingSince(const std::string& mark) {
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 10 && l.Meaning == "set point: loop 3 -300.0") return true;
    return false;
}

// Runs the page's profile from Start through its zones with Cycle Advance, to its end. Cooling
// is left only once the lift has opened the air valve, which its bypass delay holds back.
void RunProfileWithCycleAdvance(SetupScenario& s, const std::string& mark) {
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile."));
    SimCommand("mark " + mark);
    ASSERT_TRUE(s.Push(SetupStart));
    ASSERT_TRUE(s.WaitPage("Profile is running.  Select Stop to abort."));
    EXPECT_EQ(WindowText(s.SetupControl(SetupStart)), "Stop");
    EXPECT_FALSE(IsWindowEnabled(s.SetupControl(SetupNext)));
    for (int zone = 0; zone < 6 && s.PagePrompt() != "Select Start to begin the profile."; ++zone) {
        const size_t before = SetPoints(mark);
        ASSERT_TRUE(WaitUntil([&] { return SetPoints(mark) > 0 || s.PagePrompt() != "Profile is running.  Select Stop to abort."; }, 15000));
        if (CoolingSince(mark)) {
            // The head is held hot, so that the cooling does not reach its end before the bypass
            // delay (5 s on the station's record) has passed after the lift.
            ASSERT_TRUE(SimOk(SimCommand("temp 7 250")));
            auto order = [&] { return LiftAndAirValve(FramesOf(TranscriptSince(mark), "in")); };
            const bool opened = WaitUntil([&] { return order().find("lift AV3+") != std::string::npos; }, 15000);
            SimCommand("temp 7 auto");
            ASSERT_TRUE(opened) << order();
        }
        ASSERT_TRUE(s.Push(SetupCycleAdvance, 15000));
        WaitUntil([&] { return SetPoints(mark) > before || s.PagePrompt() == "Select Start to begin the profile."; }, 10000);
    }
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", -1, 30000));
    EXPECT_EQ(WindowText(s.SetupControl(SetupStart)), "Start");
    // One run: the first zone's head setpoint went out once.
    size_t firstZone = 0;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 10 && l.Meaning == "set point: loop 3 150.0") ++firstZone;
    EXPECT_EQ(firstZone, 1u);
}

TEST(SetupRemoval, ANewRemovalProcessIsTaughtSavedAndRunsAsTaught) {
    SetupScenario s("setup_removal");
    ASSERT_TRUE(s.StartSetup());
    // New Removal Process: Initialize runs on the station and opens Process Info by itself.
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Please enter the following information for this process:", 1, 60000));
    EXPECT_EQ(s.TabCount(), 13);
    ASSERT_TRUE(s.Type(ChipField, "BGA-676"));
    ASSERT_TRUE(s.Type(ComponentField, "U12"));
    ASSERT_TRUE(s.Type(PcbField, "Main board rev B"));
    ASSERT_TRUE(s.Push(SetupNext));

    // Cup / Nozzle: Yes, a prompt of the engineer's own and the part numbers.
    ASSERT_TRUE(s.WaitPage("Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.", 2));
    ASSERT_TRUE(s.Push(SetupRadio1));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(s.Field(CupField)) != FALSE; }, 5000));
    ASSERT_TRUE(s.Type(UserPromptField, "Fit cup C-7 and nozzle N-5."));
    ASSERT_TRUE(s.Type(CupField, "C-7"));
    ASSERT_TRUE(s.Type(NozzleField, "N-5"));
    ASSERT_TRUE(s.Push(SetupNext));

    // Camera out: the slide pulled out moves on to the Vision page.
    ASSERT_TRUE(s.WaitPage("Pull out camera  and move back centering fixture to continue.", 3));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage("Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue.", 4));
    // The focus height in fine steps of 50 mils on Down; the panel's lamps and zoom set.
    Taught t;
    ASSERT_TRUE(s.Push(SetupRadio2));
    s.SetJogDistance(50);
    ASSERT_TRUE(s.Jog(SetupDown, 4));
    t.Focus = s.Counter();
    ASSERT_TRUE(DragPanelTrackbar(s.Main(), 2104, 200));   // top lamp
    ASSERT_TRUE(DragPanelTrackbar(s.Main(), 2103, 64));    // bottom lamp
    ASSERT_TRUE(DragPanelTrackbar(s.Main(), 2102, 12000)); // zoom
    ASSERT_TRUE(WaitUntil([] { return SimCommand("get analog").rfind("ok C8 40", 0) == 0; }, 5000)) << SimCommand("get analog");
    ASSERT_TRUE(s.Push(SetupNext));
    // Leaving the page put the lamps out.
    EXPECT_TRUE(WaitUntil([] { return SimCommand("get analog").rfind("ok 00 00", 0) == 0; }, 5000)) << SimCommand("get analog");
    ASSERT_TRUE(s.WaitPage("Return camera Home to continue.", 5));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));

    // Nozzle Height: first down to 6.5 in, then two fine steps of 25 mils on Down.
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 6));
    ASSERT_TRUE(s.HoldAction("down", 6.5));
    ASSERT_TRUE(s.Push(SetupRadio2));
    ASSERT_TRUE(s.Jog(SetupDown, 2));
    t.Nozzle = s.Counter();
    ASSERT_TRUE(s.Push(SetupNext));
    // Nozzle BackStep Height: used, and a step of 20 mils up.
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 7));
    EXPECT_FALSE(s.Checked(SetupCheck));
    ASSERT_TRUE(s.Push(SetupCheck));
    s.SetJogDistance(20);
    ASSERT_TRUE(s.Jog(SetupUp, 1));
    t.Backstep = s.Counter();
    ASSERT_TRUE(s.Push(SetupNext));
    // Lift: raise head.
    ASSERT_TRUE(s.WaitPage("Select method of lifting component.", 8));
    ASSERT_TRUE(s.Push(SetupRadio2));
    ASSERT_TRUE(WaitUntil([&] { return s.Checked(SetupRadio2) && !s.Checked(SetupRadio1); }, 5000))
        << s.Checked(SetupRadio1) << s.Checked(SetupRadio2) << s.Checked(SetupRadio3);
    ASSERT_TRUE(s.Push(SetupNext));

    // Create Profile: the component hangs on the pick-up, the profile runs through its zones.
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", 9));
    RunProfileWithCycleAdvance(s, "setup profile");
    {
        // The lift came once cooling started: a quarter inch up, then the air valve AV3.
        std::vector<TranscriptLine> in = FramesOf(TranscriptSince("setup profile"), "in");
        std::vector<std::string> lines = StepperLines(in);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "MOVR -0.250000"), 1) << ::testing::PrintToString(lines);
        EXPECT_NEAR(s.Counter(), t.Backstep - 0.25, 0.002);
        // AV3 shut until the lift has been made, opened after it (the bypass delay), and shut
        // again by the run's end.
        const std::string order = LiftAndAirValve(in);
        const size_t lift = order.find("lift ");
        ASSERT_NE(lift, std::string::npos) << order;
        EXPECT_EQ(order.substr(lift), "lift AV3+ AV3- ") << order;
        EXPECT_EQ(order.substr(0, lift).find("AV3+"), std::string::npos) << order;
    }
    ASSERT_TRUE(s.Push(SetupNext));

    // Home: the operator brings the head up, the page moves on by itself; Finish saves.
    const std::string saved = s.Program().FilePath("removal.torvik");
    ASSERT_TRUE(s.FinishRemoval(saved));

    // The file holds what was taught, field by field.
    ProcessRecord p = {};
    ASSERT_TRUE(ReadProcess(saved, &p));
    printf("taught: focus %.4f nozzle %.4f backstep %.4f\n", t.Focus, t.Nozzle, t.Backstep);
    const ProcessHeader& h = p.Header;
    EXPECT_EQ(h.Type, 1u);
    EXPECT_STREQ(h.FileName, "removal.torvik");
    EXPECT_STREQ(h.ChipPackage, "BGA-676");
    EXPECT_STREQ(h.ComponentRef, "U12");
    EXPECT_STREQ(h.PcbDescription, "Main board rev B");
    EXPECT_STREQ(h.CupPartNumber, "C-7");
    EXPECT_STREQ(h.NozzlePartNumber, "N-5");
    const ProcessStep* r = p.StepTable;
    EXPECT_EQ(r[2].Use, 1u);
    EXPECT_STREQ(r[2].Prompt, "Fit cup C-7 and nozzle N-5.");
    EXPECT_STREQ(r[2].BackPrompt, "  Select Next to continue.");
    EXPECT_STREQ(r[2].CupPartNumber, "C-7");
    EXPECT_STREQ(r[2].NozzlePartNumber, "N-5");
    // The focus height in the camera steps, with the panel's lamps and zoom.
    for (int i : {4, 5, 6}) EXPECT_NEAR(r[i].TaughtHeight, t.Focus, 0.0005) << i;
    EXPECT_NEAR(r[5].TopLampLevel, 200.0 / 255.0, 0.001);
    EXPECT_NEAR(r[5].BottomLampLevel, 64.0 / 255.0, 0.001);
    EXPECT_EQ(r[5].CameraZoom, 12000.0f);
    // The nozzle height in its steps, the backstep's in the profile; the operator step unused.
    for (int i : {7, 8}) EXPECT_NEAR(r[i].TaughtHeight, t.Nozzle, 0.0005) << i;
    EXPECT_EQ(r[8].Use, 0u);
    EXPECT_EQ(r[9].Use, 1u);
    for (int i : {9, 13}) EXPECT_NEAR(r[i].TaughtHeight, t.Backstep, 0.0005) << i;
    // The profile step: raise head, the default threshold, the zones as run.
    EXPECT_EQ(r[13].LiftMethod, 1u);
    EXPECT_FLOAT_EQ(r[13].VacuumThreshold, 0.5f);
    EXPECT_EQ(r[13].ZoneSetpoint[0].HeadSetpoint, 150.0f);
    EXPECT_EQ(r[13].ZoneSetpoint[3].PreheatSetpoint, 250.0f);
    EXPECT_EQ(r[13].ZoneMode[2], 0x0102u);
    for (int z = 0; z < 5; ++z) {
        EXPECT_GT(r[13].ZoneDurationMs[z], 0u) << z;
        EXPECT_LT(r[13].ZoneDurationMs[z], 10000u) << z;
    }
    EXPECT_EQ(r[14].TaughtHeight, 0.0f);
    const u32 kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 63, 62, 9, 10, 11, 12, 13, 14, 15, 16, 31};
    for (u32 i = 0; i < 19; ++i) EXPECT_EQ(r[i].Kind, kinds[i]) << i;

    // Process Run of the saved file: the same heights, lamps and lift on the wire.
    ASSERT_TRUE(s.OpenRun(saved));
    ASSERT_TRUE(s.WaitPrompt("Fit cup C-7 and nozzle N-5.  Select Next to continue.", 30000));
    SimCommand("mark run removal");
    ASSERT_TRUE(s.Press("Fit cup C-7 and nozzle N-5.  Select Next to continue.", kRunNext));
    ASSERT_TRUE(s.WaitPrompt("Pull out camera  and move back centering fixture to continue."));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.HoldTo("Depress Down Action buttons until reflow head stops at focus height.", "down", t.Focus));
    ASSERT_TRUE(s.WaitPrompt("Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue."));
    EXPECT_TRUE(WaitUntil([] { return SimCommand("get analog").rfind("ok C8 40", 0) == 0; }, 5000)) << SimCommand("get analog");
    ASSERT_TRUE(s.Press("Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue.", kRunNext));
    ASSERT_TRUE(s.WaitPrompt("Return camera Home to continue."));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(s.HoldTo("Depress Down Action buttons until reflow head stops at default nozzle height.", "down", t.Nozzle));
    ASSERT_TRUE(s.HoldTo("Depress action button to perfom backstep", "up", t.Backstep));
    ASSERT_TRUE(s.Press("Select Start to begin the profile.", kRunStart));
    ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0, 120000));
    ASSERT_TRUE(s.Press("Select Next to release the component.", kRunNext));
    ASSERT_TRUE(s.WaitPrompt("Select Finish to complete the process."));
    std::vector<std::string> moves;
    for (const std::string& line : StepperLines(FramesOf(TranscriptSince("run removal"), "in")))
        if (line.rfind("MOVR ", 0) == 0) moves.push_back(line);
    EXPECT_EQ(moves, (std::vector<std::string>{"MOVR +0.200000", "MOVR +6.400000", "MOVR -0.020000",
                                                       "MOVR -0.250000", "MOVR -6.330000"}));
    // The head's moves against the time they need at the commanded speeds, taught and run.
    MotionTime all = MeasureMotion(TranscriptSince(s.Mark()));
    MotionTime run = MeasureMotion(TranscriptSince("run removal"));
    printf("measured: setup %d moves %.2f s on the wire, %.2f s needed: %.2f x; run %d moves %.2f s, %.2f s: %.2f x\n",
           all.Moves - run.Moves, all.WireSeconds - run.WireSeconds, all.NeededSeconds - run.NeededSeconds,
           (all.WireSeconds - run.WireSeconds) / (all.NeededSeconds - run.NeededSeconds), run.Moves, run.WireSeconds,
           run.NeededSeconds, run.WireSeconds / run.NeededSeconds);
    ASSERT_TRUE(s.Press("Select Finish to complete the process.", kRunCancel));
    ASSERT_TRUE(s.WaitHomeScreen());
}

}  // namespace
