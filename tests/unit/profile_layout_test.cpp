// The profile window's arithmetic: areas, scales, display unit, markers, the graph's curve
// walk, cell and time texts, and the edits of the zone bars and of the zone-table dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "profile/profile_layout.h"
#include "profile/zone_table.h"

namespace {

std::vector<ProfileSample> Table() { return std::vector<ProfileSample>(ProfileSampleRows, ProfileSample{}); }

ProfileZone ZonesOf(std::initializer_list<u32> seconds, ProfileZone* zones) {
    std::memset(zones, 0, sizeof(ProfileZone) * ProfileZoneCount);
    u32 z = 0, t = 0;
    for (u32 s : seconds) {
        zones[z].StartMs = t;
        t += s * 1000;
        zones[z].EndMs = t;
        ++z;
    }
    return zones[0];
}

TEST(ProfileLayout, AreasOfAThousandPixelWindow) {
    ProfileLayoutRects r = ComputeProfileLayout({0, 0, 1000, 700}, 6, 13, 7);
    EXPECT_EQ(r.DataColumnWidth, 55);
    EXPECT_EQ(r.DataTable.left + r.DataLabelWidth, 504);   // the value columns' left edge
    EXPECT_EQ(r.DataLabelWidth, 84);
    EXPECT_EQ(r.DataTable.bottom, 699);
    EXPECT_EQ(r.DataTable.top, 699 - 9 * 13 - 2);
    EXPECT_EQ(r.Header.right, r.DataTable.left - 6);
    EXPECT_EQ(r.Graph.left, 48);
    EXPECT_EQ(r.Graph.right, 952);
    EXPECT_EQ(r.Graph.top, 32);
    EXPECT_EQ(r.Graph.bottom, r.DataTable.top - 26);
}

TEST(ProfileLayout, TimeAxisStepsAndLength) {
    struct Case { u32 reflowEndMs, coolingEndMs; i32 label, minor, axis; };
    const Case cases[] = {
        {1000999, 1100000, 100, 10, 1200},   // 1000 s of Reflow keep the fine steps
        {1001000, 1100000, 500, 50, 1500},   // one more second switches to coarse ones
        {300000, 400000, 100, 10, 500},      // an axis ends on the multiple above, not on 400
        {300000, 399999, 100, 10, 400},
        {20000, 25000, 100, 10, 100},        // the shortest zones still get one label step
    };
    for (const Case& c : cases) {
        ProfileZone zones[ProfileZoneCount] = {};
        zones[3].EndMs = c.reflowEndMs;
        zones[4].EndMs = c.coolingEndMs;
        TimeAxisSteps s = ComputeTimeAxisSteps(zones);
        EXPECT_EQ(s.LabelStep, c.label) << c.reflowEndMs;
        EXPECT_EQ(s.MinorStep, c.minor) << c.reflowEndMs;
        EXPECT_EQ(s.MidStep, c.label / 2) << c.reflowEndMs;
        EXPECT_EQ(s.AxisSeconds, c.axis) << c.coolingEndMs;
    }
    // Samples that outlast the zones (a run held by a box) stretch the axis past their end;
    // samples inside the zones leave it as the zones make it.
    struct Span { u32 lastSampleMs; i32 axis; };
    for (const Span& c : {Span{234000, 300}, Span{190000, 200}, Span{0, 200}, Span{1400000, 1500}}) {
        ProfileZone zones[ProfileZoneCount] = {};
        zones[3].EndMs = 150000;
        zones[4].EndMs = 190000;
        EXPECT_EQ(ComputeTimeAxisSteps(zones, c.lastSampleMs).AxisSeconds, c.axis) << c.lastSampleMs;
    }
}

TEST(ProfileLayout, ScalesStayAboveZero) {
    EXPECT_FLOAT_EQ(ComputeScale(904, 500.0f), 1.808f);
    // A window narrower than its axis in seconds, or of no width at all, still divides a drag.
    EXPECT_GT(ComputeScale(300, 2500.0f), 0.0f);
    EXPECT_GT(ComputeScale(0, 500.0f), 0.0f);
    EXPECT_GT(ComputeScale(-40, 400.0f), 0.0f);
}

TEST(ProfileLayout, DisplayUnit) {
    EXPECT_FLOAT_EQ(MaxDisplayTemp(1), 400.0f);
    EXPECT_FLOAT_EQ(MaxDisplayTemp(0), 752.0f);
    EXPECT_FLOAT_EQ(ConvertDisplayTemp(100.0f, 1, 0), 212.0f);
    EXPECT_FLOAT_EQ(ConvertDisplayTemp(100.0f, 1, 1), 100.0f);
    EXPECT_FLOAT_EQ(ConvertDisplayTemp(212.0f, 0, 1), 100.0f);
    EXPECT_FLOAT_EQ(ConvertDisplayTemp(25.0f, 0, 0), 25.0f);
}

TEST(ProfileLayout, LastStoredRowAndExtremes) {
    auto s = Table();
    EXPECT_EQ(LastStoredRow(s.data()), 0u);   // empty table
    s[0].TickMs = 5000;
    EXPECT_EQ(LastStoredRow(s.data()), 0u);   // one sample
    for (u32 i = 0; i < ProfileSampleRows; ++i) s[i].TickMs = 5000 + i * 2200;
    EXPECT_EQ(LastStoredRow(s.data()), ProfileSampleRows - 1);   // full table
    s[7].TickMs = 0;
    EXPECT_EQ(LastStoredRow(s.data()), 6u);   // the first empty row ends the data
}

TEST(ProfileLayout, MarkerValues) {
    auto s = Table();
    for (u32 i = 0; i < 4; ++i) {
        s[i].TickMs = 0xFFFFF000u + i * 2000;   // across the tick counter's wrap
        for (u32 k = 0; k < CurveCount; ++k) s[i].Value[k] = 100.0f + 10.0f * i + k;
    }
    f32 v[CurveCount];
    InterpolateMarkerValues(s.data(), 0, v);
    EXPECT_FLOAT_EQ(v[0], 100.0f);
    EXPECT_FLOAT_EQ(v[9], 109.0f);
    InterpolateMarkerValues(s.data(), 3000, v);   // halfway from row 1 to row 2
    EXPECT_FLOAT_EQ(v[0], 115.0f);
    EXPECT_FLOAT_EQ(v[4], 119.0f);
    for (i32 t : {2000, 6000, 7000, -500}) {   // on a stored sample time, after the last, before
        InterpolateMarkerValues(s.data(), t, v);
        EXPECT_FLOAT_EQ(v[0], 0.0f) << t;
    }
}

struct TestMarker {
    u32 TimeMs, Label;
    f32 Value[CurveCount], Gradient[CurveCount];
};

TEST(ProfileLayout, MarkersSortByTimeAndKeepLabelsByPosition) {
    TestMarker m[8] = {};
    const u32 times[8] = {50000, 10000, 0, 601000, 30000, 30000, 20000, 40000};
    for (u32 i = 0; i < 8; ++i) {
        m[i].TimeMs = times[i];
        m[i].Label = i + 1;
        m[i].Value[0] = static_cast<f32>(times[i]);
    }
    EXPECT_EQ(SortMarkerRecords(m, 8), 1u);
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(m[i].Label, i + 1);
        EXPECT_FLOAT_EQ(m[i].Value[0], static_cast<f32>(m[i].TimeMs));   // records moved whole
        if (i) {
            EXPECT_LE(m[i - 1].TimeMs, m[i].TimeMs);
        }
    }
    EXPECT_EQ(SortMarkerRecords(m, 8), 0u);
}

