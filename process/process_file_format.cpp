// Process file bytes: parsing with the version tails and repairs, and building version 2.
#include "process/process_file_format.h"

#include <cmath>
#include <cstring>

#include "profile/profile_model.h"

// Converts between a process file's bytes and a ProcessRecord. The file is a fixed body, copied
// directly to or from the record, and a tail of 0, 4 or 12 bytes for versions 0, 1 and 2. Parsing
// fills the record as far as the bytes go, reads the tail, repairs the profile step with the
// tail's preheater type, terminates the texts and only then judges the result. A size of 0 stands
// for an unknown version, and ParseProcessFile relies on that.
size_t ProcessFileSize(u32 version) {
    switch (version) {
    case 0: return ProcessFileBodySize;
    case 1: return ProcessFileBodySize + 4;
    case 2: return ProcessFileBodySize + 12;
    default: return 0;
    }
}

static void TerminateTexts(ProcessRecord* p) {
    TerminateHeaderTexts(&p->Header);
    for (ProcessStep& s : p->StepTable) {
        Terminate(s.Prompt);
        Terminate(s.BackPrompt);
        Terminate(s.ActionPrompt);
        Terminate(s.CupPartNumber);
        Terminate(s.NozzlePartNumber);
    }
}

f32 SetpointWithinRange(f32 value, f32 maximum) {
    if (std::isnan(value) || value <= HeaterOffSetpoint) return HeaterOffSetpoint;
    return value > maximum ? maximum : value;
}

// Zones 0-4 run on the station; the closing slot is never sent and stays as the file has it.
static void KeepSetpointsInRange(ProcessRecord* p) {
    for (ProcessStep& s : p->StepTable)
        for (u32 zone = 0; zone < ClosingZone; zone++) {
            ZoneSetpointPair& sp = s.ZoneSetpoint[zone];
            sp.HeadSetpoint = SetpointWithinRange(sp.HeadSetpoint, HeadSetpointMax);
            sp.PreheatSetpoint = SetpointWithinRange(sp.PreheatSetpoint, PreheatSetpointMax);
        }
}

void RepairProfileStep(ProcessStep* steps, u32 preheaterType) {
    i32 index = FindProfileStep(steps);
    if (index < 0) return;
    ProcessStep& step = steps[index];
    const u32 selection = preheaterType == 0 ? PreheaterLarge : PreheaterSmall;
    for (u32 zone = 0; zone < 5; zone++) {
        // Fills in a preheater only where the zone has none; an existing choice is kept.
        if (ZonePreheater(step.ZoneMode[zone]) == 0)
            step.ZoneMode[zone] |= selection << ZonePreheaterShift;
        if (step.ZoneSetpoint[zone].PreheatSetpoint < 0.0f) step.ZoneSetpoint[zone].PreheatSetpoint = 25.0f;
    }
}

// One u32 of the tail at offset, kept at or below maximum, or fallback when the file ends
// before it.
static bool TailWord(const u8* data, size_t size, size_t offset, u32 fallback, u32 maximum, u32* out) {
    if (size < offset + 4) {
        *out = fallback;
        return false;
    }
    memcpy(out, data + offset, 4);
    if (*out > maximum) *out = maximum;
    return true;
}

ProcessFileResult ParseProcessFile(const u8* data, size_t size, ProcessRecord* process,
                                   ProcessFileTail* tail) {
    memset(process, 0, sizeof *process);
    const size_t body = ProcessFileBodySize;
    if (size) memcpy(process, data, size < body ? size : body);
    bool complete = size >= ProcessFileBodySize;
    const u32 version = process->Header.Version;
    const size_t at = ProcessFileBodySize;
    switch (version) {
    case 0:
        tail->PreheaterType = 0;
        break;
    case 1:
        complete &= TailWord(data, size, at, 0, PreheaterTypeMax, &tail->PreheaterType);
        break;
    case 2:
        complete &= TailWord(data, size, at, 0, PreheaterTypeMax, &tail->PreheaterType);
        complete &= TailWord(data, size, at + 4, DefaultPuffTime, PuffTimeMaxMs, &tail->PuffTime);
        complete &= TailWord(data, size, at + 8, DefaultPrehSurrSetPoint, PrehSurrSetPointMax,
                             &tail->PrehSurrSetPoint);
        break;
    default:
        *tail = {0, DefaultPuffTime, DefaultPrehSurrSetPoint};
        break;
    }
    KeepSetpointsInRange(process);
    RepairProfileStep(process->StepTable, tail->PreheaterType);
    TerminateTexts(process);
    if (ProcessFileSize(version) == 0) return ProcessFileResult::UnknownVersion;
    // Bytes after the version's tail are a later version's business: read past, not refused.
    if (!complete) return ProcessFileResult::Short;
    return ProcessFileResult::Ok;
}

// The buffer at out must hold the body plus 12 bytes. Header.Version is written as the record
// holds it, and must be 2 for ParseProcessFile to read all of this tail.
size_t BuildProcessFile(const ProcessRecord& process, u32 puffTime, u32 prehSurrSetPoint, u8* out) {
    memcpy(out, &process, ProcessFileBodySize);
    // The preheater choice is not kept with the process: a read selects the large one.
    const u32 tail[3] = {0, puffTime, prehSurrSetPoint};
    memcpy(out + ProcessFileBodySize, tail, sizeof tail);
    return ProcessFileBodySize + sizeof tail;
}

// The result points into path and is empty when the path ends in a separator.
const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}
