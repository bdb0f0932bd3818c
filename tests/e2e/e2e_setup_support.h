// Process Setup from outside: the real program started to its home screen, the Setup window's
// pages read and pressed, heights taught with the station's Action buttons and the page's jog
// buttons, the Finish page's save dialog answered. The Run window of the same program is driven
// through RunScenario, so a process built here can be run at once.
#pragma once

#include <windows.h>

#include <string>

#include "tests/e2e/e2e_run_support.h"

// Control ids of the Setup window.
enum SetupId : int {
    SetupBack = 3025, SetupNext = 3026, SetupCancel = 3027, SetupJogDistance = 3028, SetupUp = 3029,
    SetupDown = 3030, SetupStart = 3031, SetupCycleAdvance = 3032, SetupRadio1 = 3033, SetupRadio2 = 3034,
    SetupRadio3 = 3035, SetupCheck = 3041, SetupRadio6 = 3042, SetupManualStart = 3043,
    SetupManualCycleAdvance = 3044, SetupTubeLock = 3045, SetupTubeUp = 3046, SetupTubeFree = 3047,
    SetupVacOff = 3048, SetupVacOn = 3049, SetupDrop = 3052, SetupRadio12 = 3053, SetupInstruction = 3057,
};

// The edits of the Setup window, in the order the window creates them.
enum SetupEdit : int { ChipField, ComponentField, PcbField, UserPromptField, CupField, NozzleField };

class SetupScenario : public RunScenario {
public:
    using RunScenario::RunScenario;

    // Starts the program to its home screen (prepare as for StartToHomeScreen; manMode is the
    // ManMode setting, which offers the Manual process) and presses Process Setup.
    bool StartSetup(u32 manMode = 0, const std::function<bool()>& prepare = {});

    HWND Setup();
    // The shown control with this id, or the first one when none is shown (ids 3028 and 3041
    // stand for two controls each).
    HWND SetupControl(int id);
    HWND Field(SetupEdit edit);
    std::string PagePrompt();
    std::string PagePrompt2();
    int Tab();       // the selected step tab
    int TabCount();
    bool Checked(int id);
    bool ShownAndEnabled(int id);

    // Waits for the page's prompt line (and the tab, when given).
    bool WaitPage(const std::string& prompt, int tab = -1, DWORD timeoutMs = 20000);
    // Waits for the control to be shown and enabled and presses it.
    bool Push(int id, DWORD timeoutMs = 10000);
    bool Type(SetupEdit edit, const char* text);

    // Holds an Action button until the request's move has brought the head to inches, lets go
    // and waits for the head to stand.
    bool HoldAction(const char* button, double inches, DWORD timeoutMs = 30000);
    // Presses the page's Up or Down button times times, each once the step before is made.
    bool Jog(int id, int times, DWORD timeoutMs = 10000);
    // Sets the page's fine step (mils).
    void SetJogDistance(int mils);
    // Waits for a file dialog of the program (open or save).
    bool WaitFileDialog(UiBox* dialog, DWORD timeoutMs = 10000);
    // Waits for the file dialog of the Finish page and saves to path; true when the file is
    // written and the dialog gone.
    bool SaveAs(const std::string& path, DWORD timeoutMs = 20000);
    // The last pages of a removal process, from its Home page (tab 10): the head brought up,
    // the component released, the Finish page saved to path, the wizard closed and the home
    // screen back.
    bool FinishRemoval(const std::string& path);
    // Waits for the wizard to close (the home screen follows once the head is home).
    bool WaitSetupClosed(DWORD timeoutMs = 30000);
};

// Moves a trackbar of the Vision Control Panel (by id) as a drag that ends at position; false
// when the panel or the trackbar is not there.
bool DragPanelTrackbar(HWND main, int id, int position);
