// The profile window's drags in the running program, with real mouse input: a zone bar's
// setpoint and duration, a temperature line and a time marker at the home screen, checked in
// the Profile Settings table and in an exported profile file; drags and the table refused
// without edit rights; and during a run, finished zones refused while the current zone's new
// setpoint goes to the controller at once and a later zone's when that zone starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "profile/profile_file_format.h"
#include "tests/e2e/e2e_run_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr WPARAM kExportProfile = 40008, kProfileOptions = 40059, kAbout = 40024;
constexpr int kStart = 3031;
constexpr int kTimeEdits = 1268;                                  // Zone1 .. Zone5
constexpr int kHeadEdits[5] = {1273, 1274, 1214, 1275, 1276};     // TRH
constexpr LONG_PTR kHeadBar = 1000;

struct ChildSearch {
    const char* Class;
    std::vector<HWND>* Out;
};

BOOL CALLBACK CollectClass(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<ChildSearch*>(p);
    if (ClassOf(hwnd) == s->Class) s->Out->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND parent, const char* cls) {
    std::vector<HWND> out;
    ChildSearch s{cls, &out};
    if (parent) EnumChildWindows(parent, CollectClass, reinterpret_cast<LPARAM>(&s));
    return out;
}

HWND ProfileWindowOf(HWND main) { return main ? FindWindowExA(main, nullptr, "ProfileWindowClass", nullptr) : NULL; }

// A zone bar by what it edits: the head bar of zone z, or its preheat bar.
HWND ZoneBar(HWND profile, u32 z, bool head) {
    for (HWND bar : ChildrenOf(profile, "zone"))
        if (GetWindowLongPtrA(bar, GWLP_USERDATA) == static_cast<LONG_PTR>(z) + (head ? kHeadBar : 0)) return bar;
    return NULL;
}

