// Records of a thermal profile: zones, measured samples, curve and line styles.
// Platform-free: the profile file, the settings values and the run engine share these bytes.
#pragma once

#include <cstddef>

#include "base/process_model.h"   // the integer types; profiles build on processes

// Colours are stored as Windows COLORREF values (0x00BBGGRR); u32 keeps this header free of
// windows.h, whose COLORREF is the same 32 bits.
constexpr u32 RgbColour(u32 red, u32 green, u32 blue) { return red | (green << 8) | (blue << 16); }

enum : u32 {
    ProfileZoneCount = 6,    // Preheat, Soak, Ramp, Reflow, Cooling and the closing slot
    ProfileSampleRows = 1363,
    CurveCount = 10,
    TempLineCount = 4,
    TimeMarkerCount = 8,
    ClosingZone = 5,
    ClosingZoneMs = 5000,
};

// The setpoint that switches a heater loop off.
constexpr f32 HeaterOffSetpoint = -300.0f;

// The most the profile editors let a value take: setpoints (dialog and bars), the temperature
// lines, and the pen of a curve (Windows pen styles 0-4, widths 1-4).
constexpr f32 MaxHeadSetpoint = 400.0f;
constexpr f32 MaxPreheatSetpoint = 350.0f;
constexpr f32 MaxLineTemperature = 400.0f;
constexpr u32 MaxPenStyle = 4;
constexpr u32 MinPenWidth = 1;
constexpr u32 MaxPenWidth = 4;
// A run samples once a tick. Two samples further apart than two ticks have a gap between them
// (the tick was held, by a box shown inside it): nothing was measured there.
constexpr u32 ProfileTickMs = 2200;
constexpr u32 ProfileSampleGapMs = 2 * ProfileTickMs;

// One zone of a profile window.
struct ProfileZone {
    u32 StartMs;
    u32 EndMs;
    f32 PreheatSetpoint;   // negative: the zone has no preheat bar
    f32 HeadSetpoint;      // in zone 4 the cooling target
    u32 ZoneMode;          // air flow in bits 0-7, preheater selection in bits 8-15
    u32 BarColour;
    u32 ProgressColour;
};
static_assert(sizeof(ProfileZone) == 28);
static_assert(offsetof(ProfileZone, PreheatSetpoint) == 8);
static_assert(offsetof(ProfileZone, ZoneMode) == 16);
static_assert(offsetof(ProfileZone, ProgressColour) == 24);

// One row of measured values; TickMs 0 ends the measured curves.
struct ProfileSample {
    u32 TickMs;
    u32 UserTickMs[3];
    f32 Value[CurveCount];   // 0 Top Heat, 1 Bottom Heat, 2-6 TC1-TC5, 7-9 User1-User3
};
static_assert(sizeof(ProfileSample) == 56);
static_assert(offsetof(ProfileSample, Value) == 16);

// The style of one curve; ten per profile window, and the setting "CurveOptions".
struct CurveOption {
    char Name[16];
    u32 Colour;
    u32 PenStyle;   // Windows pen style 0-4
    u32 Width;      // 1-4
    u32 Measured;   // 1 for curves 0-6
    u32 InUse;      // the curve holds data
    u32 Visible;
};
static_assert(sizeof(CurveOption) == 40);
static_assert(offsetof(CurveOption, Colour) == 16);
static_assert(offsetof(CurveOption, Visible) == 36);
static_assert(sizeof(CurveOption[CurveCount]) == 400);

// Style of the temperature lines (element 0) and time markers (element 1): "LineOptions".
struct LineStyle {
    u32 Colour;
    u32 PenStyle;
    u32 Width;
};
static_assert(sizeof(LineStyle) == 12);
static_assert(sizeof(LineStyle[2]) == 24);

// The program's own one-curve clipboard, shared by all profile windows.
struct ClipboardPoint {
    u32 RelTimeMs;   // from the first point; 0 after the first point ends the curve
    f32 Value;
};
struct ClipboardCurveRecord {
    ClipboardPoint Points[ProfileSampleRows];
    u32 Colour;
    u32 PenStyle;
    u32 Width;
};
