// Stand-ins for the profile window's zone bars, graph, data table, display modes and dialogs:
// the window's drawing is not built yet, so these keep to what a run and the zone copies need.
#include "profile/profile_window_parts.h"

void LayoutProfileWindow(ProfileWindowState* state) {
    RECT rc;
    GetClientRect(state->Window, &rc);
    state->GraphRect = rc;
}

void CreateProfileChildren(ProfileWindowState* state) {
    SetDefaultZoneColours(state->Zones);
    for (u32 i = 0; i < TimeMarkerCount; ++i) state->Markers[i].Label = i + 1;
}

void DestroyProfileChildren(ProfileWindowState*) {}

void ComputeTimeAxis(ProfileWindowState* state) {
    state->AxisSeconds = static_cast<i32>(state->Zones[ClosingZone].EndMs / 1000);
}

void ShowLines(ProfileWindowState*, u32) {}

void PaintProfileWindow(ProfileWindowState*, HDC) {}

void ShowProfileContextMenu(ProfileWindowState*, int, int) {}
void SetTimeDisplayMode(ProfileWindowState*, UINT) {}
void NextTimeDisplayMode(ProfileWindowState*) {}
void UpdateTimeDisplay(ProfileWindowState*) {}
void SetDataTableMode(ProfileWindowState*, UINT) {}
void NextDataTableMode(ProfileWindowState*) {}
void UpdateDataTableButton(ProfileWindowState*) {}
void RunProfileDialog(ProfileWindowState*, UINT) {}
void CopyProfileWindowPicture(ProfileWindowState*) {}
void SaveProfileWindowImage(ProfileWindowState*) {}
