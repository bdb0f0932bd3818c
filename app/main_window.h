// The main window: home screen, wizard look, commands, keys and closing.
#pragma once

#include <windows.h>

#include "base/app_state.h"
#include "base/texts.h"

extern const char kProgramVersion[];  // "2.03.25"

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The home-screen controls and the long-lived child windows; 0 after reporting a failure.
u32 CreateHomeScreen(HWND hwnd);
void EnterWizardMode();
void ShowHomeScreen();
// Takes the commands that would start a wizard out of the queue of the windows' thread: typed
// ahead while the station started, they start nothing once it has.
void DropQueuedWizardStarts();
void SelectProcessAndRun(u32 mode);
void BeginProcessSetup();
void BeginCalibration();
// The main window's title: the product name and the version.
void FormatMainTitle(char* title, int size);
void SetMainTitle(HWND hwnd);
INT_PTR CALLBACK AboutDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

