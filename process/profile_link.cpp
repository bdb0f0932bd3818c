// Stand-ins until the profile run is part of the program: a profile step cannot run without it,
// so the senders fail and the run says it is over.
#include "process/profile_link.h"

#include <windows.h>

i32 ProfileRunZone() { return 5; }

u32 SetPreheatBlowers(u32) {
    OutputDebugStringA("SetPreheatBlowers: no profile run in this program.\n");
    return 0;
}

u32 SetAirFlowLevel(u32) { return 0; }
