// The profile window procedure: its state, the wizards' messages, the run's timers, the menu
// commands, Import, Paste and the drag of a profile from one window to another.
#include "profile/profile_window.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/messages.h"
#include "base/settings_store.h"
#include "base/texts.h"
#include "base/users.h"
#include "profile/display_defaults.h"
#include "profile/profile_settings.h"
#include "profile/profile_files.h"
#include "profile/profile_window_parts.h"
#include "profile/run_clock.h"
#include "profile/run_engine.h"
#include "resources/app_ids.h"
#include "resources/profile_ids.h"

// Runs every profile window through one window procedure. Each window has a heap state whose
// pointer sits in its extra bytes, and message handlers fetch it from there and pass it on. The
// main window works on the shared process header and main sample table, while a popup opened by
// Import owns separate ones. A refresh timer drives repaints when idle; starting a run swaps it
// for the run timer, whose ticks call the run engine, and the stop message swaps them back. The
// pasted curve, line styles and drag source are globals, so they carry over between windows.
ClipboardCurveRecord ClipboardCurve;
LineStyle ProfileLineStyles[2];
char ProfileLineNames[2][12];
HWND ProfileDragSource;
u32 ReadingsRefreshDue;

namespace {

const UINT ProfileTickPeriod = 2200;
const UINT CopyDelayMs = 2500;
const UINT DragCursorId = 133;
// Curves 0 to 6 are the measured channels that TakeProfileSample fills. From 7 on a curve has its
// own times, stored at index curve - 7: curve 8 uses UserTickMs[1].
const u32 FirstUserCurve = 7;


void TakeCharMetrics(HWND window, ProfileWindowState* state) {
    HDC dc = GetDC(window);
    // The GUI font must be selected before measuring, and the old object put back before the DC is
    // released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    state->CharWidth = tm.tmAveCharWidth;
    state->CharHeight = tm.tmHeight;
}

// Returning -1 makes CreateWindowExA fail with a null handle. The state starts zeroed, so a new
// window is not running and has no start or end time.
LRESULT OnCreate(HWND window) {
    auto* state = static_cast<ProfileWindowState*>(std::calloc(1, sizeof(ProfileWindowState)));
    if (!state) return -1;
    // Stored before anything else is built, so that messages sent during creation find the state
    // and a failed creation can still be freed by OnDestroy.
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
    state->Window = window;
    TakeCharMetrics(window, state);
    // The main window is created first, while its handle is not stored yet.
    if (!AppWindows.ProfileWindowHandle) {
        // Borrowed, not owned: OnDestroy compares these two pointers with the globals to decide
        // what it may free.
        state->Header = &CurrentProcess.Header;
        state->Samples = ProfileRunState.MainSampleTable;
        if (!ReadCurveOptions(state->Curves)) SetDefaultCurveOptions(state->Curves);
        if (!ReadLineOptions(ProfileLineStyles)) SetDefaultLineOptions(ProfileLineStyles);
        LoadText(IDS_LINE_TEMP, ProfileLineNames[0], sizeof ProfileLineNames[0]);
        LoadText(IDS_LINE_TIME, ProfileLineNames[1], sizeof ProfileLineNames[1]);
        LayoutProfileWindow(state);
        CreateProfileChildren(state);
        SetDefaultZones(state);
        UseStationForProfileRuns();
    } else {
        // A popup gets its own zeroed header and table. Its layout and children wait for Import,
        // which must first read the file into this state.
        state->Header = static_cast<ProcessHeader*>(std::calloc(1, sizeof(ProcessHeader)));
        state->Samples = static_cast<ProfileSample*>(std::calloc(ProfileSampleRows, sizeof(ProfileSample)));
        if (!state->Header || !state->Samples) return -1;   // WM_DESTROY frees what there is
    }
    SetTimer(window, ProfileRefreshTimer, ProfileTickPeriod, nullptr);
    return 0;
}

void OnDestroy(HWND window) {
    ProfileWindowState* state = GetProfileWindowState(window);
    if (!state) return;
    // Nothing may reach the state once it is freed, also code still running under a tick.
    SetWindowLongPtrA(window, 0, 0);
    // The children and the paint cache go first, while the state they are reached through still
    // exists.
    DestroyProfileChildren(state);
    DropProfilePaintCache(state);
    if (ProfileDragSource == window) ProfileDragSource = nullptr;
    // After a failed creation either pointer may be null, which free accepts.
    if (state->Header != &CurrentProcess.Header) std::free(state->Header);
    if (state->Samples != ProfileRunState.MainSampleTable) std::free(state->Samples);
    std::free(state);
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Ends the run for the window: the slow refresh takes over from the run tick.
void OnProfileStopped(ProfileWindowState* state) {
    KillTimer(state->Window, ProfileRunTimer);
    SetTimer(state->Window, ProfileRefreshTimer, ProfileTickPeriod, nullptr);
    state->Running = 0;
    // Only the first stop message after a start stamps the end. A repeated one finds EndTime above
    // 0 and keeps it.
    if (!(state->EndTime > 0)) {
        StampTime(&state->EndTime);
        if (state->ProgressBar) InvalidateRect(state->ProgressBar, nullptr, FALSE);
        Repaint(state->Window);
    }
}

// Empties the shared main table and frees the user curve slots from 7 up; the measured curves keep
// their visibility. The options are saved at once, so the freed slots are stored as well.
void OnClearProfile(ProfileWindowState* state) {
    std::memset(ProfileRunState.MainSampleTable, 0, sizeof ProfileRunState.MainSampleTable);
    state->StartTime = state->EndTime = 0;
    for (u32 c = FirstUserCurve; c < CurveCount; ++c) state->Curves[c].InUse = state->Curves[c].Visible = 0;
    WriteCurveOptions(state->Curves);
    LayoutProfileWindow(state);
    Repaint(state->Window);
}

void OnLoadZones(ProfileWindowState* state, const ProcessStep* step) {
    // This only marks the window as dirty; the painting comes with a later WM_PAINT. The zones
    // must be loaded before the time axis is computed from them, and the lines are shown last, on
    // the new scale.
    Repaint(state->Window);
    LoadZonesFromStep(state->Zones, step);
    ComputeTimeAxis(state);
    ShowLines(state, 1);
}

void OnStartProfileRun(ProfileWindowState* state, ProcessStep* step, HWND notify) {
    // The engine keeps the step pointer and writes zone durations through it, so the step must
    // outlive the run. Nothing is heated yet: the first tick begins zone 0.
    StartProfileRun(step, notify);
    KillTimer(state->Window, ProfileRefreshTimer);
    // The period goes through the run clock. The real-time clock returns 2200 unchanged; a faster
    // one may shorten it.
    SetTimer(state->Window, ProfileRunTimer, ProfileClock().TimerPeriod(ProfileTickPeriod), nullptr);
    state->Running = 1;
    StampTime(&state->StartTime);
    // Zero lets OnProfileStopped stamp the end of this run.
    state->EndTime = 0;
    Repaint(state->Window);
}

void OnTimer(HWND window, UINT_PTR id) {
    switch (id) {
    case ProfileRunTimer: {
        // A message box inside the tick can let further timer messages in. ProfileRunTick then
        // sees that it is already running and returns 1 without doing anything.
        u32 result = ProfileRunTick();
        // A fatal report inside the tick closes the program and destroys this window under it.
        ProfileWindowState* state = GetProfileWindowState(window);
        if (!state || !IsWindow(window)) return;
        // A result of 0 means the tick failed or was aborted. A normal end returns 1, so Running
        // is then cleared by OnProfileStopped, which also swaps the timers.
        if (!result) state->Running = 0;
        ReadingsRefreshDue = 1;
        Repaint(window);
        break;
    }
    case ProfileRefreshTimer: {
        ReadingsRefreshDue = 1;
        if (ProfileWindowState* state = GetProfileWindowState(window)) InvalidateForRefresh(state);
        break;
    }
    case ProfileCopyTimer:
        // Window timers repeat, so this one is killed to make it fire once.
        KillTimer(window, ProfileCopyTimer);
        SendMessageA(window, WM_COMMAND, CmdCopyWindowNow, 0);
        break;
    default: break;
    }
}

void ShowCurveBox(HWND owner, UINT textId, UINT icon) {
    char text[256], caption[64];
    LoadText(textId, text, sizeof text);
    LoadText(IDS_CURVE_CAPTION, caption, sizeof caption);
    MessageBoxA(owner, text, caption, MB_OK | icon);
}

// Copies the shared clipboard curve into the first free user slot of this window, with its times
// moved to start at this window's first sample.
void Paste(ProfileWindowState* state) {
    // A first value that is not above zero marks the clipboard as empty.
    if (!(ClipboardCurve.Points[0].Value > 0.0f)) {
        ShowCurveBox(state->Window, IDS_NOTHING_TO_PASTE, MB_ICONINFORMATION);
        return;
    }
    u32 target = FirstUserCurve;
    while (target < CurveCount && state->Curves[target].InUse) ++target;
    if (target == CurveCount) {
        ShowCurveBox(state->Window, IDS_NO_CURVE_SLOT, MB_ICONEXCLAMATION);
        return;
    }
    // A relative time of 0 ends a curve, so the first point gets 1 ms, in the shared record too.
    // Even in a window whose first tick is 0, the stored tick is then 1 and not 0.
    ClipboardCurve.Points[0].RelTimeMs = 1;
    ProfileSample* samples = state->Samples;
    const u32 anchor = samples[0].TickMs;
    for (u32 i = 0; i < ProfileSampleRows; ++i) {
        if (i > 0 && ClipboardCurve.Points[i].RelTimeMs == 0) break;
        // With a first sample at tick 5000, a point at 2200 ms is stored as 7200. The sum wraps
        // modulo 2^32, as the tick count does.
        samples[i].UserTickMs[target - FirstUserCurve] = ClipboardCurve.Points[i].RelTimeMs + anchor;
        samples[i].Value[target] = ClipboardCurve.Points[i].Value;
    }
    CurveOption& curve = state->Curves[target];
    curve.Colour = ClipboardCurve.Colour;
    curve.PenStyle = ClipboardCurve.PenStyle;
    curve.Width = ClipboardCurve.Width;
    // Takes the slot, so that the next paste goes to another one.
    curve.InUse = 1;
    curve.Visible = 1;
    LayoutProfileWindow(state);
    Repaint(state->Window);
    ShowLines(state, 1);
}

// Opens a profile file in a new popup. The window is created hidden and shown only once the file
// is read and the children exist.
void Import() {
    RECT main = {};
    GetWindowRect(AppWindows.MainWindowHandle, &main);
    // With the main window's right edge at 1920 the width is 1820, so the popup spans 50 to 1870.
    HWND window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CLIENTEDGE, "ProfileWindowClass", "",
                                  WS_POPUP | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, 50, 50, main.right - 100,
                                  main.bottom - 100, nullptr, nullptr, AppWindows.ResourceModule, nullptr);
    ProfileWindowState* state = window ? GetProfileWindowState(window) : nullptr;
    if (!state) {
        if (window) DestroyWindow(window);
        return;
    }
    char title[256] = "";
    // Must come before the layout and the children, which work from the loaded state. On failure
    // DestroyWindow leads to OnDestroy, which frees the popup's state, header and table.
    if (!ReadProfileFile(state, title, 255)) {
        DestroyWindow(window);
        return;
    }
    LayoutProfileWindow(state);
    CreateProfileChildren(state);
    SetWindowTextA(window, title);
    ShowWindow(window, SW_SHOW);
    ShowLines(state, 1);
}

void OnCommand(ProfileWindowState* state, WPARAM wParam) {
    // The low word is the id for menu items and child controls alike; the notification code in the
    // high word is ignored.
    const UINT id = LOWORD(wParam);
    switch (id) {
    case 0:
        NextDataTableMode(state);
        UpdateDataTableButton(state);
        Repaint(state->Window);
        break;
    case CmdCopyWindowNow: CopyProfileWindowPicture(state); break;
    case IDM_EXPORT_PROFILE: {
        char title[256] = "";
        WriteProfileFile(state, title, 255, 0);
        break;
    }
    case IDM_TIME_PROFILE_ELAPSED: case IDM_TIME_PROFILE_REMAINING: case IDM_TIME_ZONE_ELAPSED:
    case IDM_TIME_ZONE_REMAINING:
        SetTimeDisplayMode(state, id);
        UpdateTimeDisplay(state);
        break;
    case IDM_IMPORT_PROFILE: Import(); break;
    case IDM_CURVE_OPTIONS: RunProfileDialog(state, 114); break;
    case IDM_CUT:
    case IDM_COPY:
        // Cut and Copy share dialog 116, and this flag tells them apart. It is set only while the
        // dialog call runs.
        state->CutFlag = id == IDM_CUT;
        RunProfileDialog(state, 116);
        state->CutFlag = 0;
        LayoutProfileWindow(state);
        Repaint(state->Window);
        ShowLines(state, 1);
        break;
    case IDM_PASTE: Paste(state); break;
    case IDM_COPY_WINDOW:
        // Paints what is pending now, then leaves 2.5 seconds before the picture is taken.
        // Choosing the command again restarts the wait, because the timer id is the same.
        UpdateWindow(state->Window);
        SetTimer(state->Window, ProfileCopyTimer, CopyDelayMs, nullptr);
        break;
    case IDM_SAVE_WINDOW_IMAGE: SaveProfileWindowImage(state); break;
    case IDM_LINE_OPTIONS: RunProfileDialog(state, 126); break;
    case IDM_TABLE_BOTH: case IDM_TABLE_GRADIENT: case IDM_TABLE_TEMPERATURE:
        SetDataTableMode(state, id);
        UpdateDataTableButton(state);
        Repaint(state->Window);
        break;
    case IDM_PROFILE_OPTIONS:
        // The table edits what the zone bars edit, and a run's own step: the bars' rights.
        if (UserSession.EditRights && state->Window == AppWindows.ProfileWindowHandle) RunProfileDialog(state, 146);
        break;
    default: break;
    }
}

void SetDragCursor() {
    HCURSOR cursor = LoadCursorA(AppWindows.ResourceModule, MAKEINTRESOURCEA(DragCursorId));
    SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_SIZEALL));
}