TEST(ProfileLayout, GradientsInTheDisplayUnit) {
    auto s = Table();
    s[0].Value[0] = 100.0f;
    TestMarker m[3] = {};
    m[0].TimeMs = 10000; m[0].Value[0] = 110.0f;   // +10 C in 10 s
    m[1].TimeMs = 30000; m[1].Value[0] = 70.0f;    // -40 C in 20 s
    m[2].TimeMs = 601000; m[2].Value[0] = 500.0f;  // beyond a 600 s axis: not placed
    ComputeMarkerGradientRecords(m, 3, s.data(), 600, 1);
    EXPECT_FLOAT_EQ(m[0].Gradient[0], 1.0f);
    EXPECT_FLOAT_EQ(m[1].Gradient[0], -2.0f);
    EXPECT_FLOAT_EQ(m[2].Gradient[0], 0.0f);
    ComputeMarkerGradientRecords(m, 3, s.data(), 600, 0);
    EXPECT_FLOAT_EQ(m[0].Gradient[0], 1.8f);   // 1 C/s shows as 1.8 F/s
}

struct RecordingSink {
    struct Point { bool line; i32 ms; f32 value; };
    std::vector<Point> points;
    void Move(i32 ms, f32 v) { points.push_back({false, ms, v}); }
    void Line(i32 ms, f32 v) { points.push_back({true, ms, v}); }
    size_t Lines() const {
        size_t n = 0;
        for (const Point& p : points) n += p.line;
        return n;
    }
};

