// The profile window's settings in the settings store.
#include "profile/profile_settings.h"

#include <cstring>

#include "base/settings_store.h"
#include "profile/profile_file_format.h"
#include "profile/display_defaults.h"

u32 ReadCurveOptions(CurveOption* curves) {
    u32 count = sizeof(CurveOption) * CurveCount;
    if (!ReadRegistryValue("CurveOptions", curves, &count)) return 0;
    // The names are shown, listed and copied as texts: a value not written by this program need
    // not end them inside their field, and a reader would run on into the styles behind them.
    return TakeCurveOptions(curves) ? 1 : 0;
}

u32 WriteCurveOptions(const CurveOption* curves) {
    return WriteRegistryValue("CurveOptions", curves, sizeof(CurveOption) * CurveCount);
}

u32 ReadLineOptions(LineStyle* lines) {
    LineStyle read[2];
    std::memcpy(read, lines, sizeof read);   // a shorter value replaces only its own bytes
    u32 count = sizeof read;
    if (!ReadRegistryValue("LineOptions", read, &count)) return 0;
    // Both pens go to CreatePen on every paint: a pen the Line Options dialog cannot set (a
    // width of thousands of pixels among them) gives way to the defaults, and the lines are
    // left as they were.
    for (const LineStyle& line : read)
        if (!PenInRange(line.PenStyle, line.Width)) return 0;
    std::memcpy(lines, read, sizeof read);
    return 1;
}

u32 WriteLineOptions(const LineStyle* lines) {
    return WriteRegistryValue("LineOptions", lines, sizeof(LineStyle) * 2);
}

u32 WriteDefaultProfileOptions() {
    CurveOption curves[CurveCount];
    SetDefaultCurveOptions(curves);
    u32 curvesWritten = WriteCurveOptions(curves);
    LineStyle lines[2];
    SetDefaultLineOptions(lines);
    // Both writes are made before their results are combined, so a failed curve write does not
    // stop the line styles from being stored.
    return WriteLineOptions(lines) && curvesWritten ? 1 : 0;
}
