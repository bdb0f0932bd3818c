// Bytes of a process file ("*.torvik"): header, 30 steps and a tail chosen by the version.
// Platform-free: the Win32 reader and writer only move these bytes to and from disk.
#pragma once

#include <cstddef>

#include "base/process_model.h"

enum : u32 {
    ProcessFileBodySize = sizeof(ProcessRecord),   // 28,804: what version 0 holds
    ProcessFileMaxSize = ProcessFileBodySize + 12,  // version 2
    DefaultPuffTime = 500,
    DefaultPrehSurrSetPoint = 500,
};

// The ranges the editors give the values a file carries: a read keeps what a file holds to
// them, so that a file made or changed elsewhere cannot ask for more than an editor could.
enum : u32 {
    PuffTimeMaxMs = 1000,        // the Setup wizard's puff trackbar and the Airflow page
    PrehSurrSetPointMax = 350,   // degrees C, the Setup wizard's and the Profile page's limit
    PreheaterTypeMax = 1,        // 0 large, 1 small
};
constexpr f32 HeadSetpointMax = 400.0f;      // the profile editors' limits, degrees C
constexpr f32 PreheatSetpointMax = 350.0f;

// The three process-wide values of a file's tail, with the live settings they replace.
struct ProcessFileTail {
    u32 PreheaterType;      // 0 large, 1 small
    u32 PuffTime;           // ms
    u32 PrehSurrSetPoint;   // degrees C
};

enum class ProcessFileResult : u32 {
    Ok,
    Short,            // header, steps or tail shorter than the version needs
    UnknownVersion,   // Version not 0, 1 or 2
};

// A file's size for a version, 0 for a version that does not exist.
size_t ProcessFileSize(u32 version);

// Parses size bytes into process and tail. tail comes in holding the live values and leaves
// with what a read of this file sets (a version-0 file keeps PuffTime and PrehSurrSetPoint).
// Fields that the file does not supply stay zero in process; the tail's defaults follow the
// version. The tail's values and the set points of every step's zones 0-4 are kept to the
// editors' ranges, the profile step's zones 0-4 are repaired, and texts are terminated within
// their fields. Whatever the result, process and tail are filled as far as the file goes.
// Bytes after the version's tail, as a later version may write, are ignored.
ProcessFileResult ParseProcessFile(const u8* data, size_t size, ProcessRecord* process,
                                   ProcessFileTail* tail);

// The version-2 bytes of process (written as it stands in memory: the caller sets FileName
// and the version) with a tail of PreheaterType 0, puffTime and prehSurrSetPoint.
// out holds ProcessFileMaxSize bytes; returns the count written.
size_t BuildProcessFile(const ProcessRecord& process, u32 puffTime, u32 prehSurrSetPoint, u8* out);

// A zone set point kept at or below maximum; the heater-off value -300, anything below it and
// a value that is no number all become -300, so that such a heater stays off.
f32 SetpointWithinRange(f32 value, f32 maximum);

// The repair of a read process: in the profile step's zones 0-4 a preheater selection of 0
// becomes large (preheaterType 0) or small, and a negative preheat setpoint becomes 25.
void RepairProfileStep(ProcessStep* steps, u32 preheaterType);

// The name and extension of a path, without drive or folders.
const char* FileNamePart(const char* path);