RECT ScreenRect(HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

// The scales of the graph as the bars show them, from zone 1's length and the head setpoints of
// zones 0 and 1 (the default zones: 100 s, 150 and 200 degrees).
struct Scales {
    double PixelsPerSecond = 0, PixelsPerDegree = 0;
};
Scales ScalesOf(HWND profile, double soakSeconds = 100, double head0 = 150, double head1 = 200) {
    RECT z0 = ScreenRect(ZoneBar(profile, 0, true)), z1 = ScreenRect(ZoneBar(profile, 1, true));
    Scales s;
    s.PixelsPerSecond = (z1.right - z1.left) / soakSeconds;
    s.PixelsPerDegree = (z0.top - z1.top) / (head1 - head0);
    return s;
}

std::string BoxesOfOwner(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::string text;
    for (const UiWindow& w : TopWindows(pid))
        if (w.Visible) text += "[" + w.Class + " \"" + w.Title + "\"] ";
    return text + DescribeBoxes(pid);
}

// Whether a dragged child stands (ox, oy) from where it stood before the drag: moved, or one of
// its edges moved (a bar's duration handle widens it), within the rounding of its value.
bool StandsOffBy(const RECT& from, const RECT& now, int ox, int oy) {
    const auto within = [](long moved, int want) { return std::abs(moved - want) <= 2; };
    return (within(now.left - from.left, ox) || within(now.right - from.right, ox)) &&
           (within(now.top - from.top, oy) || within(now.bottom - from.bottom, oy));
}

// A pointer moved by input is moved on the X display too, and the virtual desktop's thread reads
// that motion back as a move to the same point, later than the input itself; under load it has
// come after the next step's move, and a dragged child then went back one step. A message sent
// to the desktop returns only once that thread has read its pending display events, so after it
// the echo of every move made so far is queued.
void LetTheDesktopCatchUp() {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
}

// A drag with the mouse: the pointer to from (in child's client coordinates), the button down,
// the pointer in steps by (dx, dy), the button up. With follows, the child must take the
// capture and move or resize with each step, and the drag waits until it stands where the step
// puts it; without, the press must not start a drag and nothing is waited for beyond the input
// itself.
void DragWithMouse(HWND child, POINT from, int dx, int dy, bool follows) {
    ASSERT_TRUE(Settled(child));
    // A busy program disables its main window, and with it every drag.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetAncestor(child, GA_ROOT)) != 0; }, 30000))
        << "the main window stays disabled; " << BoxesOfOwner(child);
    const RECT initial = ScreenRect(child);
    const POINT start = ClientToScreenPoint(child, from.x, from.y);
    ASSERT_TRUE(MouseTo(start));
    LetTheDesktopCatchUp();
    ASSERT_TRUE(WaitUntil(
        [&] {
            POINT at;
            return GetCursorPos(&at) && at.x == start.x && at.y == start.y && WindowFromPoint(start) == child;
        },
        5000))
        << "the pointer at " << start.x << "," << start.y << " is not over the child";
    ASSERT_TRUE(LeftButton(start, true));
    if (follows) {
        ASSERT_TRUE(WaitUntil([&] { return CaptureOnThreadOf(child) == child; }, 5000))
            << "no drag began; capture " << CaptureOnThreadOf(child) << " child " << child << " foreground "
            << GetForegroundWindow() << " (" << WindowText(GetForegroundWindow()) << ")";
    }
    const int steps = 4;
    POINT at = start;
    for (int i = 1; i <= steps; ++i) {
        const int ox = dx * i / steps, oy = dy * i / steps;
        at = {start.x + ox, start.y + oy};
        ASSERT_TRUE(MouseTo(at));
        if (!follows) continue;
        LetTheDesktopCatchUp();
        const auto there = [&] { return StandsOffBy(initial, ScreenRect(child), ox, oy); };
        // Under load a move has been seen to reach the program without effect while the bar's
        // tooltip came up (the capture held): the hand moves on by a pixel and back.
        if (!WaitUntil(there, 5000)) {
            ASSERT_TRUE(MouseTo({at.x + 1, at.y + 1}) && MouseTo(at));
            LetTheDesktopCatchUp();
            ASSERT_TRUE(WaitUntil(there, 5000))
                << "step " << i << ": the child stands at " << Describe(ScreenRect(child)) << ", not "
                << ox << "," << oy << " from " << Describe(initial) << "; capture " << CaptureOnThreadOf(child)
                << " child " << child << "; " << BoxesOfOwner(child);
        }
    }
    ASSERT_TRUE(LeftButton(at, false));
    if (follows) {
        ASSERT_TRUE(WaitUntil([&] { return CaptureOnThreadOf(child) == NULL; }, 5000)) << "the drag did not end";
    }
    // The handler that releases the capture then rearranges the children.
    ASSERT_TRUE(Settled(child));
}

int FieldNumber(HWND dialog, int id) {
    return std::atoi(WindowText(GetDlgItem(dialog, id)).c_str());
}

// The Profile Settings table as it opens now: durations (s) and head setpoints of the five zones.
struct ZoneTable {
    int Seconds[5] = {};
    int Head[5] = {};
};
void ReadProfileSettings(TorvikProgram& program, ZoneTable* table) {
    ASSERT_TRUE(PostMessageA(program.MainWindow(), WM_COMMAND, kProfileOptions, 0));
    UiBox dialog;
    ASSERT_TRUE(program.WaitForBox("Profile Settings", nullptr, 10000, &dialog)) << DescribeBoxes(program.Pid());
    for (int z = 0; z < 5; ++z) {
        table->Seconds[z] = FieldNumber(dialog.Handle, kTimeEdits + z);
        table->Head[z] = FieldNumber(dialog.Handle, kHeadEdits[z]);
    }
    Click(dialog.Handle, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog.Handle); }, 10000));
}

