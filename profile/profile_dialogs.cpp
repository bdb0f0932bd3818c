// The profile window's Edit dialogs: Cut/Copy Curve into the curve clipboard, Curve Options,
// Temp/Time Line Options and the Profile Settings zone table; and the air-flow labels.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/app_state.h"
#include "base/error_report.h"
#include "base/texts.h"
#include "base/users.h"
#include "profile/display_defaults.h"
#include "profile/profile_files.h"
#include "profile/profile_layout.h"
#include "profile/profile_settings.h"
#include "profile/profile_window.h"
#include "profile/profile_window_parts.h"
#include "profile/run_clock.h"
#include "profile/run_core.h"
#include "profile/setpoint_senders.h"
#include "resources/profileview_ids.h"

namespace {

// Each colour dialog keeps its custom colours for the program's run.
COLORREF CurveCustomColours[16];
COLORREF LineCustomColours[16];

// Prefers the state of the owner window and falls back to the main profile window's. Null when
// neither has one, in which case RunProfileDialog opens nothing.
ProfileWindowState* DialogTarget(HWND owner) {
    ProfileWindowState* s = GetProfileWindowState(owner);
    if (!s && AppWindows.ProfileWindowHandle) s = GetProfileWindowState(AppWindows.ProfileWindowHandle);
    return s;
}

// Null until WM_INITDIALOG has stored the pointer. Dialogs receive some messages before that, so
// the procedures test for null wherever such a message could use it.
template <class T>
T* DialogData(HWND dlg) { return reinterpret_cast<T*>(GetWindowLongPtrA(dlg, DWLP_USER)); }

// Returns the item data, which is a curve or line index, not the list position. With curves 0, 2
// and 7 listed, choosing the second entry gives 2. No selection gives -1.
int SelectedData(HWND dlg, int id) {
    const LRESULT sel = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return -1;
    return static_cast<int>(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// ---- Cut/Copy Curve ----

INT_PTR CALLBACK CutCopyCurveDlgProcImpl(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = DialogData<ProfileWindowState>(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<ProfileWindowState*>(lp);
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        HWND combo = GetDlgItem(dlg, IDC_PV_CURVE);
        for (u32 k = 0; k < CurveCount; ++k) {
            const CurveOption& c = s->Curves[k];
            // CutFlag tells cutting from copying in this shared dialog. Measured curves can be
            // copied but are not offered for cutting.
            if (!c.InUse || (s->CutFlag && c.Measured)) continue;
            char name[17];
            snprintf(name, sizeof name, "%.16s", c.Name);
            const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), k);
        }
        if (SendMessageA(combo, CB_GETCOUNT, 0, 0) <= 0) {
            char text[128], caption[64];
            LoadText(IDS_NO_CURVE_TO_CUT, text, sizeof text);
            LoadTextOr(121, "Curve", caption, sizeof caption);
            MessageBoxA(s->Window, text, caption, MB_OK | MB_ICONEXCLAMATION);
            // Ending the dialog inside WM_INITDIALOG closes it before it is shown, so the user
            // sees just the message box.
            EndDialog(dlg, 0);
            return TRUE;
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            const int k = SelectedData(dlg, IDC_PV_CURVE);
            if (k < 0 || k >= static_cast<int>(CurveCount)) return TRUE;
            // Clearing first leaves zeros behind the new curve's last point; otherwise the tail of
            // a longer curve copied earlier would remain.
            std::memset(&ClipboardCurve, 0, sizeof ClipboardCurve);
            // Curves 0 to 6 and measured ones are timed by the row's common TickMs. The others
            // have a tick column of their own, counted from curve 7: curve 8 reads UserTickMs[1].
            const bool measured = s->Curves[k].Measured || k < 7;
            auto clock = [&](u32 i) { return measured ? s->Samples[i].TickMs : s->Samples[i].UserTickMs[k - 7]; };
            for (u32 i = 0; i < ProfileSampleRows; ++i) {
                ProfileSample& row = s->Samples[i];
                // The first value that is not above zero ends the curve: 25, 30, 0, 40 copies two
                // points. Written as a negation, the test stops at a NaN as well.
                if (!(row.Value[k] > 0.0f)) break;
                // Times are stored relative to the curve's first row, so the copy doesn't depend
                // on when it was recorded. A zero tick is stored as time 0.
                ClipboardCurve.Points[i].RelTimeMs = clock(i) ? TickDiff(clock(i), clock(0)) : 0;
                ClipboardCurve.Points[i].Value = row.Value[k];
                // Cutting clears the value and leaves the ticks: TickMs is shared with other
                // curves, and clock(0) is still read for the rows that follow.
                if (s->CutFlag) row.Value[k] = 0.0f;
            }
            ClipboardCurve.Colour = s->Curves[k].Colour;
            ClipboardCurve.PenStyle = s->Curves[k].PenStyle;
            ClipboardCurve.Width = s->Curves[k].Width;
            if (s->CutFlag) s->Curves[k].InUse = 0;
            EndDialog(dlg, k);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- the style controls shared by Curve Options and Line Options ----

void FillStyleList(HWND dlg, bool dotAlone) {
    HWND list = GetDlgItem(dlg, IDC_PV_STYLE);
    INT stops[2] = {0, 50};
    SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    struct Style { UINT id; const char* english; const char* pattern; };
    // The order is that of the GDI pen styles, PS_SOLID 0 to PS_DASHDOTDOT 4. The index is stored
    // as item data, read back by PickStyle and finally passed to CreatePen, so entries must not be
    // rearranged.
    const Style styles[5] = {
        {IDS_STYLE_SOLID, "Solid", "--------"},
        {IDS_STYLE_DASH, "Dash", "- - - - -"},
        {IDS_STYLE_DOT, "Dot", dotAlone ? "" : "\xB7 \xB7 \xB7 \xB7 \xB7 \xB7"},
        {IDS_STYLE_DASH_DOT, "Dash-dot", "- \xB7 - \xB7 -"},
        {IDS_STYLE_DASH_DOT_DOT, "Dash-dot-dot", "- \xB7 \xB7 - \xB7 \xB7"},
    };
    for (u32 i = 0; i < 5; ++i) {
        char name[32], item[64];
        LoadTextOr(styles[i].id, styles[i].english, name, sizeof name);
        snprintf(item, sizeof item, "%s\t%s", name, styles[i].pattern);
        const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), i);
    }
    SendDlgItemMessageA(dlg, IDC_PV_WIDTH, TBM_SETRANGE, TRUE, MAKELPARAM(MinPenWidth, MaxPenWidth));
    SendDlgItemMessageA(dlg, IDC_PV_WIDTH, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDC_PV_WIDTH_TEXT)));
}

