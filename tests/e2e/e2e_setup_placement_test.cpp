// Process Setup with the real program: a new placement process built page by page on the
// station. The instruction dialog is not opened again when its page is visited again. The PICKUP METHOD page is left with each choice in turn (with feeder, with paste,
// with flux dip) and shows on the way back what it stored; the flux-dip pages then show
// themselves; Back from the Nozzle Height page over the Component page brings the head to the
// heights those pages keep; the saved file holds every height, the pickup method and the
// flux-dip steps switched on.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kPickupMethod[] = "Select component pickup method.";
const char kCameraOut[] = "Pull out camera  and move back centering fixture to continue.";
const char kHome[] = "Depress Up Action buttons until reflow head stops at Home.";
const char kRemove[] = "Remove plate or nest and move back centering fixture.  Select Next to continue.";
const char kPreset[] = "Depress Action buttons until reflow head stops at preset height.";

// Teaches a height in fine steps of 50 mils on the page's Down (or Up) button.
double Teach(SetupScenario& s, int button, int steps) {
    EXPECT_TRUE(s.Push(SetupRadio2));
    s.SetJogDistance(50);
    EXPECT_TRUE(s.Jog(button, steps));
    return s.Counter();
}

// Leaves the PICKUP METHOD page with a method and the feeder box, and comes back to it from the
// camera page after it: the page shows what it stored.
void ChoosePickup(SetupScenario& s, int method, bool feeder) {
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    ASSERT_TRUE(s.Push(method));
    if (s.Checked(SetupCheck) != feeder) {
        ASSERT_TRUE(s.Push(SetupCheck));
    }
    ASSERT_TRUE(WaitUntil([&] { return s.Checked(SetupCheck) == feeder; }, 5000));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCameraOut, 4));
    ASSERT_TRUE(s.Push(SetupBack));
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    EXPECT_TRUE(s.Checked(method)) << method;
    EXPECT_EQ(s.Checked(SetupCheck), feeder);
}