TEST(ProfileLayout, CurveWalkLiftsThePenAtAZoneBreak) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({10, 10, 10, 10, 10, 5}, zones);
    auto s = Table();
    const u32 t0 = 1000;
    // Samples every 4 s to 8 s; an empty row; then the run goes on from 20 s.
    u32 row = 0;
    for (u32 t : {0u, 4000u, 8000u}) { s[row].TickMs = t0 + t; s[row].Value[0] = 50.0f + row; ++row; }
    ++row;   // the break
    for (u32 t : {21000u, 25000u}) { s[row].TickMs = t0 + t; s[row].Value[0] = 50.0f + row; ++row; }
    RecordingSink sink;
    WalkCurve(s.data(), zones, 0, -1, sink);
    // The empty row behind the data lifts the pen once more, drawing nothing.
    ASSERT_EQ(sink.points.size(), 8u);
    EXPECT_FALSE(sink.points[7].line);
    EXPECT_FALSE(sink.points[0].line);
    EXPECT_EQ(sink.points[3].ms, 8000);
    EXPECT_FALSE(sink.points[4].line);         // pen lifted ...
    EXPECT_EQ(sink.points[4].ms, 10000);       // ... to the start of the next zone
    EXPECT_FLOAT_EQ(sink.points[4].value, 54.0f);
    EXPECT_TRUE(sink.points[5].line);
    EXPECT_EQ(sink.points[6].ms, 25000);
}

// A run whose tick was held by a box: no line over the time nothing was measured; the pen
// goes down again at the first sample after it. A tick late by less than a tick is no gap.
TEST(ProfileLayout, CurveWalkLiftsThePenOverAGapInTheSamples) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({100, 100, 100, 100, 100, 5}, zones);
    auto s = Table();
    const u32 t0 = 5000;
    const u32 times[] = {0, 2200, 4400, 6600 + 2100, 8800 + 2100, 8800 + 2100 + 34000, 8800 + 2100 + 36200};
    for (u32 i = 0; i < 7; ++i) { s[i].TickMs = t0 + times[i]; s[i].Value[0] = 30.0f + i; }
    RecordingSink sink;
    WalkCurve(s.data(), zones, 0, -1, sink);
    ASSERT_EQ(sink.points.size(), 9u);   // the first Move, the seven rows, the empty row's Move
    for (size_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(sink.points[i].line, i != 6) << i;
        EXPECT_EQ(sink.points[i].ms, static_cast<i32>(times[i - 1])) << i;
    }
    EXPECT_FLOAT_EQ(sink.points[6].value, 35.0f);
    // The pasted curves' clocks have their gaps too.
    auto u = Table();
    for (u32 i = 0; i < 3; ++i) { u[i].UserTickMs[0] = 1 + (i == 2 ? 30000 : i * 2200); u[i].Value[7] = 10.0f; }
    sink.points.clear();
    WalkCurve(u.data(), zones, 7, 0, sink);
    ASSERT_EQ(sink.points.size(), 5u);
    EXPECT_TRUE(sink.points[2].line);
    EXPECT_FALSE(sink.points[3].line);
    EXPECT_EQ(sink.points[3].ms, 30000);
}

