// Process Setup with the real program on a placement process without flux dip: the flux-dip
// pages it passes keep nothing (not the head's height, not the operator-control box another
// process's page left ticked, not a valve), so the saved file reads back with those steps as the
// template made them; opened again and switched to flux dip, its flux-dip pages come back and
// are taught, and the instruction document beside it, its dialog cancelled on the way, is saved
// beside the new file.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kFirstPage[] = "Choose the action you would like to perform.";
const char kInfo[] = "Please enter the following information for this process:";
const char kCupNozzle[] = "Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.";
const char kPickupMethod[] = "Select component pickup method.";
const char kCameraOut[] = "Pull out camera  and move back centering fixture to continue.";
const char kPickup[] = "Move forward centering fixture, Insert plate or nest and set component pickup height.";
const char kPickupHeight[] = "Insert centering fixture / stencil holder.  Depress Action buttons until reflow head stops at pickup height.";
const char kHome[] = "Depress Up Action buttons until reflow head stops at Home.";
const char kRemove[] = "Remove plate or nest and move back centering fixture.  Select Next to continue.";
const char kDip[] = "Move forward centering fixture. Insert flux plate on centering fixture and set height for dipping the component.";
const char kVision[] = "Set applicable zoom and focus on PCB using camera controls, then use down and up action buttons to move component in focus position.";
const char kCameraHome[] = "Return camera Home to continue.";
const char kComponent[] = "Set the height for placing the component.";
const char kNozzle[] = "Set reflow nozzle height.";
const char kProfile[] = "Select Start to begin the profile.";
const char kFinish[] = "Select Finish to save the process.";

// Teaches a height in fine steps of 50 mils on the page's Down button.
double TeachDown(SetupScenario& s, int steps) {
    EXPECT_TRUE(s.Push(SetupRadio2));
    s.SetJogDistance(50);
    EXPECT_TRUE(s.Jog(SetupDown, steps));
    return s.Counter();
}

// The digital output writes since the mark.
std::vector<std::string> OutputWritesSince(const std::string& mark) {
    std::vector<std::string> writes;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 7) writes.push_back(l.Meaning);
    return writes;
}

// A new process of the first page's radio, from the first page past the Process Info and Cup /
// Nozzle pages as they stand.
void NewProcessPastCupNozzle(SetupScenario& s, int radio) {
    ASSERT_TRUE(s.Push(radio));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kInfo, 1, 60000));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCupNozzle, 2));
    ASSERT_TRUE(s.Push(SetupNext));
}

// From the Vision page of a placement process to its saved file: the heights the pages hold
// kept (the head stays at Home), the Finish page saved to path.
void FinishPlacement(SetupScenario& s, const std::string& path) {
    ASSERT_TRUE(s.WaitPage(kVision, 13));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCameraHome, 14));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    for (const char* page : {kComponent, kNozzle, kProfile}) {
        ASSERT_TRUE(s.WaitPage(page)) << page;
        ASSERT_TRUE(s.Push(SetupNext));
    }
    // The last Home page passes: the head is at Home.
    ASSERT_TRUE(s.WaitPage(kFinish, 19));
    ASSERT_TRUE(s.SaveAs(path));
    ASSERT_TRUE(s.WaitSetupClosed());
    ASSERT_TRUE(s.WaitHomeScreen());
}

