// What the profile window shows and lets an engineer edit, in this process under Wine: the
// painted picture of a known profile (axes, curve, zone bars, data table), drags of zone bars,
// markers and temperature lines, the progress bar of a run, and the Edit dialogs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state.h"
#include "base/messages.h"
#include "base/settings_store.h"
#include "base/users.h"
#include "profile/profile_layout.h"
#include "profile/profile_settings.h"
#include "profile/profile_window.h"
#include "profile/profile_window_parts.h"
#include "profile/run_clock.h"
#include "profile/run_core.h"
#include "profile/zone_table.h"
#include "resources/app_ids.h"
#include "profile/display_defaults.h"
#include "profile/profile_file_format.h"
#include "tests/win/failing_writes.h"
#include "tests/win/files_dialog_driver.h"

namespace {

void Register(const char* name, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The window's picture as the screen shows it, as 0x00RRGGBB pixels.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<u32> Pixels;
    u32 At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    // Whether colour (COLORREF) appears anywhere in the rectangle.
    bool Has(COLORREF colour, int left, int top, int right, int bottom) const {
        const u32 rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        for (int y = std::max(top, 0); y < std::min(bottom, Height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, Width); ++x)
                if (At(x, y) == rgb) return true;
        return false;
    }
    int CountNonWhite(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, Height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, Width); ++x) n += At(x, y) != 0xFFFFFF;
        return n;
    }
};

// The window's picture as the screen shows it now, without a repaint.
Picture Grab(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    Picture p;
    p.Width = client.right;
    p.Height = client.bottom;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.Width, -p.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, p.Width, p.Height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    p.Pixels.assign(static_cast<u32*>(bits), static_cast<u32*>(bits) + p.Width * p.Height);
    for (u32& px : p.Pixels) px &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return p;
}

// The picture of the whole window painted anew, with every child.
Picture Capture(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    return Grab(window);
}

int CountDifferent(const Picture& a, const Picture& b) {
    if (a.Width != b.Width || a.Height != b.Height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) n += a.Pixels[i] != b.Pixels[i];
    return n;
}

// Keeps a picture beside the test's other output so a person can look at it.
void SaveBmp(const Picture& p, const std::string& path) {
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {sizeof info, p.Width, -p.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(p.Pixels.size() * 4);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::fwrite(p.Pixels.data(), 4, p.Pixels.size(), f);
    std::fclose(f);
}

// How many pixels differ between what is shown and what it must equal; when some do, both are
// kept as NAME_shown.bmp and NAME_expected.bmp for a person to look at (with saved, only the
// first time it is false).
int DifferentPixels(const Picture& shown, const Picture& expected, const char* name, bool* saved = nullptr) {
    const int different = CountDifferent(shown, expected);
    if (different != 0 && !(saved && *saved)) {
        if (saved) *saved = true;
        SaveBmp(shown, WinePath(std::string(TORVIK_PICTURE_DIR "/") + name + "_shown.bmp"));
        SaveBmp(expected, WinePath(std::string(TORVIK_PICTURE_DIR "/") + name + "_expected.bmp"));
    }
    return different;
}

// The window repainted, without an erase, as its own timers have it repaint: what it shows then.
Picture Repaint(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    Pump();
    return Grab(window);
}

RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A press, a move and a release on a child, in the child's coordinates.
void Drag(HWND child, int x0, int y0, int x1, int y1) {
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
    SendMessageA(child, WM_LBUTTONUP, 0, At(x1, y1));
}

// Counts the paints a child runs itself, for the composed repaint's test.
WNDPROC CountedChildProc = nullptr;
int CountedChildPaints = 0;
LRESULT CALLBACK CountingChildProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) ++CountedChildPaints;
    return CallWindowProcA(CountedChildProc, w, msg, wp, lp);
}

class ProfileViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppWindows.ResourceModule = GetModuleHandleA(nullptr);
        AppWindows.MainWindowHandle = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700,
                                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetMenu(AppWindows.MainWindowHandle, LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_MAIN)));
        Register("ProfileWindowClass", ProfileWindowProc);
        AppSettings.UseCentigrade = 1;
    }
    void SetUp() override {
        std::memset(ProfileRunState.MainSampleTable, 0, sizeof ProfileRunState.MainSampleTable);
        ProfileRunState.CurrentZone = ClosingZone;
        ProfileRunState.CurrentStep = nullptr;
        UserSession.EditRights = 1;
        AppState.ExistingProcessOpen = 0;
        AppState.CalProfileMode = 0;
        AppSettings.Nitrogen = 0;
        u32 zero = 0;
        WriteRegistryValue("DataTableDisplay", &zero, sizeof zero);
        WriteRegistryValue("ProfileTimeDisplay", &zero, sizeof zero);
        AppWindows.ProfileWindowHandle = nullptr;
        main_ = CreateWindowExA(0, "ProfileWindowClass", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000,
                                700, nullptr, nullptr, AppWindows.ResourceModule, nullptr);
        ASSERT_NE(main_, nullptr);
        AppWindows.ProfileWindowHandle = main_;
        state_ = GetProfileWindowState(main_);
        ASSERT_NE(state_, nullptr);
        ShowLines(state_, 1);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(main_);
        AppWindows.ProfileWindowHandle = nullptr;
    }

    // Top Heat rising by 1 degree a second from 25 C, one sample every 2.2 s, for seconds s.
    void FillTopHeat(u32 seconds) {
        ProfileSample* rows = state_->Samples;
        for (u32 i = 0; i * 2200 <= seconds * 1000 && i < ProfileSampleRows; ++i) {
            rows[i].TickMs = 100000 + i * 2200;
            rows[i].Value[0] = 25.0f + i * 2.2f;
            rows[i].Value[1] = 25.0f;
        }
    }

    // Top Heat filled for seconds s and the markers a minute apart (stacked ones draw their
    // labels over each other on every repaint without an erase), the window laid out with its
    // children placed and painted once.
    void ShowSpreadMarkers(u32 seconds) {
        FillTopHeat(seconds);
        for (u32 m = 0; m < TimeMarkerCount; ++m) state_->Markers[m].TimeMs = (m + 1) * 60000;
        LayoutProfileWindow(state_);
        ShowLines(state_, 1);
        Capture(main_);
    }

    int X(u32 ms) const { return state_->GraphRect.left + static_cast<int>(ms * state_->PixelsPerSecond / 1000); }
    int Y(f32 c) const { return state_->GraphRect.bottom - static_cast<int>(c * state_->PixelsPerDegree); }

    // Runs a modal dialog of the window by its menu command while fill works it from a helper.
    template <class Fill>
    void WithDialog(WORD command, Fill fill, HWND window = nullptr) {
        std::thread helper([&] {
            HWND dialog = WaitForDialog(20000);
            ASSERT_NE(dialog, nullptr);
            fill(dialog);
        });
        SendMessageA(window ? window : main_, WM_COMMAND, command, 0);
        helper.join();
    }

    // The whole window repainted: see the test below.
    void checkComposedRepaint(const std::string& where) {
        SCOPED_TRACE(where);
        FillTopHeat(300);
        state_->Markers[0].TimeMs = 75000;   // through the curve where it crosses the 100 C line
        state_->Markers[1].TimeMs = 75000;
        state_->Markers[2].TimeMs = 250000;   // under the dragged bar's label
        // The preheat bar of zone 1 a few pixels under its head bar: their bodies overlap.
        state_->Zones[1].PreheatSetpoint = state_->Zones[1].HeadSetpoint - 3.5f / state_->PixelsPerDegree;
        state_->DragWindow = state_->HeadBars[2];
        LayoutProfileWindow(state_);
        ShowLines(state_, 1);
        Capture(main_);   // the markers sorted, the window settled
        std::vector<HWND> children;
        for (const TempLine& line : state_->TempLines) children.push_back(line.Window);
        for (const TimeMarker& m : state_->Markers) children.push_back(m.Window);
        for (u32 z = 0; z < ProfileZoneCount; ++z)
            for (HWND bar : {state_->PreheatBars[z], state_->HeadBars[z]})
                if (bar) children.push_back(bar);
        for (HWND child : children) ASSERT_NE(child, nullptr);
        ASSERT_TRUE(IsWindowVisible(state_->HeadBars[1]) && IsWindowVisible(state_->PreheatBars[1]));
        const int below = ChildRect(main_, state_->PreheatBars[1]).bottom - ChildRect(main_, state_->HeadBars[1]).bottom;
        ASSERT_TRUE(below > 0 && below < 5) << below;

        HWND counted = state_->TempLines[0].Window;
        CountedChildProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(counted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingChildProc)));
        CountedChildPaints = 0;
        const Picture composed = Capture(main_);
        EXPECT_EQ(CountedChildPaints, 0) << "the children painted themselves";

        // The reference: all but a corner of the window, away from the graph, so that the children
        // repaint themselves, erased, as every paint had them do before.
        RECT client;
        GetClientRect(main_, &client);
        HRGN most = CreateRectRgn(0, 0, client.right, client.bottom);
        HRGN corner = CreateRectRgn(0, 0, 2, 2);
        CombineRgn(most, most, corner, RGN_DIFF);
        RedrawWindow(main_, nullptr, most, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        DeleteObject(most);
        DeleteObject(corner);
        const Picture painted = Grab(main_);
        EXPECT_GT(CountedChildPaints, 0) << "the reference was composed too";
        EXPECT_EQ(DifferentPixels(composed, painted, "profile_composed"), 0);

        // The window's paint alone: no child is left with anything to paint, and what the screen
        // shows stays so once the messages are handled.
        RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        SendMessageA(main_, WM_PAINT, 0, 0);
        for (HWND child : children) {
            RECT dirty;
            EXPECT_FALSE(GetUpdateRect(child, &dirty, FALSE)) << child;
        }
        const Picture shown = Grab(main_);
        // The curve (blue) where it crosses the 100 C line's dash.
        const RECT line = ChildRect(main_, state_->TempLines[0].Window);
        const int dashY = (line.top + line.bottom) / 2;
        ASSERT_EQ(line.bottom - line.top, state_->CharHeight);
        int crossing = -1;
        for (int x = X(70000); x <= X(80000) && crossing < 0; ++x)
            if (shown.At(x, dashY) == 0x0000FF) crossing = x;
        ASSERT_GE(crossing, 0) << "the curve does not cross the line";
        Pump();
        const Picture after = Grab(main_);
        EXPECT_EQ(after.At(crossing, dashY), 0x0000FFu);
        EXPECT_EQ(CountDifferent(shown, after), 0);
        EXPECT_EQ(CountDifferent(composed, after), 0);

        SetWindowLongPtrA(counted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountedChildProc));
        state_->DragWindow = nullptr;
    }

    HWND main_ = nullptr;
    ProfileWindowState* state_ = nullptr;
};

TEST_F(ProfileViewTest, PictureOfTheDefaultZonesWithACurve) {
    FillTopHeat(200);
    std::strcpy(state_->Header->FileName, "bga256.torvik");
    state_->Header->Type = 1;
    LayoutProfileWindow(state_);
    Picture p = Capture(main_);
    SaveBmp(p, WinePath(TORVIK_PICTURE_DIR "/profile_view.bmp"));

    // Scales of the default table: a 600 s axis and 400 C over the graph's height.
    EXPECT_EQ(state_->AxisSeconds, 600);
    const RECT g = state_->GraphRect;
    EXPECT_FLOAT_EQ(state_->PixelsPerSecond, static_cast<f32>(g.right - g.left) / 600.0f);
    // Axes: black lines along the left and bottom of the graph.
    EXPECT_EQ(p.At(g.left, (g.top + g.bottom) / 2), 0u);
    EXPECT_EQ(p.At((g.left + g.right) / 2, g.bottom), 0u);
    // Labels left of the axis at 0, 100 .. 400 C, and under it at 0, 100 .. 600 s.
    for (int t = 0; t <= 400; t += 100)
        EXPECT_GT(p.CountNonWhite(0, Y(t) - 8, g.left - 9, Y(t) + 8), 5) << t << "C";
    for (int s = 0; s <= 600; s += 100)
        EXPECT_GT(p.CountNonWhite(X(s * 1000) - 12, g.bottom + 6, X(s * 1000) + 12, g.bottom + 22), 5) << s << "s";
    // The Top Heat curve (blue) where its samples put it: 125 C at 100 s.
    EXPECT_TRUE(p.Has(RGB(0, 0, 255), X(100000) - 2, Y(125) - 2, X(100000) + 3, Y(125) + 3));
    EXPECT_FALSE(p.Has(RGB(0, 0, 255), X(300000) - 2, Y(325) - 2, X(300000) + 3, Y(325) + 3));   // not sampled
    // Zone bars: each head bar spans its zone, its body at the setpoint, in its colour.
    const f32 heads[5] = {150, 200, 240, 265, 50};
    for (u32 z = 0; z < 5; ++z) {
        ASSERT_NE(state_->HeadBars[z], nullptr);
        RECT r = ChildRect(main_, state_->HeadBars[z]);
        EXPECT_NEAR(r.left, X(z * 100000), 1) << z;
        EXPECT_NEAR(r.right, X((z + 1) * 100000), 1) << z;
        EXPECT_EQ(r.bottom - 5, Y(heads[z]) - 2) << z;
        EXPECT_TRUE(p.Has(state_->Zones[z].ProgressColour, r.left + 2, r.bottom - 4, r.left + 20, r.bottom)) << z;
        EXPECT_TRUE(p.Has(state_->Zones[z].BarColour, r.left, 0, r.right, p.Height)) << "preheat bar " << z;
    }
    // The data table's corner button shows the mode and the header block its texts.
    char caption[64];
    GetWindowTextA(state_->DataTableButton, caption, sizeof caption);
    EXPECT_STREQ(caption, "Grad && Temp");
    EXPECT_GT(p.CountNonWhite(state_->HeaderRect.left, state_->HeaderRect.bottom - 8 * state_->CharHeight,
                              state_->HeaderRect.right, state_->HeaderRect.bottom), 200);
    // Grid lines of the nine value columns.
    const RECT t = state_->DataTableRect;
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(p.At(t.left + state_->DataLabelWidth + c * state_->DataColumnWidth, t.bottom - 2), 0u) << c;
    // The elapsed time 198 s in the Current column's time row.
    EXPECT_EQ(state_->ElapsedMs, 198000);
}

