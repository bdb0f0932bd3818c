// Painting of a profile window: the process header block, the data table and the graph with
// its axes, ticks and curves.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "base/messages.h"
#include "base/texts.h"
#include "link/link_state.h"
#include "profile/profile_layout.h"
#include "profile/profile_window.h"
#include "profile/profile_window_parts.h"
#include "resources/profileview_ids.h"

namespace {

// Selects the default GUI font and a clip rectangle for one painting step, and puts both back.
class PaintScope {
public:
    // A null clip leaves the clipping as it is. The region handle is kept so that the destructor
    // knows whether there is a clip to remove.
    PaintScope(HDC dc, const RECT* clip) : dc_(dc) {
        font_ = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        if (clip) {
            region_ = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
            SelectClipRgn(dc, region_);
        }
    }
    // The clip is removed, not set back to an earlier one, so a scope with a clip must not be
    // opened inside another that has one: the outer would lose its clipping when the inner ends.
    // Pens, colours and text alignment are not covered; the drawing functions handle those
    // themselves.
    ~PaintScope() {
        if (region_) {
            SelectClipRgn(dc_, nullptr);
            DeleteObject(region_);
        }
        SelectObject(dc_, font_);
    }
    // A copy would delete the same region twice.
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ font_;
    HRGN region_ = nullptr;
};

// Leaves the current position at the second point, which DrawGraph uses to join its two axes.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void TextAt(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))); }

void Label(UINT id, const char* english, char* out, int size) { LoadTextOr(id, english, out, size); }

// A cell of the data table as drawn: where, in which colour, and its text.
struct TableCell {
    RECT Box;
    COLORREF Colour;
    char Text[21];
};

// Draws the data table's cells, each right-aligned, vertically centred and clipped to its box.
// With a record of the cells a kept picture shows, a cell that shows already as it would be
// drawn is left as it is (each cell's padded text wipes the whole of its box, so a cell drawn
// over an older one looks as it would on the bare frame); the record is brought up to date.
class CellPainter {
public:
    CellPainter(HDC dc, std::vector<TableCell>* shown) : dc_(dc), shown_(shown) {}
    ~CellPainter() {
        if (shown_) shown_->resize(next_);
    }
    CellPainter(const CellPainter&) = delete;
    CellPainter& operator=(const CellPainter&) = delete;

    void Colour(COLORREF c) { colour_ = c; }
    void Text(int left, int right, int top, int height, const char* text) {
        TableCell cell = {{left, top, right, top + height}, colour_, {}};
        std::strncpy(cell.Text, text, sizeof cell.Text - 1);
        const size_t i = next_++;
        if (shown_ && i < shown_->size()) {
            TableCell& was = (*shown_)[i];
            if (!EqualRect(&was.Box, &cell.Box)) moved_ = true;
            if (EqualRect(&was.Box, &cell.Box) && was.Colour == cell.Colour && std::strcmp(was.Text, cell.Text) == 0)
                return;
            was = cell;
        } else if (shown_) {
            shown_->push_back(cell);
        }
        SetTextColor(dc_, cell.Colour);
        // Right-aligned, centred in its box and clipped to it, where DrawText puts it, at less
        // of its cost: a repaint may draw some 200 cells.
        const int n = static_cast<int>(std::strlen(cell.Text));
        SIZE size;
        GetTextExtentPoint32A(dc_, cell.Text, n, &size);
        const int y = cell.Box.top + (cell.Box.bottom - cell.Box.top) / 2 - size.cy / 2;
        ExtTextOutA(dc_, cell.Box.right - size.cx, y, ETO_CLIPPED, &cell.Box, cell.Text, n, nullptr);
    }
    void Of(int left, int right, int top, int height, CellKind kind, f32 value) {
        char text[21];
        FormatCell(kind, value, text);
        Text(left, right, top, height, text);
    }
    // A cell stands where the record has another: the table was laid out anew without the
    // kept picture knowing.
    bool Moved() const { return moved_ || (shown_ && next_ != shown_->size()); }

private:
    HDC dc_;
    std::vector<TableCell>* shown_;
    COLORREF colour_ = RGB(0, 0, 0);
    size_t next_ = 0;
    bool moved_ = false;
};

// Calls row(k, curve, y) for each curve in use, one table row each below the time row at y0,
// with the text in the curve's colour.
template <class Row>
void ForEachCurveRow(ProfileWindowState* state, CellPainter& out, int y0, Row row) {
    int n = 1;
    for (u32 k = 0; k < CurveCount; ++k) {
        const CurveOption& c = state->Curves[k];
        if (!c.InUse) continue;
        out.Colour(c.Colour);
        row(k, c, y0 + n * state->CharHeight);
        ++n;
    }
}

}  // namespace

