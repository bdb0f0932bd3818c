// A profile window's layout and scales, its markers and current values, the two display modes
// with their menu checks and fields, the right-click menu and the placing of its children.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/app_state.h"
#include "base/settings_store.h"
#include "base/texts.h"
#include "base/users.h"
#include "profile/profile_layout.h"
#include "profile/profile_window_parts.h"
#include "resources/app_ids.h"
#include "resources/profileview_ids.h"

namespace {

PixelRect ToPixels(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A missing or unreadable setting counts as mode 0, the first entry of its menu range. The stored
// number is passed on without a range check, so callers that index a table with it test it first.
u32 ReadMode(const char* name) {
    u32 mode = 0, count = sizeof mode;
    if (!ReadRegistryValue(name, &mode, &count)) mode = 0;
    return mode;
}

void WriteMode(const char* name, u32 mode) { WriteRegistryValue(name, &mode, sizeof mode); }

// Works as a radio group: every id from first to last is set or cleared, so the ids in between
// must be consecutive. A checked id outside the range leaves the whole group unchecked.
void CheckMenuRange(UINT first, UINT last, UINT checked) {
    HMENU menu = AppWindows.MainWindowHandle ? GetMenu(AppWindows.MainWindowHandle) : nullptr;
    if (!menu) return;
    for (UINT id = first; id <= last; ++id) CheckMenuItem(menu, id, MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
}

// The message is sent, not posted, so the child has handled it before it becomes visible.
// SW_SHOWNA shows it without taking the activation from the window in use.
void RepositionAndShow(HWND child, u32 show) {
    if (!child) return;
    SendMessageA(child, MsgRepositionChild, 0, 0);
    ShowWindow(child, show ? SW_SHOWNA : SW_HIDE);
}

const char* const TimeModeSetting = "ProfileTimeDisplay";
const char* const TableModeSetting = "DataTableDisplay";

}  // namespace

// The rectangles must be stored before the two axis calls, because both derive their scale from
// GraphRect. The result is that of the temperature axis alone.
u32 LayoutProfileWindow(ProfileWindowState* state) {
    u32 inUse = 0;
    for (const CurveOption& c : state->Curves) inUse += c.InUse ? 1 : 0;
    RECT client;
    GetClientRect(state->Window, &client);
    ProfileLayoutRects r = ComputeProfileLayout(ToPixels(client), state->CharWidth, state->CharHeight, inUse);
    state->DataTableRect = ToRect(r.DataTable);
    state->HeaderRect = ToRect(r.Header);
    state->GraphRect = ToRect(r.Graph);
    state->DataColumnWidth = r.DataColumnWidth;
    state->DataLabelWidth = r.DataLabelWidth;
    ComputeTimeAxis(state);
    return ComputeTempAxis(state);
}

// Returns 1 only when the horizontal scale changed and the lines were placed again. During a drag
// nothing is recomputed, so the scale stays fixed under the window being moved.
u32 ComputeTimeAxis(ProfileWindowState* state) {
    if (state->DragWindow) return 0;
    TimeAxisSteps s = ComputeTimeAxisSteps(state->Zones, StoredSamplesSpanMs(state->Samples));
    state->TimeLabelStep = s.LabelStep;
    state->TimeMidStep = s.MidStep;
    state->TimeMinorStep = s.MinorStep;
    // Kept before the overwrite, since the marker test below needs the end of the axis as it was.
    const i32 oldAxis = state->AxisSeconds;
    state->AxisSeconds = s.AxisSeconds;
    const f32 pps = ComputeScale(state->GraphRect.right - state->GraphRect.left, static_cast<f32>(s.AxisSeconds));
    if (pps == state->PixelsPerSecond) return 0;
    for (TimeMarker& m : state->Markers) {
        // A marker beyond the old end is parked one second beyond the new one, or a longer axis
        // would bring it into view. With the axis going from 300 to 600 seconds, a marker at
        // 301000 ms moves to 601000, while one at 300999 divides down to 300 and stays.
        if (static_cast<i32>(m.TimeMs / 1000) > oldAxis) m.TimeMs = static_cast<u32>(s.AxisSeconds + 1) * 1000;
    }
    // Stored before ShowLines, so that children repositioned by it can already read the new scale.
    state->PixelsPerSecond = pps;
    ShowLines(state, 1);
    return 1;
}

// The scale depends on the graph height and on the temperature unit, so switching the unit can
// change it even when the window keeps its size.
u32 ComputeTempAxis(ProfileWindowState* state) {
    const f32 ppd = ComputeScale(state->GraphRect.bottom - state->GraphRect.top, GetMaxDisplayTemp());
    if (ppd == state->PixelsPerDegree) return 0;
    state->PixelsPerDegree = ppd;
    ShowLines(state, 1);
    return 1;
}

f32 GetMaxDisplayTemp() { return MaxDisplayTemp(AppSettings.UseCentigrade); }
f32 ToDisplayTemp(f32 value, u32 toDisplay) { return ConvertDisplayTemp(value, toDisplay, AppSettings.UseCentigrade); }

void InterpolateMarker(ProfileWindowState* state, TimeMarker* marker) {
    InterpolateMarkerValues(state->Samples, static_cast<i32>(marker->TimeMs), marker->Value);
}

void SortTimeMarkers(ProfileWindowState* state) {
    // A zero result ends the work here: the window pointers are left alone and no repaint is
    // requested.
    if (!SortMarkerRecords(state->Markers, TimeMarkerCount)) return;
    // Each marker window follows its record to the record's new place.
    for (TimeMarker& m : state->Markers)
        if (m.Window) SetWindowLongPtrA(m.Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m));
    InvalidateRect(state->Window, nullptr, FALSE);
}

void ComputeMarkerGradients(ProfileWindowState* state) {
    ComputeMarkerGradientRecords(state->Markers, TimeMarkerCount, state->Samples, state->AxisSeconds,
                                 AppSettings.UseCentigrade);
}

// Elapsed time runs from the first stored row to the last one, so it follows the samples and not
// the clock.
void UpdateCurrentValues(ProfileWindowState* state) {
    const u32 last = LastStoredRow(state->Samples);
    state->ElapsedMs = static_cast<i32>(TickDiff(state->Samples[last].TickMs, state->Samples[0].TickMs));
    std::memcpy(state->Current, state->Samples[last].Value, sizeof state->Current);
}

// The setting holds the offset from the first menu id, not the id itself: a stored 2 gives the
// third entry. It is not kept per window, so all profile windows share one mode.
UINT GetTimeDisplayMode() { return IDM_TIME_PROFILE_ELAPSED + ReadMode(TimeModeSetting); }
void SetTimeDisplayMode(ProfileWindowState*, UINT id) { WriteMode(TimeModeSetting, id - IDM_TIME_PROFILE_ELAPSED); }
void NextTimeDisplayMode(ProfileWindowState*) { WriteMode(TimeModeSetting, NextTimeMode(ReadMode(TimeModeSetting))); }

// localtime returns a shared buffer that a later call may overwrite, hence the copy. A time it
// cannot convert gives an all-zero result.
std::tm LocalTimeOf(const i64* time) {
    std::time_t t = static_cast<std::time_t>(*time);
    std::tm out = {};
    if (const std::tm* local = std::localtime(&t)) out = *local;
    return out;
}

namespace {

// A field given the text it shows already would only repaint itself.
void SetFieldText(HWND field, const char* text) {
    if (!field) return;
    // As large as the text buffer in UpdateTimeDisplay, so a long text is not cut short here and
    // then taken for a change.
    char shown[160] = "";
    GetWindowTextA(field, shown, sizeof shown);
    if (std::strcmp(shown, text) != 0) SetWindowTextA(field, text);
}

}  // namespace

void UpdateTimeDisplay(ProfileWindowState* state) {
    const u32 mode = ReadMode(TimeModeSetting);
    CheckMenuRange(IDM_TIME_PROFILE_ELAPSED, IDM_TIME_ZONE_REMAINING, IDM_TIME_PROFILE_ELAPSED + mode);
    static const UINT labels[4] = {IDS_PROFILE_ELAPSED, IDS_PROFILE_REMAINING, IDS_ZONE_ELAPSED, IDS_ZONE_REMAINING};
    char label[64] = "", duration[64], unit[32], text[160];
    // A stored mode of 4 or more would read past the labels; it leaves the label empty instead.
    if (mode < 4) LoadText(labels[mode], label, sizeof label);
    LoadText(IDS_DURATION, duration, sizeof duration);
    LoadText(IDS_SECONDS, unit, sizeof unit);
    TimeFieldInput in{mode, state->Running, state->ElapsedMs, state->Zones, state->StartTime, state->EndTime,
                      label, duration, unit};
    FormatTimeField(in, text, sizeof text);
    SetFieldText(state->TimeField, text);
    // The buffer still holds the time text. Clearing it empties the start field when there is no
    // start time.
    text[0] = 0;
    if (state->StartTime > 0) {
        char started[64];
        LoadText(IDS_STARTED, started, sizeof started);
        std::tm t = LocalTimeOf(&state->StartTime);
        // The tm year counts from 1900 and its month from 0, so 100 and 0 become 2000 and 1.
        FormatStartField(started, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, text,
                         sizeof text);
    }
    SetFieldText(state->StartField, text);
}

UINT GetDataTableMode() { return IDM_TABLE_BOTH + ReadMode(TableModeSetting); }
void SetDataTableMode(ProfileWindowState*, UINT id) { WriteMode(TableModeSetting, id - IDM_TABLE_BOTH); }
void NextDataTableMode(ProfileWindowState*) { WriteMode(TableModeSetting, NextTableMode(ReadMode(TableModeSetting))); }

void UpdateDataTableButton(ProfileWindowState* state) {
    const u32 mode = ReadMode(TableModeSetting);
    CheckMenuRange(IDM_TABLE_BOTH, IDM_TABLE_TEMPERATURE, IDM_TABLE_BOTH + mode);
    static const UINT captions[3] = {IDS_TABLE_BOTH, IDS_TABLE_GRADIENT, IDS_TABLE_TEMPERATURE};
    char caption[64] = "";
    // A mode outside the three captions gives an empty caption.
    if (mode < 3) LoadText(captions[mode], caption, sizeof caption);
    char shown[64] = "";
    if (state->DataTableButton) {
        GetWindowTextA(state->DataTableButton, shown, sizeof shown);
        // Setting the same caption on every paint would make the button flicker.
        if (std::strcmp(shown, caption) != 0) SetWindowTextA(state->DataTableButton, caption);
    }
}

// Borrows the second pop-up of the main window's menu bar instead of building its own. Commands
// chosen from it go to this profile window.
void ShowProfileContextMenu(ProfileWindowState* state, int x, int y) {
    HMENU menu = AppWindows.MainWindowHandle ? GetMenu(AppWindows.MainWindowHandle) : nullptr;
    HMENU edit = menu ? GetSubMenu(menu, 1) : nullptr;
    if (!edit) return;
    // The options entry needs edit rights and is offered only in the main profile window, not in
    // others such as an Import window.
    const bool allowed = UserSession.EditRights && state->Window == AppWindows.ProfileWindowHandle;
    EnableMenuItem(edit, IDM_PROFILE_OPTIONS, MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED));
    TrackPopupMenu(edit, TPM_RIGHTBUTTON, x, y, 0, state->Window, nullptr);
    // The pop-up is shared with the menu bar, so the grey state must not outlast it.
    // TrackPopupMenu returns once the menu has closed.
    EnableMenuItem(edit, IDM_PROFILE_OPTIONS, MF_BYCOMMAND | MF_ENABLED);
}