TEST(ProfileLayout, CurveWalkStaysInsideTheTableAndTheClosingZone) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({10, 10, 10, 10, 10, 5}, zones);   // zones end at 55 s, the samples go to 3000 s
    auto s = Table();
    for (u32 i = 0; i < ProfileSampleRows; ++i) { s[i].TickMs = 7 + i * 2200; s[i].Value[0] = 1.0f; }
    RecordingSink sink;
    WalkCurve(s.data(), zones, 0, -1, sink);
    EXPECT_EQ(sink.Lines(), ProfileSampleRows);   // every row drawn once, none beyond
    // Breaks in every other row and one inside the closing zone: no zone past 5, no row past 1362.
    for (u32 i = 1; i < ProfileSampleRows; i += 2) s[i].TickMs = 0;
    sink.points.clear();
    WalkCurve(s.data(), zones, 0, -1, sink);
    EXPECT_LE(sink.Lines(), 6u);
    // A User curve walks its own clock.
    auto u = Table();
    u[0].UserTickMs[2] = 500; u[1].UserTickMs[2] = 2500; u[0].Value[9] = 10.0f; u[1].Value[9] = 20.0f;
    sink.points.clear();
    WalkCurve(u.data(), zones, 9, 2, sink);
    ASSERT_EQ(sink.Lines(), 2u);
    EXPECT_EQ(sink.points[2].ms, 2000);
}

std::string Cell(CellKind kind, f32 v) { char out[21]; FormatCell(kind, v, out); return out; }
std::string Gradient(f32 g) { char out[21]; FormatGradientCell(g, out); return out; }

TEST(ProfileLayout, CellTexts) {
    EXPECT_EQ(Cell(CellKind::Blank, 0), std::string(20, ' '));
    EXPECT_EQ(Cell(CellKind::Number, 317.6f), std::string(17, ' ') + "318");
    EXPECT_EQ(Cell(CellKind::NoValue, 0), std::string(15, ' ') + "- - -");
    EXPECT_EQ(Gradient(100.0f), std::string(17, ' ') + "+++");
    EXPECT_EQ(Gradient(-100.0f), std::string(17, ' ') + "---");
    EXPECT_EQ(Gradient(99.94f), std::string(16, ' ') + "99.9");
    EXPECT_EQ(Gradient(-1.25f).size(), 20u);
}

TEST(ProfileLayout, TimeFieldTexts) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({100, 100, 100, 100, 100, 5}, zones);
    TimeFieldInput in{0, 1, 250400, zones, 0, 0, "Profile Elapsed", "Duration", "seconds"};
    char out[128];
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "Profile Elapsed:  250 seconds");
    in.Mode = 2; in.ModeLabel = "Zone Elapsed";
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "Zone Elapsed:  50 seconds");
    in.Mode = 3; in.ModeLabel = "Zone Remaining";
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "Zone Remaining:  50 seconds");
    in.Mode = 1; in.ModeLabel = "Profile Remaining"; in.ElapsedMs = 530000;   // cooling overran
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "Profile Remaining:  0 seconds");
    in.Running = 0;
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "");
    in.StartTime = 5000000000LL;   // stamps past 2038 need all 64 bits
    in.EndTime = 5000000612LL;
    FormatTimeField(in, out, sizeof out);
    EXPECT_STREQ(out, "Duration:  612 seconds");
    FormatStartField("Started", 2026, 12, 9, 7, 5, 3, out, sizeof out);
    EXPECT_STREQ(out, "Started:  2026-12-09 07:05:03");
}

TEST(ProfileLayout, DisplayModeCycles) {
    EXPECT_EQ(NextTimeMode(0), 1u);
    EXPECT_EQ(NextTimeMode(3), 0u);
    EXPECT_EQ(NextTimeMode(77), 0u);
    EXPECT_EQ(NextTableMode(1), 2u);
    EXPECT_EQ(NextTableMode(2), 0u);
}

