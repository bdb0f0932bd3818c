// The profile window without a station: the zones copied into and out of a step, Paste from
// the curve clipboard, Export then Import through the menu commands, a profile dropped from
// one window onto another, and the calibration placeholder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "base/app_state.h"
#include "base/messages.h"
#include "base/users.h"
#include "profile/calibration_banner.h"
#include "profile/display_defaults.h"
#include "profile/profile_window.h"
#include "profile/profile_settings.h"
#include "profile/run_engine.h"
#include "resources/app_ids.h"
#include "tests/tools/win/settings_registry.h"
#include "tests/win/files_dialog_driver.h"

namespace {

// Sends messages to live profile and placeholder windows in this process, then checks the window's
// state, the sample tables and the stored curve options directly. The window classes and the main
// window are made once for the suite, while each test gets a fresh profile window with the curve
// clipboard and main sample table zeroed, because those outlive a window. Messages are sent rather
// than posted, so their handling is over before the next line checks it. A command that opens a
// box or file dialog blocks the test thread until it closes, so a second thread answers it and is
// joined before the results are read.
void Register(const char* name, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    // Reserves one pointer-sized slot in each window; without it SetWindowLongPtr at index 0 would
    // fail for a window procedure that keeps a pointer there.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

class ProfileWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppWindows.ResourceModule = GetModuleHandleA(nullptr);
        AppWindows.MainWindowHandle = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700,
                                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        Register("ProfileWindowClass", ProfileWindowProc);
        Register("ProfileClWindowClass", ProfileClWindowProc);
    }
    void SetUp() override {
        std::memset(&ClipboardCurve, 0, sizeof ClipboardCurve);
        std::memset(ProfileRunState.MainSampleTable, 0, sizeof ProfileRunState.MainSampleTable);
        CreateMainProfileWindow();
    }
    void CreateMainProfileWindow() {
        AppWindows.ProfileWindowHandle = nullptr;
        main_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ProfileWindowClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500,
                                nullptr, nullptr, AppWindows.ResourceModule, nullptr);
        ASSERT_NE(main_, nullptr);
        AppWindows.ProfileWindowHandle = main_;
        state_ = GetProfileWindowState(main_);
        ASSERT_NE(state_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(main_);
        AppWindows.ProfileWindowHandle = nullptr;
    }

    // Sends a command to the main window while a helper answers its boxes; what they showed.
    std::vector<SeenBox> CommandAnsweringBoxes(WORD id) {
        std::atomic<bool> done{false};
        std::vector<SeenBox> boxes;
        // Started before the message is sent, since SendMessageA does not return while a modal box
        // is open.
        std::thread helper([&] { boxes = AnswerBoxesUntil(done, 20000); });
        SendMessageA(main_, WM_COMMAND, id, 0);
        // Tells the helper that no more boxes will come. The join after it is what makes reading
        // the vector safe, as the helper assigns it only when it finishes.
        done = true;
        helper.join();
        return boxes;
    }

    HWND main_ = nullptr;
    ProfileWindowState* state_ = nullptr;
};

TEST_F(ProfileWindowTest, ZonesGoIntoAndComeOutOfAStep) {
    ProcessStep step{};
    const u32 seconds[6] = {10, 20, 30, 40, 50, 60};
    for (int z = 0; z < 6; ++z) {
        step.ZoneDurationMs[z] = seconds[z] * 1000;
        // Zone 2 gets a preheat setpoint of -300, the switched-off value, while its head setpoint
        // stays an ordinary 152.
        step.ZoneSetpoint[z] = {z == 2 ? -300.0f : 100.0f + z, 150.0f + z};
        step.ZoneMode[z] = 0x200 + z;
    }
    SendMessageA(main_, MsgLoadZones, reinterpret_cast<WPARAM>(&step), 0);
    // Ends are running sums of the durations: 10 + 20 + 30 + 40 + 50 s gives 150000. The last zone
    // ignores its 60 s and gets a fixed 5 s, so it ends at 155000 and not at 210000.
    const u32 ends[6] = {10000, 30000, 60000, 100000, 150000, 155000};
    for (int z = 0; z < 6; ++z) {
        EXPECT_EQ(state_->Zones[z].EndMs, ends[z]) << "zone " << z;
        EXPECT_EQ(state_->Zones[z].StartMs, z ? ends[z - 1] : 0u) << "zone " << z;
    }
    EXPECT_EQ(state_->Zones[2].PreheatSetpoint, -300.0f);
    // Loading also replaces the last zone's setpoints, which the step gave as 105 and 155, with
    // -300 for both heaters.
    EXPECT_EQ(state_->Zones[5].PreheatSetpoint, -300.0f);
    EXPECT_EQ(state_->Zones[5].HeadSetpoint, -300.0f);

    ProcessStep stored{};
    SendMessageA(main_, MsgStoreZones, reinterpret_cast<WPARAM>(&stored), 0);
    // Only the first five zones survive the round trip unchanged; the sixth comes back with the 5
    // s it was given on loading, checked below.
    for (int z = 0; z < 5; ++z) {
        EXPECT_EQ(stored.ZoneDurationMs[z], step.ZoneDurationMs[z]) << "zone " << z;
        EXPECT_EQ(stored.ZoneMode[z], step.ZoneMode[z]) << "zone " << z;
        EXPECT_EQ(stored.ZoneSetpoint[z].HeadSetpoint, step.ZoneSetpoint[z].HeadSetpoint) << "zone " << z;
    }
    EXPECT_EQ(stored.ZoneDurationMs[5], 5000u);
}