// Loads all labels first to find the longest, then draws them right-aligned against a common
// column with the values starting one character to its right. A null Header is allowed and leaves
// its values blank.
void DrawProcessHeader(ProfileWindowState* state, HDC dc) {
    RECT clip = state->HeaderRect;
    // A region leaves out its right and bottom edge, so one more pixel is needed to include the
    // rectangle's own.
    clip.right += 1;
    clip.bottom += 1;
    PaintScope scope(dc, &clip);
    struct Row { UINT id; const char* english; };
    static const Row rows[8] = {
        {IDS_HEADER_PROCESS_FILE, "Process File:"}, {IDS_HEADER_PROCESS_TYPE, "Process Type:"},
        {IDS_HEADER_CUP_PN, "Vacuum Cup PN:"},      {IDS_HEADER_NOZZLE_PN, "Nozzle PN:"},
        {IDS_HEADER_CHIP_PACKAGE, "Chip Package:"}, {IDS_HEADER_COMPONENT_REF, "Component Ref:"},
        {IDS_HEADER_PCB_DESC, "PCB Desc:"},         {IDS_HEADER_PREHEATER, "Preheater:"},
    };
    char labels[8][64];
    int longest = 0;
    for (int i = 0; i < 8; ++i) {
        Label(rows[i].id, rows[i].english, labels[i], sizeof labels[i]);
        longest = std::max(longest, static_cast<int>(std::strlen(labels[i])));
    }
    const ProcessHeader* h = state->Header;
    // Stays empty for a type other than 1 or 2, and likewise for a preheater type other than 0 or
    // 1.
    char type[64] = "", preheater[64] = "";
    if (h && h->Type == 1) Label(IDS_HEADER_REMOVAL, "Removal", type, sizeof type);
    if (h && h->Type == 2) Label(IDS_HEADER_PLACEMENT, "Placement", type, sizeof type);
    if (AppState.PreheaterType == 0) Label(IDS_PREHEATER_LARGE, "Large", preheater, sizeof preheater);
    if (AppState.PreheaterType == 1) Label(IDS_PREHEATER_SMALL, "Small  ", preheater, sizeof preheater);
    // The header's texts come from files: each is bounded by its own field.
    auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };
    // The order must match that of rows, since label and value are paired by index.
    std::string values[8] = {
        h ? field(h->FileName, sizeof h->FileName) : "", type,
        h ? field(h->CupPartNumber, sizeof h->CupPartNumber) : "",
        h ? field(h->NozzlePartNumber, sizeof h->NozzlePartNumber) : "",
        h ? field(h->ChipPackage, sizeof h->ChipPackage) : "",
        h ? field(h->ComponentRef, sizeof h->ComponentRef) : "",
        h ? field(h->PcbDescription, sizeof h->PcbDescription) : "", preheater,
    };
    const int x = state->HeaderRect.left + (longest + 5) * state->CharWidth;
    SetTextColor(dc, RGB(0, 0, 0));
    // The opaque white background is what lets the trailing blanks below cover old text.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    for (int i = 0; i < 8; ++i) {
        // The eight lines are stacked up from the bottom of the rectangle, so the last one ends on
        // its lower edge however high the area is.
        const int y = state->HeaderRect.bottom - 8 * state->CharHeight + i * state->CharHeight;
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextAt(dc, x, y, labels[i]);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        // The trailing blanks wipe what a longer value left there.
        std::string text = values[i] + (i < 7 ? std::string(30, ' ') : std::string());
        TextAt(dc, x + state->CharWidth, y, text.c_str());
    }
    // PaintScope does not restore the alignment, so it is put back here for whatever draws next.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

namespace {

RECT DataTableClip(const ProfileWindowState* state) {
    const RECT r = state->DataTableRect;
    return {r.left, r.top, r.right + 1, r.bottom + 1};
}

// The data table's lines, headers and curve names: what a tick leaves as it is.
void DrawDataTableFrame(ProfileWindowState* state, HDC dc) {
    const RECT r = state->DataTableRect;
    const int cw = state->CharWidth, ch = state->CharHeight, W = state->DataColumnWidth, LW = state->DataLabelWidth;
    const RECT clip = DataTableClip(state);
    PaintScope scope(dc, &clip);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);

    // Label column.
    const int h = r.top + 1 + ch;
    SetTextColor(dc, RGB(0, 0, 0));
    Line(dc, r.left, h, r.left, r.bottom);
    Line(dc, r.left, h, r.left + LW, h);
    Line(dc, r.left, r.bottom, r.left + LW, r.bottom);
    char time[32];
    LoadTextOr(114, "Time", time, sizeof time);
    TextAt(dc, r.left + cw, h + 1, time);
    int row = 1;
    for (const CurveOption& c : state->Curves) {
        if (!c.InUse) continue;
        SetTextColor(dc, c.Colour);
        TextAt(dc, r.left + cw, h + 1 + row * ch, std::string(c.Name, strnlen(c.Name, sizeof c.Name)).c_str());
        ++row;
    }