// Exports the main profile window's contents through File, Export, Profile and reads the file.
void ExportProfile(TorvikProgram& program, const std::string& path, ProfileFileContents* contents) {
    ASSERT_TRUE(PostMessageA(program.MainWindow(), WM_COMMAND, kExportProfile, 0));
    UiBox save;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const UiBox& b : OpenBoxes(program.Pid())) {
                if (!FileNameField(b.Handle)) continue;
                save = b;
                return true;
            }
            return false;
        },
        10000))
        << DescribeBoxes(program.Pid());
    AcceptFileDialog(save.Handle, path);
    std::string bytes;
    ASSERT_TRUE(WaitUntil([&] { return TryReadWholeFile(path, &bytes) && bytes.size() == ProfileFileSize; }, 10000))
        << "no whole profile at " << path;
    ASSERT_EQ(ParseProfileFile(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), contents),
              ProfileFileResult::Ok);
}

class ProfileDrag : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetSettings();
        ASSERT_TRUE(SimOk(SimCommand("restart")));
    }
};

TEST_F(ProfileDrag, AnEngineersDragsChangeTheZonesShownAndExported) {
    TorvikProgram program("drag_home");
    ASSERT_TRUE(program.Start());
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(90000, &box));
    ASSERT_EQ(box.Handle, nullptr) << box.Caption << ": " << box.Text;
    HWND profile = ProfileWindowOf(program.MainWindow());
    ASSERT_NE(profile, nullptr);
    HWND soak = ZoneBar(profile, 1, true);
    ASSERT_NE(soak, nullptr);
    const Scales scales = ScalesOf(profile);
    ASSERT_GT(scales.PixelsPerSecond, 0.5);
    ASSERT_GT(scales.PixelsPerDegree, 0.5);

    // Soak's Top Heat bar: 40 pixels up from its body; it moves with the pointer.
    RECT client;
    GetClientRect(soak, &client);
    const RECT before = ScreenRect(soak);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soak, {10, client.bottom - 2}, 0, -40, true));
    const RECT raised = ScreenRect(soak);
    EXPECT_NEAR(raised.top, before.top - 40, 2) << Describe(raised);
    // Its duration handle (the grey strip at the right end) 60 pixels to the right.
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soak, {client.right - 3, 3}, 60, 0, true));
    const RECT longer = ScreenRect(soak);
    EXPECT_NEAR(longer.right - longer.left, (before.right - before.left) + 60, 2) << Describe(longer);
    const double addedSeconds = 60 / scales.PixelsPerSecond;
    const double raisedDegrees = 40 / scales.PixelsPerDegree;

    // The first temperature line (100 C), grabbed past the zones' end, 30 pixels down.
    std::vector<HWND> lines = ChildrenOf(profile, "rtm");
    ASSERT_EQ(lines.size(), 4u);
    HWND line = NULL;
    for (HWND l : lines)
        if (!line || ScreenRect(l).top > ScreenRect(line).top) line = l;   // the lowest: 100 C
    const RECT lineRect = ScreenRect(line);
    const int lineX = static_cast<int>(550 * scales.PixelsPerSecond) + (ScreenRect(ZoneBar(profile, 0, true)).left - lineRect.left);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(line, {lineX, (lineRect.bottom - lineRect.top) / 2}, 0, 30, true));
    const double loweredDegrees = 30 / scales.PixelsPerDegree;

    // A time marker, parked past the axis end, to about 300 s.
    std::vector<HWND> markers = ChildrenOf(profile, "tmb");
    ASSERT_EQ(markers.size(), 8u);
    const RECT parked = ScreenRect(markers[0]);
    const POINT grab = {(parked.left + parked.right) / 2, (parked.top + parked.bottom) / 2};
    HWND marker = WindowFromPoint(grab);
    ASSERT_EQ(ClassOf(marker), "tmb");
    const int toLeft = -static_cast<int>(301 * scales.PixelsPerSecond);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(marker, {grab.x - parked.left, grab.y - parked.top}, toLeft, 0, true));

    // The zone table shows the new setpoint and duration; later zones keep their lengths.
    ZoneTable table;
    ASSERT_NO_FATAL_FAILURE(ReadProfileSettings(program, &table));
    EXPECT_NEAR(table.Head[1], 200 + raisedDegrees, 1.5);
    EXPECT_NEAR(table.Seconds[1], 100 + addedSeconds, 1.5);
    const int heads[5] = {150, 200, 240, 265, 50};
    for (int z : {0, 2, 3, 4}) {
        EXPECT_EQ(table.Seconds[z], 100) << z;
        EXPECT_EQ(table.Head[z], heads[z]) << z;
    }

    // The exported file holds the same zones, every later zone moved by the added time, the
    // line's new temperature and the marker's time.
    auto file = std::make_unique<ProfileFileContents>();
    ASSERT_NO_FATAL_FAILURE(ExportProfile(program, program.FilePath("dragged.profile"), file.get()));
    const ProfileZone* z = file->Zones;
    EXPECT_NEAR(z[1].HeadSetpoint, 200 + raisedDegrees, 1.0);
    const double soakMs = z[1].EndMs - z[1].StartMs;
    EXPECT_NEAR(soakMs, (100 + addedSeconds) * 1000, 1500);
    EXPECT_EQ(z[0].StartMs, 0u);
    for (u32 i = 1; i < ProfileZoneCount; ++i) EXPECT_EQ(z[i].StartMs, z[i - 1].EndMs) << i;
    for (u32 i = 2; i < 5; ++i) EXPECT_EQ(z[i].EndMs - z[i].StartMs, 100000u) << i;
    EXPECT_EQ(z[0].HeadSetpoint, 150.0f);
    EXPECT_NEAR(file->LineTemperatures[0], 100 - loweredDegrees, 1.0);
    EXPECT_EQ(file->LineTemperatures[1], 200.0f);
    // The dragged marker is sorted first; the others stay parked one second past the axis.
    EXPECT_NEAR(static_cast<double>(file->MarkerTimesMs[0]), 300000.0, 1500.0);
    for (u32 i = 1; i < TimeMarkerCount; ++i) EXPECT_GT(file->MarkerTimesMs[i], file->MarkerTimesMs[0]) << i;

    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

