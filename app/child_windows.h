// Window procedures of the long-lived child windows that the home screen creates.
#pragma once

#include <windows.h>

#include "base/types.h"
#include "profile/calibration_banner.h"
#include "profile/profile_window.h"
#include "vision/vision.h"   // VisionWindowProc

LRESULT CALLBACK InstructionWndProc(HWND, UINT, WPARAM, LPARAM);
// 1 when the wizard windows exist; 0 after reporting the failure.
u32 CreateWizardWindows(HWND instruction);
