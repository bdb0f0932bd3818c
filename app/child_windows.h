// Window procedures of the long-lived child windows that the home screen creates.
#pragma once

#include <windows.h>

#include "profile/calibration_banner.h"
#include "profile/profile_window.h"

LRESULT CALLBACK InstructionWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK VisionWindowProc(HWND, UINT, WPARAM, LPARAM);
void CreateWizardWindows(HWND instruction);
