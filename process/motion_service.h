// The motion service's worker threads.
#pragma once

#include <windows.h>

// Paces the action thread every 100 ms and serves the link: ends digital-input waits and
// fetches the stepper drive's replies. Runs while RunWizardState.ThreadsRunning is 1.
DWORD WINAPI TickThread(LPVOID);