// A run whose tick a box held for 34 s, 100 s into zones that end at 190 s: the station heated
// on at 1 C a second, the samples stop and go on 34 s later. The gap is drawn as no line, and
// the run, 234 s long, is drawn to its end on an axis that reaches past it.
TEST_F(ProfileViewTest, PictureOfARunWithAGapThatOutlastsItsZones) {
    const u32 seconds[5] = {40, 40, 40, 40, 30};
    u32 start = 0;
    for (u32 z = 0; z < 5; ++z) {
        state_->Zones[z].StartMs = start;
        state_->Zones[z].EndMs = start += seconds[z] * 1000;
    }
    state_->Zones[5].StartMs = start;
    state_->Zones[5].EndMs = start + ClosingZoneMs;
    ProfileSample* rows = state_->Samples;
    u32 i = 0;
    for (u32 t = 0; t <= 234000 && i < ProfileSampleRows; t += 2200) {
        if (t > 100000 && t < 134000) continue;   // the box
        rows[i].TickMs = 100000 + t;
        rows[i].Value[0] = 25.0f + t / 1000.0f;
        rows[i].Value[1] = 25.0f;
        ++i;
    }
    LayoutProfileWindow(state_);
    Picture p = Capture(main_);
    SaveBmp(p, WinePath(TORVIK_PICTURE_DIR "/profile_view_gap.bmp"));

    EXPECT_EQ(state_->AxisSeconds, 300) << "the axis ends before the run";
    const COLORREF blue = RGB(0, 0, 255);
    // Before, after and at the end of the run the curve is where the samples put it ...
    EXPECT_TRUE(p.Has(blue, X(90000) - 2, Y(115) - 2, X(90000) + 3, Y(115) + 3));
    EXPECT_TRUE(p.Has(blue, X(150000) - 2, Y(175) - 2, X(150000) + 3, Y(175) + 3));
    const u32 last = rows[i - 1].TickMs - rows[0].TickMs;
    EXPECT_TRUE(p.Has(blue, X(last) - 3, Y(25.0f + last / 1000.0f) - 2, X(last) + 1, Y(25.0f + last / 1000.0f) + 3))
        << "the end of the run is not drawn";
    // ... and over the gap there is nothing: neither the straight line from before to after,
    // nor a flat line at either level.
    for (u32 t = 105000; t <= 129000; t += 4000) {
        EXPECT_FALSE(p.Has(blue, X(t) - 1, state_->GraphRect.top, X(t) + 2, state_->GraphRect.bottom)) << t;
    }
}

TEST_F(ProfileViewTest, ZoneBarDragsChangeSetpointAndDuration) {
    HWND head1 = state_->HeadBars[1];
    RECT r;
    GetClientRect(head1, &r);
    const int strip = 3 * state_->CharWidth;
    // 40 pixels up raise Top Heat of the Soak zone by 40 / pixels-per-degree.
    const f32 expected = 200.0f + 40.0f / state_->PixelsPerDegree;
    Drag(head1, 10, 20, 10, -20);
    EXPECT_NEAR(state_->Zones[1].HeadSetpoint, expected, 0.01f);
    EXPECT_EQ(ChildRect(main_, head1).bottom - 5, Y(state_->Zones[1].HeadSetpoint) - 2);
    // The handle at the right end drags the duration; every later zone moves with it.
    const int dx = static_cast<int>(20 * state_->PixelsPerSecond);   // about 20 s
    Drag(head1, r.right - 2, 5, r.right - 2 + dx, 5);
    const u32 d = state_->Zones[1].EndMs - state_->Zones[1].StartMs;
    EXPECT_NEAR(static_cast<double>(d), 120000.0, 1000.0);
    for (u32 z = 2; z < ProfileZoneCount; ++z) EXPECT_EQ(state_->Zones[z].StartMs, state_->Zones[z - 1].EndMs);
    // A duration never goes past 500 s nor below 5 s.
    GetClientRect(head1, &r);
    Drag(head1, r.right - 2, 5, r.right - 2 + static_cast<int>(900 * state_->PixelsPerSecond), 5);
    EXPECT_EQ(state_->Zones[1].EndMs - state_->Zones[1].StartMs, 500000u);
    GetClientRect(head1, &r);
    Drag(head1, r.right - 2, 5, -2000, 5);
    EXPECT_EQ(state_->Zones[1].EndMs - state_->Zones[1].StartMs, 5000u);
    // A preheat bar stops at 350, a head bar at 400 and both at 0.
    Drag(state_->PreheatBars[0], 10, 20, 10, -3000);
    EXPECT_EQ(state_->Zones[0].PreheatSetpoint, 350.0f);
    Drag(state_->HeadBars[0], 10, 20, 10, -3000);
    EXPECT_EQ(state_->Zones[0].HeadSetpoint, 400.0f);
    Drag(state_->HeadBars[0], 10, 20, 10, 3000);
    EXPECT_EQ(state_->Zones[0].HeadSetpoint, 0.0f);
    EXPECT_EQ(state_->DragWindow, nullptr);
    // A click on the label strip cycles the air flow (Ha -> La without nitrogen) and the preheater.
    HWND head3 = state_->HeadBars[3];
    GetClientRect(head3, &r);
    SendMessageA(head3, WM_LBUTTONDOWN, MK_LBUTTON, At(r.right - strip - strip / 2, 5));
    SendMessageA(head3, WM_LBUTTONUP, 0, At(r.right - strip - strip / 2, 5));
    EXPECT_EQ(state_->DragWindow, nullptr);
    EXPECT_EQ(state_->Zones[3].ZoneMode, 0x100u);
    AppSettings.Nitrogen = 1;
    state_->Zones[3].ZoneMode = 0x102;
    SendMessageA(head3, WM_LBUTTONUP, 0, At(r.right - strip - strip / 2, 5));
    EXPECT_EQ(state_->Zones[3].ZoneMode, 0x103u);
    SendMessageA(state_->PreheatBars[2], WM_LBUTTONUP, 0, At(1, 1));   // S -> B
    EXPECT_EQ(state_->Zones[2].ZoneMode, 0x302u);
    AppState.CalProfileMode = 1;   // calibration: clicks change nothing
    SendMessageA(state_->PreheatBars[2], WM_LBUTTONUP, 0, At(1, 1));
    EXPECT_EQ(state_->Zones[2].ZoneMode, 0x302u);
}