    // Value columns and their headers.
    const int x0 = r.left + LW;
    SetTextColor(dc, RGB(0, 0, 0));
    Line(dc, x0, r.top, x0, r.bottom);
    Line(dc, x0, r.top, r.right, r.top);
    Line(dc, x0, r.top + 1 + ch, r.right, r.top + 1 + ch);
    Line(dc, x0, r.bottom, r.right, r.bottom);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    char current[32];
    LoadText(IDS_TABLE_CURRENT, current, sizeof current);
    TextAt(dc, x0 + W / 2, r.top + 1, current);
    for (int c = 1; c <= 8; ++c) {
        char head[48];
        snprintf(head, sizeof head, "%s %d", time, c);
        TextAt(dc, x0 + c * W + W / 2, r.top + 1, head);
        Line(dc, x0 + c * W, r.top + 1, x0 + c * W, r.bottom);
    }
    Line(dc, x0 + 9 * W, r.top, x0 + 9 * W, r.bottom);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SelectObject(dc, oldPen);
}

// The data table's cells: the current values and the markers', each wiping its cell. With
// shown, the record of the cells that dc shows already, only the cells that differ are drawn;
// false when the record's cells stand elsewhere (the caller draws them all again).
bool DrawDataTableCells(ProfileWindowState* state, HDC dc, std::vector<TableCell>* shown = nullptr) {
    const RECT r = state->DataTableRect;
    const int cw = state->CharWidth, ch = state->CharHeight, W = state->DataColumnWidth, LW = state->DataLabelWidth;
    const u32 mode = GetDataTableMode() - 40056;
    const bool showGradient = mode != 2, showTemperature = mode != 1;
    if (state->DataTableButton)
        MoveWindow(state->DataTableButton, r.left - 1, r.top - 1, LW + 1, ch + 4, TRUE);
    const RECT clip = DataTableClip(state);
    PaintScope scope(dc, &clip);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    CellPainter out(dc, shown);
    const int x0 = r.left + LW;

    // Current column.
    const int y0 = r.top + 2 + ch;
    UpdateCurrentValues(state);
    const int xc = x0 + W / 2, xcEnd = xc + W / 2 - cw / 2;
    out.Of(xc, xcEnd, y0, ch, CellKind::Number, static_cast<f32>(state->ElapsedMs / 1000));
    if (ReadingsRefreshDue == 1) {
        ReadingsRefreshDue = 0;
        LRESULT read = AppWindows.MainWindowHandle
                           ? SendMessageA(AppWindows.MainWindowHandle, MsgReadTemperatures,
                                          reinterpret_cast<WPARAM>(TemperatureState.CurrentReadings), 0)
                           : 0;
        if (!read) {
            for (int k = 2; k <= 6; ++k) state->Current[k] = GetMaxDisplayTemp() + 1.0f;
        } else if (!AppSettings.RawData) {
            for (int k = 2; k <= 6; ++k) state->Current[k] = TemperatureState.CurrentReadings[k - 2];
        }
    } else if (!AppSettings.RawData) {
        for (int k = 2; k <= 6; ++k) state->Current[k] = TemperatureState.CurrentReadings[k - 2];
    }
    ForEachCurveRow(state, out, y0, [&](u32 k, const CurveOption& c, int y) {
        if (!showTemperature) {
            out.Of(xc, xcEnd, y, ch, CellKind::Blank, 0);
        } else if (state->ElapsedMs > 0 || (k >= 2 && k <= 6)) {
            const f32 v = ToDisplayTemp(state->Current[k], 1);
            if (v > GetMaxDisplayTemp() || !c.Visible) out.Of(xc, xcEnd, y, ch, CellKind::NoValue, 0);
            else out.Of(xc, xcEnd, y, ch, CellKind::Number, v);
        } else {
            out.Of(xc, xcEnd, y, ch, CellKind::NoValue, 0);
        }
    });

    // Marker columns.
    for (TimeMarker& m : state->Markers) InterpolateMarker(state, &m);
    SortTimeMarkers(state);
    ComputeMarkerGradients(state);
    for (int i = 0; i < static_cast<int>(TimeMarkerCount); ++i) {
        const TimeMarker& m = state->Markers[i];
        const int xi = x0 + W + i * W;
        const int xg = xi + cw / 2, xgEnd = xg + W / 2 - cw;
        const int xt = xi + W / 2 + 1, xtEnd = xt + W / 2 - cw / 2 - 1;
        const bool placed = static_cast<i64>(m.TimeMs) <= static_cast<i64>(state->AxisSeconds) * 1000;
        const bool sampled = static_cast<i64>(m.TimeMs) <= state->ElapsedMs;
        out.Colour(RGB(0, 0, 0));
        if (!placed) out.Of(xt, xtEnd, y0, ch, CellKind::Blank, 0);
        else if (!sampled) out.Of(xt, xtEnd, y0, ch, CellKind::NoValue, 0);
        else out.Of(xt, xtEnd, y0, ch, CellKind::Number, static_cast<f32>(m.TimeMs / 1000));
        ForEachCurveRow(state, out, y0, [&](u32 k, const CurveOption& c, int y) {
            char gradient[21], temperature[21];
            const f32 v = ToDisplayTemp(m.Value[k], 1);
            if (!placed || !c.Visible) {
                FormatCell(CellKind::Blank, 0, gradient);
                FormatCell(CellKind::Blank, 0, temperature);
            } else if (!sampled || v > GetMaxDisplayTemp()) {
                FormatCell(CellKind::NoValue, 0, gradient);
                FormatCell(CellKind::NoValue, 0, temperature);
            } else {
                FormatCell(CellKind::Number, v, temperature);
                FormatGradientCell(m.Gradient[k], gradient);
            }
            if (!showGradient) FormatCell(CellKind::Blank, 0, gradient);
            if (!showTemperature) FormatCell(CellKind::Blank, 0, temperature);
            out.Text(xg, xgEnd, y, ch, gradient);
            out.Text(xt, xtEnd, y, ch, temperature);
        });
    }
    return !out.Moved();
}

}  // namespace

