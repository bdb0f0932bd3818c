// The vision window and its panel against the simulated station: layout, the TV-window calls
// at creation, the lamps as the picture comes and goes, a step's settings loaded, stored and
// restored, trackbars, modulation, the calibration view and the panel's picture buttons.
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <thread>

#include "platform/tvwnd.h"
#include "tests/win/files_dialog_driver.h"
#include "tests/win/vision_fixture.h"
#include "tests/win/vision_images.h"

namespace {

RECT RectIn(HWND window, HWND parent) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// Stays null when the query fills nothing in. The call goes through the library, so a test that
// compares the whole log has to clear it after using this.
HWND PictureWindow() {
    HWND picture = nullptr;
    TvWindowQuery(VisionState.TvWindow, TvPictureWindow, &picture);
    return picture;
}

using VisionPanel = VisionTest;

// Runs first: nothing has been kept as the panel's defaults yet. Focus and zoom 0 lie outside
// the camera's range: it gets the nearest it allows, the trackbars' minimum (4096 and 5120).
TEST_F(VisionPanel, RestoreDefaultsBeforeAnyStepSendsTheLowestFocusAndZoom) {
    Press(IdRestoreDefaults);
    // Each packet carries its position as four hex digits, one per byte, highest first: 01 00 00
    // 00 after 48 is focus 0x1000 = 4096, and 01 04 00 00 after 47 is zoom 0x1400 = 5120.
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 48 01 00 00 00 FF", "81 01 04 47 01 04 00 00 FF"}));
    EXPECT_EQ(Position(PanelFocus), 4096);
    EXPECT_EQ(Position(PanelZoom), 5120);
    EXPECT_EQ(LampOutputs(), "00 00");
    ExpectNoBox();
}

TEST_F(VisionPanel, TheWindowSplitsIntoPanelAndAFourByThreePictureWithItsEighteenControls) {
    EXPECT_EQ(Describe(RectIn(Panel(), Vision)), "0,0 200x600");
    EXPECT_EQ(Describe(RectIn(VisionState.VideoWindowHandle, Vision)), "200,0 800x600");
    HWND picture = PictureWindow();
    ASSERT_NE(picture, (HWND)nullptr);
    EXPECT_EQ(GetParent(picture), VisionState.VideoWindowHandle);
    EXPECT_EQ(Describe(RectIn(picture, VisionState.VideoWindowHandle)), "0,0 800x600");
    char cls[64];
    GetClassNameA(Panel(), cls, sizeof cls);
    EXPECT_STREQ(cls, "CameraClass");
    GetClassNameA(VisionState.VideoWindowHandle, cls, sizeof cls);
    EXPECT_STREQ(cls, "VideoWindowClass");

    struct Expected {
        PanelControl c;
        int id;
        const char* text;
    };
    const Expected controls[] = {
        {PanelTitle, 0, "Vision Control Panel"}, {PanelLightingGroup, 0, "Lighting Control"},
        {PanelTopLampText, 0, "Top Lamp"}, {PanelTopLamp, 2104, ""}, {PanelBottomLampText, 0, "Bottom Lamp"},
        {PanelBottomLamp, 2103, ""}, {PanelTopModulation, 2108, "Top Light Modulation"},
        {PanelBottomModulation, 2110, "Bottom Lightd Modulation"}, {PanelModulationText, 0, "Modulation Frequency"},
        {PanelModulationFrequency, 2109, ""}, {PanelCameraGroup, 0, "Camera Control"}, {PanelFocusText, 0, "Focus"},
        {PanelFocus, 2101, ""}, {PanelZoomText, 0, "Zoom"}, {PanelZoom, 2102, ""},
        {PanelRestoreDefaults, 2105, "Restore Defaults"}, {PanelSaveImage, 2106, "Save Image"},
        {PanelCopyImage, 2107, "Copy Image"},
    };
    for (const Expected& e : controls) {
        HWND h = Control(e.c);
        ASSERT_NE(h, (HWND)nullptr) << e.text;
        // An id of 0 in the table means that the control's id is not checked, only its existence
        // and text.
        if (e.id) {
            EXPECT_EQ(GetDlgCtrlID(h), e.id) << e.text;
        }
        char text[64];
        GetWindowTextA(h, text, sizeof text);
        EXPECT_STREQ(text, e.text);
    }
    // Positions of a few, as the panel's arithmetic gives them (W 200 less the dialog frame).
    RECT client;
    GetClientRect(Panel(), &client);
    const int w = client.right, h = client.bottom, c = AppWindows.GuiCharHeight;
    EXPECT_EQ(Describe(RectIn(Control(PanelTitle), Panel())),
              Describe({w / 8, h / 32, w / 8 + 3 * w / 4, h / 32 + c}));
    // The divisions truncate from left to right, so their order must match the panel's. With a
    // character height of 16, 5 * c / 3 is 26, the button's height, and halving that gives 13, its
    // distance below 7/8 of the panel.
    EXPECT_EQ(Describe(RectIn(Control(PanelSaveImage), Panel())),
              Describe({w / 8, 7 * h / 8 + 5 * c / 3 / 2, w / 8 + 3 * w / 8, 7 * h / 8 + 5 * c / 3 / 2 + 5 * c / 3}));
    EXPECT_EQ(GetParent(Control(PanelFocusText)), Control(PanelCameraGroup));
    EXPECT_EQ(GetParent(Control(PanelTopLampText)), Control(PanelLightingGroup));
    // A trackbar sends WM_HSCROLL to its parent, so the trackbars belong to the panel itself,
    // while the plain labels may sit inside the group boxes.
    EXPECT_EQ(GetParent(Control(PanelFocus)), Panel());
    // Ranges.
    EXPECT_EQ(SendMessageA(Control(PanelFocus), TBM_GETRANGEMIN, 0, 0), 4096);
    EXPECT_EQ(SendMessageA(Control(PanelFocus), TBM_GETRANGEMAX, 0, 0), 49152);
    EXPECT_EQ(SendMessageA(Control(PanelZoom), TBM_GETRANGEMIN, 0, 0), 5120);
    EXPECT_EQ(SendMessageA(Control(PanelZoom), TBM_GETRANGEMAX, 0, 0), 16384);
    EXPECT_EQ(SendMessageA(Control(PanelTopLamp), TBM_GETRANGEMAX, 0, 0), 255);
}

// The log of the suite's vision window, made with inputs of kinds 3 and 2.
TEST_F(VisionPanel, TheTvWindowIsOpenedShownAndGivenTheFirstSvideoInput) {
    // Reads the log from its very start, so this has to run before the tests that clear it. Input
    // 0 is of kind 3 and is taken with standard 0 for the time being; input 1 is of kind 2,
    // replaces it and gets no standard.
    std::vector<std::string> log = TvLogLines();
    ASSERT_GE(log.size(), 8u);
    const std::vector<std::string> expected = {
        "open 32769 0 33536 0 -> 1",
        "create 1 \"Hauppauge\" 50000000 0 0 800 600 parent 0",
        "query 1 inputs {-1, 0} -> 2",
        "query 1 kind 0 -> 3",
        "set 1 input 0",
        "set 1 standard 0",
        "query 1 kind 1 -> 2",
        "set 1 input 1",
    };
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8), expected);
}

