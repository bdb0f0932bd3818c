// Profile file bytes: block by block, since the i64 stamps lie off their natural alignment.
#include "profile/profile_file_format.h"

#include <cstring>

#include "process/process_file_format.h"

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

ProfileFileResult ParseProfileFile(const u8* data, size_t size, ProfileFileContents* contents) {
    // A later version may keep more after the last block; only a short file is refused.
    if (size < ProfileFileSize) return ProfileFileResult::Short;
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