TEST_F(ProfileViewTest, BarsRefuseEditsWithoutRightsAndInFinishedZones) {
    ProfileZone before[ProfileZoneCount];
    std::memcpy(before, state_->Zones, sizeof before);
    UserSession.EditRights = 0;
    Drag(state_->HeadBars[1], 10, 20, 10, -20);
    SendMessageA(state_->PreheatBars[1], WM_LBUTTONUP, 0, At(1, 1));
    UserSession.EditRights = 1;
    AppState.ExistingProcessOpen = 1;
    Drag(state_->HeadBars[1], 10, 20, 10, -20);
    AppState.ExistingProcessOpen = 0;
    EXPECT_EQ(std::memcmp(before, state_->Zones, sizeof before), 0);

    // A run in zone 2: zones 0 and 1 are finished; an edit of zone 3 goes into the running step.
    ProcessStep step{};
    StoreZonesToStep(state_->Zones, &step);
    state_->Running = 1;
    ProfileRunState.CurrentZone = 2;
    ProfileRunState.CurrentStep = &step;
    Drag(state_->HeadBars[0], 10, 20, 10, -20);
    SendMessageA(state_->PreheatBars[1], WM_LBUTTONUP, 0, At(1, 1));
    EXPECT_EQ(std::memcmp(before, state_->Zones, sizeof before), 0);
    Drag(state_->HeadBars[3], 10, 20, 10, -20);
    EXPECT_GT(state_->Zones[3].HeadSetpoint, 265.0f);
    EXPECT_EQ(step.ZoneSetpoint[3].HeadSetpoint, state_->Zones[3].HeadSetpoint);
    RECT r;
    GetClientRect(state_->HeadBars[4], &r);
    Drag(state_->HeadBars[4], r.right - 2, 5, r.right + 40, 5);
    EXPECT_EQ(step.ZoneDurationMs[4], state_->Zones[4].EndMs - state_->Zones[4].StartMs);
    EXPECT_GT(step.ZoneDurationMs[4], 100000u);
    state_->Running = 0;
}

TEST_F(ProfileViewTest, MarkersAndLinesStopAtTheirLimits) {
    FillTopHeat(300);
    TimeMarker& m = state_->Markers[0];
    HWND w = m.Window;
    // Markers start parked one second past the axis; a drag far left stops at 0.
    EXPECT_EQ(m.TimeMs, 601000u);
    Drag(w, 3, 50, -5000, 50);
    const TimeMarker* moved = reinterpret_cast<TimeMarker*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->TimeMs, 0u);
    EXPECT_EQ(moved->Label, 1u);   // sorted first
    Drag(w, 3, 50, 5000, 50);
    moved = reinterpret_cast<TimeMarker*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    EXPECT_EQ(moved->TimeMs, 601000u);
    // A marker at about 100 s shows the curve's value there.
    const int x = static_cast<int>(100 * state_->PixelsPerSecond) - static_cast<int>(601 * state_->PixelsPerSecond);
    Drag(w, 0, 50, x, 50);
    moved = reinterpret_cast<TimeMarker*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    EXPECT_NEAR(static_cast<double>(moved->TimeMs), 100000.0, 1500.0);
    EXPECT_NEAR(moved->Value[0], 25.0f + moved->TimeMs / 1000.0f, 0.1f);
    EXPECT_EQ(ChildRect(main_, w).left, X(moved->TimeMs) - state_->CharWidth / 2);
    // Temperature lines stop at 0 and 400.
    TempLine& line = state_->TempLines[1];
    Drag(line.Window, 10, 5, 10, -3000);
    EXPECT_EQ(line.Temperature, 400.0f);
    Drag(line.Window, 10, 5, 10, 3000);
    EXPECT_EQ(line.Temperature, 0.0f);
    // A drag whose capture is taken away ends; a later release elsewhere does nothing.
    SendMessageA(line.Window, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 5));
    ReleaseCapture();
    EXPECT_EQ(state_->DragWindow, nullptr);
    SendMessageA(line.Window, WM_MOUSEMOVE, MK_LBUTTON, At(10, -100));
    EXPECT_EQ(line.Temperature, 0.0f);
}

TEST_F(ProfileViewTest, ProgressBarFillsTheZonesUpToTheSamples) {
    Picture idle = Capture(main_);
    RECT bar = ChildRect(main_, state_->ProgressBar);
    const int y = (bar.top + bar.bottom) / 2;
    EXPECT_FALSE(idle.Has(state_->Zones[0].ProgressColour, bar.left, y, bar.right, y + 1));
    FillTopHeat(150);   // 149.6 s sampled: zone 0 full, zone 1 half
    state_->Running = 1;
    Picture running = Capture(main_);
    state_->Running = 0;
    auto colourAt = [&](u32 ms) {
        const u32 px = running.At(bar.left + static_cast<int>(ms * state_->PixelsPerSecond / 1000), y);
        return RGB(px >> 16, (px >> 8) & 0xFF, px & 0xFF);
    };
    EXPECT_EQ(colourAt(50000), state_->Zones[0].ProgressColour);
    EXPECT_EQ(colourAt(140000), state_->Zones[1].ProgressColour);
    EXPECT_NE(colourAt(160000), state_->Zones[1].ProgressColour);
}

// The main window's answer to the readings request: new thermocouple readings every time.
LRESULT CALLBACK MovingReadingsProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    static int n = 0;
    if (msg != MsgReadTemperatures) return DefWindowProcA(window, msg, wParam, lParam);
    ++n;
    for (int k = 0; k < 5; ++k) reinterpret_cast<f32*>(wParam)[k] = 30.0f + static_cast<f32>(n * 11 + k * 17);
    return 1;
}

// The refresh tick repaints the data table alone while nothing else has changed, from a kept
// picture of its fixed parts; after each change below the screen must show what a paint of
// everything without that picture shows.
TEST_F(ProfileViewTest, RefreshTicksShowWhatAnUncachedPaintShows) {
    const LONG_PTR oldProc = SetWindowLongPtrA(AppWindows.MainWindowHandle, GWLP_WNDPROC,
                                               reinterpret_cast<LONG_PTR>(MovingReadingsProc));
    ShowSpreadMarkers(200);
    auto tick = [&] {
        SendMessageA(main_, WM_TIMER, ProfileRefreshTimer, 0);
        RECT dirty = {};
        GetUpdateRect(main_, &dirty, FALSE);
        UpdateWindow(main_);
        Pump();
        return dirty;
    };
    // The reference: the kept picture forgotten and the whole window painted over what the
    // screen shows, without an erase, as every refresh tick did before the table had its own.
    bool saved = false;
    auto matchesUncachedPaint = [&](const std::string& step) {
        Picture shown = Grab(main_);
        DropProfilePaintCache(state_);
        const Picture uncached = Repaint(main_);
        EXPECT_EQ(DifferentPixels(shown, uncached, "profile_tick", &saved), 0) << step;
        // That paint was not the window's own: the next tick repaints all of it once.
        tick();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"readings", [] {}},
        {"header", [&] {
             std::strcpy(state_->Header->FileName, "qfn48.torvik");
             state_->Header->Type = 2;
         }},
        {"preheater", [] { AppState.PreheaterType = 1; }},
        {"zone edit", [&] { state_->Zones[4].EndMs += 500000; }},
        {"new sample", [&] {
             ProfileSample& row = state_->Samples[LastStoredRow(state_->Samples) + 1];
             row.TickMs = state_->Samples[0].TickMs + 230000;
             row.Value[0] = 300.0f;
         }},
        {"Fahrenheit", [] { AppSettings.UseCentigrade = 0; }},
        {"curve colour", [&] { state_->Curves[0].Colour = RGB(200, 0, 200); }},
    };
    tick();   // after the capture, which was not the window's own paint
    for (const Step& step : steps) {
        // Only the readings changed: the table alone is repainted.
        const RECT dirty = tick();
        const RECT t = state_->DataTableRect;
        EXPECT_TRUE(dirty.left >= t.left - 1 && dirty.top >= t.top - 1 && dirty.right <= t.right + 1 &&
                    dirty.bottom <= t.bottom + 1 && dirty.right > dirty.left)
            << step.name << ": " << dirty.left << "," << dirty.top << " " << dirty.right << "," << dirty.bottom;
        matchesUncachedPaint(std::string(step.name) + ", readings tick");
        // A change of scale moves the children, which paint over the curves after the tick's
        // paint: the tick after it repaints all once more.
        step.change();
        tick();
        tick();
        matchesUncachedPaint(step.name);
    }
    // A resize lays the window out again and repaints it all, erased; the tick after it
    // repaints it all once more, and the next the table alone.
    SetWindowPos(main_, nullptr, 0, 0, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(main_);
    Pump();
    tick();
    matchesUncachedPaint("resize");
    tick();
    matchesUncachedPaint("resize, readings tick");

    AppSettings.UseCentigrade = 1;
    AppState.PreheaterType = 0;
    SetWindowLongPtrA(AppWindows.MainWindowHandle, GWLP_WNDPROC, oldProc);
}