// Another vision window per case, closed again; the suite's window is left as it was.
TEST_F(VisionPanel, InputSelectionTakesTheFirstKindTwoElseTheLastKindThree) {
    struct Case {
        const char* kinds;
        std::vector<std::string> sets;
    };
    // In "1,2,3,2" kind 1 is passed over and input 1 ends the search, so inputs 2 and 3 are not
    // selected. In "3,1,3" inputs 0 and 2 are selected in turn, each with standard 0, and the last
    // one stays. Kinds 1 and 4 select nothing.
    const Case cases[] = {
        {"1,2,3,2", {"set 2 input 1"}},
        {"3,1,3", {"set 2 input 0", "set 2 standard 0", "set 2 input 2", "set 2 standard 0"}},
        {"1,4", {}},
        {"", {}},
    };
    // Creating another vision window overwrites this shared record and the panel handle. Without
    // the copies, Panel() and Control() would give the later tests handles of destroyed windows.
    VisionStateRecord saved = VisionState;
    HWND savedPanel = AppWindows.VisionPanelHandle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        SetEnvironmentVariableA("TORVIK_TVWND_INPUTS", c.kinds);
        ClearTvLog();
        HWND other = CreateWindowExA(0, "VisionWindowClass", "", WS_CHILD, 0, 0, 400, 300, Host, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(other, (HWND)nullptr);
        // Destroyed before the log is read, so that the close is its last line. The closed window
        // gives up its number, which is why each case logs as 2 while the suite's window keeps 1.
        DestroyWindow(other);
        std::vector<std::string> sets;
        for (const std::string& l : TvLogLines())
            if (l.rfind("set ", 0) == 0) sets.push_back(l);
        EXPECT_EQ(sets, c.sets);
        EXPECT_EQ(TvLogLines().back(), "close 2");
    }
    SetEnvironmentVariableA("TORVIK_TVWND_INPUTS", "3,2");
    VisionState = saved;
    AppWindows.VisionPanelHandle = savedPanel;
}