void ShowStyle(HWND dlg, u32 penStyle, u32 width) {
    // Selects by position, so the list must stay in insertion order. A style beyond MaxPenStyle is
    // shown as solid while the stored value stays as it is. Neither this nor TBM_SETPOS notifies
    // the dialog, so handlers can call ShowStyle without being triggered again.
    SendDlgItemMessageA(dlg, IDC_PV_STYLE, LB_SETCURSEL, penStyle > MaxPenStyle ? 0 : penStyle, 0);
    SendDlgItemMessageA(dlg, IDC_PV_WIDTH, TBM_SETPOS, TRUE, static_cast<LPARAM>(width));
    char text[8];
    snprintf(text, sizeof text, "%u", width);
    SetDlgItemTextA(dlg, IDC_PV_WIDTH_TEXT, text);
}

// The invalidation leads to WM_PAINT, which is where the sample line is redrawn; a changed style
// becomes visible through this call.
void Changed(HWND dlg) {
    InvalidateRect(dlg, nullptr, TRUE);
    EnableWindow(GetDlgItem(dlg, IDC_PV_APPLY), TRUE);
}

// custom must point to 16 colours, which the common dialog reads and updates. On Cancel or failure
// the result is false and *colour is untouched.
bool ChooseColour(HWND dlg, COLORREF* colour, COLORREF* custom) {
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dlg;
    cc.rgbResult = *colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&cc)) return false;
    *colour = cc.rgbResult;
    return true;
}

// The slot owns its brush: the old one is deleted before the new handle replaces it, and the last
// one is deleted by FreeWork.
void ReplaceBrush(HBRUSH* brush, COLORREF colour) {
    if (*brush) DeleteObject(*brush);
    *brush = CreateSolidBrush(colour);
}

