// Fuzzes the profile-file parser: a short file leaves the contents untouched, one of the full
// size or longer (a later version's) parses with terminated names and repaired zones and writes
// back to the same bytes once repaired.
#include <cstdlib>
#include <cstring>

#include "profile/profile_file_format.h"

static ProfileFileContents Contents, Again, Untouched;
static u8 Out[ProfileFileSize];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(&Contents, 0x5A, sizeof Contents);
    memset(&Untouched, 0x5A, sizeof Untouched);
    if (ParseProfileFile(data, size, &Contents) != ProfileFileResult::Ok) {
        if (size >= ProfileFileSize || memcmp(&Contents, &Untouched, sizeof Contents) != 0) abort();
        return 0;
    }
    for (const CurveOption& c : Contents.Curves)
        if (!memchr(c.Name, 0, sizeof c.Name)) abort();
    for (u32 z = 0; z < 5; z++)
        if (ZonePreheater(Contents.Zones[z].ZoneMode) == 0 || Contents.Zones[z].PreheatSetpoint < 0) abort();
    BuildProfileFile(Contents, Out);
    if (ParseProfileFile(Out, sizeof Out, &Again) != ProfileFileResult::Ok) abort();
    static u8 Rewritten[ProfileFileSize];
    BuildProfileFile(Again, Rewritten);
    if (memcmp(Out, Rewritten, sizeof Out) != 0) abort();
    return 0;
}
