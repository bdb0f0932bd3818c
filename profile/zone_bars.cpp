// The profile window's children: the run's progress bar, the draggable temperature lines and
// time markers, and the zone bars through which an engineer edits the zones on the graph.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/error_report.h"
#include "base/texts.h"
#include "base/users.h"
#include "profile/profile_layout.h"
#include "profile/profile_window.h"
#include "profile/profile_window_parts.h"
#include "profile/run_clock.h"
#include "profile/run_core.h"
#include "profile/setpoint_senders.h"
#include "profile/zone_table.h"
#include "resources/profileview_ids.h"

namespace {

// The drag in progress; only one child can hold the mouse at a time.
u32 ZoneDragIsTime;
// Mouse positions are relative to the child, which itself moves. A dragged line follows the
// pointer, so its press point stays the reference; a zone's time drag leaves the bar's left edge
// in place, so the last x is the reference instead.
i32 ZoneDragLastX, ZoneDragPressY, LineDragPressY, MarkerDragPressX;

// Added to the zone number in a Top Heat bar's user data, so one number tells both zone and kind:
// 1002 is Top Heat of zone 2, and 2 is Bottom Heat of the same zone.
const u32 HeadBarBase = 1000;

ProfileWindowState* ParentState(HWND child) { return GetProfileWindowState(GetParent(child)); }

// The cast to short keeps the sign. While the mouse is captured it can be left of or above the
// child, and 0xFFF6 must read as -10, not 65526.
int MouseX(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int MouseY(LPARAM l) { return static_cast<short>(HIWORD(l)); }

// The caller owns the pen and must select it out of the device context before deleting it.
HPEN PenOf(const LineStyle& s) { return CreatePen(static_cast<int>(s.PenStyle), static_cast<int>(s.Width), s.Colour); }

// DragWindow is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to the child at once;
// CaptureLost then finds no drag to end. A drag that belongs to another child is left alone.
void EndDrag(ProfileWindowState* state, HWND child) {
    if (state && state->DragWindow == child) state->DragWindow = nullptr;
    if (GetCapture() == child) ReleaseCapture();
}

void BeginDrag(ProfileWindowState* s, HWND child) {
    SetCapture(child);
    s->DragWindow = child;
}

// The capture taken away (a box, another window): the drag ends where it stands, so a later
// release elsewhere finds nothing to finish.
void CaptureLost(ProfileWindowState* s, HWND child, LPARAM newCapture) {
    // For WM_CAPTURECHANGED, lParam is the window that gains the capture. A child that merely
    // captures the mouse again keeps its drag.
    if (s->DragWindow == child && reinterpret_cast<HWND>(newCapture) != child) s->DragWindow = nullptr;
}

// A class that already exists counts as success, since a second profile window registers the same
// names; the first registration's settings then stay in force.
bool Register(const char* name, WNDPROC proc, LPCSTR cursor, HBRUSH background) {
    WNDCLASSA wc = {};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 4;
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = cursor ? LoadCursor(nullptr, cursor) : nullptr;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The user data is set after CreateWindowExA returns, so messages sent during creation still find
// 0 there. The line and marker procedures test for that null pointer.
HWND Child(ProfileWindowState* s, const char* cls, DWORD exStyle, DWORD style, int x, int y, int w, int h,
           LONG_PTR data, HMENU id = nullptr) {
    HWND child = CreateWindowExA(exStyle, cls, "", style, x, y, w, h, s->Window, id, AppWindows.ResourceModule, nullptr);
    if (child) SetWindowLongPtrA(child, GWLP_USERDATA, data);
    return child;
}

// ---- progress bar ----

LRESULT CALLBACK ProgressBarProcImpl(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    ProfileWindowState* s = ParentState(w);
    // Without a run the default handling takes the paint, which leaves just the class background.
    if (msg != WM_PAINT || !s || !s->Running) return DefWindowProcA(w, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    // A row with tick 0 has not been filled yet, so the first such row ends the count. Elapsed
    // time runs from the first sample to the last: ticks 10000, 12200 and 14400 give 4.4 seconds.
    u32 n = 0;
    while (n < ProfileSampleRows && s->Samples[n].TickMs > 0) ++n;
    const f32 e = n ? static_cast<f32>(TickDiff(s->Samples[n - 1].TickMs, s->Samples[0].TickMs)) / 1000.0f : 0.0f;
    auto x = [&](u32 ms) { return static_cast<int>(static_cast<f32>(ms) * s->PixelsPerSecond / 1000.0f); };
    for (u32 z = 0; z < 5; ++z) {
        const ProfileZone& zone = s->Zones[z];
        int right;
        // A finished zone is filled to its end, the current one up to the elapsed time, and a
        // later one is skipped. At 2 pixels per second and 75 seconds elapsed, a zone from 60 to
        // 120 seconds is filled from 120 to 150. The bounds are cut to whole seconds for the
        // comparison.
        if (e > static_cast<f32>(zone.EndMs / 1000)) right = x(zone.EndMs);
        else if (e > static_cast<f32>(zone.StartMs / 1000)) right = static_cast<int>(e * s->PixelsPerSecond);
        else continue;
        RECT span = {x(zone.StartMs), 0, right, client.bottom};
        HBRUSH brush = CreateSolidBrush(zone.ProgressColour);
        FillRect(dc, &span, brush);
        DeleteObject(brush);
    }
    EndPaint(w, &ps);
    return 0;
}

// ---- temperature lines and time markers ----

// The press, release and lost capture of a dragged line: a temperature line moves up and down
// (vertical), a time marker left and right. press is where on the line's axis the drag began.
// 1 when msg was one of them.
bool LineDragMessage(HWND w, ProfileWindowState* s, UINT msg, LPARAM lp, i32& press, bool vertical) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        press = vertical ? MouseY(lp) : MouseX(lp);
        BeginDrag(s, w);
        return true;
    case WM_LBUTTONUP:
        // A release without a drag of this child is still consumed, but changes nothing.
        if (s->DragWindow != w) return true;
        EndDrag(s, w);
        ShowLines(s, 1);
        // A marker's time stands in the data table.
        if (!vertical) InvalidateRect(s->Window, &s->DataTableRect, FALSE);
        return true;
    case WM_CAPTURECHANGED: CaptureLost(s, w, lp); return true;
    default: return false;
    }
}

// A temperature line on dc, whose origin is the line's client origin: the dash and its value.
void DrawTempLine(const ProfileWindowState* s, const TempLine& line, HDC dc, const RECT& r) {
    HPEN pen = PenOf(ProfileLineStyles[0]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, r.bottom / 2, nullptr);
    // The dash stops five character widths short of the right edge, leaving room for the
    // right-aligned value.
    LineTo(dc, r.right - 5 * s->CharWidth, r.bottom / 2);
    // The old pen goes back first, because GDI does not delete an object properly while it is
    // selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    char text[32];
    snprintf(text, sizeof text, "%.1f", static_cast<double>(ToDisplayTemp(line.Temperature, 1)));
    SetTextColor(dc, ProfileLineStyles[0].Colour);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    TextOutA(dc, r.right, 0, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, oldFont);
}

// A time marker on dc, whose origin is the marker's client origin: its label (a star while it
// is dragged) over its line.
void DrawTimeMarker(const ProfileWindowState* s, const TimeMarker& m, bool dragged, HDC dc, const RECT& r) {
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    char text[16];
    if (dragged) snprintf(text, sizeof text, "*");
    else snprintf(text, sizeof text, "%u", m.Label);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetTextColor(dc, ProfileLineStyles[1].Colour);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, r.right / 2 + 1, 0, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, oldFont);
    HPEN pen = PenOf(ProfileLineStyles[1]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The line starts one text height down, just under the label.
    MoveToEx(dc, r.right / 2, s->CharHeight, nullptr);
    LineTo(dc, r.right / 2, r.bottom);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CALLBACK TempLineProcImpl(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* line = reinterpret_cast<TempLine*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    ProfileWindowState* s = ParentState(w);
    if (!line || !s) return DefWindowProcA(w, msg, wp, lp);
    // Press, release and lost capture are handled by the shared routine; moving, placing and
    // painting remain for the switch below.
    if (LineDragMessage(w, s, msg, lp, LineDragPressY, true)) return 0;
    switch (msg) {
    case WM_MOUSEMOVE:
        if (s->DragWindow != w) return 0;
        // Screen y grows downwards, so dragging up raises the value: 20 pixels up at 2 pixels per
        // degree adds 10. The reposition below then brings the line back under the pointer;
        // without it the same distance would be added again at the next move.
        line->Temperature -= static_cast<f32>(MouseY(lp) - LineDragPressY) / s->PixelsPerDegree;
        line->Temperature = ClampSetpoint(line->Temperature, MaxLineTemperature);
        SendMessageA(w, MsgRepositionChild, 0, 0);
        return 0;
    case MsgRepositionChild: {
        RECT r;
        GetClientRect(w, &r);
        // The window is shifted up by half a text height, because the dash is drawn through its
        // middle. With the graph's bottom at 400, 2 pixels per degree, a displayed 100 and text 16
        // high, the top is 192 and the dash lies at 200.
        const int y = s->GraphRect.bottom - static_cast<int>(ToDisplayTemp(line->Temperature, 1) * s->PixelsPerDegree) -
                      s->CharHeight / 2;
        MoveWindow(w, s->GraphRect.left + 1, y, s->GraphRect.right - 5, r.bottom, TRUE);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        DrawTempLine(s, *line, dc, r);
        EndPaint(w, &ps);
        return 0;
    }
    default: return DefWindowProcA(w, msg, wp, lp);
    }
}

// Draws straight away instead of waiting for a paint message, so the times in the table keep up
// with a marker being dragged.
void RedrawDataTableNow(ProfileWindowState* s) {
    HDC dc = GetDC(s->Window);
    DrawDataTable(s, dc);
    ReleaseDC(s->Window, dc);
}

LRESULT CALLBACK TimeMarkerProcImpl(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* m = reinterpret_cast<TimeMarker*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    ProfileWindowState* s = ParentState(w);
    if (!m || !s) return DefWindowProcA(w, msg, wp, lp);
    if (LineDragMessage(w, s, msg, lp, MarkerDragPressX, false)) return 0;
    switch (msg) {
    case WM_MOUSEMOVE: {
        if (s->DragWindow != w) return 0;
        // Markers may go one second past the axis, which is also where CreateProfileChildren puts
        // those of the main window.
        const i64 limit = static_cast<i64>(s->AxisSeconds + 1) * 1000;
        // The sum is signed and 64 bits wide so that it can fall below zero before it is clamped.
        // From 5000 ms, 20 pixels left at 2 pixels per second gives -5000, which becomes 0; in
        // unsigned arithmetic it would turn into a huge time.
        i64 t = static_cast<i32>(m->TimeMs) +
                static_cast<i64>(static_cast<f32>(MouseX(lp) - MarkerDragPressX) / s->PixelsPerSecond * 1000.0f);
        if (t <= 0) t = 0;
        if (t > limit) t = limit;
        m->TimeMs = static_cast<u32>(t);
        SendMessageA(w, MsgRepositionChild, 0, 0);
        // The sort inside the table's drawing may move this marker's record: read it again.
        RedrawDataTableNow(s);
        return 0;
    }
    case MsgRepositionChild: {
        RECT r;
        GetClientRect(w, &r);
        const int x = s->GraphRect.left + static_cast<int>(static_cast<f32>(m->TimeMs) * s->PixelsPerSecond / 1000.0f) -
                      s->CharWidth / 2;
        // The window begins one text height above the graph and is taller by the same amount, so
        // the label stands over the graph and the line reaches its bottom.
        MoveWindow(w, x, s->GraphRect.top - s->CharHeight, r.right,
                   s->GraphRect.bottom - s->GraphRect.top + s->CharHeight, TRUE);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        DrawTimeMarker(s, *m, s->DragWindow == w, dc, r);
        EndPaint(w, &ps);
        return 0;
    }
    default: return DefWindowProcA(w, msg, wp, lp);
    }
}

// ---- zone bars ----

struct Bar {
    // Zone index, not checked by BarOf; whoever uses it as an index must first test that it is
    // below 5.
    u32 z;
    bool head;
};
// Undoes the coding of the user data: 1003 gives zone 3 with head set, 3 gives zone 3 without it.
Bar BarOf(HWND w) {
    const LONG_PTR data = GetWindowLongPtrA(w, GWLP_USERDATA);
    return data >= static_cast<LONG_PTR>(HeadBarBase) ? Bar{static_cast<u32>(data - HeadBarBase), true}
                                                       : Bar{static_cast<u32>(data), false};
}

// Serves both the tooltip and the label over a dragged bar. A Top Heat setpoint of 210 over 45000
// ms reads "Top Heat: 210", the degree sign, then "45s". The last zone's head value is named as
// the cooling target.
void BarLabelText(const ProfileWindowState* s, Bar b, char* out, int size) {
    char name[64];
    if (!b.head) LoadTextOr(129, "Bottom Heat", name, sizeof name);
    else if (b.z == 4) LoadTextOr(IDS_COOLING_TARGET, "Cooling Target", name, sizeof name);
    else LoadTextOr(125, "Top Heat", name, sizeof name);
    const ProfileZone& zone = s->Zones[b.z];
    const f32 setpoint = b.head ? zone.HeadSetpoint : zone.PreheatSetpoint;
    snprintf(out, size, "%s: %.0f\xB0, %.0fs", name, static_cast<double>(ToDisplayTemp(setpoint, 1)),
             static_cast<double>(zone.EndMs - zone.StartMs) / 1000.0);
}

void PreheaterLetter(u32 mode, char* out, int size) {
    // The preheater choice is in bits 8-15: mode 0x0302 gives 3, so B. Values other than 2 and 3
    // show S.
    switch ((mode >> 8) & 0xFF) {
    case 2: LoadTextOr(IDS_PREHEATER_L, "L", out, size); break;
    case 3: LoadTextOr(IDS_PREHEATER_B, "B", out, size); break;
    default: LoadTextOr(IDS_PREHEATER_S, "S", out, size); break;
    }
}

// May the bar be edited at all (edit rights, main window), and this zone now (a running
// profile only lets its current and later zones change)?
bool MayEdit(const ProfileWindowState* s) {
    return UserSession.EditRights && s->Window == AppWindows.ProfileWindowHandle;
}
bool ZoneOpen(const ProfileWindowState* s, u32 z) {
    // Before the first tick CurrentZone is -1, so the whole profile is open; during zone 2, zones
    // 2 to 4 are; at 5 none is. The cast keeps the comparison signed, as -1 would otherwise become
    // the largest unsigned number.
    return !s->Running || ProfileRunState.CurrentZone <= static_cast<i32>(z);
}

void ZoneBarPress(HWND w, ProfileWindowState* s, Bar b, LPARAM lp) {
    if (!MayEdit(s) || AppState.ExistingProcessOpen || !ZoneOpen(s, b.z)) return;
    RECT r;
    GetClientRect(w, &r);
    // The bar's width is split into three parts. With strip 18 and a bar 200 wide, x below 164
    // drags the setpoint, 164 to 182 is the label to click, and above 182 the end time is dragged.
    const int x = MouseX(lp), strip = 3 * s->CharWidth;
    if (x >= r.right - 2 * strip && x <= r.right - strip) return;   // the label strip is a click
    BeginDrag(s, w);
    ZoneDragIsTime = x > r.right - strip ? 1 : 0;
    ZoneDragLastX = x;
    ZoneDragPressY = MouseY(lp);
}

void ZoneBarMove(HWND w, ProfileWindowState* s, Bar b, LPARAM lp) {
    // The zone is tested again at each move, because the run can pass it while the button is down.
    if (!MayEdit(s) || !ZoneOpen(s, b.z)) return;
    const int x = MouseX(lp), y = MouseY(lp);
    RECT r;
    GetClientRect(w, &r);
    const int strip = 3 * s->CharWidth;
    if (s->DragWindow != w) {
        // The cursor is set by hand since it depends on the part under the pointer; the class is
        // registered without one.
        LPCSTR cursor = x < r.right - 2 * strip ? IDC_SIZENS : x < r.right - strip ? IDC_ARROW : IDC_SIZEWE;
        SetCursor(LoadCursor(nullptr, cursor));
        return;
    }
    ProfileZone& zone = s->Zones[b.z];
    const int dx = x - ZoneDragLastX;
    ZoneDragLastX = x;
    // Measured from the press point while the setpoint changes at each move. This relies on the
    // reposition message having moved the bar along with the pointer.
    const int dy = y - ZoneDragPressY;
    if (!ZoneDragIsTime) {
        const f32 change = static_cast<f32>(dy) / s->PixelsPerDegree;
        // A reference into the window's zones, so the edit shows at once. The running step is not
        // touched until ZoneBarDropped.
        f32& setpoint = b.head ? zone.HeadSetpoint : zone.PreheatSetpoint;
        setpoint = ClampSetpoint(setpoint - change, b.head ? MaxHeadSetpoint : MaxPreheatSetpoint);
        SendMessageA(w, MsgRepositionChild, 0, 0);
        return;
    }
    // Pixels to milliseconds: 10 pixels at 2 pixels per second are 5000.
    const i32 d = static_cast<i32>(static_cast<f32>(dx) / s->PixelsPerSecond * 1000.0f);
    // The running zone can't be cut to less than it has already used. Forty seconds into it the
    // limit passed on is 45000 ms, which leaves five seconds to go; zones that have not started
    // pass 0.
    u32 minFromNow = 0;
    if (s->Running && static_cast<i32>(b.z) == ProfileRunState.CurrentZone)
        minFromNow = TickDiff(ProfileClock().TickCount(), ProfileRunState.ZoneStartTick) + 5000;
    ShiftZoneEnd(s->Zones, b.z, LimitZoneDurationChange(zone.EndMs - zone.StartMs, d, minFromNow));
    ShowZoneBars(s, 1);
}

// Carries a finished drag into the running step. Without a run the edit simply stays in the
// window's zones.
void ZoneBarDropped(ProfileWindowState* s, Bar b) {
    ProcessStep* step = ProfileRunState.CurrentStep;
    if (!s->Running || !step) return;
    const ProfileZone& zone = s->Zones[b.z];
    // Zone 4 is left out: a new cooling target is stored in the step, but no heater setpoint is
    // sent for it.
    const bool current = static_cast<i32>(b.z) == ProfileRunState.CurrentZone && b.z < 4;
    // ZoneDragIsTime still holds the kind of drag, as EndDrag does not clear it.
    if (ZoneDragIsTime) {
        step->ZoneDurationMs[b.z] = zone.EndMs - zone.StartMs;
    } else if (b.head) {
        // The head and the preheaters have separate curve adjustments; the one of the dragged
        // heater is reset before its new setpoint is stored and sent.
        ResetHeadCurveAdjustment();
        step->ZoneSetpoint[b.z].HeadSetpoint = zone.HeadSetpoint;
        if (current && !SendHeadSetpoint(zone.HeadSetpoint, 1)) ReportError(3, 1);
    } else {
        ResetPreheatCurveAdjustment();
        step->ZoneSetpoint[b.z].PreheatSetpoint = zone.PreheatSetpoint;
        if (current && !SendPreheatSetpoint(zone.PreheatSetpoint, zone.ZoneMode, 1)) ReportError(3, 2);
    }
}

void ZoneBarClicked(HWND w, ProfileWindowState* s, Bar b) {
    // Zones already passed stay as they ran, and a calibration run keeps its modes fixed.
    if (!ZoneOpen(s, b.z) || AppState.CalProfileMode != 0) return;
    ProfileZone& zone = s->Zones[b.z];
    zone.ZoneMode = b.head ? NextAirFlowMode(zone.ZoneMode, AppSettings.Nitrogen) : NextPreheaterMode(zone.ZoneMode);
    InvalidateRect(w, nullptr, TRUE);
    ProcessStep* step = ProfileRunState.CurrentStep;
    if (!s->Running || !step) return;
    // A later zone needs no more than this, since the engine takes the mode from the step. Just
    // the running zone has to be sent to the station now.
    step->ZoneMode[b.z] = zone.ZoneMode;
    if (static_cast<i32>(b.z) != ProfileRunState.CurrentZone) return;
    if (b.head) {
        if (!SetAirFlowLevel(step->ZoneMode[b.z])) ReportError(3, 3);
    } else {
        // Blowers come before the setpoint, so a newly chosen preheater has been given its air
        // before it is told to heat.
        if (!SetPreheatBlowers(zone.ZoneMode)) ReportError(3, 18);
        if (!SendPreheatSetpoint(step->ZoneSetpoint[b.z].PreheatSetpoint, zone.ZoneMode, 1)) ReportError(3, 2);
    }
}

void ZoneBarRelease(HWND w, ProfileWindowState* s, Bar b) {
    if (!MayEdit(s) || AppState.ExistingProcessOpen) return;
    // No drag at this point means that the press fell on the label strip, or that the drag was
    // lost, and the release counts as a click.
    if (s->DragWindow == w) {
        // The capture is given up before the drop is handled, because a failed command there may
        // report an error while the mouse would still be held.
        EndDrag(s, w);
        ZoneBarDropped(s, b);
        ShowLines(s, 1);
        InvalidateRect(s->Window, nullptr, FALSE);
        if (s->ProgressBar) InvalidateRect(s->ProgressBar, nullptr, FALSE);
        return;
    }
    ZoneBarClicked(w, s, b);
}

// The brush a zone bar's erase uses: white under a dragged bar's label, else none, so that the
// graph shows through the bar's band.
HBRUSH ZoneBarEraseBrush(bool dragged) { return static_cast<HBRUSH>(GetStockObject(dragged ? WHITE_BRUSH : HOLLOW_BRUSH)); }

// A zone bar on dc, whose origin is the bar's client origin: its body, the label strip with the
// zone's mode letter, the handle, and over a dragged bar its setpoint and duration.
void DrawZoneBar(const ProfileWindowState* s, Bar b, bool dragged, HDC dc, const RECT& r) {
    const ProfileZone& zone = s->Zones[b.z];
    const COLORREF c = b.head ? zone.ProgressColour : zone.BarColour;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (dragged) {
        char label[128];
        BarLabelText(s, b, label, sizeof label);
        TextOutA(dc, 0, 0, label, static_cast<int>(std::strlen(label)));
    }
    // The band on top is one and a half text lines high, 24 pixels for text of 16. It holds the
    // label strip and the handle, and the coloured body starts below it.
    const int band = 3 * s->CharHeight / 2, strip = 3 * s->CharWidth;
    HBRUSH brush = CreateSolidBrush(c);
    RECT body = {0, band, r.right, r.bottom};
    FillRect(dc, &body, brush);
    RECT labelStrip = {r.right - 2 * strip, 0, r.right - strip, band};
    FillRect(dc, &labelStrip, brush);
    DeleteObject(brush);
    char letter[16] = "";
    // One mode word serves both bars: 0x0201 gives air level 1 on the Top Heat bar and preheater
    // 2, so L, on the Bottom Heat bar.
    if (b.head) GetAirFlowLabel(static_cast<u8>(zone.ZoneMode & 0xFF), letter, sizeof letter);
    else PreheaterLetter(zone.ZoneMode, letter, sizeof letter);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, c);
    DrawTextA(dc, letter, -1, &labelStrip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    HBRUSH grey = CreateSolidBrush(RGB(0xE0, 0xE0, 0xE0));
    // The handle is the part that ZoneBarPress takes as a time drag, so the strip widths in the
    // two functions must stay equal.
    RECT handle = {r.right - strip, 0, r.right, band};
    FillRect(dc, &handle, grey);
    DeleteObject(grey);
    SelectObject(dc, oldFont);
}

void PaintZoneBar(HWND w, ProfileWindowState* s, Bar b) {
    const bool dragged = s->DragWindow == w;
    // The background brush belongs to the class, shared by the zone bars, so it is set anew for
    // each paint. It must happen before BeginPaint, which is what triggers the erase.
    SetClassLongPtrA(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(ZoneBarEraseBrush(dragged)));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    DrawZoneBar(s, b, dragged, dc, r);
    EndPaint(w, &ps);
}

LRESULT CALLBACK ZoneBarProcImpl(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    ProfileWindowState* s = ParentState(w);
    if (!s) return DefWindowProcA(w, msg, wp, lp);
    const Bar b = BarOf(w);
    // Zones is indexed with this number in the handlers below, so user data out of range goes to
    // the default handling.
    if (b.z >= 5) return DefWindowProcA(w, msg, wp, lp);
    switch (msg) {
    case WM_LBUTTONDOWN: ZoneBarPress(w, s, b, lp); return 0;
    case WM_MOUSEMOVE: ZoneBarMove(w, s, b, lp); return 0;
    case WM_LBUTTONUP: ZoneBarRelease(w, s, b); return 0;
    case WM_CAPTURECHANGED: CaptureLost(s, w, lp); return 0;
    case MsgRepositionChild: {
        const ProfileZone& zone = s->Zones[b.z];
        // The bar is placed by the displayed temperature, as the temperature lines are, so both
        // agree on the graph's scale.
        const f32 v = ToDisplayTemp(b.head ? zone.HeadSetpoint : zone.PreheatSetpoint, 1);
        PixelRect r = ZoneBarRect({s->GraphRect.left, s->GraphRect.top, s->GraphRect.right, s->GraphRect.bottom}, zone,
                                  b.z, v, s->PixelsPerSecond, s->PixelsPerDegree, s->CharHeight);
        MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: PaintZoneBar(w, s, b); return 0;
    case WM_NOTIFY: {
        // NMHDR is the first member, so the sender and code can be tested before the rest is known
        // to be a tooltip request. The text is built on each request and so follows the edits.
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lp);
        if (info->hdr.hwndFrom == s->ToolTip && info->hdr.code == TTN_NEEDTEXTA)
            BarLabelText(s, b, info->szText, sizeof info->szText);
        return 0;
    }
    default: return DefWindowProcA(w, msg, wp, lp);
    }
}

}  // namespace

LRESULT CALLBACK ProgressBarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ProgressBarProcImpl(w, m, wp, lp); }
LRESULT CALLBACK TempLineProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return TempLineProcImpl(w, m, wp, lp); }
LRESULT CALLBACK TimeMarkerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return TimeMarkerProcImpl(w, m, wp, lp); }
LRESULT CALLBACK ZoneBarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ZoneBarProcImpl(w, m, wp, lp); }

