// Fuzzes the process-file parser and the writer behind it: any bytes must parse without a
// fault, give a result that matches their size and version (bytes after the version's tail are
// a later version's and ignored), with the zones that run and the tail within the editors'
// ranges, and a read that succeeds must write back and read again to the same record.
#include <cstdlib>
#include <cstring>

#include "process/process_file_format.h"
#include "profile/profile_model.h"

static ProcessRecord First, Second;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProcessFileTail tail = {3, 4, 5};
    ProcessFileResult r = ParseProcessFile(data, size, &First, &tail);
    for (const ProcessStep& s : First.StepTable) {
        if (s.Prompt[sizeof s.Prompt - 1] && !memchr(s.Prompt, 0, sizeof s.Prompt)) abort();
        for (u32 z = 0; z < ClosingZone; ++z)
            if (!(s.ZoneSetpoint[z].HeadSetpoint >= HeaterOffSetpoint && s.ZoneSetpoint[z].HeadSetpoint <= HeadSetpointMax) ||
                !(s.ZoneSetpoint[z].PreheatSetpoint >= HeaterOffSetpoint &&
                  s.ZoneSetpoint[z].PreheatSetpoint <= PreheatSetpointMax))
                abort();
    }
    if (tail.PreheaterType > PreheaterTypeMax || tail.PuffTime > PuffTimeMaxMs) abort();
    if (r != ProcessFileResult::Ok) {
        const size_t needed = ProcessFileSize(First.Header.Version);
        if (size >= 6 && needed && size >= needed) abort();
        return 0;
    }
    if (size < ProcessFileSize(First.Header.Version)) abort();
    if (tail.PrehSurrSetPoint > PrehSurrSetPointMax && First.Header.Version == 2) abort();
    static u8 out[ProcessFileMaxSize];
    First.Header.Version = ProcessFileVersion;
    size_t n = BuildProcessFile(First, tail.PuffTime, tail.PrehSurrSetPoint, out);
    ProcessFileTail again = {9, 9, 9};
    if (ParseProcessFile(out, n, &Second, &again) != ProcessFileResult::Ok) abort();
    if (memcmp(&First, &Second, sizeof First) != 0) abort();
    if (again.PuffTime != tail.PuffTime || again.PrehSurrSetPoint != tail.PrehSurrSetPoint) abort();
    return 0;
}