// The sample line of a style across the sample area, in dialog coordinates.
void DrawSample(HWND dlg, u32 penStyle, u32 width, COLORREF colour, int kind /* 0 diagonal, 1 across, 2 down */) {
    HWND area = GetDlgItem(dlg, IDC_PV_SAMPLE);
    RECT r;
    GetWindowRect(area, &r);
    // GetWindowRect gives screen coordinates; treating the rectangle as two points converts both
    // corners to the dialog's client area, where the line is drawn.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    HDC dc = GetDC(dlg);
    // GDI draws dashed and dotted pens only at width 1; a wider pen comes out solid, so the sample
    // does too.
    HPEN pen = CreatePen(static_cast<int>(penStyle), static_cast<int>(width), colour);
    HGDIOBJ old = SelectObject(dc, pen);
    if (kind == 0) { MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr); LineTo(dc, r.right - 2, r.top + 1); }
    if (kind == 1) { MoveToEx(dc, r.left + 1, (r.top + r.bottom) / 2, nullptr); LineTo(dc, r.right - 1, (r.top + r.bottom) / 2); }
    if (kind == 2) { MoveToEx(dc, (r.left + r.right) / 2, r.top + 1, nullptr); LineTo(dc, (r.left + r.right) / 2, r.bottom - 1); }
    // The pen has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(dlg, dc);
}

u32 TrackbarWidth(HWND dlg) {
    LRESULT pos = SendDlgItemMessageA(dlg, IDC_PV_WIDTH, TBM_GETPOS, 0, 0);
    // Holds the width within 1 to 4 whatever the control reports: 0 gives 1 and 7 gives 4.
    return pos < 1 ? 1 : pos > 4 ? 4 : static_cast<u32>(pos);
}

// The working copy of a style dialog: freed with the dialog, with the brushes it made.
template <class W>
void FreeWork(HWND dlg, W* w) {
    // There is nothing to free when WM_INITDIALOG could not allocate the copy. Because the copy
    // comes from calloc, brushes that were not created are null and are skipped below.
    if (!w) return;
    for (HBRUSH b : w->Brushes)
        if (b) DeleteObject(b);
    std::free(w);
    // Messages still arrive after WM_DESTROY; with the pointer cleared they find null instead of
    // freed memory.
    SetWindowLongPtrA(dlg, DWLP_USER, 0);
}

// The swatch in the selected colour, the sample area white.
INT_PTR StyleColours(HWND dlg, LPARAM control, HBRUSH swatch) {
    // Returning a brush from WM_CTLCOLORSTATIC makes the control paint its background with it;
    // FALSE leaves the default. The caller keeps ownership of the swatch brush, and the stock
    // brush needs no deleting.
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(control));
    (void)dlg;
    if (id == IDC_PV_SWATCH && swatch) return reinterpret_cast<INT_PTR>(swatch);
    if (id == IDC_PV_SAMPLE) return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    return FALSE;
}

void PaintSample(HWND dlg, bool shown, u32 penStyle, u32 width, u32 colour, int kind) {
    PAINTSTRUCT ps;
    // The empty BeginPaint and EndPaint pair just validates the dialog, which would otherwise keep
    // receiving WM_PAINT. UpdateWindow then has the sample area paint its white ground first, so
    // that the line drawn afterwards is not covered.
    BeginPaint(dlg, &ps);
    EndPaint(dlg, &ps);
    UpdateWindow(GetDlgItem(dlg, IDC_PV_SAMPLE));
    if (shown) DrawSample(dlg, penStyle, width, colour, kind);
}

// A trackbar move (not the end of tracking) sets the width.
bool WidthMoved(HWND dlg, WPARAM wp, LPARAM lp, u32* width) {
    // By the time TB_ENDTRACK arrives the preceding moves have already set the width. Scroll
    // messages from other controls are ignored as well.
    if (reinterpret_cast<HWND>(lp) != GetDlgItem(dlg, IDC_PV_WIDTH) || LOWORD(wp) == TB_ENDTRACK) return false;
    *width = TrackbarWidth(dlg);
    return true;
}

bool PickStyle(HWND dlg, u32* penStyle) {
    const LRESULT sel = SendDlgItemMessageA(dlg, IDC_PV_STYLE, LB_GETCURSEL, 0, 0);
    // Without a selection the style keeps its value and the caller doesn't mark the dialog as
    // changed.
    if (sel == LB_ERR) return false;
    *penStyle = static_cast<u32>(SendDlgItemMessageA(dlg, IDC_PV_STYLE, LB_GETITEMDATA, sel, 0));
    return true;
}

bool PickColour(HWND dlg, u32* colour, HBRUSH* brush, COLORREF* custom) {
    // Works on a copy, so colour and swatch brush change together or, on Cancel, not at all.
    COLORREF chosen = *colour;
    if (!ChooseColour(dlg, &chosen, custom)) return false;
    *colour = static_cast<u32>(chosen);
    ReplaceBrush(brush, chosen);
    return true;
}

// ---- Curve Options ----