TEST(ProfileLayout, DurationDragLimits) {
    struct Case { u32 duration; i32 change; u32 minFromNow; i32 expected; };
    const Case cases[] = {
        {498000, 10000, 0, 2000},     // stops at 500 s
        {7000, -5000, 0, -2000},      // stops at 5 s
        {100000, -1000, 0, -1000},
        {4000, 3000, 0, 0},           // a zone outside the editors' range is not dragged
        {600000, -3000, 0, 0},
        {100000, -90000, 45000, -55000},   // running: never sooner than 5 s from now
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitZoneDurationChange(c.duration, c.change, c.minFromNow), c.expected) << c.duration;
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({100, 100, 100, 100, 100, 5}, zones);
    ShiftZoneEnd(zones, 1, 2000);
    EXPECT_EQ(zones[1].EndMs, 202000u);
    EXPECT_EQ(zones[0].EndMs, 100000u);
    for (u32 z = 2; z < ProfileZoneCount; ++z) EXPECT_EQ(zones[z].StartMs, zones[z - 1].EndMs);
    EXPECT_EQ(zones[5].EndMs, 507000u);
    EXPECT_FLOAT_EQ(ClampSetpoint(351.0f, 350.0f), 350.0f);
    EXPECT_FLOAT_EQ(ClampSetpoint(-4.0f, 400.0f), 0.0f);
}

TEST(ProfileLayout, ARunningZoneTypedShorterKeepsTheBarsRule) {
    struct Case { u32 seconds; u32 minFromNow; u32 expected; };
    const Case cases[] = {
        {5, 35000, 35000},      // typed below the time spent in it + 5 s
        {100, 35000, 100000},   // long enough already
        {498, 510000, 500000},  // never past 500 s
    };
    for (const Case& c : cases) {
        ProfileZone zones[ProfileZoneCount];
        ZonesOf({100, 100, c.seconds, 100, 100, 5}, zones);
        KeepRunningZone(zones, 2, c.minFromNow);
        EXPECT_EQ(zones[2].EndMs - zones[2].StartMs, c.expected) << c.seconds;
        EXPECT_EQ(zones[1].EndMs, 200000u);
        for (u32 z = 3; z < ProfileZoneCount; ++z) EXPECT_EQ(zones[z].StartMs, zones[z - 1].EndMs) << z;
        EXPECT_EQ(zones[5].EndMs - zones[5].StartMs, 5000u);
    }
}

TEST(ProfileLayout, AirFlowAndPreheaterCycles) {
    // Without nitrogen Ha goes back to La; with it on to Ln, Mn, Hn, La. Fa continues like Ha.
    EXPECT_EQ(NextAirFlowMode(0x202, 0), 0x200u);
    EXPECT_EQ(NextAirFlowMode(0x202, 1), 0x203u);
    EXPECT_EQ(NextAirFlowMode(0x105, 1), 0x100u);
    EXPECT_EQ(NextAirFlowMode(0x306, 1), 0x303u);
    EXPECT_EQ(NextAirFlowMode(0x306, 0), 0x300u);
    EXPECT_EQ(NextAirFlowMode(0x30201, 0), 0x202u);   // bits 16-31 cleared
    EXPECT_EQ(NextAirFlowMode(0x207, 1), 0x207u);     // unknown level: unchanged
    EXPECT_EQ(NextPreheaterMode(0x102), 0x302u);      // S -> B
    EXPECT_EQ(NextPreheaterMode(0x302), 0x202u);      // B -> L
    EXPECT_EQ(NextPreheaterMode(0x202), 0x102u);      // L -> S
    EXPECT_EQ(NextPreheaterMode(0x005), 0x205u);      // none -> L
}

TEST(ProfileLayout, ZoneBarSitsOnItsSetpoint) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({100, 100, 100, 100, 100, 5}, zones);
    PixelRect g{48, 32, 948, 432};
    PixelRect r0 = ZoneBarRect(g, zones[0], 0, 200.0f, 1.5f, 1.0f, 13);
    EXPECT_EQ(r0.left, 49);
    EXPECT_EQ(r0.right - r0.left, 149);
    EXPECT_EQ(r0.bottom - 5, 432 - 200 - 2);   // the body's top lies 2 px above the setpoint line
    PixelRect r2 = ZoneBarRect(g, zones[2], 2, 0.0f, 1.5f, 1.0f, 13);
    EXPECT_EQ(r2.left, 48 + 300);
    EXPECT_EQ(r2.right, 48 + 450);
}

ZoneTableEdit Typed(double seconds, double head, double preheat, u32 mode) {
    return {{1, seconds}, {1, head}, {1, preheat}, mode, 0};
}

