// Layout, scales, marker values, curve walk, cell and time texts and zone edits of a profile
// window, without Win32.
#include "profile/profile_layout.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Turns window sizes, sample rows and zone tables into pixel areas, scales, values and texts, and
// edits zone tables in place. Nothing is kept between calls: results depend on the arguments
// alone. The sample readers walk the rows from the first and stop at an empty TickMs. A bar edit
// is first limited and then applied as a shift that carries the later zones along, while a table
// edit rebuilds the zones in order, each from the end of the one before.
ProfileLayoutRects ComputeProfileLayout(PixelRect c, i32 cw, i32 ch, u32 curvesInUse) {
    ProfileLayoutRects r{};
    const i32 n = static_cast<i32>(curvesInUse);
    r.DataTable.bottom = c.bottom - 1;
    // One row per curve plus the column heads and the time row, hence n + 2.
    r.DataTable.top = c.bottom - 1 - (n + 2) * ch - 2;
    r.DataTable.right = c.right;
    // Nine value columns (Current and eight markers) fill the right half exactly.
    i32 left = c.right / 2;
    // Dropping the remainder makes the width a multiple of nine. With right = 1000, left goes 500,
    // 505, then 504, and each column gets 496 / 9 = 55 pixels, so the last one ends at 999.
    left += (c.right - left) % 9;
    left -= 1;
    r.DataColumnWidth = (c.right - left) / 9;
    r.DataLabelWidth = 14 * cw;
    r.DataTable.left = left - r.DataLabelWidth;
    r.Header = {c.left, r.DataTable.top, r.DataTable.left - cw, c.bottom - 1};
    r.Graph = {c.left + 8 * cw, c.top + (5 * ch) / 2, c.right - 8 * cw, r.DataTable.top - 2 * ch};
    return r;
}

TimeAxisSteps ComputeTimeAxisSteps(const ProfileZone* zones, u32 lastSampleMs) {
    TimeAxisSteps s{100, 50, 10, 0};
    // Whole seconds are compared, so the wider 500/250/50 spacing starts at 1001000 ms.
    if (zones[3].EndMs / 1000 > 1000) {
        s.LabelStep *= 5;
        s.MidStep *= 5;
        s.MinorStep *= 5;
    }
    const u32 endMs = lastSampleMs > zones[4].EndMs ? lastSampleMs : zones[4].EndMs;
    // Rounds down to a label step and adds one, so the axis ends past the data even on an exact
    // multiple: 299 s gives 300, 300 s gives 400.
    s.AxisSeconds = static_cast<i32>(endMs / 1000 / static_cast<u32>(s.LabelStep)) * s.LabelStep + s.LabelStep;
    return s;
}

u32 StoredSamplesSpanMs(const ProfileSample* samples) {
    return TickDiff(samples[LastStoredRow(samples)].TickMs, samples[0].TickMs);
}

f32 ComputeScale(i32 pixels, f32 units) {
    if (pixels < 1) pixels = 1;
    // The negated test also catches NaN, which a plain units <= 0 would let through.
    if (!(units > 0.0f)) units = 1.0f;
    return static_cast<f32>(pixels) / units;
}

f32 ConvertDisplayTemp(f32 value, u32 toDisplay, u32 useCentigrade) {
    if (useCentigrade && !toDisplay) return (value - 32.0f) * 5.0f / 9.0f;
    if (!useCentigrade && toDisplay) return value * 9.0f / 5.0f + 32.0f;
    return value;
}

f32 MaxDisplayTemp(u32 useCentigrade) { return useCentigrade ? 400.0f : ConvertDisplayTemp(400.0f, 1, 0); }

// Row 0 is not tested, so 0 comes back for an empty set as well as for a single sample.
u32 LastStoredRow(const ProfileSample* samples) {
    u32 last = 0;
    while (last + 1 < ProfileSampleRows && samples[last + 1].TickMs != 0) ++last;
    return last;
}

void InterpolateMarkerValues(const ProfileSample* samples, i32 timeMs, f32* values) {
    const u32 t0 = samples[0].TickMs;
    for (u32 i = 0; i + 1 < ProfileSampleRows && samples[i + 1].TickMs != 0; ++i) {
        const i32 a = static_cast<i32>(TickDiff(samples[i].TickMs, t0));
        const i32 b = static_cast<i32>(TickDiff(samples[i + 1].TickMs, t0));
        if (a < timeMs && timeMs < b) {
            const uint64_t span = TickDiff(samples[i + 1].TickMs, samples[i].TickMs);
            // With samples at 1000 and 3000 ms and timeMs 1500, f is 0.25, and values 100 and 120
            // give 105. The span cannot be 0 here, since timeMs lies strictly between the two.
            const f32 f = static_cast<f32>(static_cast<i64>(timeMs) - a) / static_cast<f32>(span);
            for (u32 k = 0; k < CurveCount; ++k)
                values[k] = samples[i].Value[k] + (samples[i + 1].Value[k] - samples[i].Value[k]) * f;
            return;
        }
    }
    for (u32 k = 0; k < CurveCount; ++k) values[k] = timeMs == 0 ? samples[0].Value[k] : 0.0f;
}