void DrawDataTable(ProfileWindowState* state, HDC dc) {
    DrawDataTableFrame(state, dc);
    DrawDataTableCells(state, dc);
}

namespace {

// Turns the curve walk's points into pixels and draws each run of joined points as one
// polyline: a GDI call per sample costs more than the whole rest of the picture.
struct GdiCurveSink {
    // The sink borrows the device context and the window state; both must outlive the curve walk.
    HDC dc;
    const ProfileWindowState* s;
    // Points joined so far but not yet drawn; Move and the closing Flush send them out.
    std::vector<POINT> run;
    int X(i32 ms) const {
        // At 2 pixels per second, 1500 ms lies 3 pixels right of the axis.
        return s->GraphRect.left + static_cast<int>(static_cast<f32>(ms) * s->PixelsPerSecond / 1000.0f);
    }
    int Y(f32 v) const {
        // Pixel rows grow downwards, so the height is subtracted from the bottom. The value is
        // converted first because PixelsPerDegree is per display degree.
        return s->GraphRect.bottom - static_cast<int>(ToDisplayTemp(v, 1) * s->PixelsPerDegree);
    }
    void Flush() {
        // A lone point makes no line and is dropped. Clearing the vector keeps its capacity for
        // the next run.
        if (run.size() > 1) Polyline(dc, run.data(), static_cast<int>(run.size()));
        run.clear();
    }
    void Move(i32 ms, f32 v) {
        // The points before a break must be drawn before the new run starts, or the gap would be
        // bridged by a line.
        Flush();
        run.push_back({X(ms), Y(v)});
    }
    void Line(i32 ms, f32 v) {
        POINT p = {X(ms), Y(v)};
        // Samples closer than a pixel add nothing to the line.
        if (run.size() > 1 && run.back().x == p.x && run.back().y == p.y) return;
        run.push_back(p);
    }
};

// The axes, their ticks and labels on the scales that ComputeTempAxis and ComputeTimeAxis set.
void DrawGraphAxes(ProfileWindowState* state, HDC dc) {
    const RECT g = state->GraphRect;
    const int cw = state->CharWidth, ch = state->CharHeight;
    const int maj = (3 * cw) / 2, min = maj / 2, half = ch / 2, mid = (2 * half) / 3, small = half / 3;
    {
        PaintScope scope(dc, nullptr);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        Line(dc, g.left, g.top, g.left, g.bottom);
        LineTo(dc, g.right, g.bottom);

        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        const char unit = AppSettings.UseCentigrade ? 'C' : 'F';
        const int top = static_cast<int>(GetMaxDisplayTemp());
        for (int T = 0; T <= top; T += 10) {
            const int y = g.bottom - static_cast<int>(static_cast<f32>(T) * state->PixelsPerDegree);
            int length = min;
            if (T % 100 == 0) {
                char text[16];
                snprintf(text, sizeof text, "%d%c", T, unit);
                TextAt(dc, g.left - maj, y - half, text);
                length = maj;
            } else if (T % 50 == 0) {
                length = maj;
            }
            Line(dc, g.left, y, g.left - length, y);
        }

        SetTextAlign(dc, TA_CENTER | TA_TOP);
        const int minor = state->TimeMinorStep > 0 ? state->TimeMinorStep : 10;
        for (int t = 0; t <= state->AxisSeconds; t += minor) {
            const int x = g.left + static_cast<int>(static_cast<f32>(t) * state->PixelsPerSecond);
            int length = small;
            if (state->TimeLabelStep && t % state->TimeLabelStep == 0) {
                char text[16];
                snprintf(text, sizeof text, "%ds", t);
                TextAt(dc, x, g.bottom + half, text);
                length = half;
            } else if (state->TimeMidStep && t % state->TimeMidStep == 0) {
                length = mid;
            }
            Line(dc, x, g.bottom, x, g.bottom + length);
        }
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        SelectObject(dc, oldPen);
    }
}

void DrawCurves(ProfileWindowState* state, HDC dc) {
    PaintScope scope(dc, &state->GraphRect);
    for (u32 k = 0; k < CurveCount; ++k) {
        const CurveOption& c = state->Curves[k];
        if (!c.InUse) continue;
        HPEN pen = CreatePen(static_cast<int>(c.PenStyle), static_cast<int>(c.Width), c.Colour);
        HGDIOBJ old = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
        if (c.Visible) {
            GdiCurveSink sink{dc, state, {}};
            sink.run.reserve(ProfileSampleRows + 1);
            WalkCurve(state->Samples, state->Zones, k, c.Measured || k < 7 ? -1 : static_cast<i32>(k - 7), sink);
            sink.Flush();
        }
        SelectObject(dc, old);
        if (pen) DeleteObject(pen);
    }
}

// What the kept parts of the picture were drawn from; a paint draws a part again when its
// record differs. Records are zeroed before they are filled, so that memcmp sees no padding.
struct LowerKey {   // the header block and the data table's frame
    RECT HeaderRect, DataTableRect;
    i32 CharWidth, CharHeight, DataColumnWidth, DataLabelWidth;
    HMODULE Texts;
    u32 PreheaterType;
    u32 HasHeader;
    ProcessHeader Header;
    CurveOption Curves[CurveCount];
};
struct TickKey {
    LowerKey Lower;
    RECT GraphRect;   // and the axes' scales
    f32 PixelsPerSecond, PixelsPerDegree;
    i32 AxisSeconds, TimeLabelStep, TimeMidStep, TimeMinorStep;
    u32 UseCentigrade;
    ProfileZone Zones[ProfileZoneCount];
    const ProfileSample* Samples;
    RECT Client;
};

LowerKey LowerKeyOf(const ProfileWindowState* s) {
    LowerKey k;
    std::memset(&k, 0, sizeof k);
    k.HeaderRect = s->HeaderRect;
    k.DataTableRect = s->DataTableRect;
    k.CharWidth = s->CharWidth;
    k.CharHeight = s->CharHeight;
    k.DataColumnWidth = s->DataColumnWidth;
    k.DataLabelWidth = s->DataLabelWidth;
    k.Texts = AppWindows.ResourceModule;
    k.PreheaterType = AppState.PreheaterType;
    k.HasHeader = s->Header != nullptr;
    if (s->Header) k.Header = *s->Header;
    std::memcpy(k.Curves, s->Curves, sizeof k.Curves);
    return k;
}

TickKey TickKeyOf(const ProfileWindowState* s) {
    TickKey k;
    std::memset(&k, 0, sizeof k);
    k.Lower = LowerKeyOf(s);
    k.GraphRect = s->GraphRect;
    k.PixelsPerSecond = s->PixelsPerSecond;
    k.PixelsPerDegree = s->PixelsPerDegree;
    k.AxisSeconds = s->AxisSeconds;
    k.TimeLabelStep = s->TimeLabelStep;
    k.TimeMidStep = s->TimeMidStep;
    k.TimeMinorStep = s->TimeMinorStep;
    k.UseCentigrade = AppSettings.UseCentigrade;
    std::memcpy(k.Zones, s->Zones, sizeof k.Zones);
    k.Samples = s->Samples;
    GetClientRect(s->Window, &k.Client);
    return k;
}

}  // namespace