TEST_F(VisionPanel, ShowingSwitchesLampsOnAtThePanelsLevelsAndTheRadiosAndProfileFollow) {
    MoveTrackbar(PanelTopLamp, 64);
    MoveTrackbar(PanelBottomLamp, 192);
    // BM_SETCHECK does not notify the panel, so the box found unchecked further down can only have
    // been cleared by the showing of the window.
    SendMessageA(Control(PanelTopModulation), BM_SETCHECK, BST_CHECKED, 0);
    ShowVision(true);
    EXPECT_EQ(LampOutputs(), LampBytes(64 / 255.0f, 192 / 255.0f));
    EXPECT_EQ(SendMessageA(AppWindows.VisionRadioHandle, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(AppWindows.ProfileRadioHandle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowVisible(AppWindows.ProfileWindowHandle));
    EXPECT_EQ(SendMessageA(Control(PanelTopModulation), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    ShowVision(false);
    EXPECT_EQ(LampOutputs(), "00 00");
    EXPECT_EQ(SendMessageA(AppWindows.ProfileRadioHandle, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(AppWindows.VisionRadioHandle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowVisible(AppWindows.ProfileWindowHandle));
    EXPECT_FALSE(IsWindowVisible(AppWindows.ProfileClWindowHandle));
    ExpectNoBox();
}

TEST_F(VisionPanel, DuringACalibrationViewThePlaceholderGivesWayAndTheLampsStayAsTheyAre) {
    // The flag and the two windows are put in the state of a calibration view by hand before the
    // vision window shows; what is visible after hiding it again depends on them.
    AppState.CalViewActive = 1;
    ShowWindow(AppWindows.ProfileClWindowHandle, SW_SHOW);
    ShowWindow(AppWindows.ProfileWindowHandle, SW_HIDE);
    ShowVision(true);
    EXPECT_FALSE(IsWindowVisible(AppWindows.ProfileClWindowHandle));
    ShowVision(false);
    EXPECT_TRUE(IsWindowVisible(AppWindows.ProfileClWindowHandle));
    EXPECT_FALSE(IsWindowVisible(AppWindows.ProfileWindowHandle));
    // Covers the whole test, so neither the showing nor the hiding may have sent a lamp command,
    // not even one that repeats the present levels.
    EXPECT_TRUE(AnalogWrites().empty());
    AppState.CalViewActive = 0;
    ShowWindow(AppWindows.ProfileClWindowHandle, SW_HIDE);
    ShowWindow(AppWindows.ProfileWindowHandle, SW_SHOW);
}

TEST_F(VisionPanel, AStepsSettingsAreAppliedShownStoredAndKeptAsTheDefaults) {
    ProcessStep step = CameraStep(0.5f, 0.25f, 30000.0f, 10000.0f);
    // A wParam of 1 also keeps the step as the defaults for Restore Defaults; the load further
    // down passes 0 and leaves them alone.
    SendMessageA(Vision, MsgLoadVisionSettings, 1, reinterpret_cast<LPARAM>(&step));
    EXPECT_TRUE(IsWindowVisible(Vision));
    // Levels are scaled by 255 and cut to whole positions: 0.5 gives 127.5 and so 127, 0.25 gives
    // 63.75 and so 63.
    EXPECT_EQ(Position(PanelTopLamp), 127);
    EXPECT_EQ(Position(PanelBottomLamp), 63);
    // Later tests that move this trackbar set it back to 136 for the tests after them.
    EXPECT_EQ(Position(PanelModulationFrequency), 136);
    EXPECT_EQ(LampOutputs(), LampBytes(127 / 255.0f, 63 / 255.0f));
    // Focus, then zoom half a second later.
    std::vector<TranscriptLine> packets;
    for (const TranscriptLine& l : Requests())
        if (l.Op == 13) packets.push_back(l);
    ASSERT_EQ(packets.size(), 2u);
    // 30000 is 0x7530, sent as 07 05 03 00; the zoom 10000 is 0x2710, sent as 02 07 01 00.
    EXPECT_EQ(packets[0].Meaning, "camera: 81 01 04 48 07 05 03 00 FF");
    EXPECT_EQ(packets[1].Meaning, "camera: 81 01 04 47 02 07 01 00 FF");
    EXPECT_GE(packets[1].T - packets[0].T, 0.45);

    // Starts at -1, which no trackbar can yield, so a field that was not stored shows up.
    ProcessStep stored = CameraStep(-1, -1, -1, -1);
    SendMessageA(Vision, MsgStoreVisionSettings, 0, reinterpret_cast<LPARAM>(&stored));
    // The stored level comes from the trackbar, not from the loaded step: 0.5 returns as 127 /
    // 255, about 0.498. Focus and zoom are whole positions within range and return exactly.
    EXPECT_EQ(stored.TopLampLevel, 127 / 255.0f);
    EXPECT_EQ(stored.BottomLampLevel, 63 / 255.0f);
    EXPECT_EQ(stored.CameraFocus, 30000.0f);
    EXPECT_EQ(stored.CameraZoom, 10000.0f);

    // A load without keeping leaves the defaults; Restore Defaults brings the kept step back.
    ProcessStep other = CameraStep(1.0f, 0.0f, 4096.0f, 16384.0f);
    SendMessageA(Vision, MsgLoadVisionSettings, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(Position(PanelTopLamp), 255);
    SendMessageA(Control(PanelBottomModulation), BM_SETCHECK, BST_CHECKED, 0);
    // Marks the transcript here, so that the packets of the two loads above stay out of the
    // comparison.
    SimCommand("mark restore");
    Press(IdRestoreDefaults);
    EXPECT_EQ(Position(PanelTopLamp), 127);
    EXPECT_EQ(Position(PanelFocus), 30000);
    EXPECT_EQ(Position(PanelZoom), 10000);
    EXPECT_EQ(SendMessageA(Control(PanelBottomModulation), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    std::vector<std::string> restored;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("restore"), "in"))
        if (l.Op == 13) restored.push_back(l.Meaning);
    EXPECT_EQ(restored, (std::vector<std::string>{"camera: 81 01 04 48 07 05 03 00 FF", "camera: 81 01 04 47 02 07 01 00 FF"}));
    ExpectNoBox();
}

// Values from a damaged file reach the camera only as positions within its range.
TEST_F(VisionPanel, StepValuesOutsideTheRangesAreHeldToThem) {
    // A NaN fails every ordered comparison, so a clamp made of plain comparisons could let it
    // through; here it must end at the minimum, 0 for the lamp and 5120 for the zoom. The level
    // 2.0 stops at 255, and the focus 1.0e9 at 49152 = 0xC000.
    ProcessStep step = CameraStep(2.0f, std::nanf(""), 1.0e9f, std::nanf(""));
    SendMessageA(Vision, MsgLoadVisionSettings, 0, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(Position(PanelTopLamp), 255);
    EXPECT_EQ(Position(PanelBottomLamp), 0);
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 48 0C 00 00 00 FF", "81 01 04 47 01 04 00 00 FF"}));
}

TEST_F(VisionPanel, FocusAndZoomGoWhenLetGoAndTheLampsFollowTheDrag) {
    MoveTrackbar(PanelFocus, 12345, false);
    MoveTrackbar(PanelZoom, 9000, false);
    EXPECT_TRUE(CameraPackets().empty());
    MoveTrackbar(PanelTopLamp, 100, false);
    // Compares the top lamp's two digits alone, since the bottom lamp still has whatever level an
    // earlier test left.
    EXPECT_EQ(LampOutputs().substr(0, 2), LampBytes(100 / 255.0f, 0).substr(0, 2));
    MoveTrackbar(PanelFocus, 12345);
    MoveTrackbar(PanelZoom, 9000);
    // 12345 is 0x3039 and 9000 is 0x2328. One packet each also shows that the earlier drags left
    // nothing waiting to be sent.
    EXPECT_EQ(CameraPackets(), (std::vector<std::string>{"81 01 04 48 03 00 03 09 FF", "81 01 04 47 02 03 02 08 FF"}));
    EXPECT_NE(SimCommand("get camera").find("zoom=9000"), std::string::npos);
    MoveTrackbar(PanelBottomLamp, 200);
    EXPECT_EQ(LampOutputs(), LampBytes(100 / 255.0f, 200 / 255.0f));
    ExpectNoBox();
}

// With both boxes checked and the fastest period, the lamps blink in opposite phases.
TEST_F(VisionPanel, ModulationBlinksTheTwoLampsInOppositePhases) {
    MoveTrackbar(PanelTopLamp, 255);
    MoveTrackbar(PanelBottomLamp, 255);
    MoveTrackbar(PanelModulationFrequency, 0);   // 500 ms
    SimCommand("mark blink");
    // No click reaches the panel this way, so the blinking has to come from the modulation timer
    // finding the boxes checked.
    SendMessageA(Control(PanelTopModulation), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Control(PanelBottomModulation), BM_SETCHECK, BST_CHECKED, 0);
    auto writes = [] {
        std::vector<TranscriptLine> out;
        for (const TranscriptLine& l : FramesOf(TranscriptSince("blink"), "in"))
            if (l.Op == 8) out.push_back(l);
        return out;
    };
    ASSERT_TRUE(PumpUntil([&] { return writes().size() >= 8; }, 6000)) << writes().size();
    UncheckModulation();
    std::vector<TranscriptLine> w = writes();
    // Two writes a tick: after the second of each, one lamp is dark and the other lit.
    std::vector<std::string> states;
    std::vector<double> ticks;
    // Takes the second write of the first three ticks, at indexes 1, 3 and 5. The eight writes
    // awaited above are enough for them, and writes that follow the unchecking are not looked at.
    for (size_t i = 1; i + 1 < w.size() && states.size() < 3; i += 2) {
        // The text ends with the five output bytes, such as "00 FF 00 00 00": ten digits and four
        // spaces make 14 characters, and the first five of those are the two lamps.
        states.push_back(w[i].Meaning.substr(w[i].Meaning.size() - 14, 5));
        ticks.push_back(w[i].T);
    }
    ASSERT_EQ(states.size(), 3u);
    // The phase in which the blinking starts is not fixed, so either lamp may be the dark one
    // first; what counts is that the states alternate.
    EXPECT_TRUE(states[0] == "00 FF" || states[0] == "FF 00") << states[0];
    EXPECT_NE(states[0], states[1]);
    EXPECT_EQ(states[0], states[2]);
    EXPECT_NEAR(ticks[1] - ticks[0], 0.5, 0.15);
    MoveTrackbar(PanelModulationFrequency, 136);
}

// A box unchecked while its lamp is in the dark phase gives the lamp back its trackbar's level,
// for each lamp; the blinking then stops.
TEST_F(VisionPanel, UncheckingModulationInTheDarkPhaseLightsTheLampAgain) {
    MoveTrackbar(PanelTopLamp, 255);
    MoveTrackbar(PanelBottomLamp, 128);
    MoveTrackbar(PanelModulationFrequency, 0);   // 500 ms
    struct Case { PanelControl box; const char* dark; };
    for (const Case& c : {Case{PanelTopModulation, "00 80"}, Case{PanelBottomModulation, "FF 00"}}) {
        // BM_CLICK toggles the box and also notifies the panel, as a user's click does;
        // BM_SETCHECK would leave out the notification that the unchecking needs.
        SendMessageA(Control(c.box), BM_CLICK, 0, 0);
        ASSERT_EQ(SendMessageA(Control(c.box), BM_GETCHECK, 0, 0), BST_CHECKED);
        // Waits for the dark phase on purpose: unchecked in the lit phase, the lamp would show its
        // level anyway and the test would prove nothing. The other lamp keeps its own level, 80 or
        // FF.
        ASSERT_TRUE(PumpUntil([&] { return LampOutputs() == c.dark; }, 5000)) << LampOutputs();
        SendMessageA(Control(c.box), BM_CLICK, 0, 0);
        ASSERT_EQ(SendMessageA(Control(c.box), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(LampOutputs(), "FF 80") << "the lamp stays dark while its trackbar shows it lit";
        // Two more ticks of the modulation timer leave it lit.
        int flips = 0;
        // The phase goes on changing with the boxes unchecked, so its changes count the timer's
        // ticks. Two of them pass through both phases, including the one that would darken the
        // lamp.
        u32 phase = VisionState.ModulationPhase;
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (VisionState.ModulationPhase != phase) phase = VisionState.ModulationPhase, ++flips;
                return flips >= 2;
            },
            5000));
        EXPECT_EQ(LampOutputs(), "FF 80");
    }
    MoveTrackbar(PanelModulationFrequency, 136);
    ExpectNoBox();
}

TEST_F(VisionPanel, TheWizardsHideAndShowAllEighteenControls) {
    SendMessageA(Panel(), MsgHidePanelControls, 0, 0);
    for (HWND c : VisionState.PanelControls) EXPECT_FALSE(IsWindowVisible(c));
    SendMessageA(Panel(), MsgShowPanelControls, 0, 0);
    // IsWindowVisible also needs the parent windows visible, so the vision window is shown before
    // the controls are checked.
    ShowVision(true);
    for (HWND c : VisionState.PanelControls) EXPECT_TRUE(IsWindowVisible(c));
}

TEST_F(VisionPanel, CopyImageCopiesThePictureWindowUprightThroughTheLibrary) {
    ShowVision(true);
    // Cleared after the showing, so that the log holds just the two calls of the copy.
    ClearTvLog();
    Press(IdCopyImage);
    EXPECT_EQ(TvLogLines(), (std::vector<std::string>{"query 1 picture-window -> window",
                                                      "set 1 copy {0, 0, 800, 600, 0, 0} -> 0"}));
    RgbImage copy = ClipboardImage();
    ASSERT_EQ(copy.Width, 800);
    ASSERT_EQ(copy.Height, 600);
    EXPECT_EQ(CompareWithPicture(copy, {0, 0, 800, 600}), "");
}

TEST_F(VisionPanel, SaveImageAsksThroughTheLibraryAndWritesAnUprightJpeg) {
    ShowVision(true);
    std::string folder = HostScratchFolder("vision-save");
    std::string path = folder + "\\picture.jpg";
    ClearTvLog();
    SeenDialog seen;
    // Started before the press, because Press does not return until the dialog is closed, and this
    // thread could not drive it meanwhile. When no dialog is ready within 10 s, seen stays empty
    // and the caption check fails. It is read only after the join.
    std::thread driver([&] {
        HWND dialog = WaitForReadyFileDialog(10000);
        if (!dialog) return;
        seen = DescribeFileDialog(dialog);
        AcceptFileDialog(dialog, path);
    });
    Press(IdSaveImage);
    driver.join();
    EXPECT_EQ(seen.Caption, "Save Image As...");
    EXPECT_EQ(seen.FileName, ".jpg");
    std::vector<std::string> log = TvLogLines();
    ASSERT_FALSE(log.empty());
    std::string all;
    for (const std::string& l : log) all += l + " | ";
    SCOPED_TRACE(all);
    EXPECT_EQ(log[0], "query 1 save \".jpg\" 255 \"Save Image As...\" 255 12 0 32 0 2 0");
    RgbImage saved = DecodeJpeg(path);
    ASSERT_EQ(saved.Width, PictureWidth);
    // The file has the picture's own size, whereas the clipboard copy has that of the picture
    // window.
    ASSERT_EQ(saved.Height, PictureHeight);
    EXPECT_EQ(CompareWithPicture(saved, {0, 0, PictureWidth, PictureHeight}), "");
}

TEST_F(VisionPanel, TheLiveFrameMoves) {
    TvFrameRecord first = {}, later = {};
    ASSERT_EQ(TvWindowSet(VisionState.TvWindow, TvGrabFrame, &first), 0u);
    // The number is copied out before the frame is released, and the loop below likewise reads its
    // frame between grab and release.
    uint32_t n0 = static_cast<uint32_t>(first.Words[0]);
    TvWindowSet(VisionState.TvWindow, TvReleaseFrame, &first);
    ASSERT_TRUE(PumpUntil(
        [&] {
            TvWindowSet(VisionState.TvWindow, TvGrabFrame, &later);
            bool moved = later.Words[0] >= n0 + 5;
            TvWindowSet(VisionState.TvWindow, TvReleaseFrame, &later);
            return moved;
        },
        3000));
}

// Frames follow the clock whether the picture shows or not; hidden, the picture stops its frame
// timer (the program idles with the vision window hidden), and it starts it again once shown.
HWND watched;
// Global, like the window above it, because a hook procedure gets no pointer to data of the test's
// own.
int timerMessages;

// Runs as this thread takes messages from its queue, so ticks are counted only while something
// pumps.
LRESULT CALLBACK CountTimerMessages(int code, WPARAM w, LPARAM l) {
    const MSG* m = reinterpret_cast<const MSG*>(l);
    if (code == HC_ACTION && m->hwnd == watched && m->message == WM_TIMER) ++timerMessages;
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(VisionPanel, AHiddenPictureTimesNoFramesAndStillMovesOn) {
    HWND picture = PictureWindow();
    ASSERT_NE(picture, nullptr);
    watched = picture;
    timerMessages = 0;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, CountTimerMessages, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    auto frame = [] {
        TvFrameRecord r = {};
        TvWindowSet(VisionState.TvWindow, TvGrabFrame, &r);
        const uint32_t n = static_cast<uint32_t>(r.Words[0]);
        TvWindowSet(VisionState.TvWindow, TvReleaseFrame, &r);
        return n;
    };
    ShowVision(true);
    EXPECT_TRUE(PumpUntil([] { return timerMessages >= 3; }, 3000)) << "the shown picture times no frames";

    ShowVision(false);
    ASSERT_FALSE(IsWindowVisible(picture));
    // The first tick after the hide stops the timer; from then on, ten frames' time brings no
    // tick, and the grabbed frame has moved on by the clock.
    ASSERT_TRUE(PumpUntil([&] { return timerMessages >= 4; }, 3000));
    const int ticks = timerMessages;
    const uint32_t hidden = frame();
    // Grabs ask the library directly and need no tick, so the frame number can advance by ten
    // while the tick count below stays where it was.
    EXPECT_TRUE(PumpUntil([&] { return frame() >= hidden + 10; }, 3000));
    EXPECT_EQ(timerMessages, ticks) << "the hidden picture still times its frames";

    ShowVision(true);
    EXPECT_TRUE(PumpUntil([&] { return timerMessages >= ticks + 3; }, 3000)) << "shown again, no frames are timed";
    UnhookWindowsHookEx(hook);
}

}  // namespace