// Paints a child onto a given device context without a paint message. The origin of dc must
// already be the child's client origin, as the Draw functions expect.
void DrawGraphChild(ProfileWindowState* s, HWND child, GraphChildKind kind, HDC dc) {
    RECT r;
    GetClientRect(child, &r);
    // No WM_ERASEBKGND comes here, so the background is filled by hand. A zone bar's brush is
    // worked out from its own drag state, since the class brush may be what another bar's paint
    // left there.
    const bool dragged = s->DragWindow == child;
    // The erase the child's class brush gives.
    HBRUSH erase = kind == GraphChildKind::ZoneBar ? ZoneBarEraseBrush(dragged)
                                                    : reinterpret_cast<HBRUSH>(GetClassLongPtrA(child, GCLP_HBRBACKGROUND));
    if (erase && erase != GetStockObject(HOLLOW_BRUSH)) FillRect(dc, &r, erase);
    const LONG_PTR data = GetWindowLongPtrA(child, GWLP_USERDATA);
    switch (kind) {
    case GraphChildKind::TempLine:
        if (data) DrawTempLine(s, *reinterpret_cast<const TempLine*>(data), dc, r);
        break;
    case GraphChildKind::TimeMarker:
        if (data) DrawTimeMarker(s, *reinterpret_cast<const TimeMarker*>(data), dragged, dc, r);
        break;
    case GraphChildKind::ZoneBar: {
        const Bar b = BarOf(child);
        if (b.z < 5) DrawZoneBar(s, b, dragged, dc, r);
        break;
    }
    }
}

