// The profile window's settings in the settings store.
#include "profile/profile_settings.h"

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
    u32 count = sizeof(LineStyle) * 2;
    return ReadRegistryValue("LineOptions", lines, &count);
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
    return WriteLineOptions(lines) && curvesWritten ? 1 : 0;
}
