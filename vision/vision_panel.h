// The Vision Control Panel ("CameraClass"), for the vision window that hosts it.
#pragma once

#include <windows.h>

#include "base/types.h"
#include "vision/panel_layout.h"

LRESULT CALLBACK VisionPanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A lamp trackbar's position as a level, position / 255.
f32 PanelLampLevel(PanelControl lamp);
void UncheckModulation();
