// Profile file bytes: block by block, since the i64 stamps lie off their natural alignment.
#include "profile/profile_file_format.h"

#include <cstring>

namespace {

// Samples are temperatures read from the station, a few hundred degrees C and, from an open
// thermocouple, tens of thousands at most. A bound of a million keeps every such reading and
// still leaves every pixel a graph computes from a sample far inside an int.
constexpr f32 MaxSampleMagnitude = 1.0e6f;

template <typename T>
T FieldAt(const u8* data, size_t at) {
    T v;
    memcpy(&v, data + at, sizeof v);
    return v;
}

bool Within(f32 v, f32 lo, f32 hi) { return v >= lo && v <= hi; }  // NaN is in no range

// Pens go to CreatePen and every float to the graph's pixel arithmetic, the data table and the
// printout; a file that holds what no editor could set (a planted or damaged one) is refused.
// A setpoint may be the heater-off value, which the zones of a step carry.
bool ProfileValuesInRange(const u8* data) {
    for (u32 c = 0; c < CurveCount; c++) {
        const size_t at = ProfileFileCurvesAt + c * sizeof(CurveOption);
        if (!PenInRange(FieldAt<u32>(data, at + offsetof(CurveOption, PenStyle)),
                        FieldAt<u32>(data, at + offsetof(CurveOption, Width))))
            return false;
    }
    for (u32 z = 0; z < ProfileZoneCount; z++) {
        const size_t at = ProfileFileZonesAt + z * sizeof(ProfileZone);
        if (!Within(FieldAt<f32>(data, at + offsetof(ProfileZone, PreheatSetpoint)), HeaterOffSetpoint,
                    MaxPreheatSetpoint) ||
            !Within(FieldAt<f32>(data, at + offsetof(ProfileZone, HeadSetpoint)), HeaterOffSetpoint, MaxHeadSetpoint))
            return false;
    }
    for (u32 i = 0; i < TempLineCount; i++)
        if (!Within(FieldAt<f32>(data, ProfileFileLinesAt + 4 * i), 0.0f, MaxLineTemperature)) return false;
    for (u32 r = 0; r < ProfileSampleRows; r++) {
        const size_t at = ProfileFileSamplesAt + r * sizeof(ProfileSample) + offsetof(ProfileSample, Value);
        for (u32 k = 0; k < CurveCount; k++)
            if (!Within(FieldAt<f32>(data, at + 4 * k), -MaxSampleMagnitude, MaxSampleMagnitude)) return false;
    }
    return true;
}

}  // namespace

void RepairProfileZones(ProfileZone* zones) {
    for (u32 zone = 0; zone < 5; zone++) {
        if (ZonePreheater(zones[zone].ZoneMode) == 0) zones[zone].ZoneMode |= PreheaterLarge << ZonePreheaterShift;
        if (zones[zone].PreheatSetpoint < 0.0f) zones[zone].PreheatSetpoint = 25.0f;
    }
}

// The blocks of the file in order, with where each lives in the contents record.
template <typename Contents, typename Visit>
static void ForEachBlock(Contents& c, Visit visit) {
    visit(ProfileFileHeaderAt, &c.Header, sizeof c.Header);
    visit(ProfileFileSamplesAt, c.Samples, sizeof c.Samples);
    visit(ProfileFileZonesAt, c.Zones, sizeof c.Zones);
    visit(ProfileFileCurvesAt, c.Curves, sizeof c.Curves);
    visit(ProfileFileStartTimeAt, &c.StartTime, sizeof c.StartTime);
    visit(ProfileFileEndTimeAt, &c.EndTime, sizeof c.EndTime);
    visit(ProfileFileLinesAt, c.LineTemperatures, sizeof c.LineTemperatures);
    visit(ProfileFileMarkersAt, c.MarkerTimesMs, sizeof c.MarkerTimesMs);
}

bool PenInRange(u32 style, u32 width) {
    return style <= MaxPenStyle && width >= MinPenWidth && width <= MaxPenWidth;
}

bool TakeCurveOptions(CurveOption* curves) {
    for (u32 c = 0; c < CurveCount; c++) TerminateField(curves[c].Name, sizeof curves[c].Name);
    for (u32 c = 0; c < CurveCount; c++)
        if (!PenInRange(curves[c].PenStyle, curves[c].Width)) return false;
    return true;
}

ProfileFileResult ParseProfileFile(const u8* data, size_t size, ProfileFileContents* contents) {
    // A later version may keep more after the last block; only a short file is refused.
    if (size < ProfileFileSize) return ProfileFileResult::Short;
    if (!ProfileValuesInRange(data)) return ProfileFileResult::OutOfRange;
    ForEachBlock(*contents, [data](size_t at, void* field, size_t n) { memcpy(field, data + at, n); });
    TerminateHeaderTexts(&contents->Header);
    for (CurveOption& c : contents->Curves) TerminateField(c.Name, sizeof c.Name);
    RepairProfileZones(contents->Zones);
    return ProfileFileResult::Ok;
}

void BuildProfileFile(const ProfileFileContents& contents, u8* out) {
    ForEachBlock(contents, [out](size_t at, const void* field, size_t n) { memcpy(out + at, field, n); });
    const u16 version[2] = {0, 1};
    memcpy(out + ProfileFileHeaderAt + offsetof(ProcessHeader, Version), version, sizeof version);
}
