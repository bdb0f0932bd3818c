// Bytes of a profile file ("*.profile"): a raw dump of a profile window's records, 77,324
// bytes, no padding between blocks. Platform-free; the Win32 side moves the bytes.
#pragma once

#include <cstddef>

#include "base/process_model.h"
#include "profile/profile_model.h"

enum : u32 {
    ProfileFileHeaderAt = 0,
    ProfileFileSamplesAt = 364,
    ProfileFileZonesAt = ProfileFileSamplesAt + ProfileSampleRows * sizeof(ProfileSample),
    ProfileFileCurvesAt = ProfileFileZonesAt + ProfileZoneCount * sizeof(ProfileZone),
    ProfileFileStartTimeAt = ProfileFileCurvesAt + CurveCount * sizeof(CurveOption),
    ProfileFileEndTimeAt = ProfileFileStartTimeAt + 8,
    ProfileFileLinesAt = ProfileFileEndTimeAt + 8,
    ProfileFileMarkersAt = ProfileFileLinesAt + TempLineCount * 4,
    ProfileFileSize = ProfileFileMarkersAt + TimeMarkerCount * 4,
    // Category 8 code of a profile file that cannot be read or written.
    ProfileFileErrorCode = 3,
};
static_assert(ProfileFileZonesAt == 76692);
static_assert(ProfileFileCurvesAt == 76860);
static_assert(ProfileFileStartTimeAt == 77260);
static_assert(ProfileFileLinesAt == 77276);
static_assert(ProfileFileMarkersAt == 77292);
static_assert(ProfileFileSize == 77324);

// What a profile file holds, in file order. Too big for a stack: allocate it.
struct ProfileFileContents {
    ProcessHeader Header;
    ProfileSample Samples[ProfileSampleRows];
    ProfileZone Zones[ProfileZoneCount];
    CurveOption Curves[CurveCount];
    i64 StartTime;   // calendar seconds, 0 = none
    i64 EndTime;
    f32 LineTemperatures[TempLineCount];
    u32 MarkerTimesMs[TimeMarkerCount];
};

enum class ProfileFileResult : u32 {
    Ok,
    Short,        // shorter than a profile file
    OutOfRange,   // a value no profile window could have written
};

// Parses the first ProfileFileSize bytes of a file into contents (bytes after them, as a later
// version may write, are ignored), terminates its texts and repairs zones 0-4 (preheater
// selection 0 becomes large, a negative preheat setpoint 25). A shorter file is refused, and
// so is one with a pen, setpoint, line temperature or sample beyond what a profile window
// holds (see ProfileValuesInRange); contents is left untouched unless the result is Ok.
ProfileFileResult ParseProfileFile(const u8* data, size_t size, ProfileFileContents* contents);

// A pen style and width a profile window can set (and a profile file may hold).
bool PenInRange(u32 style, u32 width);

// Curve options as stored in the settings: ends every name inside its field, and says whether
// every pen is one a window can set. The window saves its curves into the profile files, which
// refuse any other pen, so options that are not taken must give way to the defaults.
bool TakeCurveOptions(CurveOption* curves);

// The file bytes of contents, whose header is written with Version 0 and VersionMinor 1.
// out holds ProfileFileSize bytes.
void BuildProfileFile(const ProfileFileContents& contents, u8* out);

// The zone repair of a read profile (zones 0-4; the closing slot is left as it is).
void RepairProfileZones(ProfileZone* zones);
