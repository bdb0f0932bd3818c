// What Process Run needs of the profile run: the zone the run has reached and the senders that
// prepare the air for a profile step.
#pragma once

#include "app/types.h"

// ProfileRunState.CurrentZone: -1 before the first tick, 0 to 4 while running, 5 when over.
i32 ProfileRunZone();
u32 SetPreheatBlowers(u32 zoneMode);
u32 SetAirFlowLevel(u32 zoneMode);
