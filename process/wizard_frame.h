// What the three wizard windows share: the active wizard's procedure, the common command ids,
// keyboard navigation over tab-order tables, the subclassed controls that hand navigation keys
// to the active wizard, and two small text helpers.
#pragma once

#include <windows.h>

#include "app/types.h"

// Commands common to the wizard windows (WM_COMMAND, id in the low word).
enum : WORD {
    CmdBack = 3025,
    CmdNext = 3026,
    CmdCancel = 3027,
    CmdJogDistance = 3028,
    CmdJogUp = 3029,
    CmdJogDown = 3030,
    CmdStartStop = 3031,
    CmdCycleAdvance = 3032,
    CmdOption1 = 3033,
    CmdOption2 = 3034,
    CmdOption3 = 3035,
    CmdSave = 3038,
};

// One row of a wizard's tab-order table; a null Control ends the table. The tables are static
// data that exist before the controls, so they name the variables that will hold the handles.
struct NavEntry {
    HWND* Control;
    i16 Group;      // > 0 radio group, 0 plain tab stop, -1 skipped by Tab
    i32 Command;    // handed to the wizard when Up or Down selects this row; < 1 none
};

// The window procedures of the wizards, indexed by AppState.ActiveWizard (1 Run, 2 Setup,
// 3 Calibration); each wizard fills its own slot when its window class is registered.
typedef LRESULT(CALLBACK* WizardProc)(HWND, UINT, WPARAM, LPARAM);
extern WizardProc WizardKeyProcs[4];

// The procedure of the active wizard, or null when none is active.
WizardProc ActiveWizardProc();
// Hands a command to the active wizard's procedure (as a WM_COMMAND of its own window).
void SendToActiveWizard(WORD command);

u32 ShowControl(HWND control, UINT stringId, u32 enable);
void ShowLength(HWND control, u32 mils);
void HandleNavigationKey(const NavEntry* table, WPARAM key, HWND wizard);
void MoveFocus(const NavEntry* table, u32 backward);
void SetInitialFocus(const NavEntry* table);

LRESULT CALLBACK WizardEditSubclassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK WizardButtonSubclassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK WizardGroupSubclassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK WizardUpDownSubclassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK WizardTrackbarSubclassProc(HWND, UINT, WPARAM, LPARAM);

// Installs one of the subclass procedures above on a control.
void SubclassWizardControl(HWND control, WNDPROC procedure);
