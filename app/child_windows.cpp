// The instruction window of the home screen, which holds the wizard windows.
#include "app/child_windows.h"

#include "base/app_state.h"
#include "base/creation.h"
#include "app/main_window.h"
#include "process/calibration_window.h"
#include "process/run_window.h"
#include "process/setup_window.h"
#include "resources/app_ids.h"

// The wizard windows live inside the instruction window for the whole run. The Run window
// comes first: its tick thread serves every stepper line, the start-up homing included.
u32 CreateWizardWindows(HWND instruction) {
    if (!RegisterRunWindowClass(AppWindows.ResourceModule)) return 0;
    RECT rc;
    GetClientRect(instruction, &rc);
    AppWindows.RunWindowHandle = CheckWindow(
        CreateWindowExA(0, "RunWindowClass", "", WS_CHILD | WS_DLGFRAME, 0, 0, rc.right, rc.bottom, instruction,
                        nullptr, AppWindows.ResourceModule, nullptr),
        "Run window");
    if (!AppWindows.RunWindowHandle) return 0;
    if (!RegisterSetupWindowClass(AppWindows.ResourceModule)) return 0;
    HWND setup = CheckWindow(CreateWindowExA(0, "SetupWindowClass", "", WS_CHILD | WS_DLGFRAME, 0, 0, rc.right,
                                             rc.bottom, instruction, nullptr, AppWindows.ResourceModule, nullptr),
                             "Setup window");
    if (!setup) return 0;
    if (!RegisterCalWindowClass(AppWindows.ResourceModule)) return 0;
    HWND calibration = CheckWindow(CreateWindowExA(0, "CalWindowClass", "", WS_CHILD | WS_DLGFRAME, 0, 0, rc.right,
                                                   rc.bottom, instruction, nullptr, AppWindows.ResourceModule, nullptr),
                                   "Calibration window");
    return calibration ? 1 : 0;
}

LRESULT CALLBACK InstructionWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return CreateWizardWindows(hwnd) ? 0 : -1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