TEST(ProfileLayout, ZoneTableEditsClampAndChain) {
    ProfileZone zones[ProfileZoneCount];
    SetDefaultZoneTable(zones);
    ZoneTableEdit e[5] = {Typed(3, 450, 360, 0x201), Typed(600, 200, -5, 0x202), Typed(600, 240, 280, 0x102),
                          Typed(250, 265, 250, 0x103), Typed(100, 50, 0, 0x302)};
    ApplyZoneTableEdits(zones, e);
    const u32 seconds[5] = {5, 500, 500, 250, 100};
    for (u32 z = 0; z < 5; ++z) {
        EXPECT_EQ(zones[z].EndMs - zones[z].StartMs, seconds[z] * 1000) << z;
        if (z) {
            EXPECT_EQ(zones[z].StartMs, zones[z - 1].EndMs);
        }
    }
    EXPECT_EQ(zones[5].StartMs, 1355000u);
    EXPECT_EQ(zones[5].EndMs, 1455000u);   // the default closing slot was 100 s long
    EXPECT_FLOAT_EQ(zones[0].HeadSetpoint, 400.0f);
    EXPECT_FLOAT_EQ(zones[0].PreheatSetpoint, 350.0f);
    EXPECT_FLOAT_EQ(zones[1].PreheatSetpoint, 0.0f);
    EXPECT_FLOAT_EQ(zones[4].PreheatSetpoint, 20.0f);   // the Cooling zone has no preheat field
    EXPECT_EQ(zones[3].ZoneMode, 0x103u);
}

// OK without a change stores what the table shows: the shown whole numbers, clamped; only a
// preheat that is off stays off. A zone a run has finished keeps everything.
TEST(ProfileLayout, ZoneTableOkStoresWhatItShows) {
    ProfileZone zones[ProfileZoneCount];
    ZonesOf({100, 600, 100, 100, 100, 5}, zones);   // 600 s, as a profile file may hold
    zones[0].PreheatSetpoint = 317.6f;
    zones[2].PreheatSetpoint = HeaterOffSetpoint;
    zones[3].EndMs += 400;   // 100.4 s, shown as 100
    zones[4].StartMs += 400;
    zones[4].EndMs += 400;
    ZoneTableEdit e[5] = {};
    for (u32 z = 0; z < 5; ++z) {
        // The shown texts: "%3lu" of the whole seconds and "%3.0f" of the setpoints.
        e[z].Seconds = {0, static_cast<double>((zones[z].EndMs - zones[z].StartMs) / 1000)};
        e[z].Head = {0, std::round(zones[z].HeadSetpoint)};
        e[z].Preheat = {0, std::round(zones[z].PreheatSetpoint)};
        e[z].ZoneMode = zones[z].ZoneMode;
    }
    ProfileZone finished[ProfileZoneCount];
    std::memcpy(finished, zones, sizeof finished);
    ApplyZoneTableEdits(zones, e);
    EXPECT_FLOAT_EQ(zones[0].PreheatSetpoint, 318.0f);
    EXPECT_EQ(zones[1].EndMs - zones[1].StartMs, 500000u);
    EXPECT_FLOAT_EQ(zones[2].PreheatSetpoint, HeaterOffSetpoint);
    EXPECT_EQ(zones[3].EndMs - zones[3].StartMs, 100000u);
    EXPECT_EQ(zones[5].StartMs, zones[4].EndMs);
    // A preheat that is off and typed over takes the number typed.
    e[2].Preheat = {1, 120};
    ApplyZoneTableEdits(zones, e);
    EXPECT_FLOAT_EQ(zones[2].PreheatSetpoint, 120.0f);
    // Finished zones keep their values; the zones after them still start where they end.
    for (u32 z = 0; z < 2; ++z) e[z].Finished = 1;
    ApplyZoneTableEdits(finished, e);
    EXPECT_FLOAT_EQ(finished[0].PreheatSetpoint, 317.6f);
    EXPECT_EQ(finished[1].EndMs - finished[1].StartMs, 600000u);
    EXPECT_EQ(finished[2].StartMs, 700000u);
}

}  // namespace