TEST_F(ProfileWindowTest, StoppedTwiceKeepsTheFirstEndTime) {
    // Zero means no end time yet. The first stop stamps it, and 1234 then stands in for a stamp
    // that a second stop must leave alone.
    state_->EndTime = 0;
    SendMessageA(main_, MsgProfileStopped, 0, 0);
    EXPECT_GT(state_->EndTime, 0);
    state_->EndTime = 1234;
    SendMessageA(main_, MsgProfileStopped, 0, 0);
    EXPECT_EQ(state_->EndTime, 1234);
    EXPECT_EQ(state_->Running, 0u);
}

// A run started again clears the measured columns (the pasted ones stay) and stamps its start
// again; Clear empties the whole table and forgets the pasted curves.
TEST_F(ProfileWindowTest, StartAgainAndClear) {
    ProfileSample* rows = ProfileRunState.MainSampleTable;
    for (u32 i = 0; i < 10; ++i) {
        rows[i].TickMs = 1000 + i;
        rows[i].UserTickMs[0] = 77;
        // Fills every column so that the restart has to tell them apart: 0 to 6 are measured and
        // get cleared, 7 and up are pasted and stay.
        for (u32 k = 0; k < CurveCount; ++k) rows[i].Value[k] = 50.0f;
    }
    state_->Curves[7].InUse = state_->Curves[7].Visible = 1;
    ProcessStep step{};
    SendMessageA(main_, MsgStartProfileRun, reinterpret_cast<WPARAM>(&step), 0);
    EXPECT_EQ(state_->Running, 1u);
    EXPECT_GT(state_->StartTime, 0);
    // Small known times make the restart visible: the start must be stamped anew, above 5, and the
    // old end of 9 must go back to 0.
    state_->StartTime = 5;
    state_->EndTime = 9;
    SendMessageA(main_, MsgStartProfileRun, reinterpret_cast<WPARAM>(&step), 0);
    EXPECT_GT(state_->StartTime, 5);
    EXPECT_EQ(state_->EndTime, 0);
    EXPECT_EQ(ProfileRunState.CurrentZone, -1);
    EXPECT_EQ(rows[3].TickMs, 0u);
    EXPECT_EQ(rows[3].Value[6], 0.0f);
    EXPECT_EQ(rows[3].Value[7], 50.0f);
    EXPECT_EQ(rows[3].UserTickMs[0], 77u);
    SendMessageA(main_, MsgProfileStopped, 0, 0);   // before its first tick
    ProfileRunState.CurrentZone = ClosingZone;

    SendMessageA(main_, MsgClearProfile, 0, 0);
    EXPECT_EQ(rows[3].Value[7], 0.0f);
    EXPECT_EQ(rows[3].UserTickMs[0], 0u);
    EXPECT_EQ(state_->Curves[7].InUse, 0u);
    EXPECT_EQ(state_->StartTime, 0);
    // Clear must reach the stored curve options as well as the window's state, so they are read
    // back here.
    CurveOption stored[CurveCount];
    ASSERT_EQ(ReadCurveOptions(stored), 1u);
    EXPECT_EQ(stored[7].InUse, 0u);
    EXPECT_EQ(stored[7].Visible, 0u);
}

