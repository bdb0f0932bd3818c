// The motion service's threads. The tick thread paces the service every 100 ms and serves the
// controller link: it ends digital-input waits and fetches the stepper's replies, so every
// stepper line of the program completes through it.
#pragma once

#include <windows.h>

DWORD WINAPI TickThread(LPVOID);