void FormatCell(CellKind kind, f32 value, char* out) {
    // Room for 19 characters and the terminator; snprintf cuts a longer number to that.
    char text[20];
    switch (kind) {
    case CellKind::Blank: text[0] = 0; break;
    case CellKind::Number: snprintf(text, sizeof text, "%.0f", static_cast<double>(value)); break;
    case CellKind::Gradient: snprintf(text, sizeof text, "%.1f", static_cast<double>(value)); break;
    case CellKind::NoValue: strcpy(text, "- - -"); break;
    case CellKind::TooHigh: strcpy(text, "+++"); break;
    case CellKind::TooLow: strcpy(text, "---"); break;
    }
    // A value too wide for the cell keeps its digits rather than its padding.
    snprintf(out, 21, "%20s", text);
}

void FormatGradientCell(f32 g, char* out) {
    // The limits are tested before rounding, so 99.97 still prints as "100.0".
    if (g >= 100.0f) FormatCell(CellKind::TooHigh, 0, out);
    else if (g <= -100.0f) FormatCell(CellKind::TooLow, 0, out);
    else FormatCell(CellKind::Gradient, g, out);
}

i64 TimeFieldValueMs(u32 mode, i32 elapsedMs, const ProfileZone* zones) {
    // A time equal to a zone's end still belongs to that zone, and a time past them all stays in
    // the last. With ends at 60000 and 150000, 90000 ms falls in zone 1: 30000 elapsed, 60000
    // remaining.
    u32 z = 0;
    while (z < ProfileZoneCount - 1 && static_cast<i64>(zones[z].EndMs) < elapsedMs) ++z;
    i64 value = 0;
    switch (mode) {
    case 0: value = elapsedMs; break;
    // Counts to the end of zone 4; the closing zone is not part of the remaining time.
    case 1: value = static_cast<i64>(zones[4].EndMs) - elapsedMs; break;
    case 2: value = elapsedMs - static_cast<i64>(zones[z].StartMs); break;
    case 3: value = static_cast<i64>(zones[z].EndMs) - elapsedMs; break;
    default: break;
    }
    // A run that overruns its zones (cooling waits for its target) has nothing left, not
    // "4294967 s".
    return value < 0 ? 0 : value;
}

void FormatTimeField(const TimeFieldInput& in, char* out, size_t size) {
    if (in.Running) {
        snprintf(out, size, "%s:  %.0f %s", in.ModeLabel,
                 static_cast<double>(TimeFieldValueMs(in.Mode, in.ElapsedMs, in.Zones)) / 1000.0, in.Unit);
    } else if (in.EndTime > 0 && in.StartTime > 0) {
        // The difference is printed undivided, unlike the running value, which is converted from
        // ms.
        snprintf(out, size, "%s:  %" PRId64 " %s", in.DurationLabel, in.EndTime - in.StartTime, in.Unit);
    } else if (size) {
        out[0] = 0;
    }
}

void FormatStartField(const char* label, i32 year, i32 month, i32 day, i32 hour, i32 minute, i32 second,
                      char* out, size_t size) {
    snprintf(out, size, "%s:  %4d-%02d-%02d %02d:%02d:%02d", label, year, month, day, hour, minute, second);
}

u32 NextTimeMode(u32 mode) { return mode < 3 ? mode + 1 : 0; }
u32 NextTableMode(u32 mode) { return mode < 2 ? mode + 1 : 0; }

i32 LimitZoneDurationChange(u32 duration, i32 change, u32 minFromNow) {
    const i64 D = duration;
    i64 d = change;
    // Raised to the running minimum first, so that the 5 to 500 s limits below have the last word.
    // For D = 60000 and change = -58000, d becomes -55000, or -40000 with minFromNow = 20000.
    if (minFromNow && D + d < minFromNow) d = static_cast<i64>(minFromNow) - D;
    // A zone already outside the limits is left alone, even when minFromNow asks for more.
    if (D < 5000 || D > 500000) d = 0;
    else if (D + d > 500000) d = 500000 - D;
    else if (D + d < 5000) d = 5000 - D;
    return static_cast<i32>(d);
}

void ShiftZoneEnd(ProfileZone* zones, u32 z, i32 change) {
    // A negative change works through unsigned wraparound: 60000 plus the cast of -2000 is 58000.
    // Nothing is checked here, so the caller must limit the change first or the end could pass
    // before the start.
    zones[z].EndMs += static_cast<u32>(change);
    for (u32 i = z + 1; i < ProfileZoneCount; ++i) {
        zones[i].StartMs += static_cast<u32>(change);
        zones[i].EndMs += static_cast<u32>(change);
    }
}