// Every open dialog has a working copy of its own, freed with it.
struct CurveOptionsWork {
    // Borrowed from the window and not freed with the copy; it changes only through ApplyCurves.
    ProfileWindowState* State;
    CurveOption Curves[CurveCount];
    HBRUSH Brushes[CurveCount];
};

// Loads the selected curve into the controls. Setting the name field by code raises no
// EN_KILLFOCUS, so it isn't taken for a rename.
void ShowCurve(HWND dlg, CurveOptionsWork* w) {
    const int k = SelectedData(dlg, IDC_PV_CURVE);
    if (k < 0) return;
    const CurveOption& c = w->Curves[k];
    char name[17];
    snprintf(name, sizeof name, "%.16s", c.Name);
    SetDlgItemTextA(dlg, IDC_PV_NAME, name);
    ShowStyle(dlg, c.PenStyle, c.Width);
    CheckDlgButton(dlg, IDC_PV_VISIBLE, c.Visible ? BST_CHECKED : BST_UNCHECKED);
    Changed(dlg);
}

// Copies the editable fields one by one, so others, such as Measured, keep the window's values.
// The result is then saved: the main window's curves through WriteCurveOptions, those of another
// window into its profile file.
void ApplyCurves(CurveOptionsWork* w) {
    ProfileWindowState* s = w->State;
    for (u32 k = 0; k < CurveCount; ++k) {
        std::memcpy(s->Curves[k].Name, w->Curves[k].Name, sizeof s->Curves[k].Name);
        s->Curves[k].Colour = w->Curves[k].Colour;
        s->Curves[k].PenStyle = w->Curves[k].PenStyle;
        s->Curves[k].InUse = w->Curves[k].InUse;
        s->Curves[k].Visible = w->Curves[k].Visible;
        s->Curves[k].Width = w->Curves[k].Width;
    }
    if (s->Window == AppWindows.ProfileWindowHandle) {
        WriteCurveOptions(s->Curves);
    } else if (HasEditRights()) {
        // An imported window's curves live in its file; without edit rights they change on
        // the screen only.
        char title[256] = "";
        WriteProfileFile(s, title, 255, 1);
    }
    InvalidateRect(s->Window, nullptr, TRUE);
    ShowLines(s, 1);
}