// A repaint of the whole window draws the lines, markers and zone bars off-screen instead of
// letting each repaint itself: the screen must show what their own paints show, over children
// that overlap each other (lines crossing markers and the curve, two markers at one time, two
// bars of one zone overlapping, a dragged bar erasing what lies under its label), and no child
// may be left to paint over the curve afterwards.
TEST_F(ProfileViewTest, ComposedRepaintShowsWhatTheChildrenPaintThemselves) {
    // Away from the screen's corner, on its own and as a child of another window, as the
    // program's own profile window stands in the main window.
    MoveWindow(main_, 37, 23, 1000, 700, TRUE);
    checkComposedRepaint("a popup");
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, 1040, 740, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    SetWindowLongPtrA(main_, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    SetParent(main_, host);
    MoveWindow(main_, 13, 17, 1000, 700, TRUE);
    Pump();
    checkComposedRepaint("a child");
    SetParent(main_, nullptr);
    DestroyWindow(host);
}

// A repaint of the whole window keeps the graph's band under the curves (the composed children
// and the axes) and draws it again only when something it shows changes: after each change
// below, none of which moves a child, the screen must show what a paint without any kept
// picture shows.
TEST_F(ProfileViewTest, RepaintsRedrawTheKeptGraphWhenWhatItShowsChanges) {
    ShowSpreadMarkers(300);
    // The styles changed below are the program's own: they are put back however the test ends.
    struct StylesBack {
        LineStyle Old[2] = {ProfileLineStyles[0], ProfileLineStyles[1]};
        ~StylesBack() {
            ProfileLineStyles[0] = Old[0];
            ProfileLineStyles[1] = Old[1];
        }
    } stylesBack;
    TempLine& line = state_->TempLines[0];
    ProfileZone& zone = state_->Zones[1];
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a line dragged within its pixel", [&] {
             line.Temperature += 0.1f;
             SendMessageA(line.Window, MsgRepositionChild, 0, 0);
         }},
        {"a marker taken up", [&] { state_->DragWindow = state_->Markers[1].Window; }},
        {"a marker let go", [&] { state_->DragWindow = nullptr; }},
        {"a head bar's air flow", [&] { zone.ZoneMode = (zone.ZoneMode & ~0xFFu) | (((zone.ZoneMode & 0xFF) + 1) % 7); }},
        {"a preheat bar's preheater", [&] { zone.ZoneMode ^= 0x0300; }},
        {"a bar's colour", [&] { zone.BarColour = RGB(250, 120, 0); }},
        {"the lines' colour", [] { ProfileLineStyles[0].Colour = RGB(0, 160, 0); }},
        {"the markers' colour", [] { ProfileLineStyles[1].Colour = RGB(160, 0, 160); }},
    };
    bool saved = false;
    for (const Step& step : steps) {
        const Picture kept = Repaint(main_);   // the graph's band kept as it stands
        const RECT before = ChildRect(main_, line.Window);
        step.change();
        const RECT after = ChildRect(main_, line.Window);
        ASSERT_TRUE(EqualRect(&before, &after)) << step.name << ": the line moved";
        const Picture shown = Repaint(main_);
        EXPECT_GT(CountDifferent(kept, shown), 0) << step.name << ": the change does not show";
        DropProfilePaintCache(state_);
        EXPECT_EQ(DifferentPixels(shown, Repaint(main_), "profile_kept_graph", &saved), 0) << step.name;
    }
}

// A paint of part of the graph (the window uncovered there, say) has the children repaint
// themselves first, as the window does not clip them, and draws the axes and curves over them:
// only within that part, so that outside it the curves stay over the children.
TEST_F(ProfileViewTest, PaintOfPartOfTheGraphLeavesTheRestAsItWas) {
    ShowSpreadMarkers(300);
    const Picture whole = Capture(main_);
    // Across the 100 C and 200 C lines and the first marker, left of where the curve crosses them.
    const RECT line = ChildRect(main_, state_->TempLines[1].Window);
    const RECT part = {X(20000), line.top - 40, X(70000), ChildRect(main_, state_->TempLines[0].Window).bottom};
    ASSERT_LT(X(state_->Markers[0].TimeMs), part.right);
    InvalidateRect(main_, &part, FALSE);
    UpdateWindow(main_);
    Pump();
    EXPECT_EQ(DifferentPixels(Grab(main_), whole, "profile_part"), 0);
}