void ShowZoneBars(ProfileWindowState* state, u32 show) {
    for (u32 z = 0; z < ProfileZoneCount; ++z) {
        RepositionAndShow(state->HeadBars[z], show);
        RepositionAndShow(state->PreheatBars[z], show);
    }
}

// Each window is pushed beneath all its siblings, so the one handled last lies lowest. Markers 2,
// 1, 0 end up in that order from the top, with the temperature lines below them. The zone bars are
// not pushed down.
void ShowLines(ProfileWindowState* state, u32 show) {
    for (i32 i = TimeMarkerCount - 1; i >= 0; --i) {
        HWND w = state->Markers[i].Window;
        RepositionAndShow(w, show);
        if (w) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (TempLine& line : state->TempLines) {
        RepositionAndShow(line.Window, show);
        if (line.Window) SetWindowPos(line.Window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ShowZoneBars(state, show);
}

// The point is in the parent's client coordinates, while GetWindowRect gives screen ones, so both
// corners are converted. Right and bottom edges are excluded: a child from 10 to 20 contains 10
// and 19 but not 20.
u32 IsPointInChild(HWND parent, HWND child, int x, int y) {
    if (!child) return 0;
    RECT r;
    GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    return corners[0].x <= x && x < corners[1].x && corners[0].y <= y && y < corners[1].y;
}
