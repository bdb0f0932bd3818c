// The calibration placeholder window ("ProfileClWindowClass") (Win32).
#pragma once

#include <windows.h>

LRESULT CALLBACK ProfileClWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
void PaintCalibrationBanner(HDC dc, HWND window);
