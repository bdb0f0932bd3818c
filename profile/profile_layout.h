// The arithmetic behind a profile window's picture: the areas of the window, the time and
// temperature scales, the display unit, the markers' values and gradients, the curve walk,
// the texts of the time fields and data-table cells, and the edits of the zone bars and the
// zone-table dialog. Platform-free, so every case is tested natively.
#pragma once

#include <cstddef>

#include "link/ticks.h"
#include "profile/profile_model.h"

struct PixelRect {
    i32 left, top, right, bottom;
};

// The three areas of a profile window and the data table's column widths.
struct ProfileLayoutRects {
    PixelRect DataTable, Header, Graph;
    i32 DataColumnWidth, DataLabelWidth;
};
ProfileLayoutRects ComputeProfileLayout(PixelRect client, i32 charWidth, i32 charHeight, u32 curvesInUse);

// Tick spacing and length of the time axis from the zone table; the axis also reaches past
// lastSampleMs (the samples' span), so a run that outlasted its zones is shown to its end.
struct TimeAxisSteps {
    i32 LabelStep, MidStep, MinorStep, AxisSeconds;
};
TimeAxisSteps ComputeTimeAxisSteps(const ProfileZone* zones, u32 lastSampleMs = 0);
// The span from the first to the last stored sample, in ms.
u32 StoredSamplesSpanMs(const ProfileSample* samples);

// Pixels per unit of a scale. Kept above 0 whatever the window's size, since the drags divide
// by it.
f32 ComputeScale(i32 pixels, f32 units);

// Celsius to the display unit (toDisplay non-zero) or back, by the "UseCentigrade" setting.
f32 ConvertDisplayTemp(f32 value, u32 toDisplay, u32 useCentigrade);
// Top of the temperature axis in the display unit: 400 C or 752 F.
f32 MaxDisplayTemp(u32 useCentigrade);

// The row of the last stored sample: the highest row up to 1362 such that every row from 1 to
// it holds a sample (0 when row 1 is empty).
u32 LastStoredRow(const ProfileSample* samples);

// The ten curve values at timeMs (ms from the first sample), interpolated between the two
// samples around it; the first sample's values at 0; zeros elsewhere.
void InterpolateMarkerValues(const ProfileSample* samples, i32 timeMs, f32* values);

// Markers in time order (bubble sort by signed TimeMs). Records move whole except their labels,
// which stay 1 to n by position. 1 when any record moved. M: a marker record with TimeMs,
// Label, Value[10] and Gradient[10].
template <class M>
u32 SortMarkerRecords(M* markers, u32 count) {
    u32 swapped = 0;
    for (u32 pass = count - 1; pass >= 1 && count > 1; --pass) {
        for (u32 j = 0; j < pass; ++j) {
            if (static_cast<i32>(markers[j].TimeMs) > static_cast<i32>(markers[j + 1].TimeMs)) {
                M held = markers[j];
                markers[j] = markers[j + 1];
                markers[j + 1] = held;
                markers[j].Label = j + 1;
                markers[j + 1].Label = j + 2;
                swapped = 1;
            }
        }
    }
    return swapped;
}

// The gradient of every curve from the previous marker (or the first sample) to each marker,
// in display degrees per second; 0 for a marker beyond the axis or no later than the previous.
template <class M>
void ComputeMarkerGradientRecords(M* markers, u32 count, const ProfileSample* samples, i32 axisSeconds,
                                  u32 useCentigrade) {
    for (u32 i = 0; i < count; ++i) {
        f32 dt = 0.0f;
        if (static_cast<i64>(markers[i].TimeMs) <= static_cast<i64>(axisSeconds) * 1000) {
            i32 ms = i == 0 ? static_cast<i32>(markers[i].TimeMs)
                            : static_cast<i32>(TickDiff(markers[i].TimeMs, markers[i - 1].TimeMs));
            dt = static_cast<f32>(ms) / 1000.0f;
        }
        const f32* previous = i == 0 ? samples[0].Value : markers[i - 1].Value;
        for (u32 k = 0; k < CurveCount; ++k) {
            markers[i].Gradient[k] = dt > 0.0f ? (ConvertDisplayTemp(markers[i].Value[k], 1, useCentigrade) -
                                                  ConvertDisplayTemp(previous[k], 1, useCentigrade)) / dt
                                               : 0.0f;
        }
    }
}