// Tests a mouse position, given in the parent's client coordinates, against the child's rectangle,
// which is first mapped from screen to those coordinates.
bool PointIn(HWND child, HWND parent, LPARAM lParam) {
    if (!child) return false;
    RECT rc;
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    // The casts to short keep the sign: 0xFFFB is -5, left of or above the client area, not 65531.
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&rc, p) != 0;
}

// A profile dropped here from another window: its zones replace this window's (not a step's).
void DropZonesFrom(ProfileWindowState* state, const ProfileWindowState* source) {
    Repaint(state->Window);
    for (u32 i = 0; i < ProfileZoneCount; ++i) {
        state->Zones[i].StartMs = source->Zones[i].StartMs;
        state->Zones[i].EndMs = source->Zones[i].EndMs;
    }
    // Needs the new start and end times, so it follows the first loop.
    ComputeTimeAxis(state);
    for (u32 i = 0; i < ProfileZoneCount; ++i) {
        f32 preheat = source->Zones[i].PreheatSetpoint;
        // A negative preheat set point is replaced by 25 degrees: -1 becomes 25, while 0 stays 0.
        state->Zones[i].PreheatSetpoint = preheat < 0.0f ? 25.0f : preheat;
        state->Zones[i].HeadSetpoint = source->Zones[i].HeadSetpoint;
        state->Zones[i].ZoneMode = source->Zones[i].ZoneMode;
    }
    ShowLines(state, 1);
}