// HeaterOffSetpoint would come out as 0, so callers must keep an off preheat away from this.
f32 ClampSetpoint(f32 value, f32 maximum) {
    if (value > maximum) return maximum;
    if (value < 0.0f) return 0.0f;
    return value;
}

u32 NextAirFlowMode(u32 mode, u32 nitrogen) {
    const u32 level = mode & 0xFF;
    u32 next;
    switch (level) {
    case 0: next = 1; break;
    case 1: next = 2; break;
    case 2: case 6: next = nitrogen ? 3 : 0; break;
    // Levels 3 to 5 advance without looking at nitrogen; only the step into 3 depends on it.
    case 3: next = 4; break;
    case 4: next = 5; break;
    case 5: next = 0; break;
    default: return mode;
    }
    return (mode & 0xFF00) | next;
}

u32 NextPreheaterMode(u32 mode) {
    u32 selection;
    switch ((mode >> 8) & 0xFF) {
    case 1: selection = 3; break;
    case 3: selection = 2; break;
    case 2: selection = 1; break;
    default: selection = 2; break;
    }
    // Only bits 8-15 are replaced, so 0x0102 becomes 0x0302; unlike the air flow cycle, bits 16-31
    // survive.
    return (mode & ~0xFF00u) | (selection << 8);
}

PixelRect ZoneBarRect(const PixelRect& g, const ProfileZone& zone, u32 z, f32 displaySetpoint, f32 pps, f32 ppd,
                      i32 ch) {
    // Both edges are truncated from the graph's left, not from a width, so a zone's right edge
    // meets the next one's left without a gap.
    const i32 start = static_cast<i32>(static_cast<f32>(zone.StartMs) * pps / 1000.0f);
    const i32 end = static_cast<i32>(static_cast<f32>(zone.EndMs) * pps / 1000.0f);
    PixelRect r;
    // Zone 0 starts a pixel later to leave the temperature axis visible; its width shrinks by the
    // same pixel, so its right edge does not move.
    r.left = g.left + start + (z == 0 ? 1 : 0);
    // With ch = 13 the label band is 19 pixels, and the body runs from 2 pixels above the
    // setpoint's height to 3 below it.
    r.top = g.bottom - static_cast<i32>(displaySetpoint * ppd) - 2 - 3 * ch / 2;
    r.right = r.left + (end - start) - (z == 0 ? 1 : 0);
    r.bottom = r.top + 3 * ch / 2 + 5;
    return r;
}

void KeepRunningZone(ProfileZone* zones, u32 z, u32 minFromNow) {
    // A change of 0 lets only the limits act: a 10 s zone with minFromNow 15000 grows by 5000 ms.
    ShiftZoneEnd(zones, z, LimitZoneDurationChange(zones[z].EndMs - zones[z].StartMs, 0, minFromNow));
}

void ApplyZoneTableEdits(ProfileZone* zones, const ZoneTableEdit* edits) {
    // Read before StartMs is overwritten at the end, when the length could no longer be worked
    // out.
    const u32 closingLength = zones[ClosingZone].EndMs - zones[ClosingZone].StartMs;
    for (u32 z = 0; z < 5; ++z) {
        const ZoneTableEdit& e = edits[z];
        // Done before the Finished test, so that a zone keeping its duration still joins the
        // previous end.
        if (z > 0) {
            const u32 duration = zones[z].EndMs - zones[z].StartMs;
            zones[z].StartMs = zones[z - 1].EndMs;
            zones[z].EndMs = zones[z].StartMs + duration;
        }
        zones[z].ZoneMode = e.ZoneMode;
        if (e.Finished) continue;
        const double s = e.Seconds.Value;
        // The range is tested before the cast, since converting a double that u32 cannot hold is
        // undefined. Fractions are dropped, 59.9 giving 59, and an unreadable field (0) gives 5.
        const u32 seconds = s < 5.0 ? 5 : s > 500.0 ? 500 : static_cast<u32>(s);
        zones[z].EndMs = zones[z].StartMs + seconds * 1000;
        zones[z].HeadSetpoint = ClampSetpoint(static_cast<f32>(e.Head.Value), MaxHeadSetpoint);
        const bool off = zones[z].PreheatSetpoint < 0.0f && !e.Preheat.Changed;
        if (z < 4 && !off) zones[z].PreheatSetpoint = ClampSetpoint(static_cast<f32>(e.Preheat.Value), MaxPreheatSetpoint);
    }
    zones[ClosingZone].StartMs = zones[4].EndMs;
    zones[ClosingZone].EndMs = zones[4].EndMs + closingLength;
}