TEST_F(ProfileViewTest, DisplayModesCycleAndShow) {
    state_->Running = 1;
    FillTopHeat(150);
    UpdateCurrentValues(state_);
    UpdateTimeDisplay(state_);
    char text[128];
    GetWindowTextA(state_->TimeField, text, sizeof text);
    EXPECT_STREQ(text, "Profile Elapsed:  150 seconds");   // 149.6 s
    state_->Running = 0;
    SendMessageA(main_, WM_COMMAND, 0, 0);   // the data-table button
    u32 mode = 9, size = sizeof mode;
    ASSERT_EQ(ReadRegistryValue("DataTableDisplay", &mode, &size), 1u);
    EXPECT_EQ(mode, 1u);
    UpdateDataTableButton(state_);
    GetWindowTextA(state_->DataTableButton, text, sizeof text);
    EXPECT_STREQ(text, "Grad Only");
    HMENU menu = GetMenu(AppWindows.MainWindowHandle);
    EXPECT_EQ(GetMenuState(menu, IDM_TABLE_GRADIENT, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    SendMessageA(main_, WM_COMMAND, IDM_TIME_ZONE_REMAINING, 0);
    NextTimeDisplayMode(state_);
    EXPECT_EQ(GetTimeDisplayMode(), static_cast<UINT>(IDM_TIME_PROFILE_ELAPSED));
    state_->StartTime = 1766000000;
    state_->EndTime = 1766000612;
    UpdateTimeDisplay(state_);
    GetWindowTextA(state_->TimeField, text, sizeof text);
    EXPECT_STREQ(text, "Duration:  612 seconds");
    GetWindowTextA(state_->StartField, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("Started:  20", 0), 0u) << text;
}

// OK stores what the table shows, clamped, also for fields left alone; a preheat that is off
// stays off.
TEST_F(ProfileViewTest, ProfileSettingsStoresWhatItShowsClamped) {
    state_->Zones[0].PreheatSetpoint = 317.6f;
    state_->Zones[3].PreheatSetpoint = HeaterOffSetpoint;
    state_->Zones[4].EndMs = state_->Zones[4].StartMs + 600000;   // as a profile file may hold
    state_->Zones[5].StartMs = state_->Zones[4].EndMs;
    state_->Zones[5].EndMs = state_->Zones[5].StartMs + ClosingZoneMs;
    std::string shown;
    WithDialog(IDM_PROFILE_OPTIONS, [&](HWND d) {
        char text[32];
        GetDlgItemTextA(d, 1219, text, sizeof text);
        shown = text;
        SaveBmp(Capture(d), WinePath(TORVIK_PICTURE_DIR "/profile_settings.bmp"));
        PressButton(d, IDOK);
    });
    EXPECT_EQ(shown, "   318");
    EXPECT_EQ(state_->Zones[0].PreheatSetpoint, 318.0f);
    EXPECT_EQ(state_->Zones[3].PreheatSetpoint, HeaterOffSetpoint);
    EXPECT_EQ(state_->Zones[4].EndMs - state_->Zones[4].StartMs, 500000u);
    EXPECT_EQ(state_->Zones[5].StartMs, state_->Zones[4].EndMs);
    ProfileZone before[ProfileZoneCount];
    std::memcpy(before, state_->Zones, sizeof before);
    WithDialog(IDM_PROFILE_OPTIONS, [](HWND d) {
        SetDlgItemTextA(d, 1268, "3");
        SetDlgItemTextA(d, 1269, "600");
        SetDlgItemTextA(d, 1273, "450");
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(std::memcmp(before, state_->Zones, sizeof before), 0) << "Cancel";
    WithDialog(IDM_PROFILE_OPTIONS, [](HWND d) {
        const char* seconds[5] = {"3", "600", "600", "250", "100"};
        for (int z = 0; z < 5; ++z) SetDlgItemTextA(d, 1268 + z, seconds[z]);
        SetDlgItemTextA(d, 1273, "450");
        SetDlgItemTextA(d, 1219, "360");
        SendMessageA(d, WM_COMMAND, 1249, 0);   // Soak's air: Ha -> La
        PressButton(d, IDOK);
    });
    const u32 seconds[5] = {5, 500, 500, 250, 100};
    for (u32 z = 0; z < 5; ++z) EXPECT_EQ(state_->Zones[z].EndMs - state_->Zones[z].StartMs, seconds[z] * 1000) << z;
    EXPECT_EQ(state_->Zones[5].StartMs, 1355000u);
    EXPECT_EQ(state_->Zones[0].HeadSetpoint, 400.0f);
    EXPECT_EQ(state_->Zones[0].PreheatSetpoint, 350.0f);
    EXPECT_EQ(state_->Zones[3].PreheatSetpoint, HeaterOffSetpoint);
    EXPECT_EQ(state_->Zones[1].ZoneMode, 0x200u);
}

TEST_F(ProfileViewTest, ProfileSettingsDuringARunReachesTheRunningStep) {
    ProcessStep step{};
    StoreZonesToStep(state_->Zones, &step);
    state_->Running = 1;
    ProfileRunState.CurrentZone = 2;
    ProfileRunState.CurrentStep = &step;
    bool finishedDisabled = false;
    WithDialog(IDM_PROFILE_OPTIONS, [&](HWND d) {
        finishedDisabled = !IsWindowEnabled(GetDlgItem(d, 1268)) && !IsWindowEnabled(GetDlgItem(d, 1274)) &&
                           IsWindowEnabled(GetDlgItem(d, 1270));
        SetDlgItemTextA(d, 1271, "250");   // Reflow, later than the current zone
        SetDlgItemTextA(d, 1275, "270");
        PressButton(d, IDOK);
    });
    state_->Running = 0;
    EXPECT_TRUE(finishedDisabled);
    EXPECT_EQ(step.ZoneDurationMs[3], 250000u);
    EXPECT_EQ(step.ZoneSetpoint[3].HeadSetpoint, 270.0f);
    EXPECT_EQ(step.ZoneDurationMs[0], 100000u);
}

// Whether the command opened a dialog of the window (it is cancelled): a refused command returns
// at once, an opened dialog holds it until the helper has pressed Cancel.
bool OpensDialog(HWND window, WORD command) {
    std::atomic<bool> returned{false}, seen{false};
    std::thread helper([&] {
        while (!returned) {
            if (HWND d = WaitForDialog(100)) {
                seen = true;
                PressButton(d, IDCANCEL);
                return;
            }
        }
    });
    SendMessageA(window, WM_COMMAND, command, 0);
    returned = true;
    helper.join();
    return seen;
}

TEST_F(ProfileViewTest, ProfileSettingsIsAnEditorsAndKeepsTheZoneBarsRules) {
    // Without edit rights, or for an Import window, the table does not open.
    EXPECT_TRUE(OpensDialog(main_, IDM_PROFILE_OPTIONS));
    UserSession.EditRights = 0;
    EXPECT_FALSE(OpensDialog(main_, IDM_PROFILE_OPTIONS));
    UserSession.EditRights = 1;
    HWND other = CreateWindowExA(0, "ProfileWindowClass", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                 AppWindows.ResourceModule, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(OpensDialog(other, IDM_PROFILE_OPTIONS));
    DestroyWindow(other);

    // In calibration mode the air flows stay as the calibration set them.
    AppState.CalProfileMode = 1;
    const u32 soakAir = state_->Zones[1].ZoneMode;
    bool airDisabled = false;
    WithDialog(IDM_PROFILE_OPTIONS, [&](HWND d) {
        airDisabled = true;
        for (int id = 1248; id <= 1252; ++id) airDisabled = airDisabled && !IsWindowEnabled(GetDlgItem(d, id));
        SendMessageA(d, WM_COMMAND, 1249, 0);
        PressButton(d, IDOK);
    });
    AppState.CalProfileMode = 0;
    EXPECT_TRUE(airDisabled);
    EXPECT_EQ(state_->Zones[1].ZoneMode, soakAir);

    // During a run 30 s into its Ramp zone, that zone is held to 5 s from now at the least, as
    // its bar's drag is; the later zones follow its end.
    ProcessStep step{};
    StoreZonesToStep(state_->Zones, &step);
    state_->Running = 1;
    ProfileRunState.CurrentZone = 2;
    ProfileRunState.CurrentStep = &step;
    ProfileRunState.ZoneStartTick = ProfileClock().TickCount() - 30000;
    WithDialog(IDM_PROFILE_OPTIONS, [](HWND d) {
        SetDlgItemTextA(d, 1270, "5");
        SetDlgItemTextA(d, 1271, "5");
        PressButton(d, IDOK);
    });
    state_->Running = 0;
    const u32 ramp = state_->Zones[2].EndMs - state_->Zones[2].StartMs;
    EXPECT_GE(ramp, 35000u);
    EXPECT_LT(ramp, 40000u);
    EXPECT_EQ(step.ZoneDurationMs[2], ramp);
    for (u32 z = 3; z < ProfileZoneCount; ++z) EXPECT_EQ(state_->Zones[z].StartMs, state_->Zones[z - 1].EndMs) << z;
    // A zone that has not begun takes the 5 s as typed.
    EXPECT_EQ(state_->Zones[3].EndMs - state_->Zones[3].StartMs, 5000u);
}

TEST_F(ProfileViewTest, CutCopyAndTheCurveClipboard) {
    std::memset(&ClipboardCurve, 0, sizeof ClipboardCurve);
    // Nothing pasted: Cut has no curve it may take.
    std::atomic<bool> done{false};
    std::vector<SeenBox> boxes;
    std::thread watcher([&] { boxes = AnswerBoxesUntil(done, 20000); });
    SendMessageA(main_, WM_COMMAND, IDM_CUT, 0);
    done = true;
    watcher.join();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "There are no curves you may cut.");
    EXPECT_EQ(boxes[0].Caption, "Curve");
    // Copy of Top Heat whose third sample is 0 degrees copies two points.
    FillTopHeat(20);
    state_->Samples[2].Value[0] = 0.0f;
    WithDialog(IDM_COPY, [](HWND d) { PressButton(d, IDOK); });
    EXPECT_EQ(ClipboardCurve.Points[1].RelTimeMs, 2200u);
    EXPECT_EQ(ClipboardCurve.Points[1].Value, 27.2f);
    EXPECT_EQ(ClipboardCurve.Points[2].Value, 0.0f);
    EXPECT_EQ(ClipboardCurve.Colour, state_->Curves[0].Colour);
    // Paste it into User1, then Cut it back out: its rows go to 0 and it is no longer in use.
    SendMessageA(main_, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_EQ(state_->Curves[7].InUse, 1u);
    WithDialog(IDM_CUT, [](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, 1026, CB_GETCOUNT, 0, 0), 1);   // only the pasted curve
        PressButton(d, IDOK);
    });
    EXPECT_EQ(state_->Curves[7].InUse, 0u);
    EXPECT_EQ(state_->Samples[1].Value[7], 0.0f);
}

TEST_F(ProfileViewTest, CurveAndLineOptionsStoreTheirSettings) {
    WithDialog(IDM_CURVE_OPTIONS, [](HWND d) {
        SendDlgItemMessageA(d, 1026, CB_SETCURSEL, 1, 0);   // Bottom Heat
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), 0);
        SetDlgItemTextA(d, 1035, "Board Under");
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1035, EN_KILLFOCUS), 0);
        SendDlgItemMessageA(d, 1028, LB_SETCURSEL, 2, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1028, LBN_SELCHANGE), 0);
        CheckDlgButton(d, 1034, BST_UNCHECKED);
        SendMessageA(d, WM_COMMAND, 1034, 0);
        PressButton(d, IDOK);
    });
    EXPECT_STREQ(state_->Curves[1].Name, "Board Under");
    EXPECT_EQ(state_->Curves[1].PenStyle, 2u);
    EXPECT_EQ(state_->Curves[1].Visible, 0u);
    CurveOption stored[CurveCount];
    ASSERT_EQ(ReadCurveOptions(stored), 1u);
    EXPECT_STREQ(stored[1].Name, "Board Under");
    // Cancel changes nothing.
    WithDialog(IDM_CURVE_OPTIONS, [](HWND d) {
        SetDlgItemTextA(d, 1035, "Gone");
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1035, EN_KILLFOCUS), 0);
        PressButton(d, IDCANCEL);
    });
    EXPECT_STREQ(state_->Curves[0].Name, "Top Heat");
    // With no curve in use the dialog has nothing selected; its controls touch no curve.
    CurveOption kept[CurveCount];
    std::memcpy(kept, state_->Curves, sizeof kept);
    for (CurveOption& c : state_->Curves) c.InUse = 0;
    WithDialog(IDM_CURVE_OPTIONS, [](HWND d) {
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1028, LBN_SELCHANGE), 0);
        SendMessageA(d, WM_COMMAND, 1034, 0);
        PressButton(d, IDOK);
    });
    for (u32 k = 0; k < CurveCount; ++k) EXPECT_EQ(state_->Curves[k].Visible, kept[k].Visible) << k;
    std::memcpy(state_->Curves, kept, sizeof kept);

    WithDialog(IDM_LINE_OPTIONS, [](HWND d) {
        SendDlgItemMessageA(d, 1069, CB_SETCURSEL, 1, 0);   // Time
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1069, CBN_SELCHANGE), 0);
        SendDlgItemMessageA(d, 1028, LB_SETCURSEL, 0, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1028, LBN_SELCHANGE), 0);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(ProfileLineStyles[1].PenStyle, 0u);
    EXPECT_EQ(ProfileLineStyles[0].PenStyle, 2u);
    LineStyle lines[2];
    ASSERT_EQ(ReadLineOptions(lines), 1u);
    EXPECT_EQ(lines[1].PenStyle, 0u);
}

}  // namespace