// Names that fill their 16 bytes, followed by colours whose bytes read as letters: a reader that
// ran past the field would take "NNN...NAAAA..." for the name.
TEST_F(ProfileWindowTest, CurveNamesFromTheRegistryEndInsideTheirField) {
    CurveOption planted[CurveCount];
    for (u32 c = 0; c < CurveCount; ++c) {
        std::memset(planted[c].Name, 'N' + c % 3, sizeof planted[c].Name);
        planted[c].Colour = 0x41414141;
        planted[c].PenStyle = 0;
        planted[c].Width = 1;
        planted[c].Measured = planted[c].InUse = planted[c].Visible = 1;
    }
    std::memcpy(planted[4].Name, "TC3", 4);   // a name that is ended stays as it is
    const RawValue before = RawRead("CurveOptions");
    ASSERT_TRUE(WriteSetting("CurveOptions", planted, sizeof planted));

    CurveOption read[CurveCount];
    ASSERT_EQ(ReadCurveOptions(read), 1u);
    for (u32 c = 0; c < CurveCount; ++c) {
        if (c == 4) continue;
        EXPECT_EQ(std::string(read[c].Name), std::string(15, static_cast<char>('N' + c % 3))) << c;
        EXPECT_EQ(read[c].Colour, 0x41414141u) << c;
    }
    EXPECT_STREQ(read[4].Name, "TC3");
    // The main profile window takes its curves from there.
    DestroyWindow(main_);
    ASSERT_NO_FATAL_FAILURE(CreateMainProfileWindow());
    EXPECT_EQ(std::string(state_->Curves[0].Name), std::string(15, 'N'));
    if (before.Present) WriteSetting("CurveOptions", before.Bytes.data(), static_cast<DWORD>(before.Bytes.size()));
    else DeleteSetting("CurveOptions");
}

// A pen no window sets (style 5, width 0 or 9) in the setting would go into every profile the
// window saves, and no profile file with it can be opened again: such options give way to the
// defaults.
TEST_F(ProfileWindowTest, CurveOptionsWithAPenNoWindowSetsAreNotTaken) {
    const RawValue before = RawRead("CurveOptions");
    struct { u32 style, width; } pens[] = {{MaxPenStyle + 1, 1}, {0, 0}, {0, MaxPenWidth + 5}};
    for (auto pen : pens) {
        CurveOption planted[CurveCount];
        SetDefaultCurveOptions(planted);
        planted[3].PenStyle = pen.style;
        planted[3].Width = pen.width;
        ASSERT_TRUE(WriteSetting("CurveOptions", planted, sizeof planted));
        CurveOption read[CurveCount];
        EXPECT_EQ(ReadCurveOptions(read), 0u) << pen.style << " " << pen.width;
        DestroyWindow(main_);
        ASSERT_NO_FATAL_FAILURE(CreateMainProfileWindow());
        for (u32 c = 0; c < CurveCount; ++c)
            EXPECT_TRUE(state_->Curves[c].PenStyle <= MaxPenStyle && state_->Curves[c].Width >= MinPenWidth &&
                        state_->Curves[c].Width <= MaxPenWidth)
                << c;
    }
    // A pen at the edge of the range is one a window sets.
    CurveOption edge[CurveCount];
    SetDefaultCurveOptions(edge);
    edge[3].PenStyle = MaxPenStyle;
    edge[3].Width = MaxPenWidth;
    ASSERT_TRUE(WriteSetting("CurveOptions", edge, sizeof edge));
    CurveOption read[CurveCount];
    EXPECT_EQ(ReadCurveOptions(read), 1u);
    EXPECT_EQ(read[3].PenStyle, MaxPenStyle);
    if (before.Present) WriteSetting("CurveOptions", before.Bytes.data(), static_cast<DWORD>(before.Bytes.size()));
    else DeleteSetting("CurveOptions");
}

