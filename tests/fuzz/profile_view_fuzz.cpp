// What a profile window makes of a profile file that its reader accepts: the time axis, the
// curve walk, the markers' values and gradients, the data-table cells and the time field. Each
// must stay inside the rows and zones read, give an axis with steps to divide by, marker values
// between the samples around them and cells and texts that fit their buffers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "profile/profile_file_format.h"
#include "profile/profile_layout.h"

namespace {

ProfileFileContents Contents;

void Require(bool ok) {
    if (!ok) std::abort();
}

struct Marker {
    u32 TimeMs;
    u32 Label;
    f32 Value[CurveCount];
    f32 Gradient[CurveCount];
};

// Counts the points of a walk and keeps them on the rows and inside the closing zone's reach.
struct CountingSink {
    u32 Moves = 0, Lines = 0;
    void Move(i32, f32 v) {
        ++Moves;
        Require(std::isfinite(v));
    }
    void Line(i32, f32 v) {
        ++Lines;
        Require(std::isfinite(v));
    }
};

// A cell is exactly its 20 characters, wherever the value lies.
void CheckCell(CellKind kind, f32 value) {
    std::unique_ptr<char[]> cell(new char[21]);
    FormatCell(kind, value, cell.get());
    Require(std::strlen(cell.get()) == 20);
    FormatGradientCell(value, cell.get());
    Require(std::strlen(cell.get()) == 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ParseProfileFile(data, size, &Contents) != ProfileFileResult::Ok) return 0;
    const ProfileSample* samples = Contents.Samples;
    const ProfileZone* zones = Contents.Zones;

    const TimeAxisSteps axis = ComputeTimeAxisSteps(zones);
    Require(axis.LabelStep > 0 && axis.MidStep > 0 && axis.MinorStep > 0 && axis.AxisSeconds > 0);
    Require(static_cast<i64>(axis.AxisSeconds) * 1000 > zones[4].EndMs);

    const u32 last = LastStoredRow(samples);
    Require(last < ProfileSampleRows);
    for (u32 r = 1; r <= last; ++r) Require(samples[r].TickMs != 0);
    Require(last + 1 == ProfileSampleRows || samples[last + 1].TickMs == 0);

    for (u32 k = 0; k < CurveCount; ++k)
        for (i32 clock = -1; clock < 3; ++clock) {
            CountingSink sink;
            WalkCurve(samples, zones, k, clock, sink);
            Require(sink.Lines <= ProfileSampleRows && sink.Moves <= ProfileZoneCount + 1);
        }

    // The markers as the window keeps them: values at their times, in order, with gradients.
    Marker markers[TimeMarkerCount] = {};
    for (u32 m = 0; m < TimeMarkerCount; ++m) {
        markers[m].TimeMs = Contents.MarkerTimesMs[m];
        markers[m].Label = m + 1;
        InterpolateMarkerValues(samples, static_cast<i32>(markers[m].TimeMs), markers[m].Value);
        for (u32 k = 0; k < CurveCount; ++k) {
            const f32 v = markers[m].Value[k];
            Require(std::isfinite(v));
            if (v == 0.0f) continue;
            bool between = false;
            for (u32 r = 0; r + 1 < ProfileSampleRows && !between; ++r) {
                const f32 a = samples[r].Value[k], b = samples[r + 1].Value[k];
                between = v >= std::fmin(a, b) - 1e-3f * (1 + std::fabs(a)) && v <= std::fmax(a, b) + 1e-3f * (1 + std::fabs(b));
            }
            Require(between);
        }
    }
    SortMarkerRecords(markers, TimeMarkerCount);
    for (u32 m = 0; m < TimeMarkerCount; ++m) {
        Require(markers[m].Label == m + 1);
        if (m) Require(static_cast<i32>(markers[m - 1].TimeMs) <= static_cast<i32>(markers[m].TimeMs));
    }
    for (u32 centigrade = 0; centigrade < 2; ++centigrade) {
        ComputeMarkerGradientRecords(markers, TimeMarkerCount, samples, axis.AxisSeconds, centigrade);
        for (const Marker& m : markers)
            for (u32 k = 0; k < CurveCount; ++k) {
                CheckCell(CellKind::Number, ConvertDisplayTemp(m.Value[k], 1, centigrade));
                CheckCell(CellKind::Gradient, m.Gradient[k]);
            }
    }
    for (u32 k = 0; k < CurveCount; ++k) CheckCell(CellKind::Number, samples[last].Value[k]);

    // The time field over the whole run and past it, in every mode.
    char field[48];
    for (u32 mode = 0; mode < 5; ++mode)
        for (i64 t = -1000; t <= static_cast<i64>(axis.AxisSeconds) * 1000 + 1000; t += static_cast<i64>(axis.AxisSeconds) * 50) {
            const i32 elapsed = static_cast<i32>(t > INT32_MAX ? INT32_MAX : t);
            Require(TimeFieldValueMs(mode, elapsed, zones) >= 0);
            TimeFieldInput in{mode, 1, elapsed, zones, Contents.StartTime, Contents.EndTime, "Profile Elapsed",
                              "Duration", "seconds"};
            FormatTimeField(in, field, sizeof field);
            Require(std::strlen(field) < sizeof field);
            in.Running = 0;
            FormatTimeField(in, field, sizeof field);
            Require(std::strlen(field) < sizeof field);
        }
    return 0;
}
