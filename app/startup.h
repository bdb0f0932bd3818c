// The start-up sequence of the main window: link start, login, controller discovery and the
// station's set-up, then the 500 ms camera-slide poll.
#pragma once

#include <windows.h>

#include "base/app_state.h"

// WM_CREATE of the main window: 0 makes the creation fail (the program ends).
BOOL OnMainCreate(HWND hwnd);
// Timers 1 (log and login), 14 (the station) and 2 (camera slide); others are ignored.
void OnStartupTimer(HWND hwnd, UINT id);
// WM_CLOSE once closing is allowed, before the window is destroyed.
void OnCloseAllowed(HWND hwnd);
// WM_DESTROY: the port and the link's handles.
void OnMainDestroy();

u32 StartLink();
u32 FindController();
INT_PTR CALLBACK ControllerNotFoundDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SelectPortDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Ports that opened during the last probe (index 1 to 4) and the port chosen in dialog 107.
extern u32 ProbePortOpened[5];
extern u32 SelectedPort;
