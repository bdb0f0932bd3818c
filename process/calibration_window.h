// The calibration wizard's window: its controls, its messages and the program's side of the
// page logic.
#pragma once

#include <windows.h>

#include "process/calibration_wizard_core.h"

// The controls, by CalControl.
extern HWND CalControls[static_cast<u32>(CalControl::Count)];

enum : WORD {
    CmdRepeat = 3039,
    CmdFlowLevel = 3040,
};

LRESULT CALLBACK CalWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers "CalWindowClass" for instance; 1 on success, also when it exists already.
u32 RegisterCalWindowClass(HINSTANCE instance);

u32 CreateCalWizardControls(HWND window);
void ShowCalFirstPage();
void HideCalPageControls();
void CloseCalibration();
void AppendCalStepTab(ProcessStep* step);