// "LineOptions" pens go to CreatePen on every paint of every profile window: a planted width of
// a hundred thousand or a style no pen has gives the default lines; the dialog's edges are taken.
TEST_F(ProfileWindowTest, LineOptionsWithAPenTheDialogCannotSetGiveTheDefaults) {
    const RawValue before = RawRead("LineOptions");
    LineStyle defaults[2];
    SetDefaultLineOptions(defaults);
    struct { u32 line, style, width; } pens[] = {
        {0, 0, 100000}, {1, MaxPenStyle + 1, 1}, {1, 0, 0}, {0, 0xFFFFFFFF, MaxPenWidth + 1}};
    for (auto pen : pens) {
        LineStyle planted[2] = {{0x123456, 0, 2}, {0x654321, 1, 3}};
        planted[pen.line].PenStyle = pen.style;
        planted[pen.line].Width = pen.width;
        ASSERT_TRUE(WriteSetting("LineOptions", planted, sizeof planted));
        LineStyle read[2] = {{7, 3, 4}, {7, 3, 4}};
        EXPECT_EQ(ReadLineOptions(read), 0u) << pen.line << " " << pen.style << " " << pen.width;
        EXPECT_EQ(read[0].Colour, 7u);   // left as it was
        std::memset(ProfileLineStyles, 0xEE, sizeof(LineStyle) * 2);
        DestroyWindow(main_);
        ASSERT_NO_FATAL_FAILURE(CreateMainProfileWindow());
        for (u32 i = 0; i < 2; ++i) {
            EXPECT_EQ(ProfileLineStyles[i].PenStyle, defaults[i].PenStyle) << i;
            EXPECT_EQ(ProfileLineStyles[i].Width, defaults[i].Width) << i;
            EXPECT_EQ(ProfileLineStyles[i].Colour, defaults[i].Colour) << i;
        }
    }
    LineStyle edge[2] = {{0x123456, MaxPenStyle, MaxPenWidth}, {0x654321, 0, MinPenWidth}};
    ASSERT_TRUE(WriteSetting("LineOptions", edge, sizeof edge));
    DestroyWindow(main_);
    ASSERT_NO_FATAL_FAILURE(CreateMainProfileWindow());
    EXPECT_EQ(ProfileLineStyles[0].Width, MaxPenWidth);
    EXPECT_EQ(ProfileLineStyles[0].PenStyle, MaxPenStyle);
    EXPECT_EQ(ProfileLineStyles[1].Colour, 0x654321u);
    if (before.Present) WriteSetting("LineOptions", before.Bytes.data(), static_cast<DWORD>(before.Bytes.size()));
    else DeleteSetting("LineOptions");
}

