// Any bytes as the "CurveOptions" setting: the options taken have names that end inside their
// fields and pens a window can set, and a profile file saved with them reads back with the same
// curves; options not taken hold a pen that no profile file may.
#include <cstdlib>
#include <cstring>

#include "profile/profile_file_format.h"

static ProfileFileContents Contents, Again;
static u8 Out[ProfileFileSize];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CurveOption curves[CurveCount];
    if (size != sizeof curves) return -1;
    std::memcpy(curves, data, size);
    const bool taken = TakeCurveOptions(curves);
    bool pensInRange = true;
    for (const CurveOption& c : curves) {
        if (!std::memchr(c.Name, 0, sizeof c.Name)) std::abort();
        pensInRange = pensInRange && PenInRange(c.PenStyle, c.Width);
    }
    if (taken != pensInRange) std::abort();

    std::memset(&Contents, 0, sizeof Contents);
    std::memcpy(Contents.Curves, curves, sizeof curves);
    BuildProfileFile(Contents, Out);
    const ProfileFileResult read = ParseProfileFile(Out, sizeof Out, &Again);
    if (!taken) {
        if (read != ProfileFileResult::OutOfRange) std::abort();
        return 0;
    }
    if (read != ProfileFileResult::Ok || std::memcmp(Again.Curves, curves, sizeof curves) != 0) std::abort();
    return 0;
}
