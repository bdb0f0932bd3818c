// The main window: home screen, wizard look, commands, keys and closing.
#pragma once

#include <windows.h>

#include "app/app_state.h"
#include "app/texts.h"

extern const char kProgramVersion[];  // "2.03.25"

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The home-screen controls and the long-lived child windows; 0 after reporting a failure.
u32 CreateHomeScreen(HWND hwnd);
void EnterWizardMode();
void ShowHomeScreen();
void SelectProcessAndRun(u32 mode);
void BeginProcessSetup();
void BeginCalibration();
// The main window's title: the product name and the version.
void FormatMainTitle(char* title, int size);
void SetMainTitle(HWND hwnd);
INT_PTR CALLBACK AboutDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);


// Window procedures of the wizard windows, to which the main window passes navigation keys.
// Each wizard registers its own; until then the keys get default processing.
typedef LRESULT(CALLBACK* WizardKeyProc)(HWND, UINT, WPARAM, LPARAM);
extern WizardKeyProc WizardKeyProcs[4];  // indexed by AppState.ActiveWizard (1 to 3)
