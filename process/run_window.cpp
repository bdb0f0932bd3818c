// The Process Run window: owner of the worker threads of the motion service and of the events
// they share with the rest of the program.
#include "process/run_window.h"

#include "process/motion_service.h"

#include <commctrl.h>

RunWizardStateRecord RunWizardState;

namespace {

HANDLE gTickThread;

HANDLE StartWorker(LPTHREAD_START_ROUTINE procedure) {
    return CreateThread(nullptr, 32768, procedure, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

LRESULT OnCreate() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&controls)) return 1;
    RunWizardState.MotionRequestCode = 0;
    LinkState.InputWaitInput = 0;
    RunWizardState.ThreadsRunning = 1;
    RunWizardState.TickEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    gTickThread = StartWorker(TickThread);
    LinkState.StepperReplyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    LinkState.StepperReplyPending = 0;
    RunWizardState.MotionTarget = 0.0f;
    return 0;
}

void OnDestroy() {
    RunWizardState.ThreadsRunning = 0;
    // Waiting threads wake and leave their loops; nothing waits for them to end, so the
    // handles the threads may still touch stay valid until the process ends.
    SetEvent(RunWizardState.TickEvent);
    SetEvent(LinkState.StepperReplyEvent);
    if (gTickThread) CloseHandle(gTickThread);
    gTickThread = nullptr;
}

}  // namespace

LRESULT CALLBACK RunWizardWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