TEST(SetupPlacement, EveryPickupChoiceIsStoredAndTheFluxDipProcessIsTaughtAndSaved) {
    SetupScenario s("setup_placement");
    ASSERT_TRUE(s.StartSetup());
    ASSERT_TRUE(s.Push(SetupRadio2));   // New Placement Process
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Please enter the following information for this process:", 1, 60000));
    EXPECT_EQ(s.TabCount(), 20);
    ASSERT_TRUE(s.Type(ChipField, "QFN-48"));
    // The instruction document's dialog, cancelled; coming back to the page does not open it
    // again (a modal dialog there would hold the Next pressed after the Back).
    ASSERT_TRUE(s.Push(SetupInstruction));
    UiBox dialog;
    ASSERT_TRUE(s.WaitFileDialog(&dialog));
    Click(dialog.Handle, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return OpenBoxes(s.Program().Pid()).empty(); }, 10000));
    const char kCupNozzle[] = "Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.";
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCupNozzle, 2));
    ASSERT_TRUE(s.Push(SetupBack));
    ASSERT_TRUE(s.WaitPage("Please enter the following information for this process:", 1));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kCupNozzle, 2));
    EXPECT_TRUE(OpenBoxes(s.Program().Pid()).empty()) << DescribeBoxes(s.Program().Pid());
    ASSERT_TRUE(s.Push(SetupNext));

    // A new process starts with component pickup, without feeder.
    ASSERT_TRUE(s.WaitPage(kPickupMethod, 3));
    EXPECT_TRUE(s.Checked(SetupRadio1));
    EXPECT_FALSE(s.Checked(SetupCheck));
    ChoosePickup(s, SetupRadio1, true);
    ChoosePickup(s, SetupRadio2, false);
    ChoosePickup(s, SetupRadio3, false);
    ASSERT_TRUE(s.Push(SetupNext));

    // Camera out: the two vision placeholders pass; the pickup height.
    ASSERT_TRUE(s.WaitPage(kCameraOut, 4));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    ASSERT_TRUE(s.WaitPage("Move forward centering fixture, Insert plate or nest and set component pickup height.", 7));
    const double pickup = Teach(s, SetupDown, 8);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 8));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage(kRemove, 9));
    ASSERT_TRUE(s.Push(SetupNext));
    // With flux dip: the dipping height, its Home and the flux plate's removal.
    ASSERT_TRUE(s.WaitPage("Move forward centering fixture. Insert flux plate on centering fixture and set height for dipping the component.", 10));
    const double dip = Teach(s, SetupDown, 6);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 11));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage(kRemove, 12));
    ASSERT_TRUE(s.Push(SetupNext));

    // Vision: the focus height; camera home.
    ASSERT_TRUE(s.WaitPage("Set applicable zoom and focus on PCB using camera controls, then use down and up action buttons to move component in focus position.", 13));
    const double focus = Teach(s, SetupDown, 2);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Return camera Home to continue.", 14));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    // Component: down to 6.5 in first, then the placing height.
    ASSERT_TRUE(s.WaitPage("Set the height for placing the component.", 15));
    ASSERT_TRUE(s.HoldAction("down", 6.5));
    const double place = Teach(s, SetupDown, 1);
    ASSERT_TRUE(s.Push(SetupNext));
    // Nozzle Height: two steps up.
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 16));
    const double nozzle = Teach(s, SetupUp, 2);
    // Back over the Component page: it asks for its own height first, and Next asks for the
    // nozzle height the page stored when it was left backward.
    ASSERT_TRUE(s.Push(SetupBack));
    ASSERT_TRUE(s.WaitPage(kPreset, 15));
    EXPECT_EQ(s.PagePrompt2(), "Or select Next to retain the current height.");
    ASSERT_TRUE(s.HoldAction("down", place));
    ASSERT_TRUE(s.WaitPage("Set the height for placing the component.", 15));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kPreset, 16));
    ASSERT_TRUE(s.HoldAction("up", nozzle));
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 16));
    ASSERT_TRUE(s.Push(SetupNext));

    // Create Profile: Start, then Stop during the first zone: the zones stay as they were.
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", 17));
    ASSERT_TRUE(s.Push(SetupStart));
    ASSERT_TRUE(s.WaitPage("Profile is running.  Select Stop to abort."));
    ASSERT_TRUE(s.Push(SetupStart));
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", 17, 30000));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage(kHome, 18));
    ASSERT_TRUE(s.HoldAction("up", 0.0));
    ASSERT_TRUE(s.WaitPage("Select Finish to save the process.", 19));
    const std::string saved = s.Program().FilePath("placement.torvik");
    ASSERT_TRUE(s.SaveAs(saved));
    ASSERT_TRUE(s.WaitSetupClosed());
    ASSERT_TRUE(s.WaitHomeScreen());

    ProcessRecord p = {};
    ASSERT_TRUE(ReadProcess(saved, &p));
    printf("taught: pickup %.4f dip %.4f focus %.4f place %.4f nozzle %.4f\n", pickup, dip, focus, place, nozzle);
    const ProcessStep* r = p.StepTable;
    EXPECT_EQ(p.Header.Type, 2u);
    EXPECT_STREQ(p.Header.ChipPackage, "QFN-48");
    // Without feeder: records 4 to 10 as the template has them; flux dip chosen.
    const u32 kinds[] = {17, 72, 68, 68, 19, 13, 20};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r[4 + i].Kind, kinds[i]) << 4 + i;
    EXPECT_EQ(r[8].PickupMethod, 2u);
    EXPECT_STREQ(r[4].Prompt, "Pull out camera and insert the plate or nest on centering fixture.");
    EXPECT_STREQ(r[10].Prompt, "Remove centering plate and place the flux plate on centering fixture.  Select Next to continue.");
    for (int i : {11, 13, 14}) EXPECT_EQ(r[i].Use, 1u) << i;
    EXPECT_EQ(r[12].Use, 0u);
    EXPECT_NEAR(r[8].TaughtHeight, pickup, 0.0005);
    EXPECT_NEAR(r[11].TaughtHeight, dip, 0.0005);
    for (int i : {15, 16, 17}) EXPECT_NEAR(r[i].TaughtHeight, focus, 0.0005) << i;
    for (int i : {18, 19}) EXPECT_NEAR(r[i].TaughtHeight, place, 0.0005) << i;
    for (int i : {22, 23, 24}) EXPECT_NEAR(r[i].TaughtHeight, nozzle, 0.0005) << i;
    EXPECT_EQ(r[23].Use, 0u);
    // Stopped in its first zone: the profile keeps the default zones.
    for (int z = 1; z < 5; ++z) EXPECT_EQ(r[24].ZoneDurationMs[z], 100000u) << z;
}

}  // namespace
