// Process Setup with the real program on a stored removal process opened for modification: a
// height changed and then Cancel leaves the file byte for byte; opened again, the backstep
// height changed and the first zone shortened with Cycle Advance, it is saved under a new name,
// and the new file differs from the old one in those fields alone.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

// A removal process as Setup saves one: the template's records with their tabs and heights.
ProcessRecord StoredRemoval() {
    ProcessRecord p = MakeProcess({
        {InitializeSystem, 1, "init"}, {ProcessInformation, 0, ""}, {AttachCupNozzle, 1, "Fit the cup.", 0.0f, "  Select Next to continue."},
        {CameraOut, 1, "out"}, {InitializeCamera, 1, "focus", 0.3f}, {CameraSettings, 1, "settings", 0.3f},
        {CameraHome, 1, "home", 0.3f}, {MoveNozzle, 1, "nozzle", 6.6f}, {63, 0, "adjust", 6.6f},
        {NozzleBackstepHeight, 1, "backstep", 6.62f}, {9, 1, ""}, {VacuumLeakage, 0, ""}, {LiftMethod, 0, ""},
        {RemovalProfile, 1, "Select Start to begin the profile.", 6.62f, "Profile is running.  Select Stop to abort."}, {ReflowHome, 1, "home"}, {PreReleaseComponent, 1, "release"},
        {ReleaseComponent, 1, ""}, {Finish, 1, "finish"}, {EndProcess, 1, ""},
    });
    std::snprintf(p.Header.ChipPackage, sizeof p.Header.ChipPackage, "BGA-256");
    for (int i : {4, 8, 10, 11, 16, 18}) p.StepTable[i].HasTab = 0;
    for (int i : {0, 1, 2, 3, 14, 17}) p.StepTable[i].TaughtHeight = 0.0f;
    p.StepTable[5].TopLampLevel = 128.0f / 255.0f;
    p.StepTable[5].BottomLampLevel = 64.0f / 255.0f;
    p.StepTable[5].CameraZoom = 8192.0f;
    p.StepTable[5].CameraFocus = 22528.0f;
    ProcessStep& profile = p.StepTable[13];
    profile.LiftMethod = 1;
    profile.VacuumThreshold = 0.5f;
    // The closing slot as the profile window hands it back: heaters off, five seconds.
    const f32 preheat[6] = {317, 317, 280, 250, 20, -300}, head[6] = {150, 200, 240, 265, 50, -300};
    const u32 mode[6] = {0x201, 0x202, 0x102, 0x102, 0x302, 0x302};
    for (int z = 0; z < 6; ++z) {
        profile.ZoneSetpoint[z] = {preheat[z], head[z]};
        profile.ZoneMode[z] = mode[z];
        profile.ZoneDurationMs[z] = z < 5 ? 100000 : 5000;
    }
    return p;
}

const char kVision[] = "Center vacuum tube to component.  Use Motor and Camera controls to adjust focus of images.  Select Next to continue.";
const char kPreset[] = "Depress Action buttons until reflow head stops at preset height.";

// Modify Existing Process on the first page, the file chosen in the open dialog; then the
// pages up to the Nozzle Height page, the head brought to each stored height.
void OpenToNozzlePage(SetupScenario& s, const std::string& path) {
    ASSERT_TRUE(s.WaitPage("Choose the action you would like to perform."));
    ASSERT_TRUE(s.Push(SetupRadio3));
    ASSERT_TRUE(s.Push(SetupNext));
    UiBox dialog;
    ASSERT_TRUE(s.WaitFileDialog(&dialog));
    AcceptFileDialog(dialog.Handle, path);
    ASSERT_TRUE(s.WaitPage("Please enter the following information for this process:", 1, 60000));
    EXPECT_EQ(s.TabCount(), 13);
    EXPECT_EQ(WindowText(s.Field(ChipField)), "BGA-256");
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Select Yes to attach vacuum cup and reflow nozzle during Process Run and create a custom user prompt.", 2));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Pull out camera  and move back centering fixture to continue.", 3));
    ASSERT_TRUE(SimOk(SimCommand("slide out")));
    // The Vision page keeps a height: the head is asked there before the page opens.
    ASSERT_TRUE(s.WaitPage(kPreset, 4));
    ASSERT_TRUE(s.HoldAction("down", 0.3));
    ASSERT_TRUE(s.WaitPage(kVision, 4));
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Return camera Home to continue.", 5));
    ASSERT_TRUE(SimOk(SimCommand("slide home")));
    ASSERT_TRUE(s.WaitPage(kPreset, 6));
    ASSERT_TRUE(s.HoldAction("down", 6.6));
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 6));
}

