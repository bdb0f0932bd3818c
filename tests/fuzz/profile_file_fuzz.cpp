// Fuzzes the profile-file parser: a short file or one with values out of range leaves the
// contents untouched, one that parses has terminated names, repaired zones, pens and floats
// inside their ranges, and writes back to the same bytes once repaired.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "profile/profile_file_format.h"

static ProfileFileContents Contents, Again, Untouched;
static u8 Out[ProfileFileSize];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(&Contents, 0x5A, sizeof Contents);
    memset(&Untouched, 0x5A, sizeof Untouched);
    if (ParseProfileFile(data, size, &Contents) != ProfileFileResult::Ok) {
        if (memcmp(&Contents, &Untouched, sizeof Contents) != 0) abort();
        return 0;
    }
    for (const CurveOption& c : Contents.Curves)
        if (!memchr(c.Name, 0, sizeof c.Name) || c.PenStyle > MaxPenStyle || c.Width < MinPenWidth ||
            c.Width > MaxPenWidth)
            abort();
    for (const ProfileZone& z : Contents.Zones)
        if (!(z.PreheatSetpoint <= MaxPreheatSetpoint && z.HeadSetpoint >= HeaterOffSetpoint &&
              z.HeadSetpoint <= MaxHeadSetpoint))
            abort();
    for (f32 t : Contents.LineTemperatures)
        if (!(t >= 0.0f && t <= MaxLineTemperature)) abort();
    for (const ProfileSample& row : Contents.Samples)
        for (f32 v : row.Value)
            if (!std::isfinite(v)) abort();
    for (u32 z = 0; z < 5; z++)
        if (ZonePreheater(Contents.Zones[z].ZoneMode) == 0 || Contents.Zones[z].PreheatSetpoint < 0) abort();
    BuildProfileFile(Contents, Out);
    if (ParseProfileFile(Out, sizeof Out, &Again) != ProfileFileResult::Ok) abort();
    static u8 Rewritten[ProfileFileSize];
    BuildProfileFile(Again, Rewritten);
    if (memcmp(Out, Rewritten, sizeof Out) != 0) abort();
    return 0;
}
