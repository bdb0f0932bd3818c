// The profile window ("ProfileWindowClass"): the main one, which edits the current step's
// zones and runs them on the station, and the popups that Import opens (Win32).
#pragma once

#include <windows.h>

#include "profile/profile_state.h"

LRESULT CALLBACK ProfileWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The window's state, or nullptr once it has been destroyed.
ProfileWindowState* GetProfileWindowState(HWND window);

// Stores the current calendar time (seconds since 1970).
void StampTime(i64* stamp);

enum : UINT_PTR {
    ProfileRefreshTimer = 4,   // 2200 ms while no run goes on
    ProfileRunTimer = 5,       // 2200 ms, the run's tick
    ProfileCopyTimer = 12,     // once, 2500 ms after Copy Window
};
enum : WORD { CmdCopyWindowNow = 2505 };

// Shared by every profile window.
extern ClipboardCurveRecord ClipboardCurve;
extern LineStyle ProfileLineStyles[2];      // 0 temperature lines, 1 time markers
extern char ProfileLineNames[2][12];
extern HWND ProfileDragSource;
extern u32 ReadingsRefreshDue;
