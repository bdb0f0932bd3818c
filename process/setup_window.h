// The Process Setup window: its controls, its messages and the program's side of the wizard's
// page logic.
#pragma once

#include <windows.h>

#include "process/setup_wizard_core.h"

// The controls, by SetupControl.
extern HWND SetupControls[static_cast<u32>(SetupControl::Count)];

LRESULT CALLBACK SetupWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers "SetupWindowClass" for instance; 1 on success, also when it exists already.
u32 RegisterSetupWindowClass(HINSTANCE instance);

u32 CreateSetupWizardControls(HWND window);
void ShowSetupFirstPage();
void HideSetupPageControls();
void CloseProcessSetup();
void AppendStepTab(ProcessStep* step);
void ReplaceStepTab(i32 position, ProcessStep* step);
void ShowTrackbarValue(HWND control, u32 value);