// A release is either a drop from another window or, when the press began here or no drag is
// known, a possible click on the time field or the table button.
void OnLeftButtonUp(ProfileWindowState* state, LPARAM lParam) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    HWND source = ProfileDragSource;
    if (source && source != state->Window) {
        // Cleared before the checks, so one drag can be dropped only once, even when it is
        // refused.
        ProfileDragSource = nullptr;
        // The window the drag began on may be gone and its handle given to another window.
        char cls[32] = "";
        if (IsWindow(source)) GetClassNameA(source, cls, sizeof cls);
        const ProfileWindowState* from = !strcmp(cls, "ProfileWindowClass") ? GetProfileWindowState(source) : nullptr;
        // A drop edits the zones as the zone bars do: with edit rights, and not under a run.
        if (from && UserSession.EditRights && !state->Running) DropZonesFrom(state, from);
        // A refused drop ends here too, so it is not taken for a click.
        return;
    }
    if (PointIn(state->TimeField, state->Window, lParam)) {
        NextTimeDisplayMode(state);
        UpdateTimeDisplay(state);
    } else if (PointIn(state->DataTableButton, state->Window, lParam)) {
        NextDataTableMode(state);
        UpdateDataTableButton(state);
        Repaint(state->Window);
    }
}

}  // namespace