namespace {

// A profile dragged from another window onto the main one: a drag that began on a window now
// gone, or that ended outside, drops nothing; a drop needs edit rights and no run.
TEST_F(ProfileViewTest, DroppedProfilesRespectTheDragsState) {
    auto other = [&] {
        HWND w = CreateWindowExA(0, "ProfileWindowClass", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                 AppWindows.ResourceModule, nullptr);
        EXPECT_NE(w, nullptr);
        ProfileWindowState* s = GetProfileWindowState(w);
        SetDefaultZoneTable(s->Zones);
        s->Zones[2].HeadSetpoint = 333.0f;
        s->Zones[2].PreheatSetpoint = HeaterOffSetpoint;
        return w;
    };
    const auto press = [](HWND w) { SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5)); };
    const auto release = [&] { SendMessageA(main_, WM_LBUTTONUP, 0, At(5, 5)); };

    HWND gone = other();
    press(gone);
    DestroyWindow(gone);
    release();
    EXPECT_EQ(state_->Zones[2].HeadSetpoint, 240.0f);

    HWND source = other();
    press(source);
    SendMessageA(main_, WM_MOUSEMOVE, 0, At(9, 9));   // moved on with the button up
    release();
    EXPECT_EQ(state_->Zones[2].HeadSetpoint, 240.0f);

    UserSession.EditRights = 0;
    press(source);
    release();
    UserSession.EditRights = 1;
    state_->Running = 1;
    press(source);
    release();
    state_->Running = 0;
    EXPECT_EQ(state_->Zones[2].HeadSetpoint, 240.0f);

    press(source);
    release();
    EXPECT_EQ(state_->Zones[2].HeadSetpoint, 333.0f);
    EXPECT_EQ(state_->Zones[2].PreheatSetpoint, 25.0f);
    DestroyWindow(source);
}

}  // namespace

