// The profile window's layout, children, drawing, display modes and dialogs, as the window
// procedure, the children and the dialogs call them (Win32).
#pragma once

#include <windows.h>

#include <ctime>

#include "profile/profile_state.h"

// Sent to a temperature line, time marker or zone bar: move to the place of its value on the
// parent's current scales.
constexpr UINT MsgRepositionChild = 5024;

// Layout and scales: 1 when the scale changed.
u32 LayoutProfileWindow(ProfileWindowState* state);
u32 ComputeTimeAxis(ProfileWindowState* state);
u32 ComputeTempAxis(ProfileWindowState* state);
f32 GetMaxDisplayTemp();
f32 ToDisplayTemp(f32 value, u32 toDisplay);

// Markers and the current values.
void InterpolateMarker(ProfileWindowState* state, TimeMarker* marker);
void SortTimeMarkers(ProfileWindowState* state);
void ComputeMarkerGradients(ProfileWindowState* state);
void UpdateCurrentValues(ProfileWindowState* state);

// Display modes: the menu id of the mode in the settings.
UINT GetTimeDisplayMode();
void SetTimeDisplayMode(ProfileWindowState* state, UINT id);
void NextTimeDisplayMode(ProfileWindowState* state);
void UpdateTimeDisplay(ProfileWindowState* state);
UINT GetDataTableMode();
void SetDataTableMode(ProfileWindowState* state, UINT id);
void NextDataTableMode(ProfileWindowState* state);
void UpdateDataTableButton(ProfileWindowState* state);
std::tm LocalTimeOf(const i64* time);

void ShowProfileContextMenu(ProfileWindowState* state, int x, int y);
void ShowZoneBars(ProfileWindowState* state, u32 show);
void ShowLines(ProfileWindowState* state, u32 show);
u32 IsPointInChild(HWND parent, HWND child, int x, int y);

// Children (zone_bars.cpp).
void CreateProfileChildren(ProfileWindowState* state);
void DestroyProfileChildren(ProfileWindowState* state);

// The graph's transparent children: temperature lines, time markers and zone bars.
enum class GraphChildKind { TempLine, TimeMarker, ZoneBar };
// Draws the child on dc, whose origin is the child's client origin, as the child's own paint
// shows it after an erase.
void DrawGraphChild(ProfileWindowState* state, HWND child, GraphChildKind kind, HDC dc);

// Painting (profile_paint.cpp). update is the paint's rectangle (PAINTSTRUCT.rcPaint).
void PaintProfileWindow(ProfileWindowState* state, HDC dc, const RECT& update);
// The refresh tick's repaint: the data table alone when nothing else the picture shows has
// changed since the last paint, else the whole window.
void InvalidateForRefresh(ProfileWindowState* state);
// Forgets the kept picture, so that the next paint draws every part anew.
void DropProfilePaintCache(ProfileWindowState* state);
void DrawProcessHeader(ProfileWindowState* state, HDC dc);
void DrawDataTable(ProfileWindowState* state, HDC dc);
void DrawGraph(ProfileWindowState* state, HDC dc);

// The Edit menu's dialogs (116 Cut/Copy, 114, 126, 146) with this window as owner.
void RunProfileDialog(ProfileWindowState* state, UINT dialog);
void GetAirFlowLabel(u8 level, char* text, int size);
void CycleAirFlow(u32* zoneMode);

// The picture of the window on the clipboard (CF_DIB).
void CopyProfileWindowPicture(ProfileWindowState* state);
void SaveProfileWindowImage(ProfileWindowState* state);
