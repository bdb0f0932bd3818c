// The motion service's worker threads.
#pragma once

#include <windows.h>

// Carries out the pending motion request once per tick. Runs while
// RunWizardState.ThreadsRunning is 1.
DWORD WINAPI ActionThread(LPVOID);
// Paces the action thread every 100 ms and serves the link: ends digital-input waits and
// fetches the stepper drive's replies.
DWORD WINAPI TickThread(LPVOID);
// Polls the station's Next button every 50 ms while a wizard is open and turns each press into
// an Enter key for the main window.
DWORD WINAPI HWEnterThread(LPVOID);

// The end of a request that the action thread reported: clears the pending code unless a newer
// request has replaced it since the action thread took it up.
void ClearServedMotionRequest();