// The Run window of an operator, opened by the start-up itself.
HWND RunWindowOf(HWND main) {
    std::vector<HWND> run = ChildrenOf(main, "RunWindowClass");
    return run.empty() ? NULL : run[0];
}

TEST_F(ProfileDrag, WithoutEditRightsTheZoneBarsDoNotMove) {
    ASSERT_TRUE(RunOnceToHomeScreen("drag_operator_first"));
    TorvikProgram program("drag_operator");
    // An operator's login on a station that asks for one; the start-up opens Process Run on the
    // last process.
    ASSERT_TRUE(PrepareLoginWithLastProcess(program, program.FilePath("op.torvik"),
                                            MakeProcess({{InitializeSystem, 1, "O0 init"}, {Finish, 1, "O1 finish"},
                                                         {EndProcess, 1, "O2 end"}}),
                                            "olaf", "anchor3", 0));
    ASSERT_TRUE(program.Start());
    UiBox login;
    ASSERT_TRUE(program.WaitForBox("Login", nullptr, 30000, &login)) << DescribeBoxes(program.Pid());
    TypeInto(GetDlgItem(login.Handle, 1277), "olaf");
    TypeInto(GetDlgItem(login.Handle, 1278), "anchor3");
    Click(login.Handle, IDOK);
    // The first step initialises the station with the main window disabled; the drags come once
    // the Finish step waits for the operator.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::vector<HWND> texts = ChildrenOf(RunWindowOf(program.MainWindow()), "Static");
            return !texts.empty() && WindowText(texts[0]) == "O1 finish";
        },
        90000))
        << DescribeBoxes(program.Pid());
    HWND profile = ProfileWindowOf(program.MainWindow());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(IsShown(profile));

    // A setpoint drag, a duration drag and a click on the label: none takes the mouse.
    HWND soak = ZoneBar(profile, 1, true), soakBottom = ZoneBar(profile, 1, false);
    ASSERT_NE(soak, nullptr);
    ASSERT_NE(soakBottom, nullptr);
    const RECT headBefore = ScreenRect(soak), bottomBefore = ScreenRect(soakBottom);
    RECT client;
    GetClientRect(soak, &client);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soak, {10, client.bottom - 2}, 0, -40, false));
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soakBottom, {client.right - 3, 3}, 60, 0, false));
    // The temperature lines are guides for anybody: this drag is taken, so the refused ones
    // before it have been handled.
    std::vector<HWND> lines = ChildrenOf(profile, "rtm");
    ASSERT_FALSE(lines.empty());
    HWND line = lines[0];
    for (HWND l : lines)
        if (ScreenRect(l).top > ScreenRect(line).top) line = l;
    const RECT lineRect = ScreenRect(line);
    const Scales scales = ScalesOf(profile);
    const int lineX = static_cast<int>(550 * scales.PixelsPerSecond);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(line, {lineX, (lineRect.bottom - lineRect.top) / 2}, 0, 20, true));
    EXPECT_TRUE(SameRect(ScreenRect(soak), headBefore)) << Describe(ScreenRect(soak));
    EXPECT_TRUE(SameRect(ScreenRect(soakBottom), bottomBefore)) << Describe(ScreenRect(soakBottom));
    auto file = std::make_unique<ProfileFileContents>();
    ASSERT_NO_FATAL_FAILURE(ExportProfile(program, program.FilePath("operator.profile"), file.get()));
    EXPECT_EQ(file->Zones[1].EndMs - file->Zones[1].StartMs, 100000u);
    EXPECT_EQ(file->Zones[1].HeadSetpoint, 200.0f);
    // Nor does the zone table open for an operator: the About box, asked for after it, shows
    // that its command has been handled.
    ASSERT_TRUE(PostMessageA(program.MainWindow(), WM_COMMAND, kProfileOptions, 0));
    ASSERT_TRUE(PostMessageA(program.MainWindow(), WM_COMMAND, kAbout, 0));
    UiBox about;
    ASSERT_TRUE(program.WaitForBox("About Quenmark Torvik", nullptr, 10000, &about)) << DescribeBoxes(program.Pid());
    EXPECT_EQ(OpenBoxes(program.Pid()).size(), 1u) << DescribeBoxes(program.Pid());
    Click(about.Handle, IDOK);
    program.Kill();
}