// The layout must be in s already: the graph and table rectangles, the character sizes and the
// scales are used to place the children.
void CreateProfileChildren(ProfileWindowState* s) {
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    Register("progress", ProgressBarProc, IDC_ARROW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    Register("rtm", TempLineProc, IDC_SIZENS, white);
    Register("tmb", TimeMarkerProc, IDC_SIZEWE, white);
    Register("zone", ZoneBarProc, nullptr, white);
    SetDefaultZoneColours(s->Zones);
    const RECT g = s->GraphRect;
    const int cw = s->CharWidth, ch = s->CharHeight;
    // True for the first profile window too, whose handle may not be stored yet. Other windows
    // keep the line temperatures and marker times they were given instead of the starting values.
    const bool main = !AppWindows.ProfileWindowHandle || s->Window == AppWindows.ProfileWindowHandle;

    s->ToolTip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, s->Window, nullptr,
                                 AppWindows.ResourceModule, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    s->TimeField = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, g.left, g.top - 5 * ch / 2, g.right / 4, ch,
                                   s->Window, nullptr, AppWindows.ResourceModule, nullptr);
    s->StartField = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_RIGHT, g.right / 2, g.top - 5 * ch / 2,
                                    g.right / 2, ch, s->Window, nullptr, AppWindows.ResourceModule, nullptr);
    // These controls would draw in the system font otherwise. The stock font needs no deleting.
    for (HWND field : {s->TimeField, s->StartField})
        if (field) SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    s->ProgressBar = Child(s, "progress", 0, WS_CHILD | WS_VISIBLE, g.left, g.top - 3 * ch / 2, g.right - g.left, ch / 2, 0);

    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    for (u32 i = 0; i < TempLineCount; ++i) {
        TempLine& line = s->TempLines[i];
        // The starting values are 100 for the first line, 200 for the second, and so on.
        if (main) line.Temperature = 100.0f * static_cast<f32>(i + 1);
        const int y = g.bottom - static_cast<int>(ToDisplayTemp(line.Temperature, 1) * s->PixelsPerDegree) - ch / 2;
        // The window keeps a pointer to its record inside s, so s must not move or be freed while
        // the child exists.
        line.Window = Child(s, "rtm", WS_EX_TRANSPARENT, style, g.left, y, g.right - 2, ch, reinterpret_cast<LONG_PTR>(&line));
    }
    for (u32 i = 0; i < TimeMarkerCount; ++i) {
        TimeMarker& m = s->Markers[i];
        if (main) m.TimeMs = static_cast<u32>(s->AxisSeconds + 1) * 1000;
        m.Label = i + 1;
        const int x = g.left + static_cast<int>(static_cast<f32>(s->AxisSeconds + 1) * s->PixelsPerSecond);
        m.Window = Child(s, "tmb", WS_EX_TRANSPARENT, style, x, g.top - ch, 3 * cw / 2, g.bottom - g.top + ch,
                         reinterpret_cast<LONG_PTR>(&m));
    }
    for (u32 z = 0; z < 5; ++z) {
        // A negative setpoint means that the zone has no such bar. The bars start with no size and
        // get their place from MsgRepositionChild.
        if (s->Zones[z].PreheatSetpoint >= 0.0f)
            s->PreheatBars[z] = Child(s, "zone", WS_EX_TRANSPARENT, style, 0, 0, 0, 0, static_cast<LONG_PTR>(z));
        if (s->Zones[z].HeadSetpoint >= 0.0f)
            s->HeadBars[z] = Child(s, "zone", WS_EX_TRANSPARENT, style, 0, 0, 0, 0, static_cast<LONG_PTR>(HeadBarBase + z));
        for (HWND bar : {s->PreheatBars[z], s->HeadBars[z]}) {
            if (!bar || !s->ToolTip) continue;
            TOOLINFOA tool = {};
            tool.cbSize = sizeof tool;
            // TTF_IDISHWND makes uId a window handle, TTF_SUBCLASS lets the tooltip watch the
            // bar's mouse messages itself, and TTF_TRANSPARENT passes the tip's own mouse messages
            // on to the bar, so a tip does not block a drag.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT;
            tool.hwnd = bar;
            tool.uId = reinterpret_cast<UINT_PTR>(bar);
            // The tip asks the bar for its text with TTN_NEEDTEXT, answered in ZoneBarProcImpl.
            tool.lpszText = LPSTR_TEXTCALLBACKA;
            SendMessageA(s->ToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    s->DataTableButton = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, s->DataTableRect.left, s->DataTableRect.top,
                                         s->DataLabelWidth, ch, s->Window, nullptr, AppWindows.ResourceModule, nullptr);
    if (s->DataTableButton) SendMessageA(s->DataTableButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Handles are set to null after the windows go, so a second call finds nothing to destroy, and a
// zone that got no bar is skipped the same way.
void DestroyProfileChildren(ProfileWindowState* s) {
    for (HWND* w : {&s->ProgressBar, &s->TimeField, &s->StartField, &s->DataTableButton, &s->ToolTip}) {
        if (*w) DestroyWindow(*w);
        *w = nullptr;
    }
    for (u32 z = 0; z < ProfileZoneCount; ++z) {
        for (HWND* bar : {&s->PreheatBars[z], &s->HeadBars[z]}) {
            if (*bar) DestroyWindow(*bar);
            *bar = nullptr;
        }
    }
    // A drag can't outlive its child; a handle left here would be compared with later windows.
    if (s->DragWindow) s->DragWindow = nullptr;
}