// A bitmap selected into a memory DC of its own.
struct KeptBitmap {
    HDC Memory = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ OldBitmap = nullptr;

    KeptBitmap() = default;
    KeptBitmap(const KeptBitmap&) = delete;
    KeptBitmap& operator=(const KeptBitmap&) = delete;
    ~KeptBitmap() { Drop(); }
    void Drop() {
        if (Memory) {
            SelectObject(Memory, OldBitmap);
            DeleteDC(Memory);
        }
        if (Bitmap) DeleteObject(Bitmap);
        Memory = nullptr;
        Bitmap = nullptr;
    }
    // A bitmap like dc's of the size given; false, with none, when there is no memory for it.
    bool Make(HDC dc, int width, int height) {
        Drop();
        Bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(dc, width, height) : nullptr;
        Memory = Bitmap ? CreateCompatibleDC(dc) : nullptr;
        if (!Memory) {
            Drop();
            return false;
        }
        OldBitmap = SelectObject(Memory, Bitmap);
        return true;
    }
};

// The picture's fixed parts, drawn on white in a bitmap of the client's size: the band from the
// data table's top down holds the header block and the table's frame.
struct ProfilePaintCache {
    KeptBitmap Kept;
    int Width = 0, Height = 0;
    bool LowerValid = false;
    LowerKey Lower;
    // The graph's band as a paint of all of it draws it before the curves: blank, the lines,
    // markers and zone bars composed, the axes over them; made by the first such paint, and
    // drawn again when what it shows changes.
    KeptBitmap Background;
    bool BackgroundValid = false;
    std::vector<unsigned char> BackgroundKey;
    // The data table's cells as the kept lower band holds them, drawn over its frame.
    std::vector<TableCell> Cells;
    // What the last paint showed, for the refresh tick.
    bool Painted = false;
    TickKey Shown;
    std::vector<ProfileSample> ShownSamples;
    // A paint the window did not ask for itself (the screen uncovered it, say) may be followed by
    // the parent's, which does not clip its children and can wipe this window's picture: the
    // next tick repaints all of it, as every tick did before.
    bool HealDue = false, WholeTickPending = false;
};