ProfileWindowState* GetProfileWindowState(HWND window) {
    return reinterpret_cast<ProfileWindowState*>(GetWindowLongPtrA(window, 0));
}

void StampTime(i64* stamp) { *stamp = static_cast<i64>(std::time(nullptr)); }

LRESULT CALLBACK ProfileWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state does not exist before OnCreate, so this message is handled ahead of the lookup.
    if (msg == WM_CREATE) return OnCreate(window);
    ProfileWindowState* state = GetProfileWindowState(window);
    // Covers messages that arrive before WM_CREATE, such as WM_NCCREATE, and those after OnDestroy
    // has cleared the pointer, such as WM_NCDESTROY.
    if (!state) return DefWindowProcA(window, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE:
    case WM_EXITSIZEMOVE:
        LayoutProfileWindow(state);
        Repaint(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the dirty area; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &ps);
        PaintProfileWindow(state, dc, ps.rcPaint);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_TIMER: OnTimer(window, wParam); return 0;
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        // A stock brush belongs to the system, so nobody has to delete it.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_CONTEXTMENU:
        // Screen coordinates can be negative on a monitor left of or above the primary one, hence
        // the signed casts.
        ShowProfileContextMenu(state, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_CLOSE:
        // No tick may start once closing has begun; DefWindowProcA then destroys the window.
        KillTimer(window, ProfileRunTimer);
        KillTimer(window, ProfileRefreshTimer);
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_COMMAND: OnCommand(state, wParam); return 0;
    case WM_LBUTTONDOWN:
        SetDragCursor();
        // Any press may start a drag. The mouse is not captured, so the window under the pointer
        // receives the release and can take the drop.
        ProfileDragSource = window;
        return DefWindowProcA(window, msg, wParam, lParam);
    case WM_MOUSEMOVE:
        if (wParam == MK_LBUTTON && ProfileDragSource) SetDragCursor();
        // The button went up outside every profile window: that drag is over.
        if (!(wParam & MK_LBUTTON)) ProfileDragSource = nullptr;
        return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(state, lParam); return 0;
    case MsgClearProfile: OnClearProfile(state); return 0;
    case MsgProfileStopped: OnProfileStopped(state); return 0;
    // The step travels as a raw pointer in wParam, so the sender must keep it valid until the
    // message has been handled.
    case MsgStoreZones: StoreZonesToStep(state->Zones, reinterpret_cast<ProcessStep*>(wParam)); return 0;
    case MsgLoadZones: OnLoadZones(state, reinterpret_cast<const ProcessStep*>(wParam)); return 0;
    case MsgStartProfileRun:
        OnStartProfileRun(state, reinterpret_cast<ProcessStep*>(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case MsgSetCurveVisibility: {
        // The sender passes an array of at least CurveCount flags, one for each curve, including
        // the user slots.
        const u32* visible = reinterpret_cast<const u32*>(wParam);
        for (u32 c = 0; c < CurveCount; ++c) state->Curves[c].Visible = visible[c];
        return 0;
    }
    default: return DefWindowProcA(window, msg, wParam, lParam);
    }
}
