// Window procedures of the long-lived child windows that the home screen creates.
#pragma once

#include <windows.h>

#include "app/types.h"

LRESULT CALLBACK ProfileWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProfileClWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK InstructionWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK VisionWindowProc(HWND, UINT, WPARAM, LPARAM);
void PaintCalibrationBanner(HDC dc, HWND hwnd);
// 1 when the wizard windows exist; 0 after reporting the failure.
u32 CreateWizardWindows(HWND instruction);