TEST(SetupNoDip, PassedFluxDipPagesKeepNothingAndComeBackWhenFluxDipIsChosen) {
    SetupScenario s("setup_nodip");
    std::string viewerLog;
    ASSERT_TRUE(s.StartSetup(0, [&] {
        // Opening a process shows its document: the recorder stands in for the viewer.
        viewerLog = s.Program().FilePath("viewer.log");
        SetEnvironmentVariableA("TORVIK_VIEWER_LOG", viewerLog.c_str());
        const std::string viewer = WinePath(TORVIK_VIEWER_RECORDER);
        return WriteSetting("InstructionViewer", viewer.c_str(), static_cast<DWORD>(viewer.size() + 1));
    }));

    // A removal process left on its Nozzle Height page with the operator-control box ticked:
    // the box keeps that state, hidden, until a page that uses it is loaded.
    NewProcessPastCupNozzle(s, SetupRadio1);
    ASSERT_TRUE(s.WaitPage(kCameraOut, 3));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage("Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue.", 4));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCameraHome, 5));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(s.WaitPage(kNozzle, 6));
    ASSERT_TRUE(s.Push(SetupCheck));
    ASSERT_TRUE(WaitUntil([&] { return s.Checked(SetupCheck); }, 5000));
    ASSERT_TRUE(s.Push(SetupCancel));
    UiBox box;
    ASSERT_TRUE(s.Program().WaitForBox("Cancel", "Are you sure you want to Cancel?", 10000, &box));
    Click(box.Handle, IDYES);
    ASSERT_TRUE(s.WaitSetupClosed());
    ASSERT_TRUE(s.WaitHomeScreen());

    // A new placement process with component pickup: past the Remove page the three flux-dip
    // pages pass to the Vision page, which alone switches outputs.
    Click(s.Main(), 1001);
    ASSERT_TRUE(s.WaitPage(kFirstPage));
    NewProcessPastCupNozzle(s, SetupRadio2);
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    EXPECT_TRUE(s.Checked(SetupRadio1));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCameraOut, 4));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage(kPickup, 7));
    const double pickup = TeachDown(s, 8);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 8));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage(kRemove, 9));
    ASSERT_TRUE(SimOk(SimCommand("mark passed")));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kVision, 13));
    // Its two lamp outputs (12 and 13) are all that is switched.
    EXPECT_EQ(OutputWritesSince("passed").size(), 2u) << testing::PrintToString(OutputWritesSince("passed"));
    const std::string first = s.Program().FilePath("nodip.torvik");
    FinishPlacement(s, first);

    ProcessRecord p = {};
    ASSERT_TRUE(ReadProcess(first, &p));
    const ProcessStep* r = p.StepTable;
    EXPECT_EQ(r[8].PickupMethod, 0u);
    EXPECT_NEAR(r[8].TaughtHeight, pickup, 0.0005);
    // The second pickup as the template made it: no height, and the dipping height not used.
    EXPECT_EQ(r[11].TaughtHeight, -0.0001f);
    EXPECT_EQ(r[12].Use, 0u);
    for (int i : {11, 13, 14}) {
        EXPECT_EQ(r[i].Use, 0u) << i;
        EXPECT_EQ(r[i].HasTab, 0u) << i;   // passed pages are saved without their tabs
    }

    // Opened again, with its instruction document beside it: 17 tabs. The Instruction dialog
    // cancelled keeps the document.
    ASSERT_TRUE(WriteWholeFile(s.Program().FilePath("nodip.pdf"), "%PDF-1.4 placement"));
    Click(s.Main(), 1001);
    ASSERT_TRUE(s.WaitPage(kFirstPage));
    ASSERT_TRUE(s.Push(SetupRadio3));
    ASSERT_TRUE(s.Push(SetupNext));
    UiBox dialog;
    ASSERT_TRUE(s.WaitFileDialog(&dialog));
    AcceptFileDialog(dialog.Handle, first);
    ASSERT_TRUE(s.WaitPage(kInfo, 1, 60000));
    EXPECT_EQ(s.TabCount(), 17);
    ASSERT_TRUE(s.Push(SetupInstruction));
    ASSERT_TRUE(s.WaitFileDialog(&dialog));
    Click(dialog.Handle, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return OpenBoxes(s.Program().Pid()).empty(); }, 10000));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCupNozzle, 2));
    ASSERT_TRUE(s.Push(SetupNext));

    // Flux dip chosen: the three pages get their tabs back and the walk teaches the dip.
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    ASSERT_TRUE(s.Push(SetupRadio3));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCameraOut, 4));
    EXPECT_EQ(s.TabCount(), 20);
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage(kPickupHeight, 7));
    ASSERT_TRUE(s.HoldAction("down", pickup));
    ASSERT_TRUE(s.WaitPage(kPickup, 7));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 8));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage(kRemove, 9));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kDip, 10));
    const double dip = TeachDown(s, 6);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 11));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage(kRemove, 12));
    ASSERT_TRUE(s.Push(SetupNext));
    const std::string second = s.Program().FilePath("dip.torvik");
    FinishPlacement(s, second);

    ASSERT_TRUE(ReadProcess(second, &p));
    EXPECT_EQ(r[8].PickupMethod, 2u);
    EXPECT_NEAR(r[11].TaughtHeight, dip, 0.0005);
    for (int i : {11, 13, 14}) {
        EXPECT_EQ(r[i].Use, 1u) << i;
        EXPECT_EQ(r[i].HasTab, 1u) << i;
    }
    EXPECT_EQ(r[12].Use, 0u);
    std::string document;
    EXPECT_TRUE(TryReadWholeFile(s.Program().FilePath("dip.pdf"), &document));
    EXPECT_EQ(document, "%PDF-1.4 placement");
}

}  // namespace