TEST_F(ProfileWindowTest, PasteFillsTheFirstFreeUserCurve) {
    // Nothing cut or copied yet.
    std::vector<SeenBox> boxes = CommandAnsweringBoxes(IDM_PASTE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Curve");
    EXPECT_EQ(boxes[0].Text, "Cut or copy a curve before pasting.");

    ProfileSample* rows = state_->Samples;
    rows[0].TickMs = 500000;
    // Five points 2200 ms apart with values 100 to 104; the rest of the clipboard is still zero
    // from SetUp.
    for (u32 i = 0; i < 5; ++i) ClipboardCurve.Points[i] = {i * 2200, 100.0f + i};
    ClipboardCurve.Colour = 0x123456;
    ClipboardCurve.PenStyle = 2;
    ClipboardCurve.Width = 3;
    // User curves are 7 to 9, and user tick column k belongs to curve 7 + k. With 7 and 8 taken,
    // the paste lands in curve 9 and tick column 2.
    state_->Curves[7].InUse = state_->Curves[8].InUse = 1;
    state_->Curves[9].InUse = 0;
    EXPECT_TRUE(CommandAnsweringBoxes(IDM_PASTE).empty());
    EXPECT_EQ(rows[0].UserTickMs[2], 500001u);   // the first point 1 ms past the first sample
    // Later points keep their own offset from the first sample: 500000 + 8800 = 508800, without
    // the extra 1 ms.
    EXPECT_EQ(rows[4].UserTickMs[2], 500000u + 4 * 2200);
    EXPECT_EQ(rows[4].Value[9], 104.0f);
    EXPECT_EQ(rows[5].Value[9], 0.0f);           // five points paste five rows
    EXPECT_EQ(state_->Curves[9].Colour, 0x123456u);
    EXPECT_EQ(state_->Curves[9].Width, 3u);
    EXPECT_EQ(state_->Curves[9].InUse, 1u);
    EXPECT_EQ(state_->Curves[9].Visible, 1u);

    // All three slots in use: the box, and nothing changes.
    ProfileSample before[8];
    std::memcpy(before, rows, sizeof before);
    boxes = CommandAnsweringBoxes(IDM_PASTE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "There are no curve slots available for pasting.\n\nRemove a curve and try again.");
    EXPECT_EQ(std::memcmp(before, rows, sizeof before), 0);
}

TEST_F(ProfileWindowTest, ExportThenImportOpensAWindowWithTheSameProfile) {
    const std::string folder = MakeScratchFolder("profile-window");
    ProfileSample* rows = state_->Samples;
    for (u32 i = 0; i < 30; ++i) {
        rows[i].TickMs = 9000 + 2200 * i;
        for (u32 k = 0; k < CurveCount; ++k) rows[i].Value[k] = 30.0f + i + k;
    }
    state_->StartTime = 1766000000;
    state_->EndTime = 1766000066;
    state_->Zones[3].ZoneMode = 0x0005;   // no preheater: Import repairs it to the large one

    std::thread exporter([&] { AcceptFileDialog(WaitForDialog(30000), folder + "\\run2"); });
    SendMessageA(main_, WM_COMMAND, IDM_EXPORT_PROFILE, 0);
    exporter.join();
    ASSERT_EQ(ReadWholeFile(folder + "\\run2.profile").size(), 77324u);

    std::thread importer([&] { AcceptFileDialog(WaitForDialog(30000), folder + "\\run2.profile"); });
    SendMessageA(main_, WM_COMMAND, IDM_IMPORT_PROFILE, 0);
    importer.join();
    HWND imported = FindWindowA("ProfileWindowClass", "run2.profile");
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(IsWindowVisible(imported));
    ProfileWindowState* copy = GetProfileWindowState(imported);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Samples, state_->Samples);
    EXPECT_EQ(std::memcmp(copy->Samples, rows, sizeof(ProfileSample) * ProfileSampleRows), 0);
    EXPECT_EQ(copy->Zones[3].ZoneMode, 0x0205u);
    EXPECT_EQ(copy->Zones[1].EndMs, state_->Zones[1].EndMs);
    EXPECT_EQ(copy->StartTime, state_->StartTime);
    EXPECT_EQ(copy->EndTime, state_->EndTime);
    for (u32 i = 0; i < TimeMarkerCount; ++i) EXPECT_EQ(copy->Markers[i].Label, i + 1);

    // Dropping the imported profile onto the main window copies its zones, a switched-off
    // preheater becoming 25. A drop edits zones, so it takes edit rights.
    UserSession.EditRights = 1;
    copy->Zones[1].PreheatSetpoint = -300.0f;
    copy->Zones[2].EndMs = copy->Zones[2].StartMs + 77000;
    SendMessageA(imported, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
    SendMessageA(main_, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(state_->Zones[1].PreheatSetpoint, 25.0f);
    EXPECT_EQ(state_->Zones[2].EndMs - state_->Zones[2].StartMs, 77000u);
    EXPECT_EQ(ProfileDragSource, nullptr);

    // A cancelled Import leaves no window behind.
    std::thread canceller([&] { PressButton(WaitForDialog(30000), IDCANCEL); });
    SendMessageA(main_, WM_COMMAND, IDM_IMPORT_PROFILE, 0);
    canceller.join();
    int windows = 0;
    for (HWND w = nullptr; (w = FindWindowExA(nullptr, w, "ProfileWindowClass", nullptr)) != nullptr;) ++windows;
    EXPECT_EQ(windows, 2);   // the main window and the one imported above
    SendMessageA(imported, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(imported));
}

TEST_F(ProfileWindowTest, ClosingThePlaceholderOnlyStopsItsRepaint) {
    HWND banner = CreateWindowExA(0, "ProfileClWindowClass", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  AppWindows.ResourceModule, nullptr);
    ASSERT_NE(banner, nullptr);
    ShowWindow(banner, SW_SHOW);
    UpdateWindow(banner);
    // Its own timer asks for a repaint, so that a changed calibration type shows.
    const UINT_PTR bannerTimer = 4;
    RECT dirty;
    ASSERT_FALSE(GetUpdateRect(banner, &dirty, FALSE));
    EXPECT_EQ(SendMessageA(banner, WM_TIMER, bannerTimer, 0), 0);
    EXPECT_TRUE(GetUpdateRect(banner, &dirty, FALSE));
    ValidateRect(banner, nullptr);

    // Closing leaves the window but takes its timer away: there is no timer left to kill.
    EXPECT_EQ(SendMessageA(banner, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(banner));
    EXPECT_FALSE(KillTimer(banner, bannerTimer)) << "the repaint timer still runs after WM_CLOSE";
    DestroyWindow(banner);
}

}  // namespace
