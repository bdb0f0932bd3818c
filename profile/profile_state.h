// The per-window state of a profile window, and its guide lines and markers (Win32).
#pragma once

#include <windows.h>

#include "base/process_model.h"
#include "profile/profile_model.h"
#include "profile/zone_table.h"

// A draggable horizontal guide line (child class "rtm").
struct TempLine {
    HWND Window;
    f32 Temperature;   // degrees C, 0 to 400
};

// A draggable vertical marker (child class "tmb").
struct TimeMarker {
    HWND Window;
    u32 TimeMs;        // from the profile start
    u32 Label;         // 1 to 8
    f32 Value[CurveCount];
    f32 Gradient[CurveCount];   // degrees per second
};

struct ProfilePaintCache;   // profile_paint.cpp

// One per profile window: allocated zeroed with the window and freed with it.
struct ProfileWindowState {
    char Path[260];            // the file an Import window shows
    ProcessHeader* Header;     // the current process's header in the main window
    HWND Window;
    HWND ProgressBar;
    HWND TimeField;
    HWND StartField;
    HWND ToolTip;
    ProfileSample* Samples;    // ProfileSampleRows rows
    CurveOption Curves[CurveCount];
    i32 ElapsedMs;
    f32 Current[CurveCount];
    TimeMarker Markers[TimeMarkerCount];
    TempLine TempLines[TempLineCount];
    ProfileZone Zones[ProfileZoneCount];
    HWND PreheatBars[ProfileZoneCount];
    HWND HeadBars[ProfileZoneCount];
    HWND DataTableButton;
    i32 DataColumnWidth, DataLabelWidth;
    RECT DataTableRect, HeaderRect, GraphRect;
    i64 StartTime, EndTime;    // calendar seconds; 0 = none
    i32 CharWidth, CharHeight;
    f32 PixelsPerSecond, PixelsPerDegree;
    i32 AxisSeconds;
    i32 TimeLabelStep, TimeMidStep, TimeMinorStep;
    u32 Running;
    HWND DragWindow;
    u32 CutFlag;
    ProfilePaintCache* PaintCache;   // the fixed parts of the picture; made by the first paint
};

inline void SetDefaultZones(ProfileWindowState* state) { SetDefaultZoneTable(state->Zones); }