namespace {

// A profile file as a run leaves it: samples, stamps, moved lines and a marker placed at 300 s.
std::string RunProfileFile() {
    auto c = std::make_unique<ProfileFileContents>();
    std::memset(c.get(), 0, sizeof *c);
    std::strcpy(c->Header.FileName, "bga.torvik");
    SetDefaultZoneTable(c->Zones);
    SetDefaultCurveOptions(c->Curves);
    for (u32 i = 0; i < 200; ++i) {
        c->Samples[i].TickMs = 50000 + 2200 * i;
        for (u32 k = 0; k < 7; ++k) c->Samples[i].Value[k] = 25.0f + i + 3 * k;
    }
    c->StartTime = 1766000000;
    c->EndTime = 1766000440;
    const f32 lines[TempLineCount] = {90, 180, 217, 360};
    for (u32 i = 0; i < TempLineCount; ++i) c->LineTemperatures[i] = lines[i];
    c->MarkerTimesMs[0] = 300000;
    for (u32 i = 1; i < TimeMarkerCount; ++i) c->MarkerTimesMs[i] = 601000;
    std::string bytes(ProfileFileSize, '\0');
    BuildProfileFile(*c, reinterpret_cast<u8*>(&bytes[0]));
    return bytes;
}

// Curve Options of an Import window: Apply writes the window's file again at its own path at
// once, through the write that keeps the old file whole until the new one is complete; for an
// editor only.
TEST_F(ProfileViewTest, CurveOptionsApplyRewritesTheImportedFileInPlace) {
    const std::string folder = MakeScratchFolder("apply-import");
    const std::string path = folder + "\\bga.profile";
    const std::string old = RunProfileFile();
    ASSERT_TRUE(WriteWholeFile(path, old));
    std::thread importer([&] { AcceptFileDialog(WaitForDialog(30000), path); });
    SendMessageA(main_, WM_COMMAND, IDM_IMPORT_PROFILE, 0);
    importer.join();
    HWND imported = FindWindowA("ProfileWindowClass", "bga.profile");
    ASSERT_NE(imported, nullptr);

    // TC2 (the fourth curve) dashed, 3 wide and renamed; Apply, with the dialog still open.
    std::string applied;
    bool applyDisabled = false;
    const auto styleTc2 = [&](HWND d, WPARAM width) {
        SendDlgItemMessageA(d, 1026, CB_SETCURSEL, 3, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), 0);
        SetDlgItemTextA(d, 1035, "Board TC");
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1035, EN_KILLFOCUS), 0);
        SendDlgItemMessageA(d, 1028, LB_SETCURSEL, 1, 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1028, LBN_SELCHANGE), 0);
        SendDlgItemMessageA(d, 1038, TBM_SETPOS, TRUE, static_cast<LPARAM>(width));
        SendMessageA(d, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, width), reinterpret_cast<LPARAM>(GetDlgItem(d, 1038)));
        PressButton(d, 3);
    };
    WithDialog(IDM_CURVE_OPTIONS, [&](HWND d) {
        styleTc2(d, 3);
        WaitUntil([&] { return TryReadWholeFile(path, &applied) && applied != old; }, 10000);
        applyDisabled = WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(d, 3)); }, 5000);
        PressButton(d, IDCANCEL);
    }, imported);
    EXPECT_TRUE(applyDisabled);
    ASSERT_EQ(applied.size(), old.size());
    auto before = std::make_unique<ProfileFileContents>(), after = std::make_unique<ProfileFileContents>();
    ASSERT_EQ(ParseProfileFile(reinterpret_cast<const u8*>(old.data()), old.size(), before.get()), ProfileFileResult::Ok);
    ASSERT_EQ(ParseProfileFile(reinterpret_cast<const u8*>(applied.data()), applied.size(), after.get()),
              ProfileFileResult::Ok);
    const CurveOption& tc2 = after->Curves[3];
    EXPECT_STREQ(tc2.Name, "Board TC");
    EXPECT_EQ(tc2.PenStyle, 1u);
    EXPECT_EQ(tc2.Width, 3u);
    EXPECT_EQ(tc2.Colour, before->Curves[3].Colour);
    EXPECT_EQ(tc2.Visible, 1u);
    EXPECT_EQ(tc2.InUse, 1u);
    EXPECT_EQ(tc2.Measured, 1u);
    for (u32 k = 0; k < CurveCount; ++k) {
        if (k == 3) continue;
        EXPECT_EQ(std::memcmp(&after->Curves[k], &before->Curves[k], sizeof(CurveOption)), 0) << k;
    }
    // Everything else comes back as it was read: header, samples, zones, stamps, lines, and the
    // markers, also the one placed at 300 s.
    EXPECT_EQ(std::memcmp(&after->Header, &before->Header, sizeof(ProcessHeader)), 0);
    EXPECT_EQ(std::memcmp(after->Samples, before->Samples, sizeof after->Samples), 0);
    EXPECT_EQ(std::memcmp(after->Zones, before->Zones, sizeof after->Zones), 0);
    EXPECT_EQ(after->StartTime, before->StartTime);
    EXPECT_EQ(after->EndTime, before->EndTime);
    for (u32 i = 0; i < TempLineCount; ++i) EXPECT_EQ(after->LineTemperatures[i], before->LineTemperatures[i]) << i;
    for (u32 i = 0; i < TimeMarkerCount; ++i) EXPECT_EQ(after->MarkerTimesMs[i], before->MarkerTimesMs[i]) << i;
    EXPECT_EQ(FilesIn(folder), 1u);

    // A write that fails part way: the box, and the file on disk stays byte for byte.
    std::string boxText;
    {
        FailingWrites failing;
        WithDialog(IDM_CURVE_OPTIONS, [&](HWND d) {
            styleTc2(d, 4);
            HWND box = WaitForDialog(10000, d);
            ASSERT_NE(box, nullptr) << "no box for the failed write";
            boxText = BoxText(box);
            PressButton(box, IDOK);
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
            PressButton(d, IDCANCEL);
        }, imported);
    }
    EXPECT_EQ(boxText, "File Error (3) - Please see the Troubleshooting Section of the Operator's Manual.");
    EXPECT_EQ(ReadWholeFile(path), applied);
    EXPECT_EQ(FilesIn(folder), 1u);

    // Without edit rights Apply and OK change the curves on the screen, never the file.
    UserSession.EditRights = 0;
    WithDialog(IDM_CURVE_OPTIONS, [&](HWND d) {
        styleTc2(d, 2);
        PressButton(d, IDOK);
    }, imported);
    EXPECT_EQ(GetProfileWindowState(imported)->Curves[3].Width, 2u);
    EXPECT_EQ(ReadWholeFile(path), applied);
    EXPECT_EQ(FilesIn(folder), 1u);
    DestroyWindow(imported);
}

}  // namespace
