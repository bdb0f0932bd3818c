// The motion service's threads.
#include "process/motion_service.h"

#include "link/devices.h"
#include "link/link.h"
#include "process/run_window.h"

namespace {

void ServeInputWait() {
    u32 input = LinkState.InputWaitInput.load();
    if (input == 0) return;
    u32 value = 0;
    u32 r = ReadDigitalInput(static_cast<i32>(input), &value);
    if (r != 0) {
        LinkState.InputWaitInput = 0;
        LinkState.InputWaitResult = r;
        SetEvent(LinkState.InputWaitEvent);
    } else if (value == LinkState.InputWaitExpected.load()) {
        LinkState.InputWaitInput = 0;
        LinkState.InputWaitResult = 0;
        SetEvent(LinkState.InputWaitEvent);
    } else if (LinkState.InputWaitResult.load() > 100) {
        LinkState.InputWaitResult -= 100;
    } else {
        LinkState.InputWaitInput = 0;
        LinkState.InputWaitResult = LinkDigitalTimeOut;
        SetEvent(LinkState.InputWaitEvent);
    }
}

}  // namespace

DWORD WINAPI TickThread(LPVOID) {
    while (RunWizardState.ThreadsRunning.load()) {
        SetEvent(RunWizardState.TickEvent);
        ServeInputWait();
        if (LinkState.StepperReplyPending.load()) PollStepperReply();
        Sleep(100);
    }
    return 0;
}