// A removal whose profile step runs short first zones, so that a run stands in the Ramp zone
// (zone 2) a few seconds after its start, for some 20 s.
ProcessRecord DragProcess() {
    // Top Heat well above Bottom Heat, so that no bar hides another's body.
    return RemovalWithProfile('D', {{35, 40, 45, 45, 20, -300},
                                    {40, 120, 150, 155, 40, -300},
                                    {0x201, 0x202, 0x102, 0x102, 0x302, 0x302},
                                    {2000, 2000, 19000, 20000, 30000, 2200}});
}

// The head loop's set points on the wire since a mark, in order.
std::vector<double> HeadSetPoints(const std::string& mark) {
    std::vector<double> out;
    const std::string prefix = "set point: loop 3 ";
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == 10 && l.Meaning.rfind(prefix, 0) == 0) out.push_back(std::atof(l.Meaning.c_str() + prefix.size()));
    return out;
}

std::string Join(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += std::to_string(v) + " ";
    return text;
}

// Seconds of the run as the profile window's time field shows them; -1 when it shows none.
int ElapsedSeconds(HWND profile) {
    for (HWND field : ChildrenOf(profile, "Static")) {
        const std::string text = WindowText(field);
        if (text.rfind("Profile Elapsed:", 0) == 0) return std::atoi(text.c_str() + 16);
    }
    return -1;
}