INT_PTR CALLBACK CurveOptionsDlgProcImpl(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = DialogData<CurveOptionsWork>(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        w = static_cast<CurveOptionsWork*>(std::calloc(1, sizeof(CurveOptionsWork)));
        if (!w) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        // Stored before the controls are filled, so messages sent meanwhile find the copy. Brushes
        // not made yet are null from calloc, which StyleColours accepts.
        SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
        w->State = reinterpret_cast<ProfileWindowState*>(lp);
        // Refreshes DefaultCurveNames, which the list shows in place of the curves' own names.
        // Renaming a curve therefore leaves the list as it is.
        LoadCurveNames();
        HWND combo = GetDlgItem(dlg, IDC_PV_CURVE);
        for (u32 k = 0; k < CurveCount; ++k) {
            w->Curves[k] = w->State->Curves[k];
            // Unused curves get a brush too, so Brushes can be indexed by curve number without
            // gaps.
            w->Brushes[k] = CreateSolidBrush(w->Curves[k].Colour);
            if (!w->Curves[k].InUse) continue;
            const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DefaultCurveNames[k]));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), k);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        SendDlgItemMessageA(dlg, IDC_PV_NAME, EM_LIMITTEXT, 12, 0);
        FillStyleList(dlg, false);
        ShowCurve(dlg, w);
        // ShowCurve has just enabled Apply through Changed; it is switched off again because
        // nothing has been edited yet. The order of the two calls matters.
        EnableWindow(GetDlgItem(dlg, IDC_PV_APPLY), FALSE);
        return TRUE;
    }
    case WM_DESTROY: FreeWork(dlg, w); return FALSE;
    case WM_CTLCOLORSTATIC: {
        const int k = w ? SelectedData(dlg, IDC_PV_CURVE) : -1;
        return w ? StyleColours(dlg, lp, k >= 0 ? w->Brushes[k] : nullptr) : FALSE;
    }
    case WM_PAINT: {
        const int k = w ? SelectedData(dlg, IDC_PV_CURVE) : -1;
        if (k < 0) return FALSE;
        CurveOption& c = w->Curves[k];
        // A curve that is not visible gets the white sample area without a line.
        PaintSample(dlg, c.Visible != 0, c.PenStyle, c.Width, c.Colour, 0);
        return TRUE;
    }
    case WM_HSCROLL: {
        const int k = w ? SelectedData(dlg, IDC_PV_CURVE) : -1;
        if (k < 0 || !WidthMoved(dlg, wp, lp, &w->Curves[k].Width)) return FALSE;
        ShowStyle(dlg, w->Curves[k].PenStyle, w->Curves[k].Width);
        Changed(dlg);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!w) return FALSE;
        const int k = SelectedData(dlg, IDC_PV_CURVE);
        const WORD id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDC_PV_CURVE && code == CBN_SELCHANGE) {
            ShowCurve(dlg, w);
        } else if (id == IDC_PV_NAME && code == EN_KILLFOCUS && k >= 0) {
            char text[16] = "";
            GetDlgItemTextA(dlg, IDC_PV_NAME, text, 12);   // at most 11 characters
            // An empty field is refused and the old name put back. The comparison ignores case, so
            // a name that differs just in capitals counts as unchanged.
            if (!text[0]) {
                SetDlgItemTextA(dlg, IDC_PV_NAME, w->Curves[k].Name);
            } else if (_stricmp(text, w->Curves[k].Name) != 0) {
                // Clearing the whole field supplies the terminator, as memcpy copies the
                // characters without one, and removes the rest of a longer old name.
                std::memset(w->Curves[k].Name, 0, sizeof w->Curves[k].Name);
                std::memcpy(w->Curves[k].Name, text, std::strlen(text));
                Changed(dlg);
            }
        } else if (id == IDC_PV_STYLE && code == LBN_SELCHANGE && k >= 0) {
            if (PickStyle(dlg, &w->Curves[k].PenStyle)) Changed(dlg);
        } else if (id == IDC_PV_VISIBLE && k >= 0) {
            w->Curves[k].Visible = IsDlgButtonChecked(dlg, IDC_PV_VISIBLE) == BST_CHECKED;
            Changed(dlg);
        } else if (id == IDC_PV_SELECT && k >= 0) {
            if (PickColour(dlg, &w->Curves[k].Colour, &w->Brushes[k], CurveCustomColours)) Changed(dlg);
        } else if (id == IDOK || id == IDC_PV_APPLY) {
            // A name typed and not yet left still counts.
            if (k >= 0) SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PV_NAME, EN_KILLFOCUS), 0);
            // Apply and OK both write the working copy through; Apply leaves the dialog open. A
            // later Cancel drops edits made since then but does not undo what was applied.
            ApplyCurves(w);
            EnableWindow(GetDlgItem(dlg, IDC_PV_APPLY), FALSE);
            if (id == IDOK) EndDialog(dlg, 1);
        } else if (id == IDCANCEL) {
            EndDialog(dlg, 0);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- Temp/Time Line Options ----

struct LineOptionsWork {
    ProfileWindowState* State;
    LineStyle Lines[2];
    HBRUSH Brushes[2];
};

INT_PTR CALLBACK LineOptionsDlgProcImpl(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = DialogData<LineOptionsWork>(dlg);
    // Worked out for every message and -1 until the copy exists, so the tests for n below also
    // cover a null w.
    const int n = w ? SelectedData(dlg, IDC_PV_LINE) : -1;
    switch (msg) {
    case WM_INITDIALOG: {
        w = static_cast<LineOptionsWork*>(std::calloc(1, sizeof(LineOptionsWork)));
        if (!w) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
        w->State = reinterpret_cast<ProfileWindowState*>(lp);
        HWND combo = GetDlgItem(dlg, IDC_PV_LINE);
        for (u32 i = 0; i < 2; ++i) {
            // The two line styles are global, not part of a window's state. The dialog edits
            // copies, and Apply or OK writes both back.
            w->Lines[i] = ProfileLineStyles[i];
            w->Brushes[i] = CreateSolidBrush(w->Lines[i].Colour);
            char name[13];
            snprintf(name, sizeof name, "%.12s", ProfileLineNames[i][0] ? ProfileLineNames[i] : i ? "Time" : "Temp");
            const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), i);
        }
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        FillStyleList(dlg, true);
        ShowStyle(dlg, w->Lines[0].PenStyle, w->Lines[0].Width);
        EnableWindow(GetDlgItem(dlg, IDC_PV_APPLY), FALSE);
        return TRUE;
    }
    case WM_DESTROY: FreeWork(dlg, w); return FALSE;
    case WM_CTLCOLORSTATIC: return w ? StyleColours(dlg, lp, n >= 0 ? w->Brushes[n] : nullptr) : FALSE;
    case WM_PAINT:
        if (n < 0) return FALSE;
        // The temperature line is sampled across and the time line down.
        PaintSample(dlg, true, w->Lines[n].PenStyle, w->Lines[n].Width, w->Lines[n].Colour, n == 0 ? 1 : 2);
        return TRUE;
    case WM_HSCROLL:
        if (n < 0 || !WidthMoved(dlg, wp, lp, &w->Lines[n].Width)) return FALSE;
        ShowStyle(dlg, w->Lines[n].PenStyle, w->Lines[n].Width);
        Changed(dlg);
        return TRUE;
    case WM_COMMAND: {
        if (!w) return FALSE;
        const WORD id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDC_PV_LINE && code == CBN_SELCHANGE && n >= 0) {
            ShowStyle(dlg, w->Lines[n].PenStyle, w->Lines[n].Width);
            Changed(dlg);
        } else if (id == IDC_PV_STYLE && code == LBN_SELCHANGE && n >= 0) {
            if (PickStyle(dlg, &w->Lines[n].PenStyle)) Changed(dlg);
        } else if (id == IDC_PV_SELECT && n >= 0) {
            if (PickColour(dlg, &w->Lines[n].Colour, &w->Brushes[n], LineCustomColours)) Changed(dlg);
        } else if (id == IDOK || id == IDC_PV_APPLY) {
            ProfileLineStyles[0] = w->Lines[0];
            ProfileLineStyles[1] = w->Lines[1];
            EnableWindow(GetDlgItem(dlg, IDC_PV_APPLY), FALSE);
            WriteLineOptions(ProfileLineStyles);
            // EndDialog only marks the dialog for closing; it is destroyed after this procedure
            // returns, so w can still be used on the next lines.
            if (id == IDOK) EndDialog(dlg, 1);
            InvalidateRect(w->State->Window, nullptr, TRUE);
            ShowLines(w->State, 1);
        } else if (id == IDCANCEL) {
            EndDialog(dlg, 0);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- Profile Settings ----

const int TimeFields[5] = {1268, 1269, 1270, 1271, 1272};
const int AirButtons[5] = {1248, 1249, 1250, 1251, 1252};
// These ids are not consecutive, so controls must be found through the tables by zone number, not
// by adding to a first id.
const int HeadFields[5] = {1273, 1274, 1214, 1275, 1276};
// Just four entries: the last zone has no preheat field, so loops over five zones must test z < 4
// before indexing.
const int PreheatFields[4] = {1219, 1222, 1225, 1228};

struct ProfileSettingsWork {
    ProfileWindowState* State;
    ProfileZone Zones[ProfileZoneCount];
    char Shown[5][3][32];   // the texts the fields started with: seconds, head, preheat
};

void ShowAir(HWND dlg, ProfileSettingsWork* w, u32 z) {
    // The low byte of ZoneMode is the air-flow level. GetAirFlowLabel leaves the buffer alone for
    // an unknown level, so starting it empty gives a blank button.
    char label[16] = "";
    GetAirFlowLabel(static_cast<u8>(w->Zones[z].ZoneMode & 0xFF), label, sizeof label);
    SetDlgItemTextA(dlg, AirButtons[z], label);
}

ZoneTableField ReadField(HWND dlg, int id, const char* shown) {
    char text[32] = "";
    GetDlgItemTextA(dlg, id, text, sizeof text);
    // A field counts as changed when its text differs from what was first shown. This protects
    // precision: a zone of 90,500 ms is shown as 90 and, left alone, isn't cut to 90,000. atof
    // skips the leading blanks and gives 0 for text that is no number.
    ZoneTableField f{std::strcmp(text, shown) != 0 ? 1u : 0u, std::atof(text)};
    return f;
}

// The zones of a running profile that are not finished go into the step that runs, and the
// current zone's changes to the station, as a zone bar's edit does.
void ApplyToRunningStep(const ProfileZone* before, const ProfileZone* zones) {
    ProcessStep* step = ProfileRunState.CurrentStep;
    const i32 current = ProfileRunState.CurrentZone;
    // Without a running step or a zone from 0 to 4 there is nothing to update.
    if (!step || current < 0 || current > 4) return;
    for (i32 z = current; z < 5; ++z) {
        // The step stores durations while the zones store start and end: 60,000 to 150,000 becomes
        // 90,000.
        step->ZoneDurationMs[z] = zones[z].EndMs - zones[z].StartMs;
        step->ZoneSetpoint[z].HeadSetpoint = zones[z].HeadSetpoint;
        step->ZoneSetpoint[z].PreheatSetpoint = zones[z].PreheatSetpoint;
        step->ZoneMode[z] = zones[z].ZoneMode;
    }
    // In the last zone the step is updated but nothing is sent to the station.
    if (current >= 4) return;
    const ProfileZone& now = zones[current];
    const ProfileZone& was = before[current];
    // SetAirFlowLevel runs only when the low byte has changed, and the error is reported only when
    // that call fails.
    if ((now.ZoneMode & 0xFF) != (was.ZoneMode & 0xFF) && !SetAirFlowLevel(now.ZoneMode)) ReportError(3, 3);
    // Comparing with the values from before the edit avoids resending unchanged setpoints. The
    // curve adjustment is reset before the new setpoint goes out; preheat below follows the same
    // order.
    if (now.HeadSetpoint != was.HeadSetpoint) {
        ResetHeadCurveAdjustment();
        if (!SendHeadSetpoint(now.HeadSetpoint, 1)) ReportError(3, 1);
    }
    if (now.PreheatSetpoint != was.PreheatSetpoint) {
        ResetPreheatCurveAdjustment();
        if (!SendPreheatSetpoint(now.PreheatSetpoint, now.ZoneMode, 1)) ReportError(3, 2);
    }
}

INT_PTR CALLBACK ProfileSettingsDlgProcImpl(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = DialogData<ProfileSettingsWork>(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        w = static_cast<ProfileSettingsWork*>(std::calloc(1, sizeof(ProfileSettingsWork)));
        if (!w) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
        w->State = reinterpret_cast<ProfileWindowState*>(lp);
        std::memcpy(w->Zones, w->State->Zones, sizeof w->Zones);
        for (u32 z = 0; z < 5; ++z) {
            const ProfileZone& zone = w->Zones[z];
            // The exact text is kept in Shown, padding included, because ReadField compares
            // against it on OK.
            snprintf(w->Shown[z][0], 32, "   %3lu", static_cast<unsigned long>((zone.EndMs - zone.StartMs) / 1000));
            snprintf(w->Shown[z][1], 32, "   %3.0f", static_cast<double>(zone.HeadSetpoint));
            SetDlgItemTextA(dlg, TimeFields[z], w->Shown[z][0]);
            SetDlgItemTextA(dlg, HeadFields[z], w->Shown[z][1]);
            if (z < 4) {
                snprintf(w->Shown[z][2], 32, "   %3.0f", static_cast<double>(zone.PreheatSetpoint));
                SetDlgItemTextA(dlg, PreheatFields[z], w->Shown[z][2]);
            }
            ShowAir(dlg, w, z);
            // A calibration runs at the air flows it has set, as the zone bars' labels keep them.
            if (AppState.CalProfileMode != 0) EnableWindow(GetDlgItem(dlg, AirButtons[z]), FALSE);
            // Zones the run has passed are locked. The signed comparison matters: a CurrentZone of
            // -1 locks none, where an unsigned one would lock them all.
            if (w->State->Running && static_cast<i32>(z) < ProfileRunState.CurrentZone) {
                // The last zone has no preheat field; its place is taken by 0, which the loop
                // skips.
                for (int id : {TimeFields[z], AirButtons[z], HeadFields[z], z < 4 ? PreheatFields[z] : 0})
                    if (id) EnableWindow(GetDlgItem(dlg, id), FALSE);
            }
        }
        return TRUE;
    }
    case WM_DESTROY:
        std::free(w);
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        return FALSE;
    case WM_COMMAND: {
        if (!w) return FALSE;
        const WORD id = LOWORD(wp);
        for (u32 z = 0; z < 5; ++z) {
            if (id == AirButtons[z]) {
                if (AppState.CalProfileMode != 0) return TRUE;
                // Changes the working copy only; the window's zones and the station follow on OK.
                CycleAirFlow(&w->Zones[z].ZoneMode);
                ShowAir(dlg, w, z);
                return TRUE;
            }
        }
        if (id == IDOK) {
            // Starts zeroed, so the last zone's Preheat, which is not read below, stays marked as
            // unchanged.
            ZoneTableEdit edits[5] = {};
            for (u32 z = 0; z < 5; ++z) {
                edits[z].Seconds = ReadField(dlg, TimeFields[z], w->Shown[z][0]);
                edits[z].Head = ReadField(dlg, HeadFields[z], w->Shown[z][1]);
                if (z < 4) edits[z].Preheat = ReadField(dlg, PreheatFields[z], w->Shown[z][2]);
                edits[z].ZoneMode = w->Zones[z].ZoneMode;
                edits[z].Finished = w->State->Running && static_cast<i32>(z) < ProfileRunState.CurrentZone;
            }
            ApplyZoneTableEdits(w->Zones, edits);
            ProfileWindowState* s = w->State;
            const i32 current = ProfileRunState.CurrentZone;
            // Needed only when the running zone's own time was edited, and done after the edits
            // are in w->Zones. It passes the time already spent in the zone plus five seconds:
            // 42,000 ms in, the value is 47,000.
            if (s->Running && current >= 0 && current < 5 && edits[current].Seconds.Changed)
                KeepRunningZone(w->Zones, static_cast<u32>(current),
                                TickDiff(ProfileClock().TickCount(), ProfileRunState.ZoneStartTick) + 5000);
            // Must be taken before the zones are overwritten; ApplyToRunningStep finds the changes
            // to send by comparing with it.
            ProfileZone before[ProfileZoneCount];
            std::memcpy(before, s->Zones, sizeof before);
            for (u32 z = 0; z < ProfileZoneCount; ++z) {
                s->Zones[z].StartMs = w->Zones[z].StartMs;
                s->Zones[z].EndMs = w->Zones[z].EndMs;
                s->Zones[z].PreheatSetpoint = w->Zones[z].PreheatSetpoint;
                s->Zones[z].HeadSetpoint = w->Zones[z].HeadSetpoint;
                s->Zones[z].ZoneMode = w->Zones[z].ZoneMode;
            }
            // Only the main profile window's run reaches the step and the station; edits in
            // another window stay in that window.
            if (s->Running && s->Window == AppWindows.ProfileWindowHandle) ApplyToRunningStep(before, s->Zones);
            EndDialog(dlg, 1);
            InvalidateRect(s->Window, nullptr, TRUE);
            ShowLines(s, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

// These entry points have external linkage and forward to the implementations in the unnamed
// namespace.
INT_PTR CALLBACK CutCopyCurveDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return CutCopyCurveDlgProcImpl(d, m, wp, lp); }
INT_PTR CALLBACK CurveOptionsDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return CurveOptionsDlgProcImpl(d, m, wp, lp); }
INT_PTR CALLBACK LineOptionsDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return LineOptionsDlgProcImpl(d, m, wp, lp); }
INT_PTR CALLBACK ProfileSettingsDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
    return ProfileSettingsDlgProcImpl(d, m, wp, lp);
}

void GetAirFlowLabel(u8 level, char* text, int size) {
    struct Label { UINT id; const char* english; };
    static const Label labels[7] = {{IDS_AIR_LA, "La"}, {IDS_AIR_MA, "Ma"}, {IDS_AIR_HA, "Ha"}, {IDS_AIR_LN, "Ln"},
                                    {IDS_AIR_MN, "Mn"}, {IDS_AIR_HN, "Hn"}, {IDS_AIR_FA, "Fa"}};
    // Levels 0 to 6 have labels, so 3 gives "Ln". For a higher level text is not written, so the
    // caller must fill it beforehand.
    if (level > 6) return;
    LoadTextOr(labels[level].id, labels[level].english, text, size);
}

// Replaces the mode with the next one; which modes take part depends on the nitrogen setting.
void CycleAirFlow(u32* zoneMode) { *zoneMode = NextAirFlowMode(*zoneMode, AppSettings.Nitrogen); }

// Opens one of the four edit dialogs; another dialog id is ignored.
void RunProfileDialog(ProfileWindowState* state, UINT dialog) {
    DLGPROC proc = nullptr;
    switch (dialog) {
    case IDD_CUT_COPY_CURVE: proc = CutCopyCurveDlgProc; break;
    case IDD_CURVE_OPTIONS: proc = CurveOptionsDlgProc; break;
    case IDD_LINE_OPTIONS: proc = LineOptionsDlgProc; break;
    case IDD_PROFILE_SETTINGS: proc = ProfileSettingsDlgProc; break;
    default: return;
    }
    ProfileWindowState* target = DialogTarget(state->Window);
    if (!target) return;
    // Modal: the call returns once the dialog has closed, so target must stay valid until then. It
    // reaches the procedure as the lParam of WM_INITDIALOG.
    DialogBoxParamA(AppWindows.ResourceModule, MAKEINTRESOURCEA(dialog), state->Window, proc,
                    reinterpret_cast<LPARAM>(target));
}
