// The motion service's worker threads.
#include "process/motion_service.h"

#include "link/devices.h"
#include "link/link.h"
#include "process/run_window.h"

namespace {

constexpr u32 kTickMs = 100;

// The digital-input wait that WaitForDigitalInput hands over: one look per tick, the
// remaining time counted down in InputWaitResult.
void ServeInputWait() {
    u32 input = LinkState.InputWaitInput.load();
    if (input == 0) return;
    u32 value = 0;
    u32 r = ReadDigitalInput(static_cast<i32>(input), &value);
    u32 result;
    if (r != LinkOk) {
        result = r;
    } else if (value == LinkState.InputWaitExpected.load()) {
        result = LinkOk;
    } else if (LinkState.InputWaitResult.load() > kTickMs) {
        LinkState.InputWaitResult.store(LinkState.InputWaitResult.load() - kTickMs);
        return;
    } else {
        result = LinkDigitalTimeOut;
    }
    LinkState.InputWaitResult.store(result);
    LinkState.InputWaitInput.store(0);
    SetEvent(LinkState.InputWaitEvent);
}

}  // namespace

DWORD WINAPI TickThread(LPVOID) {
    while (RunWizardState.ThreadsRunning.load()) {
        SetEvent(RunWizardState.TickEvent);
        ServeInputWait();
        if (LinkState.StepperReplyPending.load()) PollStepperReply();
        Sleep(kTickMs);
    }
    return 0;
}