TEST_F(ProfileDrag, DuringARunFinishedZonesRefuseAndEditsReachTheStation) {
    RunScenario s("drag_run");
    ASSERT_TRUE(s.Start(DragProcess()));
    ASSERT_TRUE(SimOk(SimCommand("component on")));
    ASSERT_TRUE(s.HoldTo("D1 height", "down", 1.0, 30000));
    ASSERT_TRUE(s.WaitPrompt("D2 profile"));
    HWND profile = ProfileWindowOf(s.Main());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(SimOk(SimCommand("mark drag run")));
    ASSERT_TRUE(s.Press("D2 profile", kStart));
    ASSERT_TRUE(s.WaitPrompt("D2 running"));
    // Zones 0 and 1 take one tick each: from 7 s on the run stands in zone 2 (until 24 s). A zone
    // ends at the first tick that finds its time over, and ticks come about 2.2 s apart, so the
    // zones' times end well before a tick (a zone as long as a tick period may take two).
    ASSERT_TRUE(WaitUntil([&] { return ElapsedSeconds(profile) >= 7; }, 30000)) << ElapsedSeconds(profile);
    const std::vector<double> before = HeadSetPoints("drag run");
    ASSERT_FALSE(before.empty());
    const double ramp = before.back();   // zone 2's set point as the engine sent it

    // Zone 1 is over: its bar takes no press, neither on its setpoint nor on its handle.
    HWND soak = ZoneBar(profile, 1, true), ramp2 = ZoneBar(profile, 2, true), reflow = ZoneBar(profile, 3, true);
    ASSERT_TRUE(soak && ramp2 && reflow);
    const RECT soakBefore = ScreenRect(soak), rampBefore = ScreenRect(ramp2);
    RECT client;
    GetClientRect(soak, &client);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soak, {client.right / 2, client.bottom - 2}, 0, -40, false));
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(soak, {client.right - 2, 3}, 40, 0, false));
    // The current zone's Top Heat bar 30 pixels up: the new set point goes out at the release.
    GetClientRect(ramp2, &client);
    const double ppd = ScalesOf(profile, 2.0, 40, 120).PixelsPerDegree;
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(ramp2, {10, client.bottom - 2}, 0, -30, true));
    EXPECT_TRUE(SameRect(ScreenRect(soak), soakBefore)) << Describe(ScreenRect(soak));
    EXPECT_EQ(ScreenRect(ramp2).left, rampBefore.left);
    EXPECT_NEAR(ScreenRect(ramp2).top, rampBefore.top - 30, 2);
    const double raised = 30 / ppd;
    ASSERT_TRUE(WaitUntil([&] { return HeadSetPoints("drag run").size() > before.size(); }, 5000))
        << Join(HeadSetPoints("drag run"));
    EXPECT_NEAR(HeadSetPoints("drag run")[before.size()], ramp + raised, 1.0) << Join(HeadSetPoints("drag run"));

    // A later zone's bar: nothing goes out now; its raised set point is the one sent when the
    // zone starts, from the running step.
    GetClientRect(reflow, &client);
    const RECT reflowBefore = ScreenRect(reflow);
    ASSERT_NO_FATAL_FAILURE(DragWithMouse(reflow, {10, client.bottom - 2}, 0, -30, true));
    EXPECT_NEAR(ScreenRect(reflow).top, reflowBefore.top - 30, 2);
    const size_t sent = HeadSetPoints("drag run").size();
    ASSERT_TRUE(WaitUntil([&] { return ElapsedSeconds(profile) >= 27; }, 40000)) << ElapsedSeconds(profile);
    const std::vector<double> after = HeadSetPoints("drag run");
    ASSERT_GT(after.size(), sent) << Join(after);
    // Zone 3's set point stands 5 degrees above zone 2's in the step, and the same corrections
    // apply to both.
    EXPECT_NEAR(after[sent], ramp + 5 + raised, 1.0) << Join(after);

    ASSERT_TRUE(s.Press("D2 running", kStart));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(s.Control(kStart)) == "Start"; }, 15000));
}

}  // namespace