namespace {

ProfilePaintCache* CacheFor(ProfileWindowState* state, HDC dc, int width, int height) {
    ProfilePaintCache* c = state->PaintCache;
    if (!c) {
        c = new (std::nothrow) ProfilePaintCache();
        if (!c) return nullptr;
        state->PaintCache = c;
    }
    if (c->Kept.Memory && c->Width == width && c->Height == height) return c;
    c->Background.Drop();
    c->BackgroundValid = false;
    c->LowerValid = false;
    if (!c->Kept.Make(dc, width, height)) return nullptr;
    c->Width = width;
    c->Height = height;
    return c;
}

RECT TableBox(const ProfileWindowState* s) {
    const RECT r = s->DataTableRect;
    return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

bool Within(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Copies the band's part of the kept picture that the paint covers.
void Show(HDC dc, const ProfilePaintCache* c, RECT band, const RECT& update) {
    RECT part;
    if (!IntersectRect(&part, &band, &update)) return;
    BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, c->Kept.Memory, part.left, part.top,
           SRCCOPY);
}

void Blank(HDC dc, RECT band) { FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

// Draws the header, the table and the graph on the window's own surface: what a paint does when
// there is no memory for the kept picture.
void PaintParts(ProfileWindowState* state, HDC dc) {
    DrawProcessHeader(state, dc);
    DrawDataTable(state, dc);
    DrawGraph(state, dc);
}

// Calls fn(window, kind) for the lines, markers and shown zone bars in the order a paint draws
// them, each over the ones before.
template <class Fn>
void ForEachGraphChild(ProfileWindowState* state, Fn fn) {
    for (TempLine& line : state->TempLines)
        if (line.Window && IsWindowVisible(line.Window)) fn(line.Window, GraphChildKind::TempLine);
    for (TimeMarker& m : state->Markers)
        if (m.Window && IsWindowVisible(m.Window)) fn(m.Window, GraphChildKind::TimeMarker);
    for (u32 z = 0; z < ProfileZoneCount; ++z) {
        for (HWND bar : {state->PreheatBars[z], state->HeadBars[z]})
            if (bar && IsWindowVisible(bar)) fn(bar, GraphChildKind::ZoneBar);
    }
}

RECT ChildPlace(HWND parent, HWND child) {
    RECT r;
    GetClientRect(child, &r);
    MapWindowPoints(child, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The band above the data table: the graph, its axes and the children drawn over it.
RECT GraphBand(const ProfileWindowState* state, const ProfilePaintCache* c) {
    return {0, 0, c->Width, std::max(0, std::min<int>(state->DataTableRect.top, c->Height))};
}

// Calls fn(place) for the shown children that are not transparent: the two time fields, the
// progress bar and the table's corner button.
template <class Fn>
void ForEachOpaqueChild(ProfileWindowState* state, Fn fn) {
    for (HWND opaque : {state->TimeField, state->StartField, state->ProgressBar, state->DataTableButton})
        if (opaque && IsWindowVisible(opaque)) fn(ChildPlace(state->Window, opaque));
}

// Whether this paint may draw on every pixel of the band but those of the opaque children,
// which it never draws on.
bool PaintCoversBand(ProfileWindowState* state, HDC dc, const RECT& band) {
    HRGN drawable = CreateRectRgn(0, 0, 0, 0);
    HRGN needed = CreateRectRgnIndirect(&band);
    bool covers = false;
    if (drawable && needed && GetRandomRgn(dc, drawable, SYSRGN) == 1) {
        POINT origin = {0, 0};
        ClientToScreen(state->Window, &origin);
        OffsetRgn(drawable, -origin.x, -origin.y);
        ForEachOpaqueChild(state, [&](const RECT& r) {
            HRGN own = CreateRectRgnIndirect(&r);
            if (own) CombineRgn(needed, needed, own, RGN_DIFF);
            if (own) DeleteObject(own);
        });
        covers = CombineRgn(needed, needed, drawable, RGN_DIFF) == NULLREGION;
    }
    if (drawable) DeleteObject(drawable);
    if (needed) DeleteObject(needed);
    return covers;
}

// A paint of the whole graph band draws the lines, markers and zone bars into the kept bitmap,
// in the order and with the erase of their own paints, instead of having each repaint itself on
// the screen: the axes and curves go over them there, and the band is shown at once. Whether
// this paint may do so; if it may, the children are left with nothing to paint. 0 when the
// paint must let them paint themselves.
bool MayComposeGraphChildren(ProfileWindowState* state, ProfilePaintCache* c, HDC dc) {
    const RECT band = GraphBand(state, c);
    // The time labels end within two lines of the graph's foot.
    if (state->GraphRect.bottom + 2 * state->CharHeight > band.bottom) return false;
    if (!PaintCoversBand(state, dc, band)) return false;
    const RECT client = {0, 0, c->Width, c->Height};
    bool inside = true;
    ForEachGraphChild(state, [&](HWND child, GraphChildKind) {
        const RECT place = ChildPlace(state->Window, child);
        RECT shown;
        if (IntersectRect(&shown, &client, &place) && !Within(shown, band)) inside = false;
    });
    if (!inside) return false;
    // In one call for all of them: the opaque children, validated with them, are repainted at
    // the end of the paint.
    RedrawWindow(state->Window, &band, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    return true;
}

// Appends the bytes of value to a record of what a picture was drawn from.
template <class T>
void Record(std::vector<unsigned char>& key, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof value);
}

// What the graph's band is drawn from before the curves: the band, the graph's place and
// scales, the units and texts, the zones, the lines' and markers' styles, and each child shown,
// in drawing order, with its place, whether it is dragged and what it shows.
std::vector<unsigned char> BackgroundKeyOf(ProfileWindowState* state, const RECT& band) {
    std::vector<unsigned char> key;
    key.reserve(1024);
    Record(key, band);
    Record(key, state->GraphRect);
    for (i32 v : {state->CharWidth, state->CharHeight, state->AxisSeconds, state->TimeLabelStep, state->TimeMidStep,
                  state->TimeMinorStep})
        Record(key, v);
    for (f32 v : {state->PixelsPerSecond, state->PixelsPerDegree, GetMaxDisplayTemp()}) Record(key, v);
    Record(key, AppSettings.UseCentigrade);
    Record(key, AppWindows.ResourceModule);
    Record(key, state->Zones);
    Record(key, ProfileLineStyles);
    ForEachGraphChild(state, [&](HWND child, GraphChildKind kind) {
        Record(key, child);
        Record(key, kind);
        Record(key, ChildPlace(state->Window, child));
        Record(key, static_cast<u32>(state->DragWindow == child));
        const LONG_PTR data = GetWindowLongPtrA(child, GWLP_USERDATA);
        Record(key, data);
        if (kind == GraphChildKind::TempLine && data) Record(key, reinterpret_cast<const TempLine*>(data)->Temperature);
        if (kind == GraphChildKind::TimeMarker && data) Record(key, reinterpret_cast<const TimeMarker*>(data)->Label);
    });
    return key;
}

// The graph's band in the kept bitmap as it stands under the curves: the children composed,
// with the axes over them, copied from the kept background while nothing it shows has changed.
void DrawGraphBackground(ProfileWindowState* state, ProfilePaintCache* c, const RECT& band) {
    HDC m = c->Kept.Memory;
    const int w = band.right - band.left, h = band.bottom - band.top;
    std::vector<unsigned char> key = BackgroundKeyOf(state, band);
    if (c->BackgroundValid && key == c->BackgroundKey) {
        BitBlt(m, band.left, band.top, w, h, c->Background.Memory, band.left, band.top, SRCCOPY);
        return;
    }
    SetViewportOrgEx(m, 0, 0, nullptr);
    Blank(m, band);
    ForEachGraphChild(state, [&](HWND child, GraphChildKind kind) {
        const RECT r = ChildPlace(state->Window, child);
        const int saved = SaveDC(m);
        IntersectClipRect(m, band.left, band.top, band.right, band.bottom);
        IntersectClipRect(m, r.left, r.top, r.right, r.bottom);
        SetViewportOrgEx(m, r.left, r.top, nullptr);
        DrawGraphChild(state, child, kind, m);
        RestoreDC(m, saved);
    });
    const int saved = SaveDC(m);
    IntersectClipRect(m, band.left, band.top, band.right, band.bottom);
    DrawGraphAxes(state, m);
    RestoreDC(m, saved);
    c->BackgroundValid = false;
    if (!c->Background.Memory && !c->Background.Make(m, c->Width, c->Height)) return;
    BitBlt(c->Background.Memory, band.left, band.top, w, h, m, band.left, band.top, SRCCOPY);
    c->BackgroundKey = std::move(key);
    c->BackgroundValid = true;
}

void PaintFromCache(ProfileWindowState* state, ProfilePaintCache* c, HDC dc, const RECT& update, bool composed) {
    const int split = std::max(0, std::min<int>(state->DataTableRect.top, c->Height));
    const RECT lower = {0, split, c->Width, c->Height};
    const LowerKey lowerKey = LowerKeyOf(state);
    auto drawLower = [&] {
        Blank(c->Kept.Memory, lower);
        DrawProcessHeader(state, c->Kept.Memory);
        DrawDataTableFrame(state, c->Kept.Memory);
        c->Cells.clear();
        c->Lower = lowerKey;
        c->LowerValid = true;
    };
    if (!c->LowerValid || std::memcmp(&lowerKey, &c->Lower, sizeof lowerKey) != 0) drawLower();
    // The cells go into the kept band too, only those that changed, and the band is shown once.
    if (!DrawDataTableCells(state, c->Kept.Memory, &c->Cells)) {
        drawLower();
        DrawDataTableCells(state, c->Kept.Memory, &c->Cells);
    }
    Show(dc, c, lower, update);
    ComputeTempAxis(state);
    ComputeTimeAxis(state);
    const RECT band = GraphBand(state, c);
    if (composed) {
        DrawGraphBackground(state, c, band);
        const int saved = SaveDC(c->Kept.Memory);
        IntersectClipRect(c->Kept.Memory, band.left, band.top, band.right, band.bottom);
        DrawCurves(state, c->Kept.Memory);
        RestoreDC(c->Kept.Memory, saved);
        // Not over the opaque children, which a window that does not clip them would cover.
        const int shown = SaveDC(dc);
        ForEachOpaqueChild(state, [&](const RECT& r) { ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom); });
        Show(dc, c, band, update);
        RestoreDC(dc, shown);
    } else {
        // The graph is drawn on the window itself, over the transparent children that the
        // window does not clip and that have just painted themselves.
        RECT graph;
        if (IntersectRect(&graph, &band, &update)) {
            DrawGraphAxes(state, dc);
            DrawCurves(state, dc);
        }
    }
    // Only a paint of the whole window shows all of what it was drawn from.
    const RECT whole = {0, 0, c->Width, c->Height};
    if (Within(whole, update)) {
        c->Shown = TickKeyOf(state);
        c->ShownSamples.assign(state->Samples, state->Samples + ProfileSampleRows);
        c->Painted = true;
    }
}

}  // namespace

void DrawGraph(ProfileWindowState* state, HDC dc) {
    ComputeTempAxis(state);
    ComputeTimeAxis(state);
    DrawGraphAxes(state, dc);
    DrawCurves(state, dc);
}

void PaintProfileWindow(ProfileWindowState* state, HDC dc, const RECT& update) {
    // The children lie outside the data table, all but its corner button.
    const bool tableOnly = Within(update, TableBox(state));
    RECT client;
    GetClientRect(state->Window, &client);
    ProfilePaintCache* cache = CacheFor(state, dc, client.right, client.bottom);
    bool composed = false;
    if (!tableOnly) {
        composed = cache && MayComposeGraphChildren(state, cache, dc);
        // Each child over the part of it that this paint draws on, erased there as a repaint of
        // all of it erases it, and in the order of the composed paint: outside that part the
        // curves stay over it.
        if (!composed)
            ForEachGraphChild(state, [&](HWND child, GraphChildKind) {
                const RECT place = ChildPlace(state->Window, child);
                RECT part;
                if (!IntersectRect(&part, &place, &update)) return;
                OffsetRect(&part, -place.left, -place.top);
                RedrawWindow(child, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            });
    }
    if (state->ProgressBar) InvalidateRect(state->ProgressBar, nullptr, FALSE);
    if (cache) {
        if (!tableOnly) {
            if (cache->WholeTickPending) cache->WholeTickPending = false;
            else cache->HealDue = true;
        }
        PaintFromCache(state, cache, dc, update, composed);
    } else {
        PaintParts(state, dc);
    }
    UpdateTimeDisplay(state);
    UpdateDataTableButton(state);
    // The corner button is painted again with the window, last, as the lines and bars are
    // first: the main window does not clip its children, so its repaint (after a file dialog,
    // say) wipes the button's picture without the button knowing, and the table may have
    // moved it while this paint's clipping still held its old place.
    if (state->DataTableButton) RedrawWindow(state->DataTableButton, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The same for the two fields, which are set only when their text changes.
    if (!tableOnly) {
        for (HWND field : {state->TimeField, state->StartField})
            if (field) RedrawWindow(field, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

void InvalidateForRefresh(ProfileWindowState* state) {
    ProfilePaintCache* c = state->PaintCache;
    if (c && c->Painted && !c->HealDue) {
        const TickKey now = TickKeyOf(state);
        if (std::memcmp(&now, &c->Shown, sizeof now) == 0 &&
            std::memcmp(state->Samples, c->ShownSamples.data(), sizeof(ProfileSample) * ProfileSampleRows) == 0) {
            // What the table's lines and cells cover: not the row above it, which the graph's
            // band holds (the corner button there repaints with every paint), so that the
            // paint need not draw the graph's axes and curves for it.
            const RECT table = DataTableClip(state);
            InvalidateRect(state->Window, &table, FALSE);
            return;
        }
    }
    if (c) {
        c->HealDue = false;
        c->WholeTickPending = true;
    }
    InvalidateRect(state->Window, nullptr, FALSE);
}

void DropProfilePaintCache(ProfileWindowState* state) {
    delete state->PaintCache;
    state->PaintCache = nullptr;
}
