// What the three wizard windows share: the active wizard's procedure, the common command ids,
// keyboard navigation over tab-order tables, the subclassed controls that hand navigation keys
// to the active wizard, and two small text helpers.
#pragma once

#include <windows.h>

#include "base/types.h"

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

// What the Setup and Calibration windows share beyond navigation.
struct ProcessStep;
// A child control of a wizard window at r (x, y, width, height), in the stock GUI font when
// guiFont is set and subclassed with subclass when it is given; null when it cannot be made.
HWND CreateWizardControl(HWND parent, const char* className, DWORD style, DWORD exStyle, WORD id, const char* text,
                         const RECT& r, u32 guiFont, WNDPROC subclass);
// The step record of a tab of a wizard's step tabs (its item data); null when there is no tab.
ProcessStep* WizardTabStep(HWND tabs, i32 position);
// Inserts (insert 1) or replaces the tab at position: the label of the step's tab label id and
// the record as item data.
void SetWizardTab(HWND tabs, i32 position, ProcessStep* step, u32 insert);
void SetControlTextId(HWND control, u32 id);
u32 WizardChecked(HWND button);
void SetWizardChecked(HWND button, u32 on);
// "Are you sure you want to Cancel?" over the wizard window; 1 when the answer is Yes.
u32 ConfirmWizardCancel(HWND window);
// Registers a wizard window class and makes procedure the key handler of its wizard slot.
u32 RegisterWizardClass(HINSTANCE instance, const char* className, WNDPROC procedure, u32 slot);
