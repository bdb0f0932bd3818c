// The profile window's layout, children, drawing, display modes and dialogs, as the window
// procedure calls them (Win32).
#pragma once

#include <windows.h>

#include "profile/profile_state.h"

void LayoutProfileWindow(ProfileWindowState* state);
void CreateProfileChildren(ProfileWindowState* state);
void DestroyProfileChildren(ProfileWindowState* state);
void ComputeTimeAxis(ProfileWindowState* state);
void ShowLines(ProfileWindowState* state, u32 show);
void PaintProfileWindow(ProfileWindowState* state, HDC dc);
void ShowProfileContextMenu(ProfileWindowState* state, int x, int y);
void SetTimeDisplayMode(ProfileWindowState* state, UINT id);
void NextTimeDisplayMode(ProfileWindowState* state);
void UpdateTimeDisplay(ProfileWindowState* state);
void SetDataTableMode(ProfileWindowState* state, UINT id);
void NextDataTableMode(ProfileWindowState* state);
void UpdateDataTableButton(ProfileWindowState* state);
// The Edit menu's dialogs (116 Cut/Copy, 114, 126, 146) with this window as owner.
void RunProfileDialog(ProfileWindowState* state, UINT dialog);
// The picture of the window on the clipboard (CF_DIB).
void CopyProfileWindowPicture(ProfileWindowState* state);
void SaveProfileWindowImage(ProfileWindowState* state);