TEST(SetupModify, CancelKeepsTheFileAndAChangedHeightAndZoneAreAllThatIsSaved) {
    SetupScenario s("setup_modify");
    std::string path;
    ASSERT_TRUE(s.StartSetup(0, [&] {
        path = s.Program().FilePath("stored.torvik");
        return WriteProcess(path, StoredRemoval());
    }));
    const std::string before = ReadWholeFile(path);
    ProcessRecord original = {};
    ASSERT_TRUE(ReadProcess(path, &original));

    // A changed nozzle height, then Cancel: the file is as it was, and no other is written.
    OpenToNozzlePage(s, path);
    ASSERT_TRUE(s.Push(SetupRadio2));
    s.SetJogDistance(50);
    ASSERT_TRUE(s.Jog(SetupUp, 1));
    ASSERT_TRUE(s.Push(SetupCancel));
    UiBox box;
    ASSERT_TRUE(s.Program().WaitForBox("Cancel", "Are you sure you want to Cancel?", 10000, &box));
    Click(box.Handle, IDYES);
    ASSERT_TRUE(s.WaitSetupClosed());
    EXPECT_EQ(ReadWholeFile(path), before);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(s.Program().FilePath("*.torvik").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "stored.torvik");
    EXPECT_FALSE(FindNextFileA(h, &found)) << found.cFileName;
    FindClose(h);
    // Closing the wizard asks for the head Home before the home screen.
    ASSERT_TRUE(s.HoldTo("Depress Up Action buttons until reflow head stops at Home.", "up", 0.0));
    ASSERT_TRUE(s.WaitHomeScreen());

    // Again: the nozzle height kept, the backstep 20 mils up, the first zone cut short.
    Click(s.Main(), 1001);
    OpenToNozzlePage(s, path);
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Set reflow nozzle height.", 7));
    EXPECT_TRUE(s.Checked(SetupCheck));
    s.SetJogDistance(20);
    ASSERT_TRUE(s.Jog(SetupUp, 1));
    const double backstep = s.Counter();
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Select method of lifting component.", 8));
    EXPECT_TRUE(s.Checked(SetupRadio2));   // raise head, as stored
    ASSERT_TRUE(s.Push(SetupNext));
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", 9));
    SimCommand("mark modify profile");
    ASSERT_TRUE(s.Push(SetupStart));
    ASSERT_TRUE(s.WaitPage("Profile is running.  Select Stop to abort."));
    auto headSetPoints = [] {
        std::vector<std::string> points;
        for (const TranscriptLine& l : FramesOf(TranscriptSince("modify profile"), "in"))
            if (l.Op == 10 && l.Meaning.rfind("set point: loop 3 ", 0) == 0) points.push_back(l.Meaning);
        return points;
    };
    ASSERT_TRUE(WaitUntil([&] { return headSetPoints().size() == 1; }, 15000));
    ASSERT_TRUE(s.Push(SetupCycleAdvance));
    ASSERT_TRUE(WaitUntil([&] { return headSetPoints().size() == 2; }, 15000));
    EXPECT_EQ(headSetPoints()[1], "set point: loop 3 200.0");
    ASSERT_TRUE(s.Push(SetupStart));   // Stop
    ASSERT_TRUE(s.WaitPage("Select Start to begin the profile.", 9, 30000));
    ASSERT_TRUE(s.Push(SetupNext));
    const std::string saved = s.Program().FilePath("modified.torvik");
    ASSERT_TRUE(s.FinishRemoval(saved));
    EXPECT_EQ(ReadWholeFile(path), before);

    ProcessRecord changed = {};
    ASSERT_TRUE(ReadProcess(saved, &changed));
    EXPECT_NEAR(changed.StepTable[9].TaughtHeight, backstep, 0.0005);
    EXPECT_NEAR(changed.StepTable[13].TaughtHeight, backstep, 0.0005);
    EXPECT_GT(changed.StepTable[13].ZoneDurationMs[0], 0u);
    EXPECT_LT(changed.StepTable[13].ZoneDurationMs[0], 20000u);
    // Everything else as it was stored.
    ProcessRecord expected = original;
    std::snprintf(expected.Header.FileName, sizeof expected.Header.FileName, "modified.torvik");
    expected.StepTable[9].TaughtHeight = changed.StepTable[9].TaughtHeight;
    expected.StepTable[13].TaughtHeight = changed.StepTable[13].TaughtHeight;
    expected.StepTable[13].ZoneDurationMs[0] = changed.StepTable[13].ZoneDurationMs[0];
    EXPECT_EQ(std::memcmp(&expected.Header, &changed.Header, sizeof expected.Header), 0);
    for (int i = 0; i < static_cast<int>(ProcessStepCount); ++i) {
        const u8* a = reinterpret_cast<const u8*>(&expected.StepTable[i]);
        const u8* b = reinterpret_cast<const u8*>(&changed.StepTable[i]);
        for (size_t at = 0; at < sizeof(ProcessStep); ++at)
            if (a[at] != b[at]) {
                ADD_FAILURE() << "record " << i << " differs at offset " << at;
                break;
            }
    }
}

}  // namespace
