// The Process Run window: its creation starts the worker threads and creates the events they
// share; its destruction ends them.
#include "process/run_window.h"

#include <commctrl.h>

#include "link/link_state.h"
#include "process/motion_service.h"

RunWizardStateRecord RunWizardState;

namespace {

constexpr SIZE_T kThreadStack = 32768;

HANDLE gTickThread = NULL;

HANDLE StartWorker(LPTHREAD_START_ROUTINE procedure) {
    return CreateThread(NULL, kThreadStack, procedure, NULL, 0, NULL);
}

LRESULT OnCreate() {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&classes)) return 1;
    RunWizardState.MotionRequestCode.store(0);
    LinkState.InputWaitInput.store(0);
    RunWizardState.ThreadsRunning.store(1);
    RunWizardState.TickEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    gTickThread = StartWorker(TickThread);
    LinkState.StepperReplyEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    LinkState.StepperReplyPending.store(0);
    RunWizardState.MotionTarget.store(0.0f);
    return 0;
}

void OnDestroy() {
    RunWizardState.ThreadsRunning.store(0);
    SetEvent(RunWizardState.TickEvent);
    SetEvent(LinkState.StepperReplyEvent);
    // The threads are not waited for. The events stay open: a thread that has just passed its
    // loop test still signals or waits on them, and a closed handle's number can be reused.
    if (gTickThread) CloseHandle(gTickThread);
    gTickThread = NULL;
}

}  // namespace

LRESULT CALLBACK RunWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: return OnCreate();
        case WM_DESTROY: OnDestroy(); return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

u32 RegisterRunWindowClass(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RunWizardWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "RunWindowClass";
    if (RegisterClassA(&wc)) return 1;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 1 : 0;
}