// Walks the points of curve k as the graph draws them: sink.Move(ms, value) lifts the pen,
// sink.Line(ms, value) draws; ms is signed, from the curve's first point. userClock: -1 for a
// measured curve (TickMs), else 0-2 (UserTickMs of User1-User3). The walk follows the zones,
// lifting the pen at a zone break (an empty row) to the start of the next zone, and over a gap
// between two samples (more than ProfileSampleGapMs), where nothing was measured; it never
// goes past the closing zone nor past the last row, and samples beyond the closing zone's end
// are drawn on as part of it.
template <class Sink>
void WalkCurve(const ProfileSample* samples, const ProfileZone* zones, u32 k, i32 userClock, Sink& sink) {
    auto clock = [&](u32 i) { return userClock < 0 ? samples[i].TickMs : samples[i].UserTickMs[userClock]; };
    const u32 t0 = clock(0);
    sink.Move(0, samples[0].Value[k]);
    u32 i = 0, z = 0;
    while (i < ProfileSampleRows && clock(i) != 0) {
        while (i < ProfileSampleRows && clock(i) != 0 &&
               (z == ClosingZone || clock(i) <= t0 + zones[z].EndMs)) {
            const bool gap = i > 0 && clock(i - 1) != 0 && TickDiff(clock(i), clock(i - 1)) > ProfileSampleGapMs;
            if (gap) sink.Move(static_cast<i32>(clock(i) - t0), samples[i].Value[k]);
            else sink.Line(static_cast<i32>(clock(i) - t0), samples[i].Value[k]);
            ++i;
        }
        if (i >= ProfileSampleRows) break;
        if (clock(i) == 0) {
            // A break in the closing zone has no next zone to go on in.
            if (z == ClosingZone || i + 1 >= ProfileSampleRows) break;
            sink.Move(static_cast<i32>(zones[z + 1].StartMs), samples[i + 1].Value[k]);
            ++i;
        }
        if (z < ClosingZone) ++z;
    }
}

// Data-table cells: 20 characters, right-justified with blanks.
enum class CellKind { Blank, Number, Gradient, NoValue, TooHigh, TooLow };
void FormatCell(CellKind kind, f32 value, char* out /* 21 bytes */);
// The gradient cell of a value: "+++" at 100 and above, "---" at -100 and below.
void FormatGradientCell(f32 gradient, char* out);

// The time field's text.
struct TimeFieldInput {
    u32 Mode;              // 0 Profile Elapsed, 1 Profile Remaining, 2 Zone Elapsed, 3 Zone Remaining
    u32 Running;
    i32 ElapsedMs;
    const ProfileZone* Zones;
    i64 StartTime, EndTime;
    const char* ModeLabel;       // the label of Mode
    const char* DurationLabel;   // "Duration"
    const char* Unit;            // "seconds"
};
void FormatTimeField(const TimeFieldInput& in, char* out, size_t size);
// The value (ms) the time field shows in a mode; remaining times do not go below 0.
i64 TimeFieldValueMs(u32 mode, i32 elapsedMs, const ProfileZone* zones);
// "Started:  2026-12-19 09:41:07" from the broken-down local time (month 1-12).
void FormatStartField(const char* label, i32 year, i32 month, i32 day, i32 hour, i32 minute, i32 second,
                      char* out, size_t size);

// The next display modes: time display 0-3, data table 0-2; a stored value out of range
// starts the cycle again.
u32 NextTimeMode(u32 mode);
u32 NextTableMode(u32 mode);

// Zone bars: the change d (ms) that a duration drag may make to a zone of D ms. minFromNow is
// the shortest the zone may be when it is running (elapsed time in it + 5 s), else 0.
i32 LimitZoneDurationChange(u32 duration, i32 change, u32 minFromNow);
// Applies a duration change to zone z and moves every later zone by it.
void ShiftZoneEnd(ProfileZone* zones, u32 z, i32 change);
// A dragged setpoint within 0 .. maximum.
f32 ClampSetpoint(f32 value, f32 maximum);
// Air flow of a ZoneMode cycled: La, Ma, Ha, then Ln, Mn, Hn with nitrogen; Fa goes on like Ha.
// The preheater byte stays, bits 16-31 become 0; a level above 6 leaves the word as it is.
u32 NextAirFlowMode(u32 mode, u32 nitrogen);
// Preheater selection cycled S, B, L, S; any other selection becomes L. Air flow stays.
u32 NextPreheaterMode(u32 mode);

// Where a zone bar sits: its body at the setpoint's height, spanning the zone, with a label
// band above it.
PixelRect ZoneBarRect(const PixelRect& graph, const ProfileZone& zone, u32 z, f32 displaySetpoint,
                      f32 pixelsPerSecond, f32 pixelsPerDegree, i32 charHeight);

// The zone-table dialog's fields of one zone as typed, and what OK makes of them.
struct ZoneTableField {
    u32 Changed;   // the text differs from what the dialog showed
    double Value;     // the number read (0 when unreadable)
};
struct ZoneTableEdit {
    ZoneTableField Seconds, Head, Preheat;   // Preheat unused for the Cooling zone
    u32 ZoneMode;
    u32 Finished;   // a zone a running profile has left: its fields are disabled and it stays
};
// Zones 0-4 from the edits, every field read as it stands, shown or typed: whole seconds
// 5-500, head 0-400, preheat 0-350 (317.6 shown as 318 is stored as 318), each zone starting
// where the previous ends and the closing zone following Cooling with its length. A preheat
// that is off (negative, shown as -300) and left as shown stays off: stored as 0 it would
// switch the loop on.
void ApplyZoneTableEdits(ProfileZone* zones, const ZoneTableEdit* edits);
// The running zone z after a table edit, held to the zone bars' rule: never shorter than
// minFromNow (its elapsed time + 5 s), at most 500 s; the later zones move with its end.
void KeepRunningZone(ProfileZone* zones, u32 z, u32 minFromNow);
