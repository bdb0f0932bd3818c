// The Process Run window: its creation starts the worker threads and creates the events they
// share; its destruction ends them.
#include "process/run_window.h"

#include <commctrl.h>

#include "app/creation.h"
#include "link/link_state.h"
#include "process/motion_service.h"

RunWizardStateRecord RunWizardState;

namespace {

constexpr SIZE_T kThreadStack = 32768;

HANDLE gTickThread = NULL;

void CloseEvents() {
    for (HANDLE* event : {&RunWizardState.TickEvent, &LinkState.StepperReplyEvent}) {
        if (*event) CloseHandle(*event);
        *event = NULL;
    }
}

// Every event the threads use exists before the first of them starts: the tick thread signals
// the stepper reply event from its first tick on. A failure is reported and fails the window's
// creation, with nothing left running.
LRESULT OnCreate() {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&classes)) {
        ReportCreationFailure("Common controls");
        return -1;
    }
    RunWizardState.MotionRequestCode.store(0);
    LinkState.InputWaitInput.store(0);
    LinkState.StepperReplyPending.store(0);
    RunWizardState.MotionTarget.store(0.0f);
    RunWizardState.TickEvent = CreateAutoEvent("Run window tick event");
    if (RunWizardState.TickEvent) LinkState.StepperReplyEvent = CreateAutoEvent("Stepper reply event");
    if (!RunWizardState.TickEvent || !LinkState.StepperReplyEvent) {
        CloseEvents();
        return -1;
    }
    RunWizardState.ThreadsRunning.store(1);
    gTickThread = StartThread("Tick thread", TickThread, NULL, kThreadStack);
    if (!gTickThread) {
        RunWizardState.ThreadsRunning.store(0);
        CloseEvents();
        return -1;
    }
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
    return CheckClass(RegisterClassA(&wc), "RunWindowClass");
}
